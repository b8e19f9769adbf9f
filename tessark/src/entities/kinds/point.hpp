#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 0: a single point.
struct Point {
    static constexpr EntityKind kKind = EntityKind::Point;
    static constexpr std::string_view kName = "POINT";
    EntityCommon common;
    bool operator==(const Point&) const = default;
};

}  // namespace tessark
