#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 8: a light-weight planar polyline.
struct LwPolyline {
    static constexpr EntityKind kKind = EntityKind::LwPolyline;
    static constexpr std::string_view kName = "LWPOLYLINE";
    EntityCommon common;
    bool operator==(const LwPolyline&) const = default;
};

}  // namespace tessark
