#pragma once
#include <string_view>
#include <utility>

#include "entities/kinds/ray.hpp"

namespace tessark {

// Entity kind 21: an infinite construction line through its base point.
struct XLine : RayData {
    static constexpr EntityKind kKind = EntityKind::XLine;
    static constexpr std::string_view kName = "XLINE";

    XLine() = default;
    explicit XLine(RayData d) : RayData(std::move(d)) {}
    BoundingBox bounding_box() const;
    bool operator==(const XLine&) const = default;
};

}  // namespace tessark
