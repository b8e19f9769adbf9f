#include <array>
#include <cmath>
#include <utility>

#include "document/geometry_helpers.hpp"
#include "entities/geometry_rules.hpp"
#include "entities/kinds/face3d.hpp"
#include "entities/kinds/solid.hpp"
#include "entities/transform_helpers.hpp"

namespace tessark {

namespace {

// The corner box of a quadrilateral: a fourth corner within 1e-10 of the
// third (a triangle) is left out; a NaN distance keeps all four.
template <typename Q>
BoundingBox corner_box(const Q& q) {
    const double gap = (q.fourth_corner - q.third_corner).length();
    const std::array<Vector3, 4> corners{q.first_corner, q.second_corner, q.third_corner, q.fourth_corner};
    return box_of_points(std::span<const Vector3>(corners.data(), gap < 1e-10 ? 3 : 4));
}

template <typename Q>
void offset_corners(Q& q, const Vector3& d) {
    for (Vector3* c : {&q.first_corner, &q.second_corner, &q.third_corner, &q.fourth_corner}) *c = *c + d;
}

// A quadrilateral kind at its defaults with the four corners given.
template <typename Q>
Q with_corners(const Vector3& first, const Vector3& second, const Vector3& third, const Vector3& fourth) {
    Q q;
    q.first_corner = first;
    q.second_corner = second;
    q.third_corner = third;
    q.fourth_corner = fourth;
    return q;
}

}  // namespace

Solid new_solid(const Vector3& first, const Vector3& second, const Vector3& third, const Vector3& fourth) {
    return with_corners<Solid>(first, second, third, fourth);
}

Face3D new_face3d(const Vector3& first, const Vector3& second, const Vector3& third, const Vector3& fourth) {
    return with_corners<Face3D>(first, second, third, fourth);
}

BoundingBox Solid::bounding_box() const { return ocs_box_to_wcs(corner_box(*this), normal); }

// The world offset is expressed in the OCS first, so the elevation follows
// the part of the offset along the normal.
void Solid::translate(const Vector3& d) { offset_corners(*this, wcs_to_ocs_vector(normal, d)); }

void Solid::transform(const Matrix4& m) {
    const Vector3 new_normal = transform_normal(m, normal);  // the plane's normal: inverse transpose
    const OcsRebase r = ocs_rebase(normal, new_normal);
    for (Vector3* c : {&first_corner, &second_corner, &third_corner, &fourth_corner}) *c = rebase_ocs_point(r, m, *c);
    normal = new_normal;
}

void Solid::mirror(const Matrix4& m) {
    transform(m);
    std::swap(second_corner, fourth_corner);
}

BoundingBox Face3D::bounding_box() const { return corner_box(*this); }

void Face3D::translate(const Vector3& d) { offset_corners(*this, d); }

void Face3D::transform(const Matrix4& m) {
    for (Vector3* c : {&first_corner, &second_corner, &third_corner, &fourth_corner}) *c = map_point(m, *c);
}

void Face3D::mirror(const Matrix4& m) {
    transform(m);
    std::swap(second_corner, fourth_corner);
}

}  // namespace tessark
