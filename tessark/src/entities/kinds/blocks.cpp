#include <cmath>
#include <utility>

#include "entities/kinds/block.hpp"
#include "entities/kinds/insert.hpp"
#include "entities/transform_helpers.hpp"

namespace tessark {

Insert new_insert(std::string block_name, const Vector3& insertion_point) {
    Insert i;
    i.block_name = std::move(block_name);
    i.insertion_point = insertion_point;
    return i;
}

std::string_view Insert::object_name() const {
    return (column_count >= 2 || row_count >= 2 || is_minsert) ? "MINSERT" : "INSERT";
}

BoundingBox Insert::bounding_box() const {
    // The insertion point is stored in the OCS of the normal; the box is in
    // WCS, so the point is carried over first.
    return BoundingBox::from_point(ocs_axes(normal).to_wcs(insertion_point));
}

void Insert::translate(const Vector3& d) {
    const OcsAxes f = ocs_axes(normal);
    insertion_point = f.to_ocs(f.to_wcs(insertion_point) + d);
    for (Attribute& a : attributes) a.translate(d);
}

void Insert::transform(const Matrix4& m) {
    const double theta = rotation;
    const Vector3 n1 = transform_normal(m, normal);
    const OcsAxes f = ocs_axes(normal);
    const Vector3 p = map_point(m, f.to_wcs(insertion_point));
    const OcsAxes g = ocs_axes(n1);
    insertion_point = g.to_ocs(p);

    const double c = std::cos(theta), s = std::sin(theta);
    const Vector3 x_dir = f.ax * c + f.ay * s;
    const Vector3 y_dir = f.ax * (-s) + f.ay * c;
    const Vector3 d1 = map_direction(m, x_dir);
    const double theta1 = std::atan2(g.ay.dot(d1), g.ax.dot(d1));

    // Each scale factor follows the image of its own scaled block axis,
    // measured along the new axis of the same name.
    const double c1 = std::cos(theta1), s1 = std::sin(theta1);
    const Vector3 x1 = g.ax * c1 + g.ay * s1;
    const Vector3 y1 = g.ax * (-s1) + g.ay * c1;
    const auto clamp = [](double v) { return std::fabs(v) < kMinScale ? kMinScale : v; };
    x_scale = clamp(map_direction(m, x_dir * x_scale).dot(x1));
    y_scale = clamp(map_direction(m, y_dir * y_scale).dot(y1));
    z_scale = clamp(map_direction(m, f.n * z_scale).dot(g.n));

    normal = n1;
    rotation = theta1;
    for (Attribute& a : attributes) attribute_transform_core(a, m);
}

Block new_block(std::string name) {
    Block b;
    b.name = std::move(name);
    return b;
}

void Block::translate(const Vector3& d) { translate_location(base_point, d); }
void Block::transform(const Matrix4& m) { base_point = map_point(m, base_point); }

}  // namespace tessark
