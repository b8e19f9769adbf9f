/*
 * Declares a straight segment stored as its two end points, together with an extrusion given by a
 * thickness and a normal.
 */
#pragma once
#include <string_view>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 1: a line segment between two WCS points.
struct Line {
    static constexpr EntityKind kKind = EntityKind::Line;
    static constexpr std::string_view kName = "LINE";
    EntityCommon common;
    Vector3 start_point;
    Vector3 end_point;
    // Extrusion distance along `normal`; 0 leaves the bare segment.
    double thickness = 0.0;
    Vector3 normal{0, 0, 1};

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    bool operator==(const Line&) const = default;
};

Line new_line();

}  // namespace tessark
