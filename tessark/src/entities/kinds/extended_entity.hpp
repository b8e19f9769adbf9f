#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 46: a rare or foreign entity kind, held by its inner kind.
struct ExtendedEntity {
    static constexpr EntityKind kKind = EntityKind::ExtendedEntity;
    static constexpr std::string_view kName = "EXTENDED_ENTITY";
    EntityCommon common;
    bool operator==(const ExtendedEntity&) const = default;
};

}  // namespace tessark
