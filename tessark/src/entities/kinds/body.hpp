#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 32: a body held as modeler data.
struct Body {
    static constexpr EntityKind kKind = EntityKind::Body;
    static constexpr std::string_view kName = "BODY";
    EntityCommon common;
    bool operator==(const Body&) const = default;
};

}  // namespace tessark
