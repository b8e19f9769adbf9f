/*
 * Checks how hatches report their box and how their boundary edges, seed points and pattern follow
 * translation, scaling, rotation and mirroring. Edges are stored in the 2D coordinates of the
 * hatch plane, with the elevation as third coordinate, so expected values depend on the normal as
 * well as on the operation. Most tests build a hatch with hatch_with, run one operation through
 * through_entity and read the edges back by their variant type. through_entity leaves its argument
 * unchanged, which lets one hatch serve several operations.
 */
#include "support.hpp"

using namespace entities_test;

namespace {

// Puts the edges into one boundary path, in the given order, so that tests can find them again by
// index.
Hatch hatch_with(std::vector<BoundaryEdge> edges, double elevation = 0.0) {
    Hatch h = new_hatch();
    BoundaryPath p;
    p.edges = std::move(edges);
    h.boundary_paths.push_back(std::move(p));
    h.elevation = elevation;
    return h;
}

// Uses at(), so a lost path or edge throws instead of reading past the end.
const BoundaryEdge& first_edge(const Hatch& h) { return h.boundary_paths.at(0).edges.at(0); }

}  // namespace

TEST(Hatches, Defaults) {
    const Hatch h = new_hatch();
    EXPECT_EQ(h.pattern_name, "SOLID");
    EXPECT_TRUE(h.solid_fill);
    EXPECT_EQ(h.pattern_scale, 1.0);
    EXPECT_EQ(h.pattern_type, HatchPatternType::Predefined);
    EXPECT_EQ(h.style, HatchStyle::Normal);
    EXPECT_EQ(h.mpolygon_x_direction, (Vector2{1, 0}));
    EXPECT_EQ(as_entity(EntityType(h)).object_name(), "HATCH");
}

TEST(Hatches, Boxes) {
    struct Case {
        std::vector<BoundaryEdge> edges;
        Vector3 min, max;
    };
    // Boxes may be larger than the drawn curve. The axis (3, 4) has length 5, so the ellipse gets
    // 5 on each side although its tight X extent is about 3.6. In the spline row the control
    // points set the box, and the fit point (9, 9) does not widen it.
    const Case cases[] = {
        {{LineEdge{{0, 0}, {2, 1}}}, {0, 0, 3}, {2, 1, 3}},
        // A quarter arc contributes its whole circle.
        {{CircularArcEdge{{1, 1}, 2, 0, kPi / 2, true}}, {-1, -1, 3}, {3, 3, 3}},
        {{EllipticArcEdge{{0, 0}, {3, 4}, 0.5, 0, 1, true}}, {-5, -5, 3}, {5, 5, 3}},
        // A ratio above 1 makes the minor axis the longer one.
        {{EllipticArcEdge{{0, 0}, {3, 4}, 2.0, 0, 1, true}}, {-10, -10, 3}, {10, 10, 3}},
        {{SplineEdge{{}, {{0, 0, 1}, {4, -2, 2}}, {{9, 9}}, {}, {}, 3, false, false}}, {0, -2, 3}, {4, 0, 3}},
        {{PolylineEdge{{{0, 0, 0}, {1, 5, 0}}, false}}, {0, 0, 3}, {1, 5, 3}},
        // A half-circle bulge reaches below the chord.
        {{PolylineEdge{{{0, 0, 1}, {2, 0, 0}}, false}}, {0, -1, 3}, {2, 0, 3}},
    };
    for (const Case& c : cases) expect_box(box_of(hatch_with(c.edges, 3)), c.min, c.max);
    EXPECT_EQ(box_of(new_hatch()), BoundingBox{});
    // Edges without points add nothing, and the elevation of 3 alone does not make a box.
    EXPECT_EQ(box_of(hatch_with({SplineEdge{}, PolylineEdge{}}, 3)), BoundingBox{});
    Hatch zero = hatch_with({LineEdge{{1, 1}, {2, 2}}}, 3);
    zero.normal = {0, 0, 0};
    EXPECT_EQ(box_of(zero), BoundingBox::from_point({0, 0, 0}));  // a zero frame gathers every point at the origin
    Hatch down = hatch_with({LineEdge{{1, 0}, {2, 1}}}, 3);
    // This normal turns X and Z around: (1, 0) at elevation 3 lies at (-1, 0, -3) in world space.
    down.normal = {0, 0, -1};
    expect_box(box_of(down), {-2, 0, -3}, {-1, 1, -3});
}

