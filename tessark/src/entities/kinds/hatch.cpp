/*
 * Measures, moves and maps a hatch whose boundary is stored as 2-D coordinates in the plane set by
 * its normal and elevation. Measuring gathers a box in plane coordinates and converts it to WCS at
 * the end, while moving splits the vector along the plane's axes. Mapping builds the old and new
 * frames once, then carries each edge from the old plane through world space into the new one. An
 * edge can change its type on the way, since a circular arc may become an elliptic one.
 */
#include "entities/kinds/hatch.hpp"

#include <cmath>

#include "entities/transform_helpers.hpp"

namespace tessark {

Hatch new_hatch() { return Hatch{}; }

// Gives a box that may be larger than the boundary, as arcs count with their whole circle or
// ellipse. Seed points and pattern lines add nothing.
BoundingBox Hatch::bounding_box() const {
    PointBox box;
    const auto add = [&](double x, double y) { box.add({x, y, elevation}); };
    for (const BoundaryPath& path : boundary_paths) {
        for (const BoundaryEdge& edge : path.edges) {
            if (const auto* e = std::get_if<LineEdge>(&edge)) {
                add(e->start.x, e->start.y);
                add(e->end.x, e->end.y);
            } else if (const auto* e = std::get_if<CircularArcEdge>(&edge)) {
                // A quarter arc of radius 2 about the origin still adds -2 to 2 on both axes.
                add(e->center.x - e->radius, e->center.y - e->radius);
                add(e->center.x + e->radius, e->center.y + e->radius);
            } else if (const auto* e = std::get_if<EllipticArcEdge>(&edge)) {
                // The whole ellipse lies within the larger of its two
                // semi-axes; a ratio above 1 makes the minor axis the longer.
                const double major = std::hypot(e->major_axis.x, e->major_axis.y);
                // With a major semi-axis of 4 and a ratio of 1.5 the reach is 6. The absolute
                // value keeps a negative ratio from hiding a long minor axis.
                const double l = nan_max(major, std::fabs(e->minor_ratio) * major);
                add(e->center.x - l, e->center.y - l);
                add(e->center.x + l, e->center.y + l);
            } else if (const auto* e = std::get_if<SplineEdge>(&edge)) {
                // With positive weights the curve stays within the hull of its control points, so
                // their box encloses it.
                for (const SplineControlPoint& c : e->control_points) add(c.x, c.y);
            } else if (const auto* e = std::get_if<PolylineEdge>(&edge)) {
                for (const PolylineEdgeVertex& v : e->vertices) add(v.x, v.y);
                // A bulged segment can reach beyond its end points.
                const std::size_t n = e->vertices.size();
                // Four vertices make 4 segments when closed and 3 when open. The test for fewer
                // than two also keeps n - 1 from wrapping round at zero.
                const std::size_t segments = n < 2 ? 0 : (e->closed ? n : n - 1);
                for (std::size_t i = 0; i < segments; ++i) {
                    const PolylineEdgeVertex& p = e->vertices[i];
                    // The remainder leads the last vertex of a closed polyline back to the first.
                    const PolylineEdgeVertex& q = e->vertices[(i + 1) % n];
                    extend_box_with_bulge_arc(box.get(), {p.x, p.y}, {q.x, q.y}, p.bulge, elevation);
                }
            }
        }
    }
    return ocs_box_to_wcs(box.result(), normal);
}

// With the normal (0, 0, 1), a move by (1, 2, 3) raises the elevation by 3 and shifts the plane
// coordinates by (1, 2). The normal itself does not change, so the frame stays valid throughout.
void Hatch::translate(const Vector3& v) {
    const OcsAxes f = ocs_axes(normal);
    elevation += f.n.dot(v);
    const double dx = f.ax.dot(v), dy = f.ay.dot(v);
    const auto move = [&](Vector2& p) { p = {p.x + dx, p.y + dy}; };
    for (BoundaryPath& path : boundary_paths) {
        for (BoundaryEdge& edge : path.edges) {
            if (auto* e = std::get_if<LineEdge>(&edge)) {
                move(e->start);
                move(e->end);
            } else if (auto* e = std::get_if<CircularArcEdge>(&edge)) {
                move(e->center);
            } else if (auto* e = std::get_if<EllipticArcEdge>(&edge)) {
                move(e->center);
            } else if (auto* e = std::get_if<SplineEdge>(&edge)) {
                for (SplineControlPoint& c : e->control_points) {
                    c.x += dx;
                    c.y += dy;
                }
                // The tangents of a spline edge are directions and take no shift.
                for (Vector2& p : e->fit_points) move(p);
            } else if (auto* e = std::get_if<PolylineEdge>(&edge)) {
                for (PolylineEdgeVertex& p : e->vertices) {
                    p.x += dx;
                    p.y += dy;
                }
            }
        }
    }
    for (Vector2& p : seed_points) move(p);
}

namespace {

// The old and new OCS frames of a hatch under one matrix, and how the matrix
// treats the plane (scales along the old axes, reflection, conformality).
struct HatchFrames {
    // Held by reference, so the frames must not outlive the matrix they were built from.
    const Matrix4& m;
    OcsAxes old_frame;
    OcsAxes new_frame;
    double elevation = 0.0;
    double sx = 0.0;
    double sy = 0.0;
    Vector3 x_image;
    bool mirrors = false;
    bool conformal = false;

