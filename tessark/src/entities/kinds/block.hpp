#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 18: the start marker of a block definition.
struct Block {
    static constexpr EntityKind kKind = EntityKind::Block;
    static constexpr std::string_view kName = "BLOCK";
    EntityCommon common;
    bool operator==(const Block&) const = default;
};

}  // namespace tessark
