#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind ObjectContextData: the annotation-scale context data of an annotative object.
struct ObjectContextData {
    static constexpr ObjectKind kKind = ObjectKind::ObjectContextData;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    bool operator==(const ObjectContextData&) const = default;
};

}  // namespace tessark
