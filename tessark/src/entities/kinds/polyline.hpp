#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 5: a polyline with its vertex list, of no more specific form.
struct Polyline {
    static constexpr EntityKind kKind = EntityKind::Polyline;
    static constexpr std::string_view kName = "POLYLINE";
    EntityCommon common;
    bool operator==(const Polyline&) const = default;
};

}  // namespace tessark
