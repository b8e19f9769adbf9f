/*
 * Builds dimensions of several kinds from their defining points, and measures, bounds, moves and
 * maps them. Dimension holds its kind in a variant, so its operations visit that kind and reach
 * the points through anchor, for_box_points and for_other_points. The anchor is not among the
 * other points, so a move handles it separately and then copies it into the definition point. A
 * transform maps the points first, then the shared normal and angles, and last the measured value,
 * which for some kinds is computed from the mapped data.
 */
#include "entities/kinds/dimension.hpp"

#include <cmath>

#include "entities/transform_helpers.hpp"

namespace tessark {

// Sets the type number alone and does not check it. A kind built from this head keeps the number
// given here, not its own kType.
DimensionHead new_dimension_data(std::uint8_t dimension_type) {
    DimensionHead h;
    h.data.dimension_type = dimension_type;
    return h;
}

namespace {

// K's default constructor has already stored the type number. The measurement is the straight
// distance: (0,0,0) to (3,4,0) gives 5.
template <typename K>
K two_point_dimension(const Vector3& a, const Vector3& b) {
    K k;
    k.first_point = a;
    k.second_point = b;
    k.data.measurement = (b - a).length();
    return k;
}

}  // namespace

DimensionAligned new_dimension_aligned(const Vector3& first_point, const Vector3& second_point) {
    return two_point_dimension<DimensionAligned>(first_point, second_point);
}

DimensionLinear new_dimension_linear(const Vector3& first_point, const Vector3& second_point) {
    return two_point_dimension<DimensionLinear>(first_point, second_point);
}

DimensionRadius new_dimension_radius(const Vector3& center, const Vector3& chord_point) {
    DimensionRadius d;
    d.center = center;
    d.chord_point = chord_point;
    d.data.measurement = (chord_point - center).length();
    return d;
}

DimensionDiameter new_dimension_diameter(const Vector3& far_chord_point, const Vector3& chord_point) {
    DimensionDiameter d;
    d.far_chord_point = far_chord_point;
    d.chord_point = chord_point;
    // The anchor of this kind is chord_point, so the definition point starts out equal to it, as
    // translate and transform keep it.
    d.data.definition_point = chord_point;
    d.data.measurement = (chord_point - far_chord_point).length();
    return d;
}

DimensionOrdinate new_dimension_ordinate(const Vector3& feature_location, const Vector3& leader_endpoint,
                                         bool is_x_type) {
    DimensionOrdinate d;
    d.feature_location = feature_location;
    d.leader_endpoint = leader_endpoint;
    d.is_x_type = is_x_type;
    // Must come after the fields above, which the measurement reads. The origin, normal and
    // horizontal direction still have their defaults, so a feature at (7,3,0) measures 7 for the X
    // type and 3 otherwise.
    d.data.measurement = dimension_measurement(d);
    return d;
}

double dimension_measurement(const DimensionOrdinate& d) {
    const OcsAxes f = ocs_axes(d.data.normal);
    const Vector3 diff = d.feature_location - d.origin;
    const double x = f.ax.dot(diff), y = f.ay.dot(diff);
    const double h = d.data.horizontal_direction;
    // With h = pi/2 the measuring axis points along -Y of the OCS, so an offset of (7,3) gives 3
    // for the X type and 7 across it.
    return d.is_x_type ? std::fabs(std::cos(h) * x - std::sin(h) * y) : std::fabs(std::sin(h) * x + std::cos(h) * y);
}

double linear_dimension_measurement(const DimensionLinear& d) {
    const OcsAxes f = ocs_axes(d.data.normal);
    const Vector3 along = f.ax * std::cos(d.rotation) + f.ay * std::sin(d.rotation);
    // For points (0,0,0) and (3,4,0) with the default normal, rotation 0 gives 3 and pi/2 gives 4.
    // The absolute value makes the order of the points irrelevant.
    return std::fabs(along.dot(d.second_point - d.first_point));
}

BoundingBox Dimension::bounding_box() const {
    return std::visit(
        [](const auto& k) {
            PointBox box;
            k.for_box_points([&](const Vector3& p) { box.add(p); });
            return box.result();
        },
        kind);
}

void Dimension::translate(const Vector3& d) {
    std::visit(
        [&](auto& k) {
            k.anchor() = k.anchor() + d;
            // Read after the anchor has moved; whatever the definition point held before is
            // overwritten.
            k.data.definition_point = k.anchor();
            k.data.text_midpoint = k.data.text_midpoint + d;
            k.for_other_points([&](Vector3& p) { p = p + d; });
        },
        kind);
}

namespace {

// What every dimension kind's transform shares: the text midpoint and the
// insertion point as points, the normal as a normal (a zero image keeps the
// old one), and the two angles measured in the OCS (the horizontal direction
// at -h from the OCS X axis, the text rotation relative to it) carried into
// the new OCS.
void map_dimension_data(DimensionData& data, const Matrix4& m) {
    // Both directions are built from the old normal and angles, so this has to precede the writes
    // below.
    const OcsAxes f = ocs_axes(data.normal);
    const double h = data.horizontal_direction;
    const double r = data.text_rotation;
    const Vector3 horizontal = f.ax * std::cos(h) - f.ay * std::sin(h);
    const Vector3 text_dir = f.ax * std::cos(r - h) + f.ay * std::sin(r - h);

    data.text_midpoint = map_point(m, data.text_midpoint);
    data.insertion_point = map_point(m, data.insertion_point);

    const Vector3 u = map_direction(m, data.normal);
    const double ulen = u.length();
    if (ulen > 1e-12) data.normal = u * (1.0 / ulen);

    const OcsAxes g = ocs_axes(data.normal);
    // Lengths measured in the new frame (its axes may be zero).
    const auto frame_length = [&](const Vector3& v) {
        return std::sqrt(g.ax.dot(v) * g.ax.dot(v) + g.ay.dot(v) * g.ay.dot(v) + g.n.dot(v) * g.n.dot(v));
    };
    const Vector3 h1 = map_direction(m, horizontal);
    // If the horizontal direction collapses under the matrix, its stored angle stays and the text
    // is still measured against that old angle.
    double a = -h;
    if (frame_length(h1) > 1e-12) {
        a = std::atan2(h1.dot(g.ay), h1.dot(g.ax));
        data.horizontal_direction = -a;
    }
    const Vector3 t1 = map_direction(m, text_dir);
    if (frame_length(t1) > 1e-12) {
        const double phi = std::atan2(t1.dot(g.ay), t1.dot(g.ax));
        // Wraps the difference into -pi to pi: 170 degrees less -170 gives 340, stored as -20.
        data.text_rotation = std::atan2(std::sin(phi - a), std::cos(phi - a));
    }
}

}  // namespace

void Dimension::transform(const Matrix4& m) {
    std::visit(
        [&](auto& k) {
            using K = std::remove_cvref_t<decltype(k)>;
            // Saved because map_dimension_data overwrites the normal, while the linear case still
            // needs the old plane.
            const Vector3 old_normal = k.data.normal;
            k.anchor() = map_point(m, k.anchor());
            k.for_other_points([&](Vector3& p) { p = map_point(m, p); });
            k.data.definition_point = k.anchor();
            map_dimension_data(k.data, m);
            // The measured values follow the mapped geometry.
            if constexpr (std::is_same_v<K, DimensionAligned>) {
                k.data.measurement = (k.second_point - k.first_point).length();
            } else if constexpr (std::is_same_v<K, DimensionLinear>) {
                // Measured along its rotation in the OCS: the rotation turns
                // with the plane, the value scales with that direction.
                const OcsAxes f = ocs_axes(old_normal);
                const Vector3 along = f.ax * std::cos(k.rotation) + f.ay * std::sin(k.rotation);
                const double before = along.length();
                // Doubling X alone turns a measurement of 3 at rotation 0 into 6, but leaves it at
                // 3 for rotation pi/2. The guard avoids dividing by zero when the axes are zero.
                if (before > 0.0) k.data.measurement *= map_direction(m, along).length() / before;
                k.rotation = map_ocs_angle(m, ocs_rebase(old_normal, k.data.normal), k.rotation);
            } else if constexpr (std::is_same_v<K, DimensionRadius> || std::is_same_v<K, LargeRadialDimension>) {
                k.data.measurement = (k.chord_point - k.center).length();
            } else if constexpr (std::is_same_v<K, DimensionDiameter>) {
                k.data.measurement = (k.chord_point - k.far_chord_point).length();
            } else if constexpr (std::is_same_v<K, DimensionOrdinate>) {
                // Relies on the points, normal and horizontal direction all being mapped already.
                k.data.measurement = dimension_measurement(k);
            } else if constexpr (std::is_same_v<K, ArcDimension>) {
                // Scaled by one factor rather than recomputed from the points. The two angular
                // kinds match no branch and keep their measurement.
                k.data.measurement *= x_axis_scale(m);
            }
        },
        kind);
}

}  // namespace tessark
