#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 7: a polyline through 3-D vertices.
struct Polyline3D {
    static constexpr EntityKind kKind = EntityKind::Polyline3D;
    static constexpr std::string_view kName = "POLYLINE";
    EntityCommon common;
    bool operator==(const Polyline3D&) const = default;
};

}  // namespace tessark
