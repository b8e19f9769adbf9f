/*
 * Checks the four-cornered kinds, Solid and Face3D: their defaults, boxes, moves, transforms and
 * mirrors. A solid keeps its corners in the coordinate system of its normal and a face keeps world
 * points, so the two agree directly only while the normal is (0, 0, 1). Tests on tilted solids
 * therefore turn the corners back into world points with ocs_axes before comparing. A mirror also
 * exchanges the second and fourth corners, which a plain transform by the same matrix does not do.
 */
#include "entities/kinds/face3d.hpp"
#include "entities/kinds/solid.hpp"
#include "entities/support.hpp"

using namespace entities_test;

namespace {

// A 4 by 3 rectangle at height 1 with its corners in order around the edge. The height differs
// from zero so that a flipped or scaled z can be seen.
const Vector3 kA{0, 0, 1}, kB{4, 0, 1}, kC{4, 3, 1}, kD{0, 3, 1};

}  // namespace

TEST(Quads, Defaults) {
    const Solid s = new_solid(kA, kB, kC, kD);
    EXPECT_EQ(s.second_corner, kB);
    EXPECT_EQ(s.normal, (Vector3{0, 0, 1}));
    EXPECT_EQ(s.thickness, 0);
    EXPECT_FALSE(s.is_trace);
    EXPECT_EQ(s.common, EntityCommon{});
    // The trace flag does not change the object name, which stays "SOLID".
    Solid trace = s;
    trace.is_trace = true;
    EXPECT_EQ(as_entity(EntityType(trace)).object_name(), "SOLID");
    const Face3D f = new_face3d(kA, kB, kC, kD);
    EXPECT_EQ(f.fourth_corner, kD);
    EXPECT_EQ(f.invisible_edges, 0);
    EXPECT_EQ(as_entity(EntityType(f)).object_name(), "3DFACE");
}

TEST(Quads, Boxes) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        Vector3 fourth, normal, min, max;
    } cases[] = {
        {"quad", {-1, 5, 2}, {0, 0, 1}, {-1, 0, 1}, {4, 5, 2}},
        {"triangle: fourth within 1e-10 of third", {4, 3 + 1e-11, 1}, {0, 0, 1}, {0, 0, 1}, {4, 3, 1}},
        {"fourth just further away enters", {4, 3 + 1e-9, 1}, {0, 0, 1}, {0, 0, 1}, {4, 3 + 1e-9, 1}},
        {"NaN fourth: all four taken, NaN loses", {nan, 9, 1}, {0, 0, 1}, {0, 0, 1}, {4, 9, 1}},
        {"normal (0, 0, -1) negates x and z", {0, 3, 1}, {0, 0, -1}, {-4, 0, -1}, {0, 3, -1}},
    };
    for (const Case& c : cases) {
        // The first three corners are the same in every row, so the differences between the boxes
        // come from the fourth corner and the normal.
        Solid s = new_solid(kA, kB, kC, c.fourth);
        s.normal = c.normal;
        s.thickness = 7;  // never enters the box
        const BoundingBox b = box_of(s);
        // The tolerance of 1e-12 is finer than the 1e-11 offset in the triangle row, so a box that
        // took in that fourth corner would fail there.
        EXPECT_NEAR(b.min_x, c.min.x, 1e-12) << c.name;
        EXPECT_NEAR(b.min_y, c.min.y, 1e-12) << c.name;
        EXPECT_NEAR(b.min_z, c.min.z, 1e-12) << c.name;
        EXPECT_NEAR(b.max_x, c.max.x, 1e-12) << c.name;
        EXPECT_NEAR(b.max_y, c.max.y, 1e-12) << c.name;
        EXPECT_NEAR(b.max_z, c.max.z, 1e-12) << c.name;
        // A face has no normal to turn its corners, so its box can equal the solid's only in the
        // rows with the default normal.
        if (c.normal == Vector3{0, 0, 1}) {
            EXPECT_EQ(box_of(new_face3d(kA, kB, kC, c.fourth)), b) << c.name;
        }
    }
}

