#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 3: a circular arc.
struct Arc {
    static constexpr EntityKind kKind = EntityKind::Arc;
    static constexpr std::string_view kName = "ARC";
    EntityCommon common;
    bool operator==(const Arc&) const = default;
};

}  // namespace tessark
