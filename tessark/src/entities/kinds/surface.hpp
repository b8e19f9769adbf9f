#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 33: a surface held as modeler data.
struct Surface {
    static constexpr EntityKind kKind = EntityKind::Surface;
    static constexpr std::string_view kName = "SURFACE";
    EntityCommon common;
    bool operator==(const Surface&) const = default;
};

}  // namespace tessark
