#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 4: an ellipse or elliptical arc.
struct Ellipse {
    static constexpr EntityKind kKind = EntityKind::Ellipse;
    static constexpr std::string_view kName = "ELLIPSE";
    EntityCommon common;
    bool operator==(const Ellipse&) const = default;
};

}  // namespace tessark
