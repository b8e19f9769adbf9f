#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 6: a planar polyline with widths and bulges.
struct Polyline2D {
    static constexpr EntityKind kKind = EntityKind::Polyline2D;
    static constexpr std::string_view kName = "POLYLINE";
    EntityCommon common;
    bool operator==(const Polyline2D&) const = default;
};

}  // namespace tessark
