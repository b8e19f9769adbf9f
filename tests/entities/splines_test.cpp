/*
 * Exercises how splines and helices take default values, compute bounding boxes and respond to
 * transforms. Two fixtures supply small entities with hand-checkable coordinates, and changes
 * reach them through the generic Entity interface, after which the concrete type is read back and
 * compared. A helix holds a complete spline, so a helix transform has to carry that spline along
 * while updating the helix's own axis, radius, turn height and handedness. The tests share no
 * mutable state and can run in any order.
 */
#include "entities/kinds/helix.hpp"
#include "entities/kinds/spline.hpp"
#include "entities/support.hpp"

using namespace entities_test;

namespace {

// The three tolerances get distinct values so that an assertion reveals one being swapped for
// another, or scaled when it should stay put.
Spline sample_spline() {
    Spline s = new_spline();
    s.control_points = {{1, 0, 0}, {2, 3, 0}, {4, -1, 2}};
    s.fit_points = {{0, 0, 0}, {9, 9, 9}};
    s.start_tangent = {1, 1, 0};
    s.end_tangent = {0, 1, 1};
    s.knot_tolerance = 1;
    s.control_point_tolerance = 2;
    s.fit_tolerance = 3;
    return s;
}

// The start point lies at distance 1 from the default axis base at the origin, matching the
// default radius of 1. Expected radii after a transform can therefore be read straight from the
// matrix.
Helix sample_helix() {
    Helix h = new_helix();
    h.start_point = {1, 0, 0};
    h.spline.control_points = {{1, 0, 0}, {0, 1, 0.5}};
    return h;
}

}  // namespace

TEST(Splines, Defaults) {
    const Spline s = new_spline();
    EXPECT_EQ(s.degree, 3);
    EXPECT_EQ(s.normal, (Vector3{0, 0, 1}));
    EXPECT_EQ(s.common, EntityCommon{});
    const Helix h = new_helix();
    EXPECT_EQ(h.spline, new_spline());
    EXPECT_EQ(h.axis_vector, (Vector3{0, 0, 1}));
    EXPECT_EQ(h.radius, 1.0);
    EXPECT_EQ(h.turns, 3.0);
    EXPECT_EQ(h.turn_height, 1.0);
    EXPECT_EQ(h.major_release, 29);
    EXPECT_TRUE(h.handedness);
    EXPECT_EQ(as_entity(EntityType(h)).object_name(), "HELIX");
    EXPECT_EQ(as_entity(EntityType(s)).object_name(), "SPLINE");
}

TEST(Splines, BoxComesFromControlPointsElseFitPoints) {
    Spline s = new_spline();
    EXPECT_EQ(box_of(s), BoundingBox{});
    s.fit_points = {{1, 5, 0}, {-2, 3, 4}};
    expect_box(box_of(s), {-2, 3, 0}, {1, 5, 4});
    // The fit points are still set here and would stretch the box to x = -2 and y = 5, so this
    // proves that control points replace them rather than being merged in.
    s.control_points = {{0, 0, 0}, {1, 1, 1}};
    expect_box(box_of(s), {0, 0, 0}, {1, 1, 1});

    // A helix is boxed by its spline part alone.
    Helix h = new_helix();
    h.axis_base_point = {10, 10, 10};
    h.start_point = {-10, 4, 2};
    EXPECT_EQ(box_of(h), BoundingBox{});
    h.spline.fit_points = {{1, 2, 3}};
    expect_box(box_of(h), {1, 2, 3}, {1, 2, 3});
}

TEST(Splines, ScaleMovesPointsTangentsAndTolerances) {
    const Spline s = through_entity(sample_spline(), [](Entity& e) { e.scale(2); });
    EXPECT_EQ(s.control_points[2], (Vector3{8, -2, 4}));
    EXPECT_EQ(s.fit_points[1], (Vector3{18, 18, 18}));
    EXPECT_EQ(s.start_tangent, (Vector3{2, 2, 0}));
    EXPECT_EQ(s.end_tangent, (Vector3{0, 2, 2}));
    // Knot tolerance is measured in parameter space, not in drawing units, so scaling the geometry
    // leaves it at 1 while the other two double.
    EXPECT_EQ(s.knot_tolerance, 1);
    EXPECT_EQ(s.control_point_tolerance, 4);
    EXPECT_EQ(s.fit_tolerance, 6);
    EXPECT_EQ(s.normal, (Vector3{0, 0, 1}));

    const Spline t = through_entity(sample_spline(), [](Entity& e) { e.translate({1, 2, 3}); });
    EXPECT_EQ(t.control_points[0], (Vector3{2, 2, 3}));
    EXPECT_EQ(t.fit_points[0], (Vector3{1, 2, 3}));
    // Tangents are directions, so a translation must not shift them.
    EXPECT_EQ(t.start_tangent, sample_spline().start_tangent);
}

