/*
 * Pins the numeric results of the geometry helpers: scaling about a point, frames built from a
 * plane normal, boxes and points carried between such a frame and world space, knot vectors and
 * the sort handle table. The tests share no state and can run in any order. The last one drives
 * the Entity operations instead, passing a Point through through_entity and comparing the changed
 * copy. Degenerate input such as a zero normal or a zero axis has a defined result here, so a
 * change to it shows up as a failure.
 */
#include "document/geometry_helpers.hpp"

#include <limits>

#include "objects/small_objects.hpp"
#include "support.hpp"

using namespace entities_test;

TEST(GeometryHelpers, ScaleAboutMatrixClosedForm) {
    const Matrix4 m = scale_about_matrix(2, 3, 4, {1, 1, 1});
    expect_vec(map_point(m, {1, 1, 1}), {1, 1, 1});
    expect_vec(map_point(m, {2, 1, 1}), {3, 1, 1});
    // The translation column is c - f * c, here -1, -2 and -3, which is what keeps the centre (1,
    // 1, 1) in place.
    EXPECT_EQ(m(0, 3), 1 - 2 * 1.0);
    EXPECT_EQ(m(1, 3), 1 - 3 * 1.0);
    EXPECT_EQ(m(2, 3), 1 - 4 * 1.0);
    EXPECT_EQ(m(3, 3), 1.0);
    // The closed form keeps an infinite factor on its own row: the product of
    // three matrices would spread 0 * inf = NaN into the others.
    const double inf = std::numeric_limits<double>::infinity();
    const Matrix4 w = scale_about_matrix(inf, 1, 1, {0, 2, 0});
    EXPECT_EQ(w(1, 1), 1.0);
    EXPECT_EQ(w(1, 3), 0.0);
    EXPECT_EQ(w(2, 2), 1.0);
}

TEST(GeometryHelpers, ArbitraryAxisFrames) {
    struct Case {
        Vector3 normal, ax, ay;
    };
    const double t = 1.0 / 64.0;
    // 1/64 is exact in a double, so the next smaller double gives a normal that differs from the
    // threshold by the least possible step.
    const double below = std::nextafter(t, 0.0);
    const Vector3 at_threshold{t, 0, std::sqrt(1 - t * t)};
    const Vector3 under{below, 0, std::sqrt(1 - below * below)};
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 0, 2}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // Exactly 1/64 takes (0, 0, 1) as the reference axis, just below (0, 1, 0).
        {at_threshold, normalize_vector(Vector3{0, 0, 1}.cross(at_threshold)), {}},
        {under, normalize_vector(Vector3{0, 1, 0}.cross(under)), {}},
    };
    for (const Case& c : cases) {
        const OcsFrame f = arbitrary_axis_frame(c.normal);
        expect_vec(f.ax, c.ax);
        // An empty ay marks a row that leaves it unchecked, as the two threshold rows do. The zero
        // normal is the exception: its ay really is zero.
        if (c.ay != Vector3{} || c.normal == Vector3{}) expect_vec(f.ay, c.ay);
    }
    expect_vec(wcs_to_ocs_vector({0, 0, 0}, {3, 4, 5}), {0, 0, 0});
    expect_vec(wcs_to_ocs_vector({0, 0, -1}, {1, 2, 3}), {-1, 2, -3});
}

TEST(GeometryHelpers, OcsRebaseRoundTripsForTiltedNormals) {
    const Vector3 normals[] = {{0, 0, 1}, {0, 0, -1}, {1, 1, 1}, {0.3, -0.2, 0.9}, {1, 0, 0}, {0.01, 0.01, -1}};
    const Vector3 p{1.5, -2.25, 3.0};
    for (const Vector3& n : normals) {
        // With the same normal on both sides, wcs_to_new has to undo old_to_wcs, also for normals
        // that are not of unit length.
        const OcsRebase r = ocs_rebase(n, n);
        // OCS -> WCS with the old frame, back with the new (identical) one.
        expect_vec(r.wcs_to_new.apply(r.old_to_wcs.apply(p)), p);
        const OcsFrame f = arbitrary_axis_frame(n);
        expect_vec(r.old_to_wcs.apply(p), f.to_wcs(p));
        expect_vec(wcs_to_ocs_vector(n, f.to_wcs(p)), p);
    }
    // Coordinates for (0, 0, 1) are already world coordinates, so the second half alone shows the
    // change: X and Z swap sign.
    const OcsRebase flip = ocs_rebase({0, 0, 1}, {0, 0, -1});
    expect_vec(flip.wcs_to_new.apply({1, 2, 3}), {-1, 2, -3});
}

