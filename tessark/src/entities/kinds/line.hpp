#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 1: a straight segment between two points.
struct Line {
    static constexpr EntityKind kKind = EntityKind::Line;
    static constexpr std::string_view kName = "LINE";
    EntityCommon common;
    bool operator==(const Line&) const = default;
};

}  // namespace tessark
