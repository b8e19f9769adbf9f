#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 43: a light source.
struct Light {
    static constexpr EntityKind kKind = EntityKind::Light;
    static constexpr std::string_view kName = "LIGHT";
    EntityCommon common;
    bool operator==(const Light&) const = default;
};

}  // namespace tessark
