#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind GeoData: the geographic location of a drawing.
struct GeoData {
    static constexpr ObjectKind kKind = ObjectKind::GeoData;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    Handle host_block = 0;
    bool operator==(const GeoData&) const = default;
};

}  // namespace tessark
