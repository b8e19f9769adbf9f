#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 16: a 3-D face of three or four corners.
struct Face3D {
    static constexpr EntityKind kKind = EntityKind::Face3D;
    static constexpr std::string_view kName = "3DFACE";
    EntityCommon common;
    bool operator==(const Face3D&) const = default;
};

}  // namespace tessark