TEST(GeometryHelpers, OcsBoxToWcs) {
    const BoundingBox b{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ocs_box_to_wcs(b, {0, 0, 1}), b);
    const BoundingBox inverted{1, 0, 0, -1, 0, -2};  // returned unchanged for (0, 0, 1)
    EXPECT_EQ(ocs_box_to_wcs(inverted, {0, 0, 1}), inverted);
    // X 1..4 becomes -4..-1 and Z 3..6 becomes -6..-3, so the minimum and maximum must be picked
    // again after mapping.
    expect_box(ocs_box_to_wcs(b, {0, 0, -1}), {-4, 2, -6}, {-1, 5, -3});
    expect_box(ocs_box_to_wcs(b, {0, 0, 0}), {0, 0, 0}, {0, 0, 0});
    // (0, 0, 2) is not exactly (0, 0, 1) but gives the same frame.
    expect_box(ocs_box_to_wcs(b, {0, 0, 2}), {1, 2, 3}, {4, 5, 6});
    const double nan = std::nan("");
    const BoundingBox with_nan{nan, 0, 0, 1, 1, 1};
    const BoundingBox r = ocs_box_to_wcs(with_nan, {0, 0, -1});
    EXPECT_FALSE(std::isnan(r.min_x));
    EXPECT_FALSE(std::isnan(r.max_x));
}

TEST(GeometryHelpers, UniformKnotVectors) {
    EXPECT_EQ(uniform_knot_vector(3, 4), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    // Five points of degree 2 need 5 + 2 + 1 = 8 knots: three zeros, three ones and two evenly
    // spaced between them.
    const std::vector<double> k = uniform_knot_vector(2, 5);
    ASSERT_EQ(k.size(), 8u);
    const double want[] = {0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_NEAR(k[i], want[i], 1e-15);
    EXPECT_EQ(uniform_knot_vector(3, 2).size(), 8u);  // too few points: 2 * (p + 1)
    EXPECT_EQ(uniform_knot_vector(1, 0).size(), 4u);
    // A degree from a damaged file never sizes a huge allocation.
    EXPECT_TRUE(uniform_knot_vector(-1, 4).empty());
    EXPECT_TRUE(uniform_knot_vector(std::numeric_limits<int>::max(), 4).empty());
}

TEST(GeometryHelpers, SortHandleKeepsFirstPositionAndLastSortHandle) {
    SortEntitiesTable t;
    set_sort_handle(t, 0x10, 0x1);
    set_sort_handle(t, 0x20, 0x2);
    // Setting 0x10 again replaces its sort handle in place; a second entry or a move to the end
    // would fail below.
    set_sort_handle(t, 0x10, 0x3);
    ASSERT_EQ(t.entries.size(), 2u);
    EXPECT_EQ(t.entries[0], (SortEntry{0x10, 0x3}));
    EXPECT_EQ(t.entries[1], (SortEntry{0x20, 0x2}));
}

TEST(GenericOperations, KnownMatrices) {
    Point p;
    p.position = {1, 0, 3};
    // The line is taken in plan: its Z values 5 and 7 play no part, so mirroring across y = x
    // swaps X and Y and keeps Z 3.
    expect_vec(through_entity(p, [](Entity& e) { e.mirror_line({0, 0, 5}, {1, 1, 7}); }).position, {0, 1, 3});
    p.position = {3, 4, 5};
    expect_vec(through_entity(p, [](Entity& e) { e.mirror_plane({0, 0, 1}, {0, 0, 2}); }).position, {3, 4, -3});
    // A zero plane normal, and below it a line with no length in XY, define no mirror and leave
    // the point unchanged.
    EXPECT_EQ(through_entity(p, [](Entity& e) { e.mirror_plane({7, 7, 7}, {0, 0, 0}); }), p);
    EXPECT_EQ(through_entity(p, [](Entity& e) { e.mirror_line({1, 1, 0}, {1, 1, 9}); }), p);
    p.position = {2, 1, 1};
    expect_vec(through_entity(p, [](Entity& e) { e.scale_about({2, 2, 2}, {1, 1, 1}); }).position, {3, 1, 1});
    p.position = {1, 0, 0};
    expect_vec(through_entity(p, [](Entity& e) { e.rotate({0, 0, 1}, kPi / 2); }).position, {0, 1, 0});
    const double c = std::cos(0.7);
    // With a zero axis only the cosine term of the rotation is left, so the point shrinks by
    // cos(0.7) rather than staying put.
    expect_vec(through_entity(p, [](Entity& e) { e.rotate({0, 0, 0}, 0.7); }).position, {c, 0, 0});
    Matrix4 half;
    // A last row of (0, 0, 0, 2) gives w = 2, and the mapped point is divided by it.
    half(3, 3) = 2;
    p.position = {2, 4, 6};
    expect_vec(through_entity(p, [&](Entity& e) { e.transform(half); }).position, {1, 2, 3});
}
