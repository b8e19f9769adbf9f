#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind StubObject: an object whose record carries (almost) nothing of its own.
struct StubObject {
    static constexpr ObjectKind kKind = ObjectKind::StubObject;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    bool operator==(const StubObject&) const = default;
};

}  // namespace tessark
