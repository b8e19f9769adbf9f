#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 15: a filled quadrilateral (2-D solid).
struct Solid {
    static constexpr EntityKind kKind = EntityKind::Solid;
    static constexpr std::string_view kName = "SOLID";
    EntityCommon common;
    bool operator==(const Solid&) const = default;
};

}  // namespace tessark
