#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 31: a region held as modeler data.
struct Region {
    static constexpr EntityKind kKind = EntityKind::Region;
    static constexpr std::string_view kName = "REGION";
    EntityCommon common;
    bool operator==(const Region&) const = default;
};

}  // namespace tessark