TEST(Hatches, TranslateInTheOcs) {
    Hatch h = hatch_with({LineEdge{{1, 0}, {2, 1}}, CircularArcEdge{{1, 1}, 1, 0, 1, true},
                          SplineEdge{{}, {{1, 1, 2}}, {{1, 1}}, {1, 0}, {0, 1}, 3, false, false},
                          PolylineEdge{{{1, 1, 0.5}}, false}});
    h.seed_points = {{1, 1}};
    PatternLine pl;
    pl.base_point = {1, 1};
    h.pattern_lines.push_back(pl);
    h.normal = {0, 0, -1};
    // World +X is -X in this plane, so points go from X 1 to X 0. The tangent, the weight 2 and
    // the bulge 0.5 are no positions and stay, and translate leaves the pattern base point alone
    // too.
    const Hatch t = through_entity(h, [](Entity& e) { e.translate({1, 0, 0}); });
    const auto& edges = t.boundary_paths[0].edges;
    EXPECT_EQ(std::get<LineEdge>(edges[0]).start, (Vector2{0, 0}));
    EXPECT_EQ(std::get<CircularArcEdge>(edges[1]).center, (Vector2{0, 1}));
    EXPECT_EQ(std::get<SplineEdge>(edges[2]).control_points[0], (SplineControlPoint{0, 1, 2}));
    EXPECT_EQ(std::get<SplineEdge>(edges[2]).fit_points[0], (Vector2{0, 1}));
    EXPECT_EQ(std::get<SplineEdge>(edges[2]).start_tangent, (Vector2{1, 0}));
    EXPECT_EQ(std::get<PolylineEdge>(edges[3]).vertices[0], (PolylineEdgeVertex{0, 1, 0.5}));
    EXPECT_EQ(t.seed_points[0], (Vector2{0, 1}));
    EXPECT_EQ(t.pattern_lines[0].base_point, (Vector2{1, 1}));
    EXPECT_EQ(t.elevation, 0);
    const Hatch up = through_entity(h, [](Entity& e) { e.translate({0, 0, 2}); });
    // Moving up by 2 in world Z is moving by -2 along the downward normal, so only the elevation
    // changes.
    EXPECT_EQ(up.elevation, -2);
    EXPECT_EQ(std::get<LineEdge>(up.boundary_paths[0].edges[0]).start, (Vector2{1, 0}));

    // A pure translation matrix moves the pattern too.
    Matrix4 shift;
    shift(0, 3) = 1;
    h.normal = {0, 0, 1};
    EXPECT_EQ(through_entity(h, [&](Entity& e) { e.transform(shift); }).pattern_lines[0].base_point, (Vector2{2, 1}));
    Hatch z = h;
    // A zero normal gives a zero frame, in which any world offset becomes zero, so the hatch comes
    // back equal.
    z.normal = {0, 0, 0};
    EXPECT_EQ(through_entity(z, [](Entity& e) { e.translate({5, 5, 5}); }), z);
}

