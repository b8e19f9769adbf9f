/*
 * Measures, moves and maps the geometry held in an extended entity's variant by visiting it with a
 * set of lambdas, one for each inner kind that has points of its own. The remaining kinds fall
 * through to a generic lambda, which gives an empty box or leaves the value untouched. A new kind
 * with points therefore compiles without its own lambda but stays unmeasured and unmoved until one
 * is added to each of the three visits.
 */
#include "entities/kinds/extended_entity.hpp"

#include <cmath>
#include <type_traits>

#include "entities/geometry_rules.hpp"
#include "entities/transform_helpers.hpp"

namespace tessark {

namespace {

// Joins several lambdas into one callable for std::visit. A lambda naming the exact type wins over
// the generic one, whatever their order in the list.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
// Deduces the base classes from the initialisers, since closure types cannot be named at the call.
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

// The order of the variant's alternatives fixes these numbers: Camera at index 0 gives 74 and
// WrappedRecord at index 14 gives 88. Inserting an alternative in the middle shifts the tags of
// those after it.
std::uint8_t ExtendedEntityData::tag() const {
    // Must come before the index rule, which would give 74 + 13 = 87 for all block parameter
    // entities alike.
    if (const auto* e = std::get_if<BlockParameterEntity>(&value)) return e->kind;
    return static_cast<std::uint8_t>(74 + value.index());
}

// Covers positions, not drawn extent: an arc-aligned text adds its centre but not its radius or
// text height.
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

// Normals, axes, angles and lengths stay as they are, because a shift does not change them.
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

// Lengths take the single factor k, so a matrix scaling X by 2 and Y by 3 doubles a text height.
void ExtendedEntity::transform(const Matrix4& m) {
    const double k = x_axis_scale(m);
    const auto point = [&](Vector3& p) { p = map_point(m, p); };
    const auto axis = [&](Vector3& v) { v = map_normal(m, v); };
    std::visit(Overload{
                   [&](SectionObject& s) {
                       for (Vector3& p : s.vertices) point(p);
                       for (Vector3& p : s.back_line_vertices) point(p);
                       axis(s.vertical_direction);
                   },
                   [&](ArcAlignedText& a) {
                       point(a.center);
                       axis(a.normal);
                       a.radius *= k;
                       a.text_height *= k;
                   },
                   [&](RText& r) {
                       point(r.insertion_point);
                       const Vector3 n1 = map_normal(m, r.normal);
                       // Needs the old normal and the new one together, so r.normal is overwritten
                       // only after the angle is mapped.
                       r.rotation = map_ocs_angle(m, ocs_rebase(r.normal, n1), r.rotation);
                       r.normal = n1;
                       r.height *= k;
                   },
                   [&](GeoPositionMarker& g) { point(g.position); },
                   [&]<class P>(P& p)
                       requires std::is_same_v<P, PointCloud> || std::is_same_v<P, PointCloudEx>
                   {
                       // The test must be made at compile time, as PointCloudEx has no origin
                       // member.
                       if constexpr (std::is_same_v<P, PointCloud>) point(p.origin);
                       for (Vector3* q : {&p.extents_min, &p.extents_max, &p.ucs_origin}) point(*q);
                       for (Vector3* v : {&p.ucs_x_axis, &p.ucs_y_axis, &p.ucs_z_axis}) axis(*v);
                   },
                   [](auto&) {},
               },
               data.value);
}

}  // namespace tessark
