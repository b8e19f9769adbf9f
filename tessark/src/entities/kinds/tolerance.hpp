#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 35: a geometric tolerance frame.
struct Tolerance {
    static constexpr EntityKind kKind = EntityKind::Tolerance;
    static constexpr std::string_view kName = "TOLERANCE";
    EntityCommon common;
    bool operator==(const Tolerance&) const = default;
};

}  // namespace tessark
