#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind LineStyleObject: a line-style definition or component.
struct LineStyleObject {
    static constexpr ObjectKind kKind = ObjectKind::LineStyleObject;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    bool operator==(const LineStyleObject&) const = default;
};

}  // namespace tessark
