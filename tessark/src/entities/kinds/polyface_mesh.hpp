#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 36: a polyface mesh.
struct PolyfaceMesh {
    static constexpr EntityKind kKind = EntityKind::PolyfaceMesh;
    static constexpr std::string_view kName = "POLYLINE";
    EntityCommon common;
    bool operator==(const PolyfaceMesh&) const = default;
};

}  // namespace tessark
