/*
 * Maps normals, points, angles and sizes of planar entities through a matrix, and builds bounding
 * boxes for text, flat rectangles and bulge arcs. transform_text_placement joins the mapping
 * steps: one rebase between the old and the new normal serves its points and its rotation. The box
 * functions work out corner or extreme points and hand them to extend_box. Angles are in radians.
 */
#include "entities/transform_helpers.hpp"

#include <cmath>

namespace tessark {

double x_axis_scale(const Matrix4& m) {
    return std::sqrt(m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0) + m(2, 0) * m(2, 0));
}

double linear_determinant(const Matrix4& m) {
    return m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0)) + m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
           m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0));
}

// Uses the inverse transpose so that a normal stays perpendicular to its plane under uneven
// scaling: a scale of (2, 1, 1) turns the direction (1, 1, 0) into (0.5, 1, 0) before normalizing.
// A nearly singular matrix has no usable inverse, so n comes back unchanged.
Vector3 transform_normal(const Matrix4& m, const Vector3& n) {
    const double det = linear_determinant(m);
    if (std::fabs(det) < 1e-10) return n;
    // Cofactor matrix of the 3x3 part: C[i][j] is the signed minor of m[i][j];
    // C / det is the inverse transpose.
    const double c00 = m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1);
    const double c01 = -(m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0));
    const double c02 = m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0);
    const double c10 = -(m(0, 1) * m(2, 2) - m(0, 2) * m(2, 1));
    const double c11 = m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0);
    const double c12 = -(m(0, 0) * m(2, 1) - m(0, 1) * m(2, 0));
    const double c20 = m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1);
    const double c21 = -(m(0, 0) * m(1, 2) - m(0, 2) * m(1, 0));
    const double c22 = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
    // Dividing by the signed determinant matters for mirrors: with X negated, c22 and det are both
    // -1, and the normal (0, 0, 1) keeps its direction.
    const Vector3 c{(c00 * n.x + c01 * n.y + c02 * n.z) / det, (c10 * n.x + c11 * n.y + c12 * n.z) / det,
                    (c20 * n.x + c21 * n.y + c22 * n.z) / det};
    const double len = c.length();
    if (len < 1e-10) return n;
    return c * (1.0 / len);
}

// The point goes from the old OCS to WCS, through m, then into the new OCS, so r must come from
// the normals before and after the transform.
Vector3 rebase_ocs_point(const OcsRebase& r, const Matrix4& m, const Vector3& p) {
    return r.wcs_to_new.apply(map_point(m, r.old_to_wcs.apply(p)));
}

// Works in the XY plane with the upper left 2x2 part of m; a direction that collapses to zero
// keeps its old angle.
double map_baseline_angle(const Matrix4& m, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double x = m(0, 0) * c + m(0, 1) * s;
    const double y = m(1, 0) * c + m(1, 1) * s;
    if (x != 0.0 || y != 0.0) return std::atan2(y, x);  // a NaN counts as non-zero
    return angle;
}

// The result lies within atan2's range, so 3π/2 comes back as -π/2 under an identity matrix.
double map_ocs_angle(const Matrix4& m, const OcsRebase& r, double angle) {
    const Vector3 d = r.old_to_wcs.apply(Vector3{std::cos(angle), std::sin(angle), 0.0});
    const Vector3 w = r.wcs_to_new.apply(map_direction(m, d));
    if (w.x != 0.0 || w.y != 0.0) return std::atan2(w.y, w.x);  // a NaN counts as non-zero
    return angle;
}

double wrap_two_pi(double angle) {
    double r = std::fmod(angle, kTwoPi);
    // fmod keeps the sign of its argument, so -π/2 needs one full turn added to become 3π/2.
    if (r < 0.0) r += kTwoPi;
    return r;
}

void transform_text_placement(const Matrix4& m, const Vector3& new_normal, Vector3& normal, Vector3& insertion,
                              Vector3* alignment, double& height, double& rotation) {
    // Must be built before normal is overwritten below, since it needs the old plane. For the same
    // reason new_normal must not refer to the same object as normal.
    const OcsRebase r = ocs_rebase(normal, new_normal);
    insertion = rebase_ocs_point(r, m, insertion);
    if (alignment) *alignment = rebase_ocs_point(r, m, *alignment);
    normal = new_normal;
    height *= x_axis_scale(m);
    rotation = map_ocs_angle(m, r, rotation);
}

