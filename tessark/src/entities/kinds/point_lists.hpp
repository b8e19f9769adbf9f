#pragma once
#include <vector>

#include "document/geometry.hpp"
#include "entities/geometry_rules.hpp"

namespace tessark {

// Lists of WCS points that several kinds keep as they are (control points,
// leader vertices, leader-line points): moved and mapped point by point.
inline void translate_points(std::vector<Vector3>& points, const Vector3& d) {
    for (Vector3& p : points) p = p + d;
}
inline void map_points(std::vector<Vector3>& points, const Matrix4& m) {
    for (Vector3& p : points) p = map_point(m, p);
}

}  // namespace tessark
