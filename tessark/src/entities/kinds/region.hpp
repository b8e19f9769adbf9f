#pragma once
#include <string_view>

#include "entities/entity_kind.hpp"
#include "entities/kinds/solid3d.hpp"

namespace tessark {

// Entity kind 31: a region, with the layout of a 3-D solid.
struct Region : Solid3DData {
    static constexpr EntityKind kKind = EntityKind::Region;
    static constexpr std::string_view kName = "REGION";
    BoundingBox bounding_box() const { return modeler_wire_box(*this); }
    bool operator==(const Region&) const = default;
};

}  // namespace tessark
