#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 2: a full circle.
struct Circle {
    static constexpr EntityKind kKind = EntityKind::Circle;
    static constexpr std::string_view kName = "CIRCLE";
    EntityCommon common;
    bool operator==(const Circle&) const = default;
};

}  // namespace tessark