TEST(Quads, SolidTranslateWorksInTheOcs) {
    Solid s = new_solid(kA, kB, kC, kD);
    s.normal = {0, 0, -1};
    // The world shift is first turned into the solid's own axes. With the normal along -Z, +1
    // along X becomes -1, so corner x goes from 0 to -1 and from 4 to 3; in the same way +1 along
    // Z takes the height from 1 to 0.
    const Solid x = through_entity(s, [](Entity& e) { e.translate({1, 0, 0}); });
    EXPECT_EQ(x.first_corner, (Vector3{-1, 0, 1}));
    EXPECT_EQ(x.third_corner, (Vector3{3, 3, 1}));
    const Solid z = through_entity(s, [](Entity& e) { e.translate({0, 0, 1}); });
    EXPECT_EQ(z.first_corner, (Vector3{0, 0, 0}));
    EXPECT_EQ(z.normal, s.normal);
    // A face stores world points, so the displacement is added as it is: (4, 3, 1) + (1, 2, 3) =
    // (5, 5, 4).
    const Face3D f = through_entity(new_face3d(kA, kB, kC, kD), [](Entity& e) { e.translate({1, 2, 3}); });
    EXPECT_EQ(f.third_corner, (Vector3{5, 5, 4}));
}

TEST(Quads, SolidTransform) {
    Solid s = new_solid(kA, kB, kC, kD);
    s.thickness = 2;
    // A normal of length 2 has the same direction, so even the identity must bring it back to unit
    // length without scaling the corners.
    s.normal = {0, 0, 2};
    const Solid id = through_entity(s, [](Entity& e) { e.transform(Matrix4::identity()); });
    EXPECT_EQ(id.normal, (Vector3{0, 0, 1}));
    EXPECT_EQ(id.first_corner, kA);
    EXPECT_EQ(id.fourth_corner, kD);

    s.normal = {0, 0, 1};
    const Solid twice = through_entity(s, [](Entity& e) { e.scale(2); });
    EXPECT_EQ(twice.third_corner, (Vector3{8, 6, 2}));
    EXPECT_EQ(twice.normal, s.normal);
    EXPECT_EQ(twice.thickness, 2);
    EXPECT_EQ(through_entity(s, [](Entity& e) { e.scale(0); }).normal, s.normal);  // singular: normal kept

    // Turned onto its side: the elevation becomes a coordinate along the new normal.
    const Solid side = through_entity(s, [](Entity& e) { e.rotate({1, 0, 0}, kPi / 2); });
    // A quarter turn about X takes Z to -Y. The corner is compared in world space, where (4, 0, 1)
    // must land on (4, -1, 0), because its stored coordinates depend on the axes chosen for the
    // new normal.
    expect_vec(side.normal, {0, -1, 0});
    const OcsAxes axes = ocs_axes(side.normal);
    expect_vec(axes.to_wcs(side.second_corner), map_point(rotation_matrix({1, 0, 0}, kPi / 2), kB));
}

TEST(Quads, SolidCornersFollowTheirWorldPoints) {
    // Whatever the normal, each corner's world point is mapped by the matrix
    // and the corner stored in the OCS of the new normal.
    const Matrix4 tilt = rotation_matrix({1, 2, 0.5}, 0.9);
    const Matrix4 moved = scale_about_matrix({2, 2, 2}, {1, -1, 3});
    // The rows are a turn, a scale, both combined, and a mirror. Since they go through transform
    // and not mirror, the corners keep their order and can be compared one by one.
    const Matrix4 cases[] = {tilt, moved, tilt * moved, mirror_line_matrix({0, 0, 0}, {1, 3, 0})};
    Solid s = new_solid(kA, kB, kC, kD);
    s.normal = {0.01, 0.005, 1};  // close to Z: the other auxiliary axis
    for (const Matrix4& m : cases) {
        EntityType e(s);
        as_entity(e).transform(m);
        const Solid& r = *e.get_if<Solid>();
        // Two sets of axes are needed: the stored corners are read with those of the old normal,
        // the result with those of the new one.
        const OcsAxes before = ocs_axes(s.normal), after = ocs_axes(r.normal);
        expect_vec(r.normal, map_normal(m, s.normal));
        expect_vec(after.to_wcs(r.first_corner), map_point(m, before.to_wcs(kA)));
        expect_vec(after.to_wcs(r.third_corner), map_point(m, before.to_wcs(kC)));
    }
    // Turned and turned back, the solid is where it was.
    const Solid back = through_entity(through_entity(s, [&](Entity& e) { e.transform(tilt); }),
                                      [](Entity& e) { e.rotate({1, 2, 0.5}, -0.9); });
    // The starting normal was not of unit length, so the round trip returns its normalized form.
    expect_vec(back.normal, normalize_vector(s.normal));
    expect_vec(back.second_corner, kB);
    expect_vec(back.fourth_corner, kD);
}

