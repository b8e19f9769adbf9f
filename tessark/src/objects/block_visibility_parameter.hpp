#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind BlockVisibilityParameter: the visibility parameter of a dynamic block.
struct BlockVisibilityParameter {
    static constexpr ObjectKind kKind = ObjectKind::BlockVisibilityParameter;
    Handle handle = 0;
    Handle owner_handle = 0;
    bool operator==(const BlockVisibilityParameter&) const = default;
};

}  // namespace tessark
