#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 23: an attribute definition of a block.
struct AttributeDefinition {
    static constexpr EntityKind kKind = EntityKind::AttributeDefinition;
    static constexpr std::string_view kName = "ATTDEF";
    EntityCommon common;
    bool operator==(const AttributeDefinition&) const = default;
};

}  // namespace tessark
