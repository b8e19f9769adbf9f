#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 19: the end marker of a block definition; common data only.
struct BlockEnd {
    static constexpr EntityKind kKind = EntityKind::BlockEnd;
    static constexpr std::string_view kName = "ENDBLK";
    EntityCommon common;
    bool operator==(const BlockEnd&) const = default;
};

inline BlockEnd new_block_end() { return BlockEnd{}; }

}  // namespace tessark
