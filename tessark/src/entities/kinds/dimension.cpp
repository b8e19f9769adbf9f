#include "entities/kinds/dimension.hpp"

#include <cmath>

#include "entities/transform_helpers.hpp"

namespace tessark {

DimensionHead new_dimension_data(std::uint8_t dimension_type) {
    DimensionHead h;
    h.data.dimension_type = dimension_type;
    return h;
}

namespace {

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
    d.data.measurement = dimension_measurement(d);
    return d;
}

double dimension_measurement(const DimensionOrdinate& d) {
    const OcsAxes f = ocs_axes(d.data.normal);
    const Vector3 diff = d.feature_location - d.origin;
    const double x = f.ax.dot(diff), y = f.ay.dot(diff);
    const double h = d.data.horizontal_direction;
    return d.is_x_type ? std::fabs(std::cos(h) * x - std::sin(h) * y) : std::fabs(std::sin(h) * x + std::cos(h) * y);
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
            k.data.definition_point = k.anchor();
            k.data.text_midpoint = k.data.text_midpoint + d;
            k.for_other_points([&](Vector3& p) { p = p + d; });
        },
        kind);
}

void Dimension::transform(const Matrix4& m) {
    if (auto* ordinate = std::get_if<DimensionOrdinate>(&kind)) {
        ordinate->transform(m);
        return;
    }
    translate(map_point(m, Vector3{0, 0, 0}));
}

void DimensionOrdinate::transform(const Matrix4& m) {
    const OcsAxes f = ocs_axes(data.normal);
    const double h = data.horizontal_direction;
    const double r = data.text_rotation;
    const Vector3 horizontal = f.ax * std::cos(h) - f.ay * std::sin(h);
    const Vector3 text_dir = f.ax * std::cos(r - h) + f.ay * std::sin(r - h);

    origin = map_point(m, origin);
    feature_location = map_point(m, feature_location);
    leader_endpoint = map_point(m, leader_endpoint);
    data.definition_point = origin;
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
    double a = -h;
    if (frame_length(h1) > 1e-12) {
        a = std::atan2(h1.dot(g.ay), h1.dot(g.ax));
        data.horizontal_direction = -a;
    }
    const Vector3 t1 = map_direction(m, text_dir);
    if (frame_length(t1) > 1e-12) {
        const double phi = std::atan2(t1.dot(g.ay), t1.dot(g.ax));
        data.text_rotation = std::atan2(std::sin(phi - a), std::cos(phi - a));
    }
    data.measurement = dimension_measurement(*this);
}

}  // namespace tessark
