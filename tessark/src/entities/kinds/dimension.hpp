#pragma once
#include <string_view>
#include <type_traits>
#include <variant>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// The nine dimension kinds. Each is a complete entity with its own common
// data; `Dimension` holds exactly one of them.
struct DimensionAligned {
    static constexpr std::string_view kName = "DIMENSION_ALIGNED";
    EntityCommon common;
    bool operator==(const DimensionAligned&) const = default;
};
struct DimensionLinear {
    static constexpr std::string_view kName = "DIMENSION_LINEAR";
    EntityCommon common;
    bool operator==(const DimensionLinear&) const = default;
};
struct DimensionRadius {
    static constexpr std::string_view kName = "DIMENSION_RADIUS";
    EntityCommon common;
    bool operator==(const DimensionRadius&) const = default;
};
struct DimensionDiameter {
    static constexpr std::string_view kName = "DIMENSION_DIAMETER";
    EntityCommon common;
    bool operator==(const DimensionDiameter&) const = default;
};
struct DimensionAngular2Line {
    static constexpr std::string_view kName = "DIMENSION_ANGULAR_2LINE";
    EntityCommon common;
    bool operator==(const DimensionAngular2Line&) const = default;
};
struct DimensionAngular3Point {
    static constexpr std::string_view kName = "DIMENSION_ANGULAR_3POINT";
    EntityCommon common;
    bool operator==(const DimensionAngular3Point&) const = default;
};
struct DimensionOrdinate {
    static constexpr std::string_view kName = "DIMENSION_ORDINATE";
    EntityCommon common;
    bool operator==(const DimensionOrdinate&) const = default;
};
struct ArcDimension {
    static constexpr std::string_view kName = "ARC_DIMENSION";
    EntityCommon common;
    bool operator==(const ArcDimension&) const = default;
};
struct LargeRadialDimension {
    static constexpr std::string_view kName = "LARGE_RADIAL_DIMENSION";
    EntityCommon common;
    bool operator==(const LargeRadialDimension&) const = default;
};

// Entity kind 13: a dimension of one of the nine kinds above, in this order.
struct Dimension {
    static constexpr EntityKind kKind = EntityKind::Dimension;
    using Kind = std::variant<DimensionAligned, DimensionLinear, DimensionRadius, DimensionDiameter,
                              DimensionAngular2Line, DimensionAngular3Point, DimensionOrdinate, ArcDimension,
                              LargeRadialDimension>;
    Kind kind;

    // The common data lives in the dimension kind held.
    const EntityCommon& entity_common() const {
        return std::visit([](const auto& d) -> const EntityCommon& { return d.common; }, kind);
    }
    EntityCommon& entity_common() {
        return std::visit([](auto& d) -> EntityCommon& { return d.common; }, kind);
    }
    std::string_view object_name() const {
        return std::visit([](const auto& d) { return std::remove_cvref_t<decltype(d)>::kName; }, kind);
    }
    bool operator==(const Dimension&) const = default;
};

}  // namespace tessark
