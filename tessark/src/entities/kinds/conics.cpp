#include <cmath>

#include "entities/kinds/arc.hpp"
#include "entities/kinds/circle.hpp"
#include "entities/kinds/ellipse.hpp"
#include "entities/transform_helpers.hpp"

namespace tessark {

namespace {

// Below a full turn by this much an arc still counts as full.
constexpr double kFullTurn = 6.283185307178586;  // 2*pi - 1e-12

double arc_sweep(double start, double end) {
    double s = end - start;
    if (s < 0.0) s += kTwoPi;
    return s;
}

}  // namespace

Circle new_circle() { return Circle{}; }

BoundingBox Circle::bounding_box() const {
    const OcsAxes f = ocs_axes(normal);
    const Vector3 p = f.to_wcs(center);
    const Vector3 q = p + f.n * thickness;
    const double hx = radius * std::hypot(f.ax.x, f.ay.x);
    const double hy = radius * std::hypot(f.ax.y, f.ay.y);
    const double hz = radius * std::hypot(f.ax.z, f.ay.z);
    return {nan_min(p.x - hx, q.x - hx), nan_min(p.y - hy, q.y - hy), nan_min(p.z - hz, q.z - hz),
            nan_max(p.x + hx, q.x + hx), nan_max(p.y + hy, q.y + hy), nan_max(p.z + hz, q.z + hz)};
}

void Circle::translate(const Vector3& d) { center = center + wcs_to_ocs_vector(normal, d); }

void Circle::transform(const Matrix4& m) {
    const Vector3 new_normal = map_normal(m, normal);
    center = rebase_ocs_point(ocs_rebase(normal, new_normal), m, center);
    radius *= x_axis_scale(m);
    normal = new_normal;
}

Arc new_arc() { return Arc{}; }

bool Arc::is_full() const { return arc_sweep(start_angle, end_angle) >= kFullTurn; }

BoundingBox Arc::bounding_box() const {
    const OcsAxes f = ocs_axes(normal);
    const double sweep = arc_sweep(start_angle, end_angle);
    const bool full = sweep >= kFullTurn;
    const auto on_arc = [&](double theta) {
        if (full) return true;
        double r = std::fmod(theta - start_angle, kTwoPi);
        if (r < 0.0) r += kTwoPi;
        return sweep + 1e-12 >= r;
    };
    double angles[8];
    int count = 0;
    angles[count++] = start_angle;
    angles[count++] = end_angle;
    const double extremes[3] = {std::atan2(f.ay.x, f.ax.x), std::atan2(f.ay.y, f.ax.y), std::atan2(f.ay.z, f.ax.z)};
    for (const double theta : extremes) {
        if (on_arc(theta)) angles[count++] = theta;
        if (on_arc(theta + kPi)) angles[count++] = theta + kPi;
    }
    PointBox box;
    for (int i = 0; i < count; ++i) {
        const double phi = angles[i];
        const Vector3 p =
            f.ax * (center.x + radius * std::cos(phi)) + f.ay * (center.y + radius * std::sin(phi)) + f.n * center.z;
        box.add(p);
        if (thickness != 0.0 || std::isnan(thickness)) box.add(p + f.n * thickness);
    }
    return box.result();
}

void Arc::translate(const Vector3& d) { center = center + wcs_to_ocs_vector(normal, d); }

void Arc::transform(const Matrix4& m) {
    const bool was_full = is_full();
    const OcsAxes f = ocs_axes(normal);
    const Vector3 c = f.to_wcs(center);
    const Vector3 s = c + f.ax * (radius * std::cos(start_angle)) + f.ay * (radius * std::sin(start_angle));
    const Vector3 e = c + f.ax * (radius * std::cos(end_angle)) + f.ay * (radius * std::sin(end_angle));
    const Vector3 c1 = map_point(m, c), s1 = map_point(m, s), e1 = map_point(m, e);
    const Vector3 new_normal = map_normal(m, normal);
    const OcsAxes g = ocs_axes(new_normal);
    const double as = std::atan2(g.ay.dot(s1 - c1), g.ax.dot(s1 - c1));
    const double ae = std::atan2(g.ay.dot(e1 - c1), g.ax.dot(e1 - c1));
    if (reverses_orientation(m)) {
        start_angle = ae;
        end_angle = as;
    } else {
        start_angle = as;
        end_angle = ae;
    }
    // A full circle's start and end points coincide, so their images give a
    // sweep of zero; the arc stays a full turn instead of collapsing.
    if (was_full) end_angle = start_angle + kTwoPi;
    center = {g.ax.dot(c1), g.ay.dot(c1), new_normal.dot(c1)};
    radius *= x_axis_scale(m);
    normal = new_normal;
}

Ellipse new_ellipse() { return Ellipse{}; }

BoundingBox Ellipse::bounding_box() const {
    const double l = major_axis.length();
    const double r = nan_max(l, minor_axis_ratio * l);
    // In the plane of the ellipse no point lies farther than r from the
    // centre. Across Z the ellipse reaches as far as its two axes together
    // reach: the major axis and the minor axis (the normal crossed with the
    // major axis, times the ratio). A flat ellipse keeps a box without depth.
    const Vector3 minor = normalize_vector(normal).cross(major_axis) * minor_axis_ratio;
    const double hz = std::hypot(major_axis.z, minor.z);
    return {center.x - r, center.y - r, center.z - hz, center.x + r, center.y + r, center.z + hz};
}

void Ellipse::translate(const Vector3& d) { translate_location(center, d); }

void Ellipse::transform(const Matrix4& m) {
    center = map_point(m, center);
    major_axis = map_direction(m, major_axis);
    normal = map_normal(m, normal);
    // A reflection turns the sense of the parameters: the arc keeps its
    // points when they run the other way round.
    if (!reverses_orientation(m)) return;
    const double diff = end_parameter - start_parameter - kTwoPi;
    if (!(std::fabs(diff) < 1e-10)) {
        const double s = start_parameter, e = end_parameter;
        start_parameter = -e;
        end_parameter = -s;
    }
}

void Ellipse::mirror(const Matrix4& m) { transform(m); }

}  // namespace tessark