TEST(Quads, MirrorSwapsSecondAndFourthCorners) {
    const Matrix4 mx = diagonal_matrix(-1, 1, 1);
    const Vector3 a = map_point(mx, kA), b = map_point(mx, kB), c = map_point(mx, kC), d = map_point(mx, kD);
    const Face3D f = new_face3d(kA, kB, kC, kD);
    const Solid s = new_solid(kA, kB, kC, kD);
    // The flag in each row says whether the second and fourth corners change places. Exchanging
    // them turns the corner order around, which makes up for the reversal that a reflection
    // brings.
    struct Case {
        const char* name;
        void (*op)(Entity&);
        bool swapped;
    } cases[] = {
        {"mirror_x", [](Entity& e) { e.mirror_x(); }, true},
        {"mirror with the matrix", [](Entity& e) { e.mirror(diagonal_matrix(-1, 1, 1)); }, true},
        {"transform with the same matrix", [](Entity& e) { e.transform(diagonal_matrix(-1, 1, 1)); }, false},
    };
    for (const Case& k : cases) {
        const Face3D rf = through_entity(f, k.op);
        EXPECT_EQ(rf.first_corner, a) << k.name;
        EXPECT_EQ(rf.second_corner, k.swapped ? d : b) << k.name;
        EXPECT_EQ(rf.third_corner, c) << k.name;
        EXPECT_EQ(rf.fourth_corner, k.swapped ? b : d) << k.name;
        // A solid's OCS corners follow the same order (normal (0, 0, 1) stays).
        const Solid rs = through_entity(s, k.op);
        EXPECT_EQ(rs.second_corner, k.swapped ? d : b) << k.name;
        EXPECT_EQ(rs.fourth_corner, k.swapped ? b : d) << k.name;
    }
    // The swap follows every mirror, also one whose matrix does not reflect.
    const Face3D same = through_entity(f, [](Entity& e) { e.mirror(Matrix4::identity()); });
    // Even the identity matrix makes mirror exchange the corners: the exchange belongs to the call
    // and does not depend on the determinant.
    EXPECT_EQ(same.second_corner, kD);
    EXPECT_EQ(same.fourth_corner, kB);
    Face3D flagged = f;
    // The edge bits are compared as one number and must come through a mirror unchanged.
    flagged.invisible_edges = 0b0101;
    EXPECT_EQ(through_entity(flagged, [](Entity& e) { e.mirror_y(); }).invisible_edges, 0b0101);
}

TEST(Quads, PerspectiveDivisorNearZeroIsOne) {
    Matrix4 m;
    m(3, 0) = 1;
    m(3, 3) = 0;  // w = x: the first corner at x = 0 stays undivided
    const Face3D f = through_entity(new_face3d(kA, kB, kC, kD), [&](Entity& e) { e.transform(m); });
    // For the first corner w = 0, so the divisor is taken as 1 and the point stays. For the second
    // w = 4, and (4, 0, 1) / 4 gives (1, 0, 0.25).
    EXPECT_EQ(f.first_corner, kA);
    EXPECT_EQ(f.second_corner, (Vector3{1, 0, 0.25}));
}
