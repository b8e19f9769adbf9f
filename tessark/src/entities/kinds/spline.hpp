#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 11: a NURBS curve.
struct Spline {
    static constexpr EntityKind kKind = EntityKind::Spline;
    static constexpr std::string_view kName = "SPLINE";
    EntityCommon common;
    bool operator==(const Spline&) const = default;
};

}  // namespace tessark
