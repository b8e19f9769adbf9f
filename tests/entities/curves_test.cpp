/*
 * Boxes and transforms of points, lines, rays, circles, arcs and ellipses are checked against
 * values worked out by hand. Tables of cases are run through box_of for the extents and through
 * through_entity for the operations, which returns a changed value and leaves its input as it was.
 * Circles and arcs keep their centre and angles in the OCS of their normal, so cases with a normal
 * off +Z expect converted coordinates. Ellipses carry a major axis, a ratio and a parameter range,
 * and their range follows rules of its own under reflection.
 */
#include "entities/transform_helpers.hpp"
#include "support.hpp"

using namespace entities_test;

TEST(PointsAndLines, Boxes) {
    const double nan = std::nan("");
    Line l;
    l.start_point = {5, 0, 0};
    l.end_point = {1, 2, -1};
    expect_box(box_of(l), {1, 0, -1}, {5, 2, 0});
    // A NaN coordinate is left out of the box on its axis alone, so the end point decides X by
    // itself and both limits are 1.
    l.start_point = {nan, 7, 0};
    const BoundingBox b = box_of(l);
    EXPECT_EQ(b.min_x, 1);
    EXPECT_EQ(b.max_x, 1);

    // new_ray scales the direction to length 1, so the box reaches 1e10 from the base point
    // however long the given vector was. A ray extends one way, an XLine both ways.
    const Ray r(new_ray({1, 2, 3}, {5, 0, 0}));
    EXPECT_EQ(r.direction, (Vector3{1, 0, 0}));
    expect_box(box_of(r), {1, 2, 3}, {1e10 + 1, 2, 3});
    expect_box(box_of(XLine(r)), {1 - 1e10, 2, 3}, {1e10 + 1, 2, 3});
    // A zero direction cannot be normalised and stays zero; the box then shrinks to the base point
    // instead of filling with NaN.
    const Ray zero(new_ray({1, 2, 3}, {0, 0, 0}));
    EXPECT_EQ(zero.direction, (Vector3{}));
    expect_box(box_of(XLine(zero)), {1, 2, 3}, {1, 2, 3});
    EXPECT_EQ(Ray(new_ray({}, {0, 0, 5})).direction, (Vector3{0, 0, 1}));
}

TEST(PointsAndLines, Transforms) {
    Point p = new_point();
    p.position = {1, 2, 3};
    const Point mx = through_entity(p, [](Entity& e) { e.mirror_x(); });
    EXPECT_EQ(mx.position, (Vector3{-1, 2, 3}));
    EXPECT_EQ(mx.normal, (Vector3{0, 0, 1}));
    const Point mz = through_entity(p, [](Entity& e) { e.mirror_z(); });
    EXPECT_EQ(mz.position, (Vector3{1, 2, -3}));
    // The mirror across Z reverses the normal along with the position, whereas mirror_x leaves a
    // +Z normal alone.
    EXPECT_EQ(mz.normal, (Vector3{0, 0, -1}));
    // Scaling by zero leaves no direction for the normal, so it becomes the zero vector, and a
    // later scale by 2 does not bring it back.
    const Point flat = through_entity(p, [](Entity& e) { e.scale(0); });
    EXPECT_EQ(flat.normal, (Vector3{}));
    EXPECT_EQ(through_entity(flat, [](Entity& e) { e.scale(2); }).normal, (Vector3{}));
    EXPECT_EQ(through_entity(p, [](Entity& e) { e.translate({1, 1, 1}); }).position, (Vector3{2, 3, 4}));

    Line l = new_line();
    l.start_point = {1, 0, 0};
    l.end_point = {2, 0, 0};
    const Line r = through_entity(l, [](Entity& e) { e.rotate({0, 0, 1}, kPi / 2); });
    expect_vec(r.start_point, {0, 1, 0});
    expect_vec(r.end_point, {0, 2, 0});
    expect_vec(r.normal, {0, 0, 1});

    Ray ray(new_ray({1, 1, 0}, {1, 0, 0}));
    const Ray s = through_entity(ray, [](Entity& e) { e.scale(2); });
    EXPECT_EQ(s.base_point, (Vector3{2, 2, 0}));
    // The direction stays a unit vector under scaling; just the base point moves away from the
    // origin.
    EXPECT_EQ(s.direction, (Vector3{1, 0, 0}));
    EXPECT_EQ(through_entity(XLine(ray), [](Entity& e) { e.translate({0, 0, 4}); }).base_point, (Vector3{1, 1, 4}));
}

