#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 27: a multiline.
struct MLine {
    static constexpr EntityKind kKind = EntityKind::MLine;
    static constexpr std::string_view kName = "MLINE";
    EntityCommon common;
    bool operator==(const MLine&) const = default;
};

}  // namespace tessark
