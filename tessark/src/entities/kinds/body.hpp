#pragma once
#include <string_view>

#include "entities/entity_kind.hpp"
#include "entities/kinds/solid3d.hpp"

namespace tessark {

// Entity kind 32: an ACIS body, with the layout of a 3-D solid.
struct Body : Solid3DData {
    static constexpr EntityKind kKind = EntityKind::Body;
    static constexpr std::string_view kName = "BODY";
    BoundingBox bounding_box() const { return modeler_wire_box(*this); }
    bool operator==(const Body&) const = default;
};

}  // namespace tessark
