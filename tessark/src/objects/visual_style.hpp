#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind VisualStyle: a visual style.
struct VisualStyle {
    static constexpr ObjectKind kKind = ObjectKind::VisualStyle;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    bool operator==(const VisualStyle&) const = default;
};

}  // namespace tessark
