#include <gtest/gtest.h>

#include <cmath>

#include "entities/entity.hpp"
#include "entities/geometry_rules.hpp"
#include "entities/kinds/attribute.hpp"
#include "entities/kinds/hatch.hpp"
#include "entities/kinds/insert.hpp"
#include "entities/kinds/leader.hpp"
#include "entities/kinds/lw_polyline.hpp"
#include "entities/kinds/polyline_2d.hpp"
#include "entities/kinds/solid.hpp"

namespace {

using namespace tessark;

void expect_near(const Vector3& a, const Vector3& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A shear that lifts points by their X: z' = z + x.
Matrix4 lift_by_x() {
    Matrix4 m;
    m(2, 0) = 1;
    return m;
}

template <typename K>
K transformed(K kind, const Matrix4& m) {
    EntityType e(std::move(kind));
    as_entity(e).transform(m);
    return *e.get_if<K>();
}

// Planar kinds keep their points in the plane of their normal: under a
// shear the normal follows the inverse transpose, so the mapped points stay
// in the new plane at one elevation.
TEST(PlanarTransforms, NormalsFollowTheInverseTranspose) {
    const Matrix4 m = lift_by_x();
    const double r = 1 / std::sqrt(2.0);

    const Solid s = transformed(new_solid({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}), m);
    expect_near(s.normal, {-r, 0, r});
    const OcsFrame f = arbitrary_axis_frame(s.normal);
    expect_near(f.to_wcs(s.second_corner), {1, 0, 1});
    expect_near(f.to_wcs(s.third_corner), {0, 1, 0});
    expect_near(f.to_wcs(s.fourth_corner), {1, 1, 1});

    LwPolyline p = new_lw_polyline();
    p.vertices.resize(3);
    p.vertices[0].position = {0, 0};
    p.vertices[1].position = {2, 0};
    p.vertices[2].position = {0, 3};
    const LwPolyline q = transformed(p, m);
    expect_near(q.normal, {-r, 0, r});
    const OcsFrame g = arbitrary_axis_frame(q.normal);
    const Vector3 images[] = {{0, 0, 0}, {2, 0, 2}, {0, 3, 0}};
    for (std::size_t i = 0; i < 3; ++i)
        expect_near(g.to_wcs({q.vertices[i].position.x, q.vertices[i].position.y, q.elevation}), images[i]);

    Attribute a = new_attribute("T", "v");
    a.insertion_point = {2, 0, 0};
    a.alignment_point = {0, 3, 0};
    const Attribute b = transformed(a, m);
    expect_near(b.normal, {-r, 0, r});
    const OcsFrame ab = arbitrary_axis_frame(b.normal);
    expect_near(ab.to_wcs(b.insertion_point), {2, 0, 2});
    expect_near(ab.to_wcs(b.alignment_point), {0, 3, 0});

    Polyline2D p2 = new_polyline_2d();
    p2.vertices.resize(3);
    p2.vertices[0].position = {0, 0, 0};
    p2.vertices[1].position = {2, 0, 0};
    p2.vertices[2].position = {0, 3, 0};
    const Polyline2D q2 = transformed(p2, m);
    expect_near(q2.normal, {-r, 0, r});
    const OcsFrame g2 = arbitrary_axis_frame(q2.normal);
    for (std::size_t i = 0; i < 3; ++i) expect_near(g2.to_wcs(q2.vertices[i].position), images[i]);

    Hatch h = new_hatch();
    BoundaryPath path;
    path.edges = {LineEdge{{0, 0}, {2, 0}}, LineEdge{{2, 0}, {0, 3}}};
    h.boundary_paths.push_back(path);
    const Hatch k = transformed(h, m);
    expect_near(k.normal, {-r, 0, r});
    const OcsFrame gh = arbitrary_axis_frame(k.normal);
    const auto& edges = k.boundary_paths.at(0).edges;
    const auto at = [&](const Vector2& p) { return gh.to_wcs({p.x, p.y, k.elevation}); };
    expect_near(at(std::get<LineEdge>(edges[0]).start), images[0]);
    expect_near(at(std::get<LineEdge>(edges[0]).end), images[1]);
    expect_near(at(std::get<LineEdge>(edges[1]).end), images[2]);
}

// Each scale factor follows the image of its own block axis.
TEST(PlanarTransforms, InsertScalesFollowTheirAxes) {
    Insert i = new_insert("B", {0, 0, 0});
    i.x_scale = 1;
    i.y_scale = 2;
    i.z_scale = 3;
    Matrix4 shear;  // x' = x + y: the block's X axis keeps its length
    shear(0, 1) = 1;
    const Insert s = transformed(i, shear);
    EXPECT_NEAR(s.x_scale, 1, 1e-12);
    // The Y axis (0, 2, 0) goes to (2, 2, 0); an insert holds no shear, so
    // its Y factor is that image measured along the new Y axis.
    EXPECT_NEAR(s.y_scale, 2, 1e-12);
    EXPECT_NEAR(s.z_scale, 3, 1e-12);
    // Unequal scales: each factor takes its own axis's stretch.
    const Insert u = transformed(i, diagonal_matrix(2, 3, 4));
    EXPECT_NEAR(u.x_scale, 2, 1e-12);
    EXPECT_NEAR(u.y_scale, 6, 1e-12);
    EXPECT_NEAR(u.z_scale, 12, 1e-12);
    const Insert t = transformed(i, rotation_matrix({1, 0, 0}, 0.3));
    EXPECT_NEAR(t.x_scale, 1, 1e-12);
    EXPECT_NEAR(t.y_scale, 2, 1e-12);
    EXPECT_NEAR(t.z_scale, 3, 1e-12);
}

// A leader's block and annotation offsets are displacements.
TEST(PlanarTransforms, LeaderOffsetsAreVectors) {
    Leader l = new_leader();
    l.vertices = {{1, 1, 0}};
    l.block_offset = {1, 0, 0};
    l.annotation_offset = {0, 2, 0};
    Matrix4 move;
    move(0, 3) = 10;
    const Leader moved = transformed(l, move);
    EXPECT_EQ(moved.block_offset, l.block_offset);
    EXPECT_EQ(moved.annotation_offset, l.annotation_offset);
    EXPECT_EQ(moved.vertices[0], (Vector3{11, 1, 0}));
    const Leader turned = transformed(l, rotation_matrix({0, 0, 1}, std::acos(-1.0) / 2));
    expect_near(turned.block_offset, {0, 1, 0});
    expect_near(turned.annotation_offset, {-2, 0, 0});
}

}  // namespace
