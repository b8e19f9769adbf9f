#include <array>

#include "entities/geometry_rules.hpp"
#include "entities/kinds/table_entity.hpp"
#include "entities/transform_helpers.hpp"

namespace tessark {

TableEntity new_table_cell_grid(std::size_t row_count, std::size_t column_count) {
    TableEntity t;
    t.columns.resize(column_count);
    TableRow row;
    row.cells.resize(column_count);
    t.rows.assign(row_count, row);
    return t;
}

// Both sums start from -0.0, so an empty list gives -0.0.
double TableEntity::total_width() const {
    double w = -0.0;
    for (const TableColumn& c : columns) w += c.width;
    return w;
}

double TableEntity::total_height() const {
    double h = -0.0;
    for (const TableRow& r : rows) h += r.height;
    return h;
}

namespace {

Vector3 unit_or(const Vector3& v, const Vector3& fallback) {
    const double len = v.length();
    return len > 1e-12 ? Vector3{v.x / len, v.y / len, v.z / len} : fallback;
}

}  // namespace

BoundingBox TableEntity::bounding_box() const {
    const double w = total_width(), h = total_height();
    const Vector3 x = unit_or(horizontal_direction, {1, 0, 0});
    const Vector3 n = unit_or(normal, {0, 0, 1});
    const Vector3 down = unit_or(x.cross(n), {0, -1, 0});
    const Vector3& p = insertion_point;
    const std::array<Vector3, 4> corners{p, p + x * w, p + down * h, p + x * w + down * h};
    return box_of_points(corners);
}

void TableEntity::transform(const Matrix4& m) {
    insertion_point = map_point(m, insertion_point);
    horizontal_direction = map_normal(m, horizontal_direction);
    normal = map_normal(m, normal);
    const double f = x_axis_scale(m);
    for (TableColumn& c : columns) c.width *= f;
    for (TableRow& r : rows) r.height *= f;
}

}  // namespace tessark
