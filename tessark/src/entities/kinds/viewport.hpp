#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 22: a paper-space viewport.
struct Viewport {
    static constexpr EntityKind kKind = EntityKind::Viewport;
    static constexpr std::string_view kName = "VIEWPORT";
    EntityCommon common;
    bool operator==(const Viewport&) const = default;
};

}  // namespace tessark