TEST(Splines, ToleranceFactor) {
    Matrix4 shear;
    shear(0, 1) = 1;
    const double nan = std::nan("");
    struct Case {
        const char* name;
        Matrix4 m;
        double factor;
    } cases[] = {
        {"scale_xyz(1, 2, 3)", diagonal_matrix(1, 2, 3), 3.0},
        {"shear: not orthogonal", shear, 2.0},
        {"rotation", rotation_matrix({1, 1, 1}, 0.7), 1.0},
        {"mirror", diagonal_matrix(-1, 1, 1), 1.0},
        {"scale 0", diagonal_matrix(0, 0, 0), 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(spline_tolerance_scale(c.m), c.factor, 1e-12) << c.name;
        Spline s = sample_spline();
        EntityType e(s);
        as_entity(e).transform(c.m);
        const Spline& r = *e.get_if<Spline>();
        EXPECT_NEAR(r.control_point_tolerance, 2 * c.factor, 1e-12) << c.name;
        EXPECT_NEAR(r.fit_tolerance, 3 * c.factor, 1e-12) << c.name;
        EXPECT_EQ(r.knot_tolerance, 1) << c.name;
    }
    Matrix4 bad = diagonal_matrix(1, 1, 1);
    bad(0, 1) = nan;
    // A NaN entry has to reach the result. Taking a maximum with ordinary comparisons can silently
    // drop it, since comparing with NaN yields false.
    EXPECT_TRUE(std::isnan(spline_tolerance_scale(bad)));
}

TEST(Splines, NormalFollowsInverseTranspose) {
    Spline s = new_spline();
    s.planar = true;
    EXPECT_EQ(through_entity(s, [](Entity& e) { e.mirror_z(); }).normal, (Vector3{0, 0, -1}));
    // A zero scale has no inverse, so the normal keeps its previous value instead of becoming zero
    // or NaN.
    EXPECT_EQ(through_entity(s, [](Entity& e) { e.scale(0); }).normal, (Vector3{0, 0, 1}));
    s.normal = {1, 1, 0};
    // The inverse transpose of diag(1, 2, 1) maps (1, 1, 0) to (1, 0.5, 0).
    const Vector3 n = through_entity(s, [](Entity& e) { e.scale_xyz({1, 2, 1}); }).normal;
    expect_vec(n, Vector3{2, 1, 0} * (1 / std::sqrt(5.0)));
}

TEST(Helices, AxisRadiusAndHandedness) {
    struct Case {
        const char* name;
        Matrix4 m;
        double radius, turn_height;
        bool handedness;
        Vector3 axis;
    } cases[] = {
        {"rotate about z", rotation_matrix({0, 0, 1}, 1.1), 1, 1, true, {0, 0, 1}},
        {"rotate about x", rotation_matrix({1, 0, 0}, kPi / 2), 1, 1, true, {0, -1, 0}},
        {"scale_xyz(2, 2, 5)", diagonal_matrix(2, 2, 5), 2, 5, true, {0, 0, 1}},
        {"mirror_z", diagonal_matrix(1, 1, -1), 1, 1, false, {0, 0, -1}},
        {"mirror_x", diagonal_matrix(-1, 1, 1), 1, 1, false, {0, 0, 1}},
        {"scale 0", diagonal_matrix(0, 0, 0), 0, 0, true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        EntityType e(sample_helix());
        as_entity(e).transform(c.m);
        const Helix& h = *e.get_if<Helix>();
        EXPECT_NEAR(h.radius, c.radius, kEps) << c.name;
        EXPECT_NEAR(h.turn_height, c.turn_height, kEps) << c.name;
        EXPECT_EQ(h.handedness, c.handedness) << c.name;
        expect_vec(h.axis_vector, c.axis);
        EXPECT_EQ(h.turns, 3.0) << c.name;
        // The spline part went through the same matrix.
        expect_vec(h.spline.control_points[0], map_point(c.m, {1, 0, 0}));
    }
    // Mirroring through the generic slot inverts the handedness as well.
    EXPECT_FALSE(through_entity(sample_helix(), [](Entity& e) { e.mirror_plane({0, 0, 2}, {0, 1, 0}); }).handedness);
    EXPECT_TRUE(through_entity(sample_helix(), [](Entity& e) { e.rotate({3, -1, 2}, 2.5); }).handedness);
}

TEST(Helices, RadiusIsTheMappedBaseToStartDistance) {
    // The start point above the base plane: the radius is not measured
    // across the axis but along the mapped base-to-start vector.
    Helix h = sample_helix();
    h.start_point = {1, 0, 1};
    // Rotation preserves the base-to-start length of (1, 0, 1), so the radius becomes sqrt(2) and
    // the stored 1 is overwritten, not scaled.
    EXPECT_NEAR(through_entity(h, [](Entity& e) { e.rotate({0, 0, 1}, 0.5); }).radius, std::sqrt(2.0), kEps);
    // The vector maps to (3, 0, 4), whose length is 5.
    EXPECT_NEAR(through_entity(h, [](Entity& e) { e.scale_xyz({3, 1, 4}); }).radius, 5.0, kEps);
}

TEST(Helices, ZeroAxisStaysAndFlattensTurns) {
    Helix h = sample_helix();
    h.axis_vector = {};
    const Helix r = through_entity(h, [](Entity& e) { e.rotate({1, 0, 0}, 0.3); });
    EXPECT_EQ(r.axis_vector, (Vector3{}));
    // Turn height is multiplied by the mapped axis length, which is 0 here, so even a pure
    // rotation flattens the helix. The zero axis must also avoid being normalized into NaN.
    EXPECT_EQ(r.turn_height, 0);
}

TEST(Helices, TranslateMovesBaseStartAndSpline) {
    Helix h = sample_helix();
    const Helix r = through_entity(h, [](Entity& e) { e.translate({1, 2, 3}); });
    EXPECT_EQ(r.axis_base_point, (Vector3{1, 2, 3}));
    EXPECT_EQ(r.start_point, (Vector3{2, 2, 3}));
    EXPECT_EQ(r.axis_vector, (Vector3{0, 0, 1}));
    EXPECT_EQ(r.spline.control_points[1], (Vector3{1, 3, 3.5}));
    // Base and start move by the same offset, so the radius recomputed from their distance remains
    // 1.
    EXPECT_EQ(r.radius, 1.0);
}
