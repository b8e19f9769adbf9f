#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 9: a single line of text.
struct Text {
    static constexpr EntityKind kKind = EntityKind::Text;
    static constexpr std::string_view kName = "TEXT";
    EntityCommon common;
    bool operator==(const Text&) const = default;
};

}  // namespace tessark