TEST(Hatches, ArcEdgesUnderScaleAndMirror) {
    const double r = 1.5, s = 0.4, e = 1.4;
    const Hatch h = hatch_with({CircularArcEdge{{1, 0}, r, s, e, true}});

    // Equal factors keep the edge a circular arc, with its radius going from 1.5 to 3 and its
    // angles unchanged.
    const Hatch uniform = through_entity(h, [](Entity& x) { x.scale(2); });
    const auto& c = std::get<CircularArcEdge>(first_edge(uniform));
    EXPECT_EQ(c.radius, 3);
    EXPECT_NEAR(c.start_angle, s, kEps);
    EXPECT_NEAR(c.end_angle, e, kEps);
    expect_vec2(c.center, {2, 0});

    const Hatch wide = through_entity(h, [](Entity& x) { x.scale_xyz({2, 1, 1}); });
    // Unequal factors turn the arc into an elliptic one. The longer direction becomes the major
    // axis, here X with length 3, so the ratio is 0.5 and the angles keep their zero direction.
    const auto& w = std::get<EllipticArcEdge>(first_edge(wide));
    EXPECT_EQ(w.minor_ratio, 0.5);
    expect_vec2(w.major_axis, {2 * r, 0});
    EXPECT_NEAR(w.start_angle, s, kEps);

    const Hatch tall = through_entity(h, [](Entity& x) { x.scale_xyz({1, 2, 1}); });
    const auto& t = std::get<EllipticArcEdge>(first_edge(tall));
    expect_vec2(t.major_axis, {0, 2 * r});
    EXPECT_EQ(t.minor_ratio, 0.5);
    // The major axis now points along Y, so angles count from there: 0.4 - pi/2 is negative and
    // wraps to about 5.11.
    EXPECT_NEAR(t.start_angle, std::fmod(s - kPi / 2 + 2 * kPi, 2 * kPi), kEps);
    // The ellipse passes through the scaled start point of the arc.
    const double u = t.start_angle;
    // The minor axis is the major axis turned a quarter counter-clockwise and scaled by the ratio,
    // here (-1.5, 0).
    const Vector2 minor{-t.major_axis.y * t.minor_ratio, t.major_axis.x * t.minor_ratio};
    expect_vec2({t.center.x + t.major_axis.x * std::cos(u) + minor.x * std::sin(u),
                 t.center.y + t.major_axis.y * std::cos(u) + minor.y * std::sin(u)},
                {1 + r * std::cos(s), 2 * r * std::sin(s)});

    Hatch mixed = hatch_with({CircularArcEdge{{0, 0}, 1, s, e, true}, EllipticArcEdge{{0, 0}, {2, 0}, 0.5, s, e, false},
                              PolylineEdge{{{0, 0, 0.5}, {1, 0, -0.25}}, false}});
    // A mirror reverses the sense of each edge: direction flags flip and bulges change sign. The
    // plane normal stays (0, 0, 1), so the edges alone must carry the reflection.
    const Hatch m = through_entity(mixed, [](Entity& x) { x.mirror_x(); });
    const auto& edges = m.boundary_paths[0].edges;
    EXPECT_FALSE(std::get<CircularArcEdge>(edges[0]).counter_clockwise);
    EXPECT_TRUE(std::get<EllipticArcEdge>(edges[1]).counter_clockwise);
    EXPECT_EQ(std::get<PolylineEdge>(edges[2]).vertices[0].bulge, -0.5);
    EXPECT_EQ(std::get<PolylineEdge>(edges[2]).vertices[1].bulge, 0.25);
    EXPECT_EQ(m.normal, (Vector3{0, 0, 1}));
    // The reflected arc still starts at the reflected start point.
    const auto& ca = std::get<CircularArcEdge>(edges[0]);
    // Clockwise edges store their angles negated. The start at 0.4 reflects to pi - 0.4, which is
    // kept as 0.4 - pi up to full turns, hence the sign change before comparing.
    const double a = ca.counter_clockwise ? ca.start_angle : -ca.start_angle;
    expect_vec2({std::cos(a), std::sin(a)}, {-std::cos(s), std::sin(s)});
}

TEST(Hatches, PatternAndCollapse) {
    Hatch h = hatch_with({LineEdge{{1, 1}, {2, 1}}}, 2);
    PatternLine pl;
    pl.angle = 0.0;
    pl.offset = {0, 1};
    pl.dash_lengths = {1, -0.5};
    h.pattern_lines.push_back(pl);
    h.pattern_angle = 0.25;
    h.is_gradient = true;
    h.gradient_angle = 0.5;
    const Hatch s = through_entity(h, [](Entity& x) { x.scale(2); });
    EXPECT_EQ(s.pattern_scale, 2);
    // Dash lengths scale with their signs kept: -0.5 becomes -1.
    EXPECT_EQ(s.pattern_lines[0].dash_lengths, (std::vector<double>{2, -1}));
    expect_vec2(s.pattern_lines[0].offset, {0, 2});
    EXPECT_EQ(s.elevation, 4);
    const Hatch r = through_entity(h, [](Entity& x) { x.rotate({0, 0, 1}, 0.5); });
    // The turn of 0.5 is added to each stored angle: 0.25 gives 0.75, the gradient's 0.5 gives 1.0
    // and the pattern line's 0 gives 0.5.
    EXPECT_NEAR(r.pattern_angle, 0.75, kEps);
    EXPECT_NEAR(r.gradient_angle, 1.0, kEps);
    EXPECT_NEAR(r.pattern_lines[0].angle, 0.5, kEps);

    const Hatch z = through_entity(h, [](Entity& x) { x.scale(0); });
    EXPECT_EQ(z.normal, h.normal);  // a singular matrix leaves the plane's normal
    // The line edge is not dropped when it collapses; it stays in its path with its start at the
    // origin.
    EXPECT_EQ(std::get<LineEdge>(first_edge(z)).start, (Vector2{}));
    EXPECT_EQ(z.elevation, 0);
}
