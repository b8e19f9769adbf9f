#include "entities/kinds/extended_entity.hpp"

#include <cmath>

#include "entities/geometry_rules.hpp"

namespace tessark {

namespace {

// The image of the origin: the translation column, each element added to
// the zero products of its row, so that a NaN or infinite element of the
// first three columns spreads into the result.
Vector3 origin_image(const Matrix4& m) {
    Vector3 t;
    double* out[3] = {&t.x, &t.y, &t.z};
    for (int r = 0; r < 3; ++r) *out[r] = 0.0 * m(r, 0) + 0.0 * m(r, 1) + 0.0 * m(r, 2) + m(r, 3);
    return t;
}

template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

std::uint8_t ExtendedEntityData::tag() const {
    if (const auto* e = std::get_if<BlockParameterEntity>(&value)) return e->kind;
    return static_cast<std::uint8_t>(74 + value.index());
}

BoundingBox ExtendedEntity::bounding_box() const {
    return std::visit(
        Overload{
            [](const SectionObject& s) {
                BoundingBox box;
                for (const auto* list : {&s.vertices, &s.back_line_vertices})
                    for (const Vector3& p : *list) extend_box(box, p);
                return box;
            },
            [](const ArcAlignedText& a) { return BoundingBox::from_point(a.center); },
            [](const RText& r) { return BoundingBox::from_point(r.insertion_point); },
            [](const GeoPositionMarker& g) { return BoundingBox::from_point(g.position); },
            [](const PointCloud& p) {
                BoundingBox box;
                extend_box(box, p.extents_min);
                extend_box(box, p.extents_max);
                return box;
            },
            [](const PointCloudEx& p) {
                BoundingBox box;
                extend_box(box, p.extents_min);
                extend_box(box, p.extents_max);
                return box;
            },
            [](const auto&) { return BoundingBox{}; },
        },
        data.value);
}

void ExtendedEntity::translate(const Vector3& d) {
    std::visit(Overload{
                   [&](SectionObject& s) {
                       for (Vector3& p : s.vertices) p = p + d;
                       for (Vector3& p : s.back_line_vertices) p = p + d;
                   },
                   [&](ArcAlignedText& a) { a.center = a.center + d; },
                   [&](RText& r) { r.insertion_point = r.insertion_point + d; },
                   [&](GeoPositionMarker& g) { g.position = g.position + d; },
                   [&](PointCloud& p) {
                       p.origin = p.origin + d;
                       p.extents_min = p.extents_min + d;
                       p.extents_max = p.extents_max + d;
                       p.ucs_origin = p.ucs_origin + d;
                   },
                   [&](PointCloudEx& p) {
                       p.extents_min = p.extents_min + d;
                       p.extents_max = p.extents_max + d;
                       p.ucs_origin = p.ucs_origin + d;
                   },
                   [](auto&) {},
               },
               data.value);
}

void ExtendedEntity::shift_by_origin_image(const Matrix4& m) {
    Vector3 t = origin_image(m);
    double w = 0.0 * m(3, 0) + 0.0 * m(3, 1) + 0.0 * m(3, 2) + m(3, 3);
    if (std::fabs(w) < 1e-10) w = 1.0;
    translate({t.x / w, t.y / w, t.z / w});
}

void ExtendedEntity::rotate(const Vector3& axis, double angle) { translate(origin_image(rotation_matrix(axis, angle))); }
void ExtendedEntity::scale(double f) { translate(origin_image(diagonal_matrix(f, f, f))); }
void ExtendedEntity::scale_xyz(const Vector3& f) { translate(origin_image(diagonal_matrix(f.x, f.y, f.z))); }
void ExtendedEntity::scale_about(const Vector3& f, const Vector3& base) {
    translate(origin_image(scale_about_matrix(f, base)));
}
void ExtendedEntity::mirror_line(const Vector3& p1, const Vector3& p2) {
    translate(origin_image(mirror_line_matrix(p1, p2)));
}
void ExtendedEntity::mirror_plane(const Vector3& point, const Vector3& normal) {
    translate(origin_image(mirror_plane_matrix(point, normal)));
}

}  // namespace tessark
