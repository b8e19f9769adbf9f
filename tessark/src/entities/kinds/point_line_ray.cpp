/*
 * Builds, moves and measures points, lines, rays and xlines. Transforms send positions through
 * map_point, but normals and directions through map_normal. Boxes are worked out from the current
 * fields at each call, so nothing has to be refreshed after a move.
 */
#include "entities/kinds/line.hpp"
#include "entities/kinds/point.hpp"
#include "entities/kinds/ray.hpp"
#include "entities/kinds/xline.hpp"
#include "entities/transform_helpers.hpp"

namespace tessark {

Point new_point() { return Point{}; }

BoundingBox Point::bounding_box() const { return BoundingBox::from_point(position); }
void Point::translate(const Vector3& d) { translate_location(position, d); }
void Point::transform(const Matrix4& m) {
    position = map_point(m, position);
    normal = map_normal(m, normal);
}

Line new_line() { return Line{}; }

BoundingBox Line::bounding_box() const {
    const Vector3 pts[] = {start_point, end_point};
    return box_of_points(pts);
}
void Line::translate(const Vector3& d) {
    start_point = start_point + d;
    end_point = end_point + d;
}
void Line::transform(const Matrix4& m) {
    start_point = map_point(m, start_point);
    end_point = map_point(m, end_point);
    normal = map_normal(m, normal);
}

// The direction is normalized here because the boxes below multiply it by kInfiniteExtent, which
// is a true distance only for a unit vector.
RayData new_ray(const Vector3& base_point, const Vector3& direction) {
    RayData r;
    r.base_point = base_point;
    r.direction = normalize_vector(direction);
    return r;
}

// A shift leaves the direction alone, as it holds no position.
void RayData::translate(const Vector3& d) { translate_location(base_point, d); }
void RayData::transform(const Matrix4& m) {
    base_point = map_point(m, base_point);
    direction = map_normal(m, direction);
}

BoundingBox Ray::bounding_box() const {
    const Vector3 pts[] = {base_point, base_point + direction * kInfiniteExtent};
    return box_of_points(pts);
}

BoundingBox XLine::bounding_box() const {
    const Vector3 pts[] = {base_point - direction * kInfiniteExtent, base_point + direction * kInfiniteExtent};
    return box_of_points(pts);
}

}  // namespace tessark
