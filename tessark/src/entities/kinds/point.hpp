#pragma once
#include <string_view>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 0: a single point, in WCS.
struct Point {
    static constexpr EntityKind kKind = EntityKind::Point;
    static constexpr std::string_view kName = "POINT";
    EntityCommon common;
    Vector3 position;
    double thickness = 0.0;
    Vector3 normal{0, 0, 1};
    double x_axis_angle = 0.0;  // display angle of the point's X axis; no operation reads it

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    bool operator==(const Point&) const = default;
};

Point new_point();

}  // namespace tessark
