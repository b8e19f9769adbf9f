#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"
#include <vector>
#include "objects/typed_value.hpp"

namespace tessark {

// Object kind LineStyleObject: a line-style definition or component.
struct LineStyleObject {
    static constexpr ObjectKind kKind = ObjectKind::LineStyleObject;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    std::vector<GroupPair> kept_pairs;
    std::vector<Handle> handles;
    bool operator==(const LineStyleObject&) const = default;
};

}  // namespace tessark
