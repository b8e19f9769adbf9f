#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 38: a shape from a shape file.
struct Shape {
    static constexpr EntityKind kKind = EntityKind::Shape;
    static constexpr std::string_view kName = "SHAPE";
    EntityCommon common;
    bool operator==(const Shape&) const = default;
};

}  // namespace tessark