TEST(CirclesAndArcs, Boxes) {
    struct Case {
        Vector3 center;
        double radius, thickness;
        Vector3 normal, min, max;
    };
    // With the normal along -Z the stored centre (1, 2, 3) is (-1, 2, -3) in WCS, which with
    // radius 2 gives X from -3 to 1. Thickness extends the box along the normal, here Z from 3 to
    // 8. A zero normal yields a box at the origin.
    const Case circles[] = {
        {{1, 2, 3}, 2, 0, {0, 0, 1}, {-1, 0, 3}, {3, 4, 3}},
        {{1, 2, 3}, 2, 5, {0, 0, 1}, {-1, 0, 3}, {3, 4, 8}},
        {{1, 2, 3}, 2, 0, {0, 0, -1}, {-3, 0, -3}, {1, 4, -3}},
        {{1, 2, 3}, 2, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        // On its side (normal along X) the circle spans Y and Z.
        {{0, 0, 4}, 1, 0, {1, 0, 0}, {4, -1, -1}, {4, 1, 1}},
    };
    for (const Case& c : circles) {
        Circle k = new_circle();
        k.center = c.center;
        k.radius = c.radius;
        k.thickness = c.thickness;
        k.normal = c.normal;
        expect_box(box_of(k), c.min, c.max);
    }

    struct ArcCase {
        double start, end;
        Vector3 normal, min, max;
    };
    // An arc runs counterclockwise from start to end, so 3π/2 to π/2 passes through angle 0 and
    // reaches X = 1. Equal angles are a single point, not a full turn; the full circle needs ends
    // 2π apart. The last row has its X axis reversed by the -Z normal.
    const ArcCase arcs[] = {
        {0, kPi / 2, {0, 0, 1}, {0, 0, 0}, {1, 1, 0}},
        {3 * kPi / 2, kPi / 2, {0, 0, 1}, {0, -1, 0}, {1, 1, 0}},
        {0, 2 * kPi, {0, 0, 1}, {-1, -1, 0}, {1, 1, 0}},
        {kPi / 4, kPi / 4, {0, 0, 1}, {std::cos(kPi / 4), std::sin(kPi / 4), 0}, {std::cos(kPi / 4), std::sin(kPi / 4), 0}},
        {0, kPi / 2, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const ArcCase& c : arcs) {
        Arc a = new_arc();
        a.start_angle = c.start;
        a.end_angle = c.end;
        a.normal = c.normal;
        expect_box(box_of(a), c.min, c.max);
    }
    Arc thick = new_arc();
    thick.thickness = 2;
    EXPECT_NEAR(box_of(thick).max_z, 2, kEps);
}

TEST(CirclesAndArcs, Transforms) {
    Circle c = new_circle();
    const Circle sx = through_entity(c, [](Entity& e) { e.scale_xyz({2, 3, 1}); });
    // Under unequal factors the radius is expected to follow the X factor, 2, and not the Y
    // factor, 3.
    EXPECT_EQ(sx.radius, 2);
    EXPECT_EQ(through_entity(c, [](Entity& e) { e.mirror_x(); }).radius, 1);
    c.center = {3, 4, 5};
    const Circle zero = through_entity(c, [](Entity& e) { e.scale(0); });
    EXPECT_EQ(zero.radius, 0);
    EXPECT_EQ(zero.normal, (Vector3{}));
    expect_vec(zero.center, {0, 0, 0});
    c.normal = {0, 0, -1};
    // The centre is stored in the OCS of the -Z normal, where world +X is -X, so a shift of +1
    // takes 3 to 2.
    expect_vec(through_entity(c, [](Entity& e) { e.translate({1, 0, 0}); }).center, {2, 4, 5});
    // Mirrored in Z the circle's normal flips and its WCS centre follows.
    const Circle mz = through_entity(c, [](Entity& e) { e.mirror_z(); });
    expect_vec(mz.normal, {0, 0, 1});
    // Traced in WCS: (3, 4, 5) under the -Z normal is (-3, 4, -5), and the mirror turns that into
    // (-3, 4, 5). Flipping the normal without converting the centre would put it at X = 3.
    expect_vec(ocs_axes(mz.normal).to_wcs(mz.center), {-3, 4, 5});

    struct ArcCase {
        void (*op)(Entity&);
        double start, end;
        Vector3 normal;
    };
    // The default arc covers 0 to π/2. Mirrored in X its ends land at π and π/2, and they are
    // swapped so that the arc still runs counterclockwise. mirror_z gives the same angles for
    // another reason: the points stay put in X and Y, but the flipped normal reverses the OCS X
    // axis. The matrix row must agree with mirror_x.
    const ArcCase cases[] = {
        {[](Entity& e) { e.mirror_x(); }, kPi / 2, kPi, {0, 0, 1}},
        {[](Entity& e) { e.mirror_z(); }, kPi / 2, kPi, {0, 0, -1}},
        {[](Entity& e) { e.rotate({0, 0, 1}, kPi / 2); }, kPi / 2, kPi, {0, 0, 1}},
        {[](Entity& e) { e.transform(diagonal_matrix(-1, 1, 1)); }, kPi / 2, kPi, {0, 0, 1}},
    };
    for (const ArcCase& k : cases) {
        const Arc a = through_entity(new_arc(), k.op);
        EXPECT_NEAR(a.start_angle, k.start, kEps);
        EXPECT_NEAR(a.end_angle, k.end, kEps);
        expect_vec(a.normal, k.normal);
    }
    Arc big = new_arc();
    big.center = {1, 0, 0};
    const Arc scaled = through_entity(big, [](Entity& e) { e.scale(3); });
    EXPECT_EQ(scaled.radius, 3);
    expect_vec(scaled.center, {3, 0, 0});
}

// A full circle's start and end points coincide; after a rotation the arc
// must still be a full turn, not a sweep of zero.
TEST(CirclesAndArcs, FullArcStaysFullAfterRotation) {
    Arc a = new_arc();
    a.start_angle = 1.0;
    a.end_angle = 1.0 + 2 * kPi;
    // The unary plus turns each lambda into a plain function pointer; without it the list would
    // hold three unrelated types and not compile. The last operation tilts the arc out of its
    // plane.
    for (auto op : {+[](Entity& e) { e.rotate({0, 0, 1}, 1.0); }, +[](Entity& e) { e.mirror_x(); },
                    +[](Entity& e) { e.rotate({1, 1, 0}, 0.4); }}) {
        const Arc r = through_entity(a, op);
        EXPECT_TRUE(r.is_full());
        EXPECT_NEAR(r.end_angle - r.start_angle, 2 * kPi, 1e-12);
    }
    const Arc r = through_entity(a, [](Entity& e) { e.rotate({0, 0, 1}, 1.0); });
    EXPECT_NEAR(r.start_angle, 2.0, kEps);
    expect_box(box_of(r), {-1, -1, 0}, {1, 1, 0});
}

TEST(Ellipses, Boxes) {
    Ellipse e = new_ellipse();
    e.center = {1, 1, 1};
    e.major_axis = {3, 4, 0};
    // The major axis (3, 4, 0) has length 5, and the box extends that far from the centre in both
    // X and Y: 1 - 5 = -4 and 1 + 5 = 6.
    expect_box(box_of(e), {-4, -4, 1}, {6, 6, 1});
    // With a ratio above 1 the minor axis is the longer one: 2 * 5 = 10 gives -9 to 11.
    e.minor_axis_ratio = 2;
    expect_box(box_of(e), {-9, -9, 1}, {11, 11, 1});
}

// A tilted ellipse reaches out of the plane Z = centre.z; its box must hold it.
TEST(Ellipses, BoxFollowsTheNormal) {
    Ellipse e = new_ellipse();
    e.normal = {1, 0, 0};  // the ellipse stands in the YZ plane
    e.major_axis = {0, 0, 2};
    e.minor_axis_ratio = 0.5;
    const BoundingBox b = box_of(e);
    EXPECT_NEAR(b.min_z, -2, kEps);
    EXPECT_NEAR(b.max_z, 2, kEps);
    // In Y the box may be wider than the ellipse, so these two checks demand just that it covers
    // the minor half-length 2 * 0.5 = 1.
    EXPECT_LE(b.min_y, -1);
    EXPECT_GE(b.max_y, 1);
    // Every sampled point of the ellipse lies in the box.
    Ellipse tilted = new_ellipse();
    tilted.normal = normalize_vector({0, 1, 1});
    tilted.major_axis = {2, 0, 0};
    const BoundingBox t = box_of(tilted);
    // The minor axis is the normal crossed with the major axis, shortened by the ratio. It leans
    // out of the XY plane here, so the samples reach about 0.707 above and below Z = 0.
    const Vector3 minor = tilted.normal.cross(tilted.major_axis) * tilted.minor_axis_ratio;
    for (int i = 0; i < 64; ++i) {
        const double u = i * 2 * kPi / 64;
        const Vector3 p = tilted.major_axis * std::cos(u) + minor * std::sin(u);
        EXPECT_GE(p.z, t.min_z - 1e-12);
        EXPECT_LE(p.z, t.max_z + 1e-12);
    }
}

TEST(Ellipses, Transforms) {
    Ellipse e = new_ellipse();
    e.start_parameter = 0.5;
    e.end_parameter = 1.0;
    const Ellipse m = through_entity(e, [](Entity& x) { x.mirror_x(); });
    // A reflection reverses the direction of travel, so the range is negated and its ends swapped:
    // 0.5 to 1.0 becomes -1.0 to -0.5, still running upwards.
    EXPECT_EQ(m.start_parameter, -1.0);
    EXPECT_EQ(m.end_parameter, -0.5);
    // A reflection given to transform keeps the arc just as mirror does.
    const Ellipse t = through_entity(e, [](Entity& x) { x.transform(diagonal_matrix(-1, 1, 1)); });
    EXPECT_EQ(t.start_parameter, -1.0);
    EXPECT_EQ(t.end_parameter, -0.5);
    const Ellipse turned = through_entity(e, [](Entity& x) { x.rotate({0, 0, 1}, 1.0); });
    EXPECT_EQ(turned.start_parameter, 0.5);
    // A full ellipse keeps 0 to 2π under a mirror, where negating and swapping would give -2π to
    // 0.
    const Ellipse full = through_entity(new_ellipse(), [](Entity& x) { x.mirror_y(); });
    EXPECT_EQ(full.start_parameter, 0.0);
    EXPECT_EQ(full.end_parameter, 2 * kPi);
    const Ellipse s = through_entity(new_ellipse(), [](Entity& x) { x.scale(2); });
    EXPECT_EQ(s.major_axis, (Vector3{2, 0, 0}));
    // A uniform scale lengthens both axes alike: the major axis doubles and the ratio between them
    // stays.
    EXPECT_EQ(s.minor_axis_ratio, 0.5);
    EXPECT_EQ(s.normal, (Vector3{0, 0, 1}));
    EXPECT_EQ(through_entity(new_ellipse(), [](Entity& x) { x.translate({1, 2, 3}); }).center, (Vector3{1, 2, 3}));
}
