#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 14: a hatched or filled area.
struct Hatch {
    static constexpr EntityKind kKind = EntityKind::Hatch;
    static constexpr std::string_view kName = "HATCH";
    EntityCommon common;
    bool operator==(const Hatch&) const = default;
};

}  // namespace tessark
