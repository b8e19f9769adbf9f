#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 37: a wipeout (masking) area.
struct Wipeout {
    static constexpr EntityKind kKind = EntityKind::Wipeout;
    static constexpr std::string_view kName = "WIPEOUT";
    EntityCommon common;
    bool operator==(const Wipeout&) const = default;
};

}  // namespace tessark
