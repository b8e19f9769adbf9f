#pragma once
#include <cmath>
#include <span>

#include "document/geometry.hpp"
#include "document/geometry_helpers.hpp"

namespace tessark {

// The geometric rules every entity kind follows.

// A vector divided by its length; the zero vector (and a NaN) stays as it is.
inline Vector3 normalize_vector(Vector3 v) { return normalize_if_nonzero(v); }

// A point mapped by the full matrix; a homogeneous w below 1e-10 in
// magnitude counts as 1.
inline Vector3 map_point(const Matrix4& m, const Vector3& p) {
    double w = m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3);
    if (std::fabs(w) < 1e-10) w = 1.0;
    const Vector3 q = m.transform_point(p);
    return {q.x / w, q.y / w, q.z / w};
}

// A direction (axis, displacement) mapped by the upper-left 3x3 part only.
inline Vector3 map_direction(const Matrix4& m, const Vector3& d) { return m.transform_vector(d); }

// A normal mapped as a direction and normalised (not by the inverse transpose).
inline Vector3 map_normal(const Matrix4& m, const Vector3& n) { return normalize_vector(map_direction(m, n)); }

// nan_min, nan_max and extend_box (a NaN never wins against a number) come
// with the document's geometry helpers.

// The box of a list of points: each point taken in; the empty box when there
// are none (or when every point has a NaN on some axis).
inline BoundingBox box_of_points(std::span<const Vector3> points) {
    BoundingBox box;
    for (const Vector3& p : points) extend_box(box, p);
    return box;
}

// The object coordinate system of a normal by the arbitrary-axis rule.
using OcsAxes = OcsFrame;
inline OcsAxes ocs_axes(const Vector3& normal) { return arbitrary_axis_frame(normal); }

// scale_about_matrix (translation by b, diag(f), translation by -b) comes
// with the document's geometry helpers.

}  // namespace tessark

namespace tessark {

// Counter-clockwise rotation about an axis through the origin (right-hand
// rule); the axis is normalised first, and a zero axis gives diag(c, c, c, 1).
inline Matrix4 rotation_matrix(const Vector3& axis, double angle) {
    const Vector3 a = normalize_vector(axis);
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    Matrix4 m;
    m.m = {t * a.x * a.x + c,       t * a.x * a.y - s * a.z, t * a.x * a.z + s * a.y, 0,
           t * a.x * a.y + s * a.z, t * a.y * a.y + c,       t * a.y * a.z - s * a.x, 0,
           t * a.x * a.z - s * a.y, t * a.y * a.z + s * a.x, t * a.z * a.z + c,       0,
           0,                       0,                       0,                       1};
    return m;
}

inline Matrix4 diagonal_matrix(double x, double y, double z) {
    Matrix4 m;
    m(0, 0) = x;
    m(1, 1) = y;
    m(2, 2) = z;
    return m;
}

// Reflection in the plane through `point` with the normal `normal`; a zero
// normal gives the identity.
inline Matrix4 mirror_plane_matrix(const Vector3& point, const Vector3& normal) {
    const Vector3 n = normalize_vector(normal);
    const double k = n.dot(point);
    Matrix4 m;
    m.m = {1 - 2 * n.x * n.x, -2 * n.x * n.y,    -2 * n.x * n.z,    2 * k * n.x,
           -2 * n.y * n.x,    1 - 2 * n.y * n.y, -2 * n.y * n.z,    2 * k * n.y,
           -2 * n.z * n.x,    -2 * n.z * n.y,    1 - 2 * n.z * n.z, 2 * k * n.z,
           0,                 0,                 0,                 1};
    return m;
}

// Reflection in the vertical plane that holds the line through p1 and p2.
inline Matrix4 mirror_line_matrix(const Vector3& p1, const Vector3& p2) {
    const Vector3 d = normalize_vector(p2 - p1);
    return mirror_plane_matrix(p1, Vector3{-d.y, d.x, 0.0});
}

}  // namespace tessark
