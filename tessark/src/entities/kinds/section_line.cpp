#include "entities/kinds/section_line.hpp"

#include "entities/geometry_rules.hpp"

namespace tessark {

namespace {

Vector2 map_flat_point(const Matrix4& m, const Vector2& p) {
    const Vector3 q = map_point(m, Vector3{p.x, p.y, 0.0});
    return {q.x, q.y};
}

}  // namespace

void take_ends_from_segments(SectionLine& line) {
    if (line.segments.empty()) return;
    for (const SectionLineSegment& s : line.segments)
        if (!s.label.empty()) {
            line.label = s.label;
            break;
        }
    const SectionLineSegment& first = line.segments.front();
    const SectionLineSegment& last = line.segments.back();
    line.start_point = {first.point.x, first.point.y};
    line.end_point = {last.point.x, last.point.y};
    line.start_direction_y = first.direction.y;
    line.end_direction_y = last.direction.y;
}

BoundingBox SectionLine::bounding_box() const {
    if (segments.empty()) {
        BoundingBox box = BoundingBox::from_point({start_point.x, start_point.y, 0.0});
        extend_box(box, {end_point.x, end_point.y, 0.0});
        return box;
    }
    BoundingBox box = BoundingBox::from_point(segments.front().point);
    for (std::size_t i = 1; i < segments.size(); ++i) extend_box(box, segments[i].point);
    return box;
}

void SectionLine::translate(const Vector3& d) {
    for (SectionLineSegment& s : segments) s.point = s.point + d;
    start_point = {start_point.x + d.x, start_point.y + d.y};
    end_point = {end_point.x + d.x, end_point.y + d.y};
}

void SectionLine::transform(const Matrix4& m) {
    // The end of each segment is mapped as a point, so that the direction
    // follows it also under a projective matrix.
    for (SectionLineSegment& s : segments) {
        const Vector3 p = map_point(m, s.point);
        const Vector3 e = map_point(m, s.point + s.direction);
        s.point = p;
        s.direction = e - p;
    }
    start_point = map_flat_point(m, start_point);
    end_point = map_flat_point(m, end_point);
}

}  // namespace tessark
