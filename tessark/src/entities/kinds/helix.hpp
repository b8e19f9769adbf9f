#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 12: a helix.
struct Helix {
    static constexpr EntityKind kKind = EntityKind::Helix;
    static constexpr std::string_view kName = "HELIX";
    EntityCommon common;
    bool operator==(const Helix&) const = default;
};

}  // namespace tessark
