#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind NamedObject: an object of one of the class-named kinds.
struct NamedObject {
    static constexpr ObjectKind kKind = ObjectKind::NamedObject;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    bool operator==(const NamedObject&) const = default;
};

}  // namespace tessark
