#include "entities/kinds/lw_polyline.hpp"
#include "entities/kinds/polyline.hpp"
#include "entities/kinds/polyline_2d.hpp"
#include "entities/kinds/polyline_3d.hpp"
#include "entities/transform_helpers.hpp"

namespace tessark {

namespace {

// Widens an OCS box by the arcs of the bulged segments of a vertex chain;
// `closed` adds the segment from the last vertex back to the first. The
// vertices themselves are in the box already.
template <typename V, typename Pos, typename Z>
void extend_by_bulges(BoundingBox& box, const std::vector<V>& vertices, bool closed, Pos pos, Z z) {
    const std::size_t n = vertices.size();
    if (n < 2) return;
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const V& a = vertices[i];
        const V& b = vertices[(i + 1) % n];
        extend_box_with_bulge_arc(box, pos(a), pos(b), a.bulge, z(a));
    }
}

template <typename V>
void negate_bulges(std::vector<V>& vertices) {
    for (V& v : vertices) v.bulge = -v.bulge;
}

}  // namespace

BoundingBox Polyline::bounding_box() const { return box_of_positions(vertices); }
void Polyline::translate(const Vector3& d) { translate_positions(vertices, d); }
void Polyline::transform(const Matrix4& m) { map_positions(vertices, m); }

Polyline3D new_polyline_3d() { return Polyline3D{}; }

BoundingBox Polyline3D::bounding_box() const { return box_of_positions(vertices); }
void Polyline3D::translate(const Vector3& d) { translate_positions(vertices, d); }
void Polyline3D::transform(const Matrix4& m) { map_positions(vertices, m); }

Polyline2D new_polyline_2d() { return Polyline2D{}; }

BoundingBox Polyline2D::bounding_box() const {
    if (vertices.empty()) return {};
    BoundingBox box = box_of_positions(vertices);
    extend_by_bulges(
        box, vertices, (flags & kClosedFlag) != 0, [](const Vertex2D& v) { return Vector2{v.position.x, v.position.y}; },
        [](const Vertex2D& v) { return v.position.z; });
    return ocs_box_to_wcs(box, normal);
}

void Polyline2D::translate(const Vector3& d) { translate_positions(vertices, wcs_to_ocs_vector(normal, d)); }

void Polyline2D::transform(const Matrix4& m) {
    const Vector3 new_normal = transform_normal(m, normal);  // the plane's normal: inverse transpose
    const OcsRebase r = ocs_rebase(normal, new_normal);
    for (Vertex2D& v : vertices) v.position = rebase_ocs_point(r, m, v.position);
    if (reverses_orientation(m)) negate_bulges(vertices);
    normal = new_normal;
}

LwPolyline new_lw_polyline() { return LwPolyline{}; }

BoundingBox LwPolyline::bounding_box() const {
    if (vertices.empty()) return {};
    PointBox points;
    for (const LwPolylineVertex& v : vertices) points.add({v.position.x, v.position.y, elevation});
    extend_by_bulges(
        points.get(), vertices, closed, [](const LwPolylineVertex& v) { return v.position; },
        [this](const LwPolylineVertex&) { return elevation; });
    return ocs_box_to_wcs(points.result(), normal);
}

void LwPolyline::translate(const Vector3& d) {
    const Vector3 o = wcs_to_ocs_vector(normal, d);
    for (LwPolylineVertex& v : vertices) v.position = {v.position.x + o.x, v.position.y + o.y};
    elevation += o.z;
}

void LwPolyline::transform(const Matrix4& m) {
    const Vector3 new_normal = transform_normal(m, normal);  // the plane's normal: inverse transpose
    const OcsRebase r = ocs_rebase(normal, new_normal);
    // Every vertex is lifted with the old elevation; the plane's new height is
    // that of the last vertex (or of the mapped plane origin without any).
    double new_elevation = rebase_ocs_point(r, m, {0, 0, elevation}).z;
    for (LwPolylineVertex& v : vertices) {
        const Vector3 p = rebase_ocs_point(r, m, {v.position.x, v.position.y, elevation});
        v.position = {p.x, p.y};
        new_elevation = p.z;
    }
    if (reverses_orientation(m)) negate_bulges(vertices);
    elevation = new_elevation;
    normal = new_normal;
}

}  // namespace tessark
