#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 20: a half-infinite line.
struct Ray {
    static constexpr EntityKind kKind = EntityKind::Ray;
    static constexpr std::string_view kName = "RAY";
    EntityCommon common;
    bool operator==(const Ray&) const = default;
};

}  // namespace tessark
