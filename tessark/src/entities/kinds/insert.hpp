#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 17: a block reference.
struct Insert {
    static constexpr EntityKind kKind = EntityKind::Insert;
    static constexpr std::string_view kName = "INSERT";
    EntityCommon common;
    bool operator==(const Insert&) const = default;
};

}  // namespace tessark
