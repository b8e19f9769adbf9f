#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind AssocObject: an object of the associative framework.
struct AssocObject {
    static constexpr ObjectKind kKind = ObjectKind::AssocObject;
    std::string dxf_name;
    std::string subclass_marker;
    std::uint8_t source_version = 255;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    bool operator==(const AssocObject&) const = default;
};

}  // namespace tessark
