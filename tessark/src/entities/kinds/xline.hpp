#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 21: an infinite construction line.
struct XLine {
    static constexpr EntityKind kKind = EntityKind::XLine;
    static constexpr std::string_view kName = "XLINE";
    EntityCommon common;
    bool operator==(const XLine&) const = default;
};

}  // namespace tessark
