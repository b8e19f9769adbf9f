#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 25: a leader line.
struct Leader {
    static constexpr EntityKind kKind = EntityKind::Leader;
    static constexpr std::string_view kName = "LEADER";
    EntityCommon common;
    bool operator==(const Leader&) const = default;
};

}  // namespace tessark
