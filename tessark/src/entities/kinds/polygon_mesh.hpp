#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 42: a polygon mesh.
struct PolygonMesh {
    static constexpr EntityKind kKind = EntityKind::PolygonMesh;
    static constexpr std::string_view kName = "POLYLINE";
    EntityCommon common;
    bool operator==(const PolygonMesh&) const = default;
};

}  // namespace tessark
