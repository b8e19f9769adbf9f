#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 30: a 3-D solid held as modeler data.
struct Solid3D {
    static constexpr EntityKind kKind = EntityKind::Solid3D;
    static constexpr std::string_view kName = "3DSOLID";
    EntityCommon common;
    bool operator==(const Solid3D&) const = default;
};

}  // namespace tessark
