#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 41: an embedded OLE object.
struct Ole2Frame {
    static constexpr EntityKind kKind = EntityKind::Ole2Frame;
    static constexpr std::string_view kName = "OLE2FRAME";
    EntityCommon common;
    bool operator==(const Ole2Frame&) const = default;
};

}  // namespace tessark
