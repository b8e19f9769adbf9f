#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind SpatialFilter: the clip boundary of a block reference.
struct SpatialFilter {
    static constexpr ObjectKind kKind = ObjectKind::SpatialFilter;
    Handle handle = 0;
    Handle owner_handle = 0;
    bool operator==(const SpatialFilter&) const = default;
};

}  // namespace tessark