double estimated_text_width(std::size_t utf8_bytes, double height, double width_factor) {
    // Allows 0.6 of the height per byte, not per character: 10 bytes at height 2 and factor 1 give
    // 12.
    return ((static_cast<double>(utf8_bytes) * height) * 0.6) * width_factor;
}

BoundingBox ocs_text_box(const Vector3& insertion, std::size_t utf8_bytes, double height, double width_factor,
                         const Vector3& normal, double rotation, double oblique_angle) {
    const double w = estimated_text_width(utf8_bytes, height, width_factor);
    // The sideways shift of the top edge: height 2 at an oblique angle of 45 degrees moves it by
    // 2, making the box outline a parallelogram.
    double slant = height * std::tan(oblique_angle);
    if (!std::isfinite(slant)) slant = 0.0;
    const double c = std::cos(rotation), s = std::sin(rotation);
    const OcsFrame f = arbitrary_axis_frame(normal);
    // For this normal the OCS axes are the world axes, so the corners need no conversion.
    const bool world = normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0;
    BoundingBox box;
    const double corners[4][2] = {{0.0, 0.0}, {w, 0.0}, {w + slant, height}, {slant, height}};
    for (const auto& k : corners) {
        const Vector3 ocs{insertion.x + k[0] * c - k[1] * s, insertion.y + k[0] * s + k[1] * c, insertion.z};
        extend_box(box, world ? ocs : f.to_wcs(ocs));
    }
    return box;
}

// The directions are not normalized here, so the offsets are lengths only when x_dir and y_dir are
// unit vectors.
BoundingBox planar_rectangle_box(const Vector3& origin, const Vector3& x_dir, const Vector3& y_dir, double x0,
                                 double x1, double y0, double y1) {
    BoundingBox box;
    for (const double x : {x0, x1})
        for (const double y : {y0, y1}) extend_box(box, origin + x_dir * x + y_dir * y);
    return box;
}

// Adds only the arc's axis extremes; the end points are left to the caller. From (1, 0) to (-1, 0)
// with bulge 1, the centre is (0, 0) and the points added are (1, 0), (0, 1) and (-1, 0).
void extend_box_with_bulge_arc(BoundingBox& box, const Vector2& a, const Vector2& b, double bulge, double z) {
    if (bulge == 0.0 || !std::isfinite(bulge)) return;
    const double cx = b.x - a.x, cy = b.y - a.y;
    if (cx == 0.0 && cy == 0.0) return;  // no chord: nothing beyond the end point
    // The centre lies on the chord's perpendicular bisector, to the left of the
    // chord for a counter-clockwise (positive) bulge.
    const double k = (1.0 - bulge * bulge) / (4.0 * bulge);
    // k is the centre's signed distance from the chord's middle, in chord lengths: 0 for a half
    // circle (bulge 1), about 0.5 for a quarter circle (bulge 0.4142), and negative for bulges
    // above 1.
    const double ox = (a.x + b.x) * 0.5 - cy * k;
    const double oy = (a.y + b.y) * 0.5 + cx * k;
    const double radius = std::hypot(a.x - ox, a.y - oy);
    // A tiny bulge can overflow k; the arc is then treated as straight.
    if (!std::isfinite(ox) || !std::isfinite(oy) || !std::isfinite(radius)) return;
    double from = std::atan2(a.y - oy, a.x - ox);
    double to = std::atan2(b.y - oy, b.x - ox);
    if (bulge < 0.0) std::swap(from, to);  // a clockwise arc is the counter-clockwise arc back
    const double sweep = wrap_two_pi(to - from);
    const double quarter[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i) {
        const double angle = i * (kPi / 2.0);
        // Measures each axis angle counter-clockwise from the arc's start; the small slack keeps
        // an extreme that falls on the arc's end despite rounding.
        if (wrap_two_pi(angle - from) <= sweep + 1e-12)
            extend_box(box, Vector3{ox + radius * quarter[i][0], oy + radius * quarter[i][1], z});
    }
}

}  // namespace tessark
