#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind Material: a render material.
struct Material {
    static constexpr ObjectKind kKind = ObjectKind::Material;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    bool operator==(const Material&) const = default;
};

}  // namespace tessark
