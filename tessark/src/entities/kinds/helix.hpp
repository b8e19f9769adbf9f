#pragma once
#include <cstdint>
#include <string_view>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"
#include "entities/kinds/spline.hpp"

namespace tessark {

// Entity kind 12: a spiral whose curve is a complete spline, with its axis and
// winding data.
struct Helix {
    static constexpr EntityKind kKind = EntityKind::Helix;
    static constexpr std::string_view kName = "HELIX";
    EntityCommon common;
    Spline spline;  // its own common data is never used
    Vector3 axis_base_point;
    Vector3 start_point;
    Vector3 axis_vector{0, 0, 1};
    double radius = 1.0;
    double turns = 3.0;
    double turn_height = 1.0;
    std::int32_t major_release = 29;
    std::int32_t maintenance_release = 0;
    bool handedness = true;  // right-handed
    std::uint8_t constraint_type = 0;  // 0, 1 or 2

    // The box of the spline part alone.
    BoundingBox bounding_box() const { return spline.bounding_box(); }
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    bool operator==(const Helix&) const = default;
};

Helix new_helix();

}  // namespace tessark
