#include <limits>

#include "entities/geometry_rules.hpp"
#include "entities/kinds/leader.hpp"
#include "entities/kinds/multi_leader.hpp"
#include "entities/kinds/point_lists.hpp"
#include "entities/transform_helpers.hpp"

namespace tessark {

// ---- Leader

Leader new_leader() { return Leader{}; }

BoundingBox Leader::bounding_box() const { return box_of_points(vertices); }

// The plane origin stays where it is: it is (0, 0, 0), meaning not given,
// unless a DWG file supplied it.
// The block and annotation offsets are displacements: a translation leaves
// them, a transform maps them as directions.
void Leader::translate(const Vector3& d) { translate_points(vertices, d); }

void Leader::transform(const Matrix4& m) {
    map_points(vertices, m);
    block_offset = map_direction(m, block_offset);
    annotation_offset = map_direction(m, annotation_offset);
    horizontal_direction = map_normal(m, horizontal_direction);
    normal = map_normal(m, normal);
}

// ---- Multi-leader

MultiLeader new_multileader() { return MultiLeader{}; }

namespace {

void translate_breaks(std::vector<LeaderBreak>& breaks, const Vector3& d) {
    for (LeaderBreak& b : breaks) {
        b.start = b.start + d;
        b.end = b.end + d;
    }
}

void map_breaks(std::vector<LeaderBreak>& breaks, const Matrix4& m) {
    for (LeaderBreak& b : breaks) {
        b.start = map_point(m, b.start);
        b.end = map_point(m, b.end);
    }
}

}  // namespace

// The pairs kept in each line's break_infos are not moved: only `breaks`,
// the copy of the first group, follows the points.
void MultiLeaderContext::translate(const Vector3& d) {
    content_base_point = content_base_point + d;
    text_location = text_location + d;
    block_position = block_position + d;
    plane_origin = plane_origin + d;
    for (MultiLeaderRoot& root : roots) {
        root.last_point = root.last_point + d;
        translate_breaks(root.breaks, d);
        for (MultiLeaderLine& line : root.lines) {
            translate_points(line.points, d);
            translate_breaks(line.breaks, d);
        }
    }
}

void MultiLeaderContext::transform(const Matrix4& m) {
    content_base_point = map_point(m, content_base_point);
    text_location = map_point(m, text_location);
    block_position = map_point(m, block_position);
    plane_origin = map_point(m, plane_origin);
    text_normal = map_normal(m, text_normal);
    text_direction = map_normal(m, text_direction);
    plane_x_axis = map_normal(m, plane_x_axis);
    plane_y_axis = map_normal(m, plane_y_axis);
    for (MultiLeaderRoot& root : roots) {
        root.last_point = map_point(m, root.last_point);
        map_breaks(root.breaks, m);
        for (MultiLeaderLine& line : root.lines) {
            map_points(line.points, m);
            map_breaks(line.breaks, m);
        }
    }
}

BoundingBox MultiLeader::bounding_box() const {
    // The content base point and every leader line point; a NaN coordinate
    // never wins against a number.
    BoundingBox box;
    extend_box(box, context.content_base_point);
    for (const MultiLeaderRoot& root : context.roots)
        for (const MultiLeaderLine& line : root.lines)
            for (const Vector3& p : line.points) extend_box(box, p);
    return box;
}

void MultiLeader::transform(const Matrix4& m) {
    context.transform(m);
    const double k = x_axis_scale(m);
    context.text_height *= k;
    context.arrowhead_size *= k;
    context.landing_gap *= k;
    dogleg_length *= k;
    arrowhead_size *= k;
    loose_attribute_width *= k;
}

}  // namespace tessark
