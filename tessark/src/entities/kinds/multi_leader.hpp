#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 26: a multileader.
struct MultiLeader {
    static constexpr EntityKind kKind = EntityKind::MultiLeader;
    static constexpr std::string_view kName = "MULTILEADER";
    EntityCommon common;
    bool operator==(const MultiLeader&) const = default;
};

}  // namespace tessark
