#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 10: multiline text.
struct MText {
    static constexpr EntityKind kKind = EntityKind::MText;
    static constexpr std::string_view kName = "MTEXT";
    EntityCommon common;
    bool operator==(const MText&) const = default;
};

}  // namespace tessark
