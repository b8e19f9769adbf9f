#pragma once
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "document/geometry.hpp"
#include "document/geometry_helpers.hpp"
#include "entities/geometry_rules.hpp"

namespace tessark {

// Mechanisms that several entity kinds share in their boxes and transform
// cores. Each kind's own file only states which of its fields follow which.

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kPi = 3.141592653589793;

// The factor by which transform cores scale lengths (radii, heights, widths):
// the length of the image of the X unit vector, i.e. of the first column.
double x_axis_scale(const Matrix4& m);

// Determinant of the upper-left 3x3 part.
double linear_determinant(const Matrix4& m);

// True when the 3x3 part reverses orientation. A zero or NaN determinant
// counts as not reversing.
inline bool reverses_orientation(const Matrix4& m) { return linear_determinant(m) < 0.0; }

// A normal mapped by the inverse transpose of the 3x3 part, then normalised;
// a near-singular matrix or a near-zero result keeps the normal.
Vector3 transform_normal(const Matrix4& m, const Vector3& n);

// An OCS point of the old normal mapped by the matrix and expressed in the
// OCS of the new normal: old OCS -> WCS -> matrix -> new OCS.
Vector3 rebase_ocs_point(const OcsRebase& r, const Matrix4& m, const Vector3& p);

// A baseline angle after the matrix: the X and Y parts of the 3x3 part applied
// to (cos t, sin t, 0); when both are exactly 0 the angle is kept.
double map_baseline_angle(const Matrix4& m, double angle);

// An angle in the plane of an OCS (measured from its X axis towards its Y
// axis) after the matrix: the direction (cos t, sin t, 0) of the old OCS
// carried into WCS, mapped as a direction and read in the new OCS. When its
// X and Y parts there are both exactly 0 the angle is kept.
double map_ocs_angle(const Matrix4& m, const OcsRebase& r, double angle);

// Angle r brought into [0, 2*pi): the floating remainder, 2*pi added when
// negative.
double wrap_two_pi(double angle);

// The planar placement shared by the single-line text kinds (text, attribute,
// attribute definition, shape): the insertion point (and an optional second
// alignment point) in the OCS of the normal, a height and a baseline
// rotation. Maps the normal as a normal, the points through old OCS -> WCS
// -> matrix -> new OCS, the height by the X-axis scale and the rotation in
// the plane of the normal (map_ocs_angle).
// `new_normal` is the image of the normal as the kind maps it.
void transform_text_placement(const Matrix4& m, const Vector3& new_normal, Vector3& normal, Vector3& insertion,
                              Vector3* alignment, double& height, double& rotation);

// Estimated width of a single line of text: 0.6 x height per byte of the UTF-8
// text, times the width factor. No font is consulted.
double estimated_text_width(std::size_t utf8_bytes, double height, double width_factor = 1.0);

// The estimated box of a single-line text at an OCS insertion point: the
// rectangle from the insertion point along the baseline (at `rotation` in
// the OCS plane) over the estimated width, and across it over the height,
// its top edge slanted by the oblique angle; its corners carried into WCS.
BoundingBox ocs_text_box(const Vector3& insertion, std::size_t utf8_bytes, double height, double width_factor,
                         const Vector3& normal, double rotation = 0.0, double oblique_angle = 0.0);

// The box of a rectangle in a plane: the four points origin + x_dir * x +
// y_dir * y for x in {x0, x1} and y in {y0, y1}.
BoundingBox planar_rectangle_box(const Vector3& origin, const Vector3& x_dir, const Vector3& y_dir, double x0,
                                 double x1, double y0, double y1);

// Takes the arc of a bulged polyline segment from a to b (2-D, at height z)
// into a box: the points where the arc reaches its extremes along X and Y.
// The end points themselves are expected in the box already. A zero or
// non-finite bulge adds nothing.
void extend_box_with_bulge_arc(BoundingBox& box, const Vector2& a, const Vector2& b, double bulge, double z);

// A box built point by point: each point taken in; the empty box when no
// point came.
class PointBox {
public:
    void add(const Vector3& p) { extend_box(box_, p); }
    bool empty() const { return box_.is_empty(); }
    BoundingBox result() const { return box_; }
    BoundingBox& get() { return box_; }

private:
    BoundingBox box_;
};

// Vertex lists: every element has a `position` Vector3 taken as a WCS point.
template <typename V>
BoundingBox box_of_positions(const std::vector<V>& vertices) {
    BoundingBox box;
    for (const V& v : vertices) extend_box(box, v.position);
    return box;
}
template <typename V>
void translate_positions(std::vector<V>& vertices, const Vector3& d) {
    for (V& v : vertices) v.position = v.position + d;
}
template <typename V>
void map_positions(std::vector<V>& vertices, const Matrix4& m) {
    for (V& v : vertices) v.position = map_point(m, v.position);
}

// One-location kinds move by adding the displacement to their first point.
inline void translate_location(Vector3& location, const Vector3& d) { location = location + d; }

}  // namespace tessark
