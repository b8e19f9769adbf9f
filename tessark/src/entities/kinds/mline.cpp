/*
 * Measures, moves and maps a multiline; a translation changes points only, a transform also the
 * directions and the normal.
 */
#include "entities/geometry_rules.hpp"
#include "entities/kinds/mline.hpp"
#include "entities/transform_helpers.hpp"

namespace tessark {

MLine new_mline() { return MLine{}; }

BoundingBox MLine::bounding_box() const { return box_of_positions(vertices); }

void MLine::translate(const Vector3& d) {
    // Held apart from the vertices, so it must move with them.
    start_point = start_point + d;
    translate_positions(vertices, d);
}

void MLine::transform(const Matrix4& m) {
    start_point = map_point(m, start_point);
    for (MLineVertex& v : vertices) {
        v.position = map_point(m, v.position);
        v.direction = map_normal(m, v.direction);
        v.miter_direction = map_normal(m, v.miter_direction);
    }
    normal = map_normal(m, normal);
}

}  // namespace tessark