    // Lifts the point to world space at the old elevation, maps it and reads it in the new frame.
    // The part along the new normal is dropped here; transform stores it once as the new
    // elevation.
    Vector2 point(const Vector2& p) const {
        const Vector3 w = map_point(m, old_frame.ax * p.x + old_frame.ay * p.y + old_frame.n * elevation);
        return {w.dot(new_frame.ax), w.dot(new_frame.ay)};
    }
    // Leaves out elevation and translation but keeps the mapped length, so scaling carries
    // through.
    Vector2 direction(const Vector2& d) const {
        const Vector3 w = map_direction(m, old_frame.ax * d.x + old_frame.ay * d.y);
        return {w.dot(new_frame.ax), w.dot(new_frame.ay)};
    }
    // Maps the unit vector at that angle and measures it again, which gives a result from -pi to
    // pi.
    double angle(double theta) const {
        const Vector2 d = direction({std::cos(theta), std::sin(theta)});
        return std::atan2(d.y, d.x);
    }
};

// Takes the arc by value because assigning to edge overwrites the variant that holds it.
void transform_circular(const HatchFrames& f, BoundaryEdge& edge, const CircularArcEdge e) {
    const bool k = e.counter_clockwise;
    const bool k1 = f.mirrors ? !k : k;
    const Vector2 c = f.point(e.center);
    const double s = e.start_angle, en = e.end_angle;
    if (f.conformal) {
        // A clockwise arc stores its angles negated, so the sign is undone before mapping and put
        // back for the new sense. Mirroring X in an unchanged frame turns a counter-clockwise arc
        // from 0 to pi/2 into a clockwise one from pi to 3pi/2, which runs from true angle -pi to
        // -3pi/2.
        const double a = k ? s : -s;
        const double alpha = f.angle(a);
        const double start = wrap_two_pi(k1 ? alpha : -alpha);
        CircularArcEdge out = e;
        out.center = c;
        out.radius = e.radius * f.sx;
        out.start_angle = start;
        // The sweep is added to the new start and not wrapped, so a full circle does not shrink to
        // nothing.
        out.end_angle = en - s + start;
        out.counter_clockwise = k1;
        edge = out;
        return;
    }
    // A non-conformal matrix turns the circle into an ellipse.
    EllipticArcEdge out;
    out.center = c;
    // x_image keeps its length sx, so radius 3 with scales 2 and 1 gives a major axis of length 6
    // and a ratio of 0.5.
    out.major_axis = {e.radius * f.x_image.dot(f.new_frame.ax), e.radius * f.x_image.dot(f.new_frame.ay)};
    const double q = f.sy / f.sx;
    double t = wrap_two_pi(f.mirrors ? -s : s);
    // The major axis must be the longer one. Radius 3 with scales 1 and 2 first gives length 3 and
    // q = 2; a quarter turn and a factor of 2 make it length 6 with ratio 0.5. The start moves by
    // a quarter turn because it is now counted from the other axis.
    if (q > 1.0) {
        out.major_axis = {-q * out.major_axis.y, q * out.major_axis.x};
        out.minor_ratio = 1.0 / q;
        t = wrap_two_pi(k1 ? t - kPi / 2.0 : t + kPi / 2.0);
    } else {
        out.minor_ratio = q;
    }
    out.start_angle = t;
    out.end_angle = en - s + t;
    out.counter_clockwise = k1;
    edge = out;
}

void transform_elliptic(const HatchFrames& f, EllipticArcEdge& e) {
    const double s = e.start_angle, en = e.end_angle;
    e.center = f.point(e.center);
    double t = s;
    if (f.mirrors) {
        e.counter_clockwise = !e.counter_clockwise;
        t = wrap_two_pi(-s);
    }
    const Vector2 m = e.major_axis;
    const Vector2 major = f.direction(m);
    // The minor axis is the major one turned a quarter counter-clockwise and scaled by the ratio:
    // (4, 0) with 0.5 gives (0, 2).
    const Vector2 minor = f.direction({-m.y * e.minor_ratio, m.x * e.minor_ratio});
    const double lmaj = std::hypot(major.x, major.y);
    const double lmin = std::hypot(minor.x, minor.y);
    // The two axes swap roles when the mapped minor one is longer. The small margin keeps equal
    // lengths from swapping through rounding.
    if (lmaj + 1e-12 < lmin) {
        e.major_axis = minor;
        e.minor_ratio = lmaj / lmin;
        t = wrap_two_pi(e.counter_clockwise ? t - kPi / 2.0 : t + kPi / 2.0);
    } else {
        e.major_axis = major;
        // An axis mapped to almost no length takes ratio 1, which avoids dividing by zero.
        e.minor_ratio = lmaj > 1e-12 ? lmin / lmaj : 1.0;
    }
    e.start_angle = t;
    e.end_angle = en - s + t;
}

}  // namespace

void Hatch::transform(const Matrix4& m) {
    const OcsAxes old_frame = ocs_axes(normal);
    // The plane's normal by the inverse transpose, so that the mapped
    // boundary lies in the new plane under shears and unequal scales too.
    const Vector3 u = transform_normal(m, normal);
    const Vector3 x = map_direction(m, old_frame.ax);
    const Vector3 y = map_direction(m, old_frame.ay);
    HatchFrames f{m, old_frame, ocs_axes(u), elevation, x.length(), y.length(), x, false, false};
    // A negative determinant of the two axis images, read in the new frame, means that the plane
    // is reflected.
    f.mirrors = x.dot(f.new_frame.ax) * y.dot(f.new_frame.ay) < y.dot(f.new_frame.ax) * x.dot(f.new_frame.ay);
    // Circles stay circles only if both axes scale alike and stay perpendicular: a turn with a
    // uniform scale of 2 passes, scales of 2 and 1 do not.
    f.conformal = std::fabs(f.sx - f.sy) < 1e-10 && std::fabs(x.dot(y)) < 1e-10;

    for (BoundaryPath& path : boundary_paths) {
        for (BoundaryEdge& edge : path.edges) {
            if (auto* e = std::get_if<LineEdge>(&edge)) {
                e->start = f.point(e->start);
                e->end = f.point(e->end);
            } else if (auto* e = std::get_if<CircularArcEdge>(&edge)) {
                // The call may replace the edge's alternative, so e must not be used after it.
                transform_circular(f, edge, *e);
            } else if (auto* e = std::get_if<EllipticArcEdge>(&edge)) {
                transform_elliptic(f, *e);
            } else if (auto* e = std::get_if<SplineEdge>(&edge)) {
                for (SplineControlPoint& c : e->control_points) {
                    const Vector2 p = f.point({c.x, c.y});
                    c.x = p.x;
                    c.y = p.y;
                }
                for (Vector2& p : e->fit_points) p = f.point(p);
                e->start_tangent = f.direction(e->start_tangent);
                e->end_tangent = f.direction(e->end_tangent);
            } else if (auto* e = std::get_if<PolylineEdge>(&edge)) {
                for (PolylineEdgeVertex& v : e->vertices) {
                    const Vector2 p = f.point({v.x, v.y});
                    v.x = p.x;
                    v.y = p.y;
                    // The sign of a bulge tells which way the segment curves, and a reflection
                    // reverses it.
                    if (f.mirrors) v.bulge = -v.bulge;
                }
            }
        }
    }
    for (Vector2& p : seed_points) p = f.point(p);
    pattern_angle = f.angle(pattern_angle);
    // Pattern scale and dash lengths follow the old X axis alone, so scales of 2 and 3 double
    // them.
    pattern_scale *= f.sx;
    for (PatternLine& line : pattern_lines) {
        line.angle = f.angle(line.angle);
        line.base_point = f.point(line.base_point);
        // The offset is a direction: it turns and scales with the plane but ignores translation,
        // unlike the base point.
        line.offset = f.direction(line.offset);
        for (double& dash : line.dash_lengths) dash *= f.sx;
    }
    if (is_gradient) gradient_angle = f.angle(gradient_angle);
    // One point of the old plane is enough to find the new elevation: lifting a horizontal hatch
    // at 1 by 5 gives 6.
    elevation = map_point(m, old_frame.n * elevation).dot(f.new_frame.n);
    normal = u;
}

}  // namespace tessark
