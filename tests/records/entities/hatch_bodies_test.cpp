#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <cstdio>

#include "records/support/fixture_records.hpp"
#include "records/support/record_harness.hpp"
#include "io/dwg/records/entities/hatch_bodies.hpp"

namespace tessark {
namespace {

Hatch sample_hatch() {
    Hatch h = new_hatch();
    h.pattern_name = "ANSI31";
    h.solid_fill = false;
    h.pattern_angle = 0.25;
    h.pattern_scale = 2;
    h.pattern_lines = {{0.785, {0, 0}, {-2.2, 2.2}, {}}, {0.0, {1, 1}, {0, 3}, {1.5, -0.5}}};
    h.is_gradient = true;
    h.gradient_name = "LINEAR";
    h.gradient_colors = {{0.0, Color::index(5)}, {1.0, Color::rgb(10, 20, 30)}};
    BoundaryPath edges;
    edges.flags = 1 | 4;
    edges.edges = {LineEdge{{0, 0}, {10, 0}}, CircularArcEdge{{10, 5}, 5, -std::numbers::pi / 2, std::numbers::pi / 2, true},
                   EllipticArcEdge{{5, 10}, {5, 0}, 1.5, 0, std::numbers::pi, true}};
    SplineEdge s;
    s.degree = 3;
    s.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    s.control_points = {{0, 10, 1}, {1, 11, 1}, {2, 11, 1}, {3, 10, 1}};
    s.fit_points = {{0, 10}, {3, 10}};
    s.start_tangent = {1, 0};
    s.end_tangent = {1, 0};
    edges.edges.push_back(s);
    edges.boundary_handles = {0x51, 0x52};
    BoundaryPath poly;
    poly.flags = BoundaryPath::kPolylineFlag | 16;
    poly.edges = {PolylineEdge{{{0, 0, 0}, {4, 0, 0.5}, {4, 4, 0}}, true}};
    poly.boundary_handles = {0x60};
    h.boundary_paths = {edges, poly};
    h.pixel_size = 0.125;
    h.seed_points = {{1, 1}, {2, 2}};
    return h;
}

Hatch read_back(DwgVersion v, const Hatch& h, bool mpolygon) {
    return test::round_trip(v, h, [&](auto& c, auto& x) { hatch_fields(c, x, mpolygon); });
}

// Every hatch record of the fixture drawings: its body read through the
// description and written back through it for its own version gives the
// bits it was read from, in all three streams; among them gradients,
// polyline and edge paths, and pattern lines.
TEST(HatchBodies, EveryFixtureHatchGivesItsOwnBits) {
    std::size_t records = 0, same = 0, gradients = 0, polyline_paths = 0, edge_paths = 0, patterns = 0;
    test::for_each_fixture_entity({78}, [&](const test::ReadDrawing& d, Handle h, std::uint64_t offset,
                                            std::uint16_t code) {
        Hatch hatch;
        const test::BodyBits bits = test::body_bits(d.section, offset, code, hatch,
                                                    [](auto& c, auto& x) { hatch_fields(c, x, false); });
        ++records;
        if (bits.same())
            ++same;
        else
            ADD_FAILURE() << d.file << " " << hex_form(h);
        gradients += hatch.is_gradient;
        patterns += !hatch.pattern_lines.empty();
        for (const auto& p : hatch.boundary_paths) {
            if (p.flags & BoundaryPath::kPolylineFlag)
                ++polyline_paths;
            else
                ++edge_paths;
        }
    });
    std::printf("hatch: %zu records, %zu same; %zu gradients, %zu with pattern lines, %zu polyline and %zu edge paths\n",
                records, same, gradients, patterns, polyline_paths, edge_paths);
    EXPECT_GT(records, 0u);
    EXPECT_GT(gradients, 0u);
    EXPECT_GT(patterns, 0u);
    EXPECT_GT(polyline_paths + edge_paths, 0u);
}

// Across the targets: what each version cannot hold is left out.
TEST(HatchBodies, HatchRoundTripsInEveryTarget) {
    const Hatch h = sample_hatch();
    for (DwgVersion v : test::kAllVersions) {
        Hatch back = read_back(v, h, false);
        Hatch expected = h;
        if (v < DwgVersion::AC1018) {  // no gradient block before AC1018
            expected.is_gradient = false;
            expected.gradient_name.clear();
            expected.gradient_colors.clear();
        }
        if (v < DwgVersion::AC1024) {  // spline edges carry fit data from AC1024
            auto& s = std::get<SplineEdge>(expected.boundary_paths[0].edges[3]);
            s.fit_points.clear();
            s.start_tangent = s.end_tangent = {0, 0};
        }
        EXPECT_EQ(back.boundary_paths, expected.boundary_paths) << display_dwg_version(v);
        EXPECT_EQ(back.pattern_lines, expected.pattern_lines);
        EXPECT_EQ(back.gradient_colors, expected.gradient_colors);
        EXPECT_EQ(back.seed_points, expected.seed_points);
        EXPECT_EQ(back.pixel_size, 0.125);
        EXPECT_EQ(back.pattern_scale, 2.0);
    }
}

TEST(HatchBodies, MPolygonAndSolidFill) {
    Hatch h = sample_hatch();
    h.is_mpolygon = true;
    h.mpolygon_fill_color = Color::index(2);
    h.mpolygon_x_direction = {0, 1};
    h.degenerate_path_count = 3;
    for (DwgVersion v : test::kTargets) {
        const Hatch back = read_back(v, h, true);
        EXPECT_EQ(back.mpolygon_fill_color, Color::index(2)) << display_dwg_version(v);
        EXPECT_EQ(back.mpolygon_x_direction, (Vector2{0, 1}));
        EXPECT_EQ(back.degenerate_path_count, 3);
        EXPECT_TRUE(back.seed_points.empty());  // no seed points in the polygon form
        ASSERT_EQ(back.boundary_paths.size(), 2u);
        EXPECT_EQ(back.boundary_paths[1], h.boundary_paths[1]);
        EXPECT_EQ(back.pattern_lines, h.pattern_lines);
    }
    // A solid fill writes no pattern data: the scale stays at its default.
    Hatch solid = sample_hatch();
    solid.solid_fill = true;
    const Hatch s = read_back(DwgVersion::AC1015, solid, false);
    EXPECT_TRUE(s.pattern_lines.empty());
    EXPECT_EQ(s.pattern_scale, 1.0);
}

TEST(HatchBodies, InconsistentPathsAreWrittenWellFormed) {
    // A path flagged as a polyline path whose edges are lines, and an edge
    // path holding a polyline edge among lines: both come back readable,
    // and everything after them (seed points) is where it belongs.
    Hatch h = new_hatch();
    BoundaryPath flagged;
    flagged.flags = BoundaryPath::kPolylineFlag;
    flagged.edges = {LineEdge{{0, 0}, {1, 0}}, LineEdge{{1, 0}, {0, 0}}};
    BoundaryPath mixed;
    mixed.edges = {LineEdge{{0, 0}, {2, 0}}, PolylineEdge{{{2, 0, 1.0}, {2, 2, 0}, {0, 2, 0}}, false},
                   LineEdge{{0, 2}, {0, 0}}};
    h.boundary_paths = {flagged, mixed};
    h.seed_points = {{7, 7}};
    const Hatch back = read_back(DwgVersion::AC1018, h, false);
    ASSERT_EQ(back.boundary_paths.size(), 2u);
    EXPECT_EQ(back.boundary_paths[0].flags & BoundaryPath::kPolylineFlag, 0u);
    EXPECT_EQ(back.boundary_paths[0].edges, flagged.edges);
    const auto& edges = back.boundary_paths[1].edges;
    ASSERT_EQ(edges.size(), 4u);  // line, arc (the bulged segment), line, line
    const auto& arc = std::get<CircularArcEdge>(edges[1]);
    EXPECT_NEAR(arc.center.x, 2.0, 1e-12);
    EXPECT_NEAR(arc.center.y, 1.0, 1e-12);
    EXPECT_NEAR(arc.radius, 1.0, 1e-12);
    EXPECT_EQ(std::get<LineEdge>(edges[2]).end, (Vector2{0, 2}));
    EXPECT_EQ(back.seed_points, h.seed_points);
}

TEST(HatchBodies, BoundaryHandlesKeepTheirPaths) {
    Hatch h = new_hatch();
    BoundaryPath a, b;
    a.edges = {LineEdge{{0, 0}, {1, 0}}};
    a.boundary_handles = {0x10, 0x11};
    b.edges = {LineEdge{{0, 0}, {1, 1}}};
    b.boundary_handles = {0x12};
    h.boundary_paths = {a, b};
    const Hatch back = read_back(DwgVersion::AC1015, h, false);
    EXPECT_EQ(back.boundary_paths[0].boundary_handles, a.boundary_handles);
    EXPECT_EQ(back.boundary_paths[1].boundary_handles, b.boundary_handles);
}

}  // namespace
}  // namespace tessark
