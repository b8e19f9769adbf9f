#include <cmath>

#include "entities/geometry_rules.hpp"
#include "entities/kinds/helix.hpp"
#include "entities/kinds/point_lists.hpp"
#include "entities/kinds/spline.hpp"
#include "entities/transform_helpers.hpp"

namespace tessark {

Spline new_spline() { return Spline{}; }

Helix new_helix() {
    Helix h;
    h.spline = new_spline();
    return h;
}

BoundingBox Spline::bounding_box() const {
    if (!control_points.empty()) return box_of_points(control_points);
    return box_of_points(fit_points);
}

void Spline::translate(const Vector3& d) {
    translate_points(control_points, d);
    translate_points(fit_points, d);
}

double spline_tolerance_scale(const Matrix4& m) {
    const Vector3 c1{m(0, 0), m(1, 0), m(2, 0)};
    const Vector3 c2{m(0, 1), m(1, 1), m(2, 1)};
    const Vector3 c3{m(0, 2), m(1, 2), m(2, 2)};
    const double s = nan_max(nan_max(nan_max(0.0, c1.length()), c2.length()), c3.length());
    const double limit = s * s * 1e-12;
    const auto skewed = [limit](double dot) { return std::isnan(dot) || std::fabs(dot) > limit; };
    if (skewed(c1.dot(c2)) || skewed(c1.dot(c3)) || skewed(c2.dot(c3)))
        return std::sqrt(c1.dot(c1) + c2.dot(c2) + c3.dot(c3));
    return s;
}

void Spline::transform(const Matrix4& m) {
    map_points(control_points, m);
    map_points(fit_points, m);
    start_tangent = map_direction(m, start_tangent);
    end_tangent = map_direction(m, end_tangent);
    const double s = spline_tolerance_scale(m);
    control_point_tolerance *= s;
    fit_tolerance *= s;
    // A spline's normal follows the inverse transpose, unlike the normals of
    // most other kinds.
    normal = transform_normal(m, normal);
}

void Helix::translate(const Vector3& d) {
    spline.translate(d);
    axis_base_point = axis_base_point + d;
    start_point = start_point + d;
}

void Helix::transform(const Matrix4& m) {
    spline.transform(m);
    const Vector3 radial = start_point - axis_base_point;
    axis_base_point = map_point(m, axis_base_point);
    start_point = map_point(m, start_point);
    const Vector3 w = map_direction(m, normalize_vector(axis_vector));
    axis_vector = normalize_vector(w);
    // The radius is the base-to-start distance after the linear part, not
    // a distance measured across the axis.
    radius = map_direction(m, radial).length();
    turn_height *= w.length();
    if (reverses_orientation(m)) handedness = !handedness;
}

}  // namespace tessark
