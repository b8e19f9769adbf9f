#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 24: an attribute of a block reference.
struct Attribute {
    static constexpr EntityKind kKind = EntityKind::Attribute;
    static constexpr std::string_view kName = "ATTRIB";
    EntityCommon common;
    bool operator==(const Attribute&) const = default;
};

}  // namespace tessark
