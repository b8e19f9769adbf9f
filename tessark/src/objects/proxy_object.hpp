#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"
#include <vector>
#include "objects/typed_value.hpp"

namespace tessark {

// Object kind ProxyObject: a proxy object.
struct ProxyObject {
    static constexpr ObjectKind kKind = ObjectKind::ProxyObject;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    std::vector<ObjectReference> object_references;  // of its proxy data
    bool operator==(const ProxyObject&) const = default;
};

}  // namespace tessark
