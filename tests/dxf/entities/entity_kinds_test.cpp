// The readers of the curve, dimension, area and annotation kinds: the known
// values of their records, and counts that never outrun the pairs given.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <utility>

#include "dxf/support/dxf_support.hpp"
#include "entities/entity.hpp"
#include "io/dxf/reader/entities/entity_readers.hpp"

using namespace tessark;
using dxf_test::ascii;
using dxf_test::ascii_reader;

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Feeds the pairs through an in-memory ASCII reader and hands back the single entity parsed. With
// end_of_file false no 0/EOF pair is appended, so the stream simply stops after the last pair,
// which is how the count tests run a list into the end of the input.
EntityType read_entity(const std::string& name, Pairs pairs, bool end_of_file = true) {
    // The pairs are taken by value, so this append does not reach the caller's list.
    if (end_of_file) pairs.emplace_back(0, "EOF");
    auto r = ascii_reader(ascii(pairs));
    bool unknown = false;
    auto e = read_named_entity(*r, name, false, unknown);
    EXPECT_TRUE(e) << name;
    EXPECT_FALSE(unknown) << name;
    EXPECT_TRUE(e && *e) << name;
    // The checks above are EXPECTs, which record a failure and carry on, so the result may still
    // be empty here. The Point stands in for it, so nothing empty is dereferenced and the test can
    // go on.
    return e && *e ? std::move(**e) : EntityType(Point{});
}

// Returns a copy because the entity it looks into is local. A wrong kind is recorded as a failure
// and gives a default K, so K must be default constructible.
template <typename K>
K read_kind(const std::string& name, const Pairs& pairs, bool end_of_file = true) {
    EntityType e = read_entity(name, pairs, end_of_file);
    const K* k = e.get_if<K>();
    EXPECT_NE(k, nullptr) << name;
    return k ? *k : K{};
}

// Selects one alternative inside a DIMENSION entity. The low bits of group 70 choose the
// alternative, and a record with no 70 comes out as DimensionLinear, which some callers below rely
// on.
template <typename K>
K dimension_kind(const Pairs& pairs) {
    const Dimension d = read_kind<Dimension>("DIMENSION", pairs);
    const K* k = std::get_if<K>(&d.kind);
    EXPECT_NE(k, nullptr);
    return k ? *k : K{};
}


}  // namespace

TEST(DxfSplineReader, ControlPointsAndHandedness) {
    // The last 10 has no 20 after it, so no third control point results. The 72 announces nine
    // knots but four are given, and the list keeps four. Flag 11 is 8 + 2 + 1: planar, periodic
    // and closed, with the rational (4) and linear (16) bits clear.
    const Spline s = read_kind<Spline>("SPLINE", {{10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {30, "2"}, {10, "5"},
                                                  {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {72, "9"}, {70, "11"}});
    EXPECT_EQ(s.control_points, (std::vector<Vector3>{{0, 0, 0}, {1, 1, 2}}));
    EXPECT_EQ(s.knots.size(), 4u);
    EXPECT_TRUE(s.closed && s.periodic && s.planar);
    EXPECT_FALSE(s.rational || s.linear);
    // No 71 is given, so this is the default degree.
    EXPECT_EQ(s.degree, 3);
    // 290 is a Bool code: the flag is read as the file holds it.
    const Helix h = read_kind<Helix>("HELIX", {{100, "AcDbSpline"}, {10, "1"}, {20, "2"}, {40, "2.5"}, {100, "AcDbHelix"},
                                               {10, "5"}, {20, "6"}, {30, "7"}, {40, "3.5"}, {290, "0"}, {280, "5"}});
    EXPECT_FALSE(h.handedness);
    // The stored 5 is not kept as a constraint type; it reads as 0.
    EXPECT_EQ(h.constraint_type, 0);
    // Codes 10, 20 and 40 occur in both subclasses. After AcDbSpline they are a control point and
    // a knot, after AcDbHelix the axis base point and the radius, so the reader has to follow the
    // 100 markers.
    EXPECT_EQ(h.spline.control_points, std::vector<Vector3>{Vector3(1, 2, 0)});
    EXPECT_EQ(h.spline.knots, std::vector<double>{2.5});
    EXPECT_EQ(h.axis_base_point, Vector3(5, 6, 7));
    EXPECT_EQ(h.radius, 3.5);
    EXPECT_EQ(h.major_release, 29);
}

TEST(DxfDimensionReader, KindsMeasurementsAndColours) {
    // 33 is type 1 plus the flag 32, which must be masked off before the kind is chosen. No 42 is
    // stored, so the measurement comes from the points: the offset (3, 4) has length 5.
    const auto aligned = dimension_kind<DimensionAligned>({{70, "33"}, {13, "0"}, {23, "0"}, {14, "3"}, {24, "4"}});
    EXPECT_DOUBLE_EQ(aligned.data.measurement, 5.0);
    // A stored 42 is taken as the measurement; this record has no points to compute one from.
    EXPECT_EQ(dimension_kind<DimensionAligned>({{70, "1"}, {42, "7.5"}}).data.measurement, 7.5);
    // A linear dimension measures along its rotation in the plane of its
    // normal.
    const auto linear = dimension_kind<DimensionLinear>({{70, "0"}, {13, "0"}, {23, "0"}, {14, "3"}, {24, "4"}, {50, "0"}});
    EXPECT_DOUBLE_EQ(linear.data.measurement, 3.0);
    // The same offset (3, 4) measured along 90 degrees leaves only its y part, 4. At 0 degrees it
    // left the x part, 3.
    EXPECT_DOUBLE_EQ(dimension_kind<DimensionLinear>({{13, "0"}, {23, "0"}, {14, "3"}, {24, "4"}, {50, "90"}}).data.measurement,
                     4.0);
    // With the normal (0, 0, -1) the plane's x axis is (-1, 0, 0), so the offset projects to -3.
    // The expected 3 shows that the measurement is a magnitude. The missing 13 and 23 count as the
    // origin.
    EXPECT_DOUBLE_EQ(dimension_kind<DimensionLinear>({{14, "3"}, {24, "4"}, {50, "0"}, {210, "0"}, {220, "0"}, {230, "-1"}})
                         .data.measurement,
                     3.0);
    const auto radius = dimension_kind<DimensionRadius>(
        {{70, "4"}, {10, "1"}, {20, "1"}, {30, "0"}, {15, "4"}, {25, "5"}, {35, "0"}, {40, "2"}});
    EXPECT_EQ(radius.center, Vector3(1, 1, 0));
    EXPECT_EQ(radius.chord_point, Vector3(4, 5, 0));
    EXPECT_EQ(radius.leader_length, 2.0);
    // From (1, 1) to (4, 5) is the offset (3, 4), so 5. The diameter below uses the same two
    // points and also expects their plain distance, neither doubled nor halved.
    EXPECT_DOUBLE_EQ(radius.data.measurement, 5.0);
    const auto diameter = dimension_kind<DimensionDiameter>({{70, "3"}, {10, "1"}, {20, "1"}, {15, "4"}, {25, "5"}});
    EXPECT_DOUBLE_EQ(diameter.data.measurement, 5.0);
    // 160 is 128 + 32 over type 0: a linear dimension whose text was placed by the user.
    EXPECT_TRUE(dimension_kind<DimensionLinear>({{70, "160"}}).data.user_text_position);
    // 70 is 64 + 6: type 6 is the ordinate kind and bit 64 marks it as measuring x.
    EXPECT_TRUE(dimension_kind<DimensionOrdinate>({{70, "70"}}).is_x_type);
    // 15 names no known type and must fall back to the linear kind. The result is dropped because
    // the check is the EXPECT_NE inside the helper.
    dimension_kind<DimensionLinear>({{70, "15"}});
    const auto styled = dimension_kind<DimensionAligned>({{70, "1"}, {71, "0"}, {72, "3"}});
    // An attachment of 0 reads as 5, while the line spacing style 3 next to it is kept as stored.
    EXPECT_EQ(styled.data.attachment_point, 5);
    EXPECT_EQ(styled.data.line_spacing_style, 3);
    // The true colour in 420 wins over the index in 62 whichever comes first. 255 is 0x0000FF,
    // pure blue.
    for (const Pairs& p : {Pairs{{70, "1"}, {62, "1"}, {420, "255"}}, Pairs{{70, "1"}, {420, "255"}, {62, "1"}}})
        EXPECT_EQ(dimension_kind<DimensionAligned>(p).common.color, Color::rgb(0, 0, 255));
}

TEST(DxfDimensionReader, ArcAndLargeRadialDimensionsReadTheirGroupsAndKeepTheCommonCodes) {
    // Code 40 appears twice: 0.5 ahead of the subclass markers and 0.25 inside AcDbArcDimension,
    // and the start parameter must end as the latter. The 70 belongs to AcDbDimension, so it may
    // set neither is_partial nor the type, which stays 8 for an arc dimension.
    Dimension d = read_kind<Dimension>("ARC_DIMENSION", {{40, "0.5"},
                                                         {62, "3"},
                                                         {370, "25"},
                                                         {51, "90"},
                                                         {100, "AcDbDimension"},
                                                         {70, "1"},
                                                         {100, "AcDbArcDimension"},
                                                         {40, "0.25"},
                                                         {41, "0.75"},
                                                         {71, "1"}});
    // This points into d, so it must not be used once d is assigned again below.
    const auto* arc = std::get_if<ArcDimension>(&d.kind);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->arc_start_param, 0.25);
    EXPECT_EQ(arc->arc_end_param, 0.75);
    EXPECT_FALSE(arc->is_partial);
    EXPECT_TRUE(arc->has_leader);
    EXPECT_EQ(arc->common.color, Color::index(3));
    EXPECT_EQ(arc->common.line_weight, LineWeight::of(25));
    // The 51 is stored in degrees and held in radians: 90 becomes pi / 2.
    EXPECT_NEAR(arc->data.horizontal_direction, std::numbers::pi / 2, 1e-15);
    EXPECT_EQ(arc->data.dimension_type, 8);
    d = read_kind<Dimension>("LARGE_RADIAL_DIMENSION", {{230, "2"}, {100, "AcDbRadialDimensionLarge"}, {40, "0.3"}});
    const auto* large = std::get_if<LargeRadialDimension>(&d.kind);
    ASSERT_NE(large, nullptr);
    // Only the z component is given. x and y are 0, and the vector is kept at length 2, not
    // normalised.
    EXPECT_EQ(large->data.normal, Vector3(0, 0, 2));
    EXPECT_EQ(large->leader_length, 0.3);
}

TEST(DxfHatchReader, PathsEdgesPatternAndGradient) {
    // The meaning of a code depends on where it stands. In the first path 72 gives the edge type
    // (1 line, 3 elliptic arc). In the second, whose 92 has the polyline bit 2, 72 says that
    // bulges follow and 73 that the loop is closed. A 97 after the edges counts the source handles
    // in 330.
    const Hatch h = read_kind<Hatch>(
        "HATCH",
        {{2, "ANSI31"}, {70, "0"},  {91, "2"},   {92, "1"},   {93, "2"},    {72, "1"},  {10, "0"},   {20, "0"},
         {11, "5"},     {21, "5"},  {72, "3"},   {10, "0"},   {20, "0"},    {11, "4"},  {21, "0"},   {40, "0.5"},
         {50, "0"},     {51, "360"}, {73, "1"},  {97, "1"},   {330, "1A"},  {92, "2"},  {72, "1"},   {73, "1"},
         {93, "3"},     {10, "0"},  {20, "0"},   {42, "0.5"}, {10, "1"},    {20, "0"},  {42, "0"},   {10, "1"},
         {20, "1"},     {42, "0"},  {97, "0"},   {75, "1"},   {76, "1"},    {52, "0"},  {41, "1"},   {77, "0"},
         {78, "1"},     {53, "45"}, {43, "0"},   {44, "0"},   {45, "0"},    {46, "0.125"}, {79, "2"}, {49, "0.125"},
         {49, "-0.125"}, {98, "1"}, {10, "1"},   {20, "2"},   {450, "1"},   {451, "0"}, {460, "0.5"}, {463, "0"},
         {63, "5"},     {463, "1"}, {421, "65280"}, {470, "LINEAR"}});
    ASSERT_EQ(h.boundary_paths.size(), 2u);
    const BoundaryPath& first = h.boundary_paths[0];
    ASSERT_EQ(first.edges.size(), 2u);
    EXPECT_EQ(std::get<LineEdge>(first.edges[0]).end, Vector2(5, 5));
    // 360 degrees becomes a full 2 pi and is not wrapped to 0, which would make the full ellipse
    // an empty arc.
    EXPECT_DOUBLE_EQ(std::get<EllipticArcEdge>(first.edges[1]).end_angle, 2 * std::numbers::pi);
    EXPECT_EQ(first.boundary_handles, std::vector<Handle>{0x1A});
    const auto& poly = std::get<PolylineEdge>(h.boundary_paths[1].edges.at(0));
    EXPECT_TRUE(poly.closed);
    ASSERT_EQ(poly.vertices.size(), 3u);
    EXPECT_EQ(poly.vertices[0].bulge, 0.5);
    ASSERT_EQ(h.pattern_lines.size(), 1u);
    EXPECT_NEAR(h.pattern_lines[0].angle, std::numbers::pi / 4, 1e-15);
    EXPECT_EQ(h.pattern_lines[0].dash_lengths, (std::vector<double>{0.125, -0.125}));
    EXPECT_EQ(h.seed_points, std::vector<Vector2>{Vector2(1, 2)});
    EXPECT_TRUE(h.is_gradient);
    // The gradient angle in 460 is already in radians and is kept as it is, unlike the pattern
    // angle in 53, where 45 degrees becomes pi / 4.
    EXPECT_EQ(h.gradient_angle, 0.5);
    ASSERT_EQ(h.gradient_colors.size(), 2u);
    EXPECT_EQ(h.gradient_colors[0].color, Color::index(5));
    // Each 463 starts a new colour stop. The second has a true colour in 421: 65280 is 0x00FF00,
    // green.
    EXPECT_EQ(h.gradient_colors[1].color, Color::rgb(0, 255, 0));
    EXPECT_EQ(h.gradient_name, "LINEAR");
    EXPECT_EQ(h.style, HatchStyle::Outer);
    EXPECT_FALSE(h.solid_fill);

    // The spline edge example: eight knots, four control points, no fit
    // points; the 72 after it starts the next edge.
    const Hatch s = read_kind<Hatch>(
        "HATCH", {{92, "1"},  {72, "4"},  {94, "3"},  {73, "0"},  {74, "0"},  {95, "8"},  {96, "4"},  {40, "0"},
                  {40, "0"},  {40, "0"},  {40, "0"},  {40, "1"},  {40, "1"},  {40, "1"},  {40, "1"},  {10, "0"},
                  {20, "0"},  {10, "1"},  {20, "1"},  {10, "2"},  {20, "1"},  {10, "3"},  {20, "0"},  {97, "0"},
                  {72, "1"},  {10, "3"},  {20, "0"},  {11, "0"},  {21, "0"}});
    // Neither 91 nor 93 is given, so the path comes from its 92 and the edges from their 72s. The
    // 97 inside the spline edge counts fit points, not source handles; taking it for the latter
    // would end the edge list before the line edge.
    ASSERT_EQ(s.boundary_paths.size(), 1u);
    ASSERT_EQ(s.boundary_paths[0].edges.size(), 2u);
    const auto& spline = std::get<SplineEdge>(s.boundary_paths[0].edges[0]);
    EXPECT_EQ(spline.knots.size(), 8u);
    ASSERT_EQ(spline.control_points.size(), 4u);
    // No 42 follows the points, so each weight takes the neutral value 1.
    for (const auto& cp : spline.control_points) EXPECT_EQ(cp.weight, 1.0);
    EXPECT_TRUE(spline.fit_points.empty());
    EXPECT_EQ(spline.degree, 3);
    EXPECT_TRUE(std::holds_alternative<LineEdge>(s.boundary_paths[0].edges[1]));

    // MPOLYGON: 62 in its own group is the fill colour.
    const Hatch m = read_kind<Hatch>("MPOLYGON", {{100, "AcDbMPolygon"}, {62, "3"}, {99, "4"}});
    EXPECT_TRUE(m.is_mpolygon);
    EXPECT_EQ(m.mpolygon_fill_color, Color::index(3));
    // The fill colour must not leak into the entity's own colour, which has the same code 62 in
    // the common group.
    EXPECT_EQ(m.common.color, Color::by_layer());
    EXPECT_EQ(m.degenerate_path_count, 4);
}

// Counts read from the file never make the reader produce items, or spend
// reads, beyond the pairs that follow.
TEST(DxfHatchReader, HostileCountsGiveTheListsTheFileHolds) {
    // A steady clock is not moved by changes to the system time. The limit at the end of the test
    // catches a reader that loops once per announced item even though its lists come out right.
    const auto start = std::chrono::steady_clock::now();
    // A spline edge with a huge control point count at the end of the file.
    Hatch h = read_kind<Hatch>("HATCH", {{92, "1"}, {72, "4"}, {94, "3"}, {96, "2147483647"}, {10, "1"}, {20, "2"}}, false);
    ASSERT_EQ(h.boundary_paths.size(), 1u);
    // The stream ends right after the first point, so the reader must stop on the missing pair and
    // still keep the point already read.
    EXPECT_EQ(std::get<SplineEdge>(h.boundary_paths[0].edges.at(0)).control_points.size(), 1u);
    // A huge knot count with two knots.
    h = read_kind<Hatch>("HATCH", {{92, "1"}, {72, "4"}, {95, "2147483647"}, {40, "0"}, {40, "1"}}, false);
    EXPECT_EQ(std::get<SplineEdge>(h.boundary_paths[0].edges.at(0)).knots.size(), 2u);
    // And a huge fit point count.
    h = read_kind<Hatch>("HATCH", {{92, "1"}, {72, "4"}, {97, "2147483647"}, {11, "1"}, {21, "2"}}, false);
    EXPECT_EQ(std::get<SplineEdge>(h.boundary_paths[0].edges.at(0)).fit_points.size(), 1u);
    // 32767 pattern lines announced, one given.
    h = read_kind<Hatch>("HATCH", {{78, "32767"}, {53, "45"}, {43, "0"}, {79, "0"}, {98, "1"}, {10, "1"}, {20, "1"}});
    EXPECT_EQ(h.pattern_lines.size(), 1u);
    // The seed point shows that the pattern list stopped at the 98 without swallowing it, although
    // 32766 lines were still due.
    EXPECT_EQ(h.seed_points.size(), 1u);
    h = read_kind<Hatch>("HATCH", {{78, "32767"}, {53, "45"}}, false);
    EXPECT_EQ(h.pattern_lines.size(), 1u);
    // Two source objects announced, one 330 given: the next path's 92 is
    // not eaten.
    h = read_kind<Hatch>("HATCH", {{92, "1"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {97, "2"},
                                   {330, "1A"}, {92, "1"}, {72, "1"}, {10, "1"}, {20, "1"}, {11, "2"}, {21, "2"}});
    ASSERT_EQ(h.boundary_paths.size(), 2u);
    EXPECT_EQ(h.boundary_paths[0].boundary_handles, std::vector<Handle>{0x1A});
    // Had the handle list taken the second 92 as its missing 330, the line edge after it would
    // have had no path of its own.
    EXPECT_EQ(h.boundary_paths[1].edges.size(), 1u);
    // A polyline path with a huge vertex count at the end of the file.
    h = read_kind<Hatch>("HATCH", {{92, "2"}, {72, "0"}, {93, "2147483647"}, {10, "1"}, {20, "2"}}, false);
    EXPECT_EQ(std::get<PolylineEdge>(h.boundary_paths.at(0).edges.at(0)).vertices.size(), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(DxfViewportReader, ValuesFrozenLayersAndTheHandlesTheDwgSideKeeps) {
    // A 14 of 5 is followed by one that is not a number, and the spacing ends at 10, not 5. The
    // 331 list mixes plain, signed, padded and unreadable handles.
    const Viewport v = read_kind<Viewport>(
        "VIEWPORT", {{10, "5"}, {20, "6"}, {40, "100"}, {41, "50"}, {12, "1"}, {22, "2"}, {32, "3"}, {14, "5"},
                     {14, "abc"}, {51, "45"}, {90, "1"}, {281, "7"}, {331, "1F"}, {331, "+2A"}, {331, "xyz"},
                     {331, " 1F "}, {370, "30"}, {1, "plot.ctb"}, {340, "3C"}, {345, "3D"}, {346, "3E"}, {79, "2"},
                     {332, "40"}, {333, "41"}, {170, "3"}, {348, "42"}, {361, "43"}, {63, "5"}});
    EXPECT_EQ(v.center, Vector3(5, 6, 0));
    EXPECT_EQ(v.width, 100);
    // The view centre is a point in the plane, so the 3 in 32 is not taken and z stays 0.
    EXPECT_EQ(v.view_center, Vector3(1, 2, 0));
    EXPECT_EQ(v.snap_spacing.x, 10.0);
    EXPECT_NEAR(v.twist_angle, std::numbers::pi / 4, 1e-15);
    // Bit 1 of the 90 status is perspective. With only that bit set, always_enabled must come out
    // false.
    EXPECT_FALSE(v.status.always_enabled);
    EXPECT_TRUE(v.status.perspective);
    // The stored 7 is not kept as a render mode; it reads as 0.
    EXPECT_EQ(v.render_mode, 0);
    // The unreadable xyz is skipped, the sign and the blanks are ignored, and the repeated 1F
    // stays as a second entry.
    EXPECT_EQ(v.frozen_layers, (std::vector<Handle>{0x1F, 0x2A, 0x1F}));
    EXPECT_EQ(v.common.line_weight, LineWeight::of(30));
    EXPECT_EQ(v.style_sheet, "plot.ctb");
    EXPECT_EQ(v.clip_boundary_handle, 0x3Cu);
    EXPECT_EQ(v.named_ucs_handle, 0x3Du);
    EXPECT_EQ(v.base_ucs_handle, 0x3Eu);
    EXPECT_EQ(v.ucs_ortho_type, 2);
    EXPECT_EQ(v.background_handle, 0x40u);
    EXPECT_EQ(v.shade_plot_handle, 0x41u);
    EXPECT_EQ(v.shade_plot_mode, 3);
    EXPECT_EQ(v.visual_style_handle, 0x42u);
    EXPECT_EQ(v.sun_handle, 0x43u);
    EXPECT_EQ(v.ambient_color, Color::index(5));
    const Viewport d = read_kind<Viewport>("VIEWPORT", {});
    // An empty record must equal the viewport that new_viewport() builds, so a default changed in
    // one place but not the other fails here.
    EXPECT_EQ(d, new_viewport());
}

TEST(DxfMultiLeaderReader, EntityCodesAndContextData) {
    // Nesting decides what a code means. In the context 304 is the text, in a leader it opens a
    // line; 302 opens a leader in the context but is an attribute's text outside it. 92 is the
    // graphics size under AcDbEntity and the text colour under AcDbMLeader. The closing 305, 303
    // and 301 must each end just their own level.
    const MultiLeader m = read_kind<MultiLeader>(
        "MULTILEADER",
        {{100, "AcDbEntity"}, {8, "L"}, {92, "1"}, {310, "0A0B"}, {100, "AcDbMLeader"}, {270, "2"},
         {300, "CONTEXT_DATA{"}, {40, "1"}, {10, "1"}, {20, "2"}, {90, "-1023442944"}, {290, "1"}, {304, "Hello"},
         {302, "LEADER{"}, {290, "1"}, {10, "3"}, {20, "4"}, {30, "0"}, {304, "LEADER_LINE{"}, {10, "0"}, {20, "0"},
         {30, "0"}, {10, "1"}, {20, "1"}, {30, "0"}, {90, "3"}, {11, "0"}, {21, "0"}, {12, "1"}, {22, "1"}, {305, "}"},
         {304, "LEADER_LINE{"}, {10, "5"}, {305, "}"}, {303, "}"}, {301, "}"}, {92, "-1056964608"}, {173, "12"},
         {95, "65537"}, {291, "0"}, {340, " 1F"}, {342, "0"}, {330, "2A"}, {177, "2"}, {44, "0.5"}, {302, "Value"},
         {94, "0"}, {345, "1B"}});
    EXPECT_EQ(m.common.layer, "L");
    // -1056964608 is 0xC1000000 as unsigned bits; the top byte C1 means by block.
    EXPECT_EQ(m.text_color, Color::by_block());
    EXPECT_EQ(m.left_attachment, 2);
    // 65537 is 0x10001, and its low 16 bits leave 1.
    EXPECT_EQ(m.right_attachment, 1);
    EXPECT_FALSE(m.dogleg_enabled);
    EXPECT_EQ(m.leader_style_handle, Handle{0x1F});
    // A handle of 0 means no object, so the optional stays empty.
    EXPECT_FALSE(m.arrowhead_handle);
    ASSERT_TRUE(m.common.graphics());
    // The 92 announces one byte while the 310 holds two, so the data is cut to the announced size.
    EXPECT_EQ(*m.common.graphics(), std::vector<std::uint8_t>{0x0A});
    ASSERT_EQ(m.attributes.size(), 1u);
    EXPECT_EQ(m.attributes[0].handle, Handle{0x2A});
    EXPECT_EQ(m.attributes[0].text, "Value");
    EXPECT_EQ(m.attributes[0].width, 0.5);
    EXPECT_EQ(m.attributes[0].index, 2);
    ASSERT_EQ(m.arrowheads.size(), 1u);
    EXPECT_EQ(m.arrowheads[0].handle, Handle{0x1B});
    EXPECT_TRUE(m.arrowheads[0].is_default);
    const MultiLeaderContext& c = m.context;
    EXPECT_EQ(c.content_base_point, Vector3(1, 2, 0));
    // -1023442944 is 0xC2FF8000: the top byte C2 marks a true colour and FF8000 is (255, 128, 0).
    EXPECT_EQ(c.text_color, Color::rgb(255, 128, 0));
    EXPECT_TRUE(c.has_text);
    EXPECT_EQ(c.default_text, "Hello");
    ASSERT_EQ(c.roots.size(), 1u);
    EXPECT_EQ(c.roots[0].last_point, Vector3(3, 4, 0));
    ASSERT_EQ(c.roots[0].lines.size(), 2u);
    const MultiLeaderLine& line = c.roots[0].lines[0];
    EXPECT_EQ(line.points, (std::vector<Vector3>{{0, 0, 0}, {1, 1, 0}}));
    EXPECT_EQ(line.break_info_count, 1);
    EXPECT_EQ(line.segment_index, 3);
    ASSERT_EQ(line.breaks.size(), 1u);
    EXPECT_EQ(line.breaks[0].end, Vector3(1, 1, 0));
    // This line stores no index of its own, so it gets its position in the leader.
    EXPECT_EQ(c.roots[0].lines[1].line_index, 1);
}

// The content type is narrowed as the DWG records narrow it: none, block,
// multi-line text and tolerance stay, any other code is 0.
TEST(DxfMultiLeaderReader, ContentTypeNarrowedAsInDwgRecords) {
    // The -1 must be narrowed before it is held as unsigned, or it would wrap to 65535.
    const std::pair<const char*, std::uint16_t> cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 0}, {"-1", 0}};
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(read_kind<MultiLeader>("MULTILEADER", {{100, "AcDbMLeader"}, {172, stored}}).content_type, expected)
            << "stored " << stored;
}

TEST(DxfMultiLeaderReader, ACodeZeroPairEndsTheGroupsAndStaysForTheNextRecord) {
    // The reader is given the entity name separately, so the stream starts with the pairs after
    // it. The reactor group has no closing brace, and the 0/LINE pair has to end it.
    auto r = ascii_reader(ascii({{102, "{ACAD_REACTORS"}, {330, "1A"}, {0, "LINE"}, {8, "0"}, {0, "EOF"}}));
    bool unknown = false;
    auto e = read_named_entity(*r, "MULTILEADER", false, unknown);
    ASSERT_TRUE(e && *e);
    EXPECT_EQ((*e)->get_if<MultiLeader>()->common.reactors, std::vector<Handle>{0x1A});
    // Reading LINE here shows that the pair was looked at but not consumed; otherwise the next
    // entity would be lost.
    auto next = r->read_pair();
    ASSERT_TRUE(next && *next);
    EXPECT_EQ((*next)->text, "LINE");
    // Three levels are open when the 0 pair arrives. Each has to give up without taking it, and
    // the point with only an x is still kept.
    r = ascii_reader(ascii({{300, "CONTEXT_DATA{"}, {302, "LEADER{"}, {304, "LEADER_LINE{"}, {10, "1"}, {0, "LINE"}}));
    e = read_named_entity(*r, "MULTILEADER", false, unknown);
    ASSERT_TRUE(e && *e);
    EXPECT_EQ((*e)->get_if<MultiLeader>()->context.roots.at(0).lines.at(0).points.size(), 1u);
    next = r->read_pair();
    ASSERT_TRUE(next && *next);
    EXPECT_EQ((*next)->text, "LINE");
}

TEST(DxfWipeoutReader, ClipBoundaryAndClampedDisplay) {
    // The display values are clamped to 0..100, so 150 gives 100 and -3 gives 0. The flags 23 are
    // 16 + 4 + 2 + 1, of which 7 stays. The boundary type 3 reads as 1.
    Wipeout w = read_kind<Wipeout>("WIPEOUT", {{91, "2"}, {14, "-0.5"}, {24, "-0.5"}, {14, "100.5"}, {24, "80.5"},
                                               {281, "150"}, {282, "-3"}, {283, "300"}, {70, "23"}, {71, "3"},
                                               {340, "0"}, {360, "2A"}});
    EXPECT_EQ(w.clip_vertices, (std::vector<Vector2>{{-0.5, -0.5}, {100.5, 80.5}}));
    EXPECT_EQ(w.brightness, 100);
    EXPECT_EQ(w.contrast, 0);
    EXPECT_EQ(w.fade, 100);
    EXPECT_EQ(w.display_flags, 7);
    EXPECT_EQ(w.clip_boundary_type, 1);
    EXPECT_FALSE(w.image_definition_handle);
    EXPECT_EQ(w.image_definition_reactor_handle, Handle{0x2A});
    // A polygon closed by repeating its first vertex holds it once.
    w = read_kind<Wipeout>("WIPEOUT", {{71, "2"}, {91, "4"}, {14, "0"}, {24, "0"}, {14, "1"}, {24, "0"}, {14, "1"},
                                       {24, "1"}, {14, "0"}, {24, "0"}});
    EXPECT_EQ(w.clip_vertices, (std::vector<Vector2>{{0, 0}, {1, 0}, {1, 1}}));
    w = read_kind<Wipeout>("WIPEOUT", {{14, "1"}, {24, "2"}});
    // With neither 71 nor 91 in the record the two default corners stay in front and the given
    // vertex is added after them.
    EXPECT_EQ(w.clip_vertices, (std::vector<Vector2>{{-0.5, -0.5}, {0.5, 0.5}, {1, 2}}));
    EXPECT_EQ(w.u_vector, Vector3(1, 0, 0));
}

TEST(DxfMLineReader, DefaultsAndVertices) {
    MLine m = read_kind<MLine>("MLINE", {});
    EXPECT_EQ(m.style_name, "Standard");
    EXPECT_EQ(m.scale_factor, 1.0);
    EXPECT_EQ(m.justification, 1);
    EXPECT_EQ(m.flags, 1);
    EXPECT_EQ(m.element_count, 0u);
    EXPECT_EQ(m.normal, Vector3(0, 0, 1));
    EXPECT_TRUE(m.vertices.empty());
    // The first 74 and 41 come before any 11, so there is no vertex to hold them and they are
    // dropped. After that each 74 starts an element, and a 41 goes to its parameters or, after a
    // 75, to its area fill parameters.
    m = read_kind<MLine>("MLINE", {{70, "7"}, {71, "18"}, {73, "2"}, {74, "1"}, {41, "9"}, {11, "0"}, {21, "0"},
                                   {12, "1"}, {22, "0"}, {13, "0"}, {23, "1"}, {74, "2"}, {41, "0"}, {41, "1"},
                                   {75, "0"}, {74, "2"}, {41, "0"}, {41, "1"}, {75, "1"}, {41, "7"}, {11, "5"},
                                   {21, "0"}},
                         false);
    // A justification of 7 does not stand and reads as 1. In the flags, 18 is 16 + 2 and only the
    // 2 is kept.
    EXPECT_EQ(m.justification, 1);
    EXPECT_EQ(m.flags, 2);
    EXPECT_EQ(m.element_count, 2u);
    ASSERT_EQ(m.vertices.size(), 2u);
    ASSERT_EQ(m.vertices[0].elements.size(), 2u);
    EXPECT_EQ(m.vertices[0].elements[0].parameters, (std::vector<double>{0, 1}));
    EXPECT_EQ(m.vertices[0].elements[1].area_fill_parameters, std::vector<double>{7});
    EXPECT_EQ(m.vertices[1].position, Vector3(5, 0, 0));
    // The second vertex gives no 12 or 13, yet must still have usable directions.
    EXPECT_EQ(m.vertices[1].direction, Vector3(1, 0, 0));
    EXPECT_EQ(m.vertices[1].miter_direction, Vector3(0, 1, 0));
}

// A multi-line text's direction is read in the plane of its normal.
TEST(DxfMTextReader, RotationFromTheDirectionInThePlaneOfTheNormal) {
    const MText t = read_kind<MText>("MTEXT", {{11, "1"}, {21, "0"}, {31, "0"}, {210, "0"}, {220, "0"}, {230, "-1"}});
    // For the normal (0, 0, -1) the plane's x axis is (-1, 0, 0). The direction (1, 0, 0) points
    // the opposite way, hence a rotation of pi.
    EXPECT_NEAR(t.rotation, std::numbers::pi, 1e-15);
    EXPECT_NEAR(read_kind<MText>("MTEXT", {{11, "0"}, {21, "1"}}).rotation, std::numbers::pi / 2, 1e-15);
}

TEST(DxfRasterImageReader, DisplayClampLineWeightAndDefaults) {
    // 300 is clamped to 100, while the missing 282 leaves the contrast at its default of 50.
    const RasterImage i = read_kind<RasterImage>(
        "IMAGE", {{10, "1"}, {20, "2"}, {13, "640"}, {23, "480"}, {281, "300"}, {283, "44"}, {370, "50"}, {340, "2B"},
                  {280, "1"}, {70, "7"}, {290, "1"}});
    EXPECT_EQ(i.brightness, 100);
    EXPECT_EQ(i.contrast, 50);
    EXPECT_EQ(i.fade, 44);
    EXPECT_EQ(i.common.line_weight, LineWeight::of(50));
    EXPECT_EQ(i.image_definition_handle, Handle{0x2B});
    EXPECT_EQ(i.insertion_point, Vector3(1, 2, 0));
    EXPECT_EQ(i.image_size, Vector2(640, 480));
    EXPECT_TRUE(i.clipping_enabled);
    EXPECT_TRUE(i.clip_mode);
    EXPECT_EQ(i.display_flags, 7);
    const RasterImage d = read_kind<RasterImage>("IMAGE", {});
    EXPECT_EQ(d.display_flags, 5);
    EXPECT_FALSE(d.clipping_enabled);
    EXPECT_EQ(d.clip_vertices, (std::vector<Vector2>{{-0.5, -0.5}, {0.5, 0.5}}));
}

TEST(DxfUnderlayReader, KindFlagsClampAndDefaults) {
    // The entity name, not a pair, sets the kind: PDF is 0, DWF 1 and DGN 2. The 91 comes after
    // the vertices here and must not clear them.
    const Underlay u = read_kind<Underlay>("PDFUNDERLAY", {{340, "2C"}, {10, "1"}, {20, "2"}, {41, "2"}, {280, "19"},
                                                          {281, "300"}, {282, "-5"}, {11, "0"}, {21, "0"}, {11, "4"},
                                                          {21, "3"}, {91, "2"}});
    EXPECT_EQ(u.underlay_kind, 0);
    EXPECT_EQ(u.definition_handle, 0x2Cu);
    EXPECT_EQ(u.flags, 19);
    // 19 is 16 + 2 + 1. Bit 16 inverts the clip, and the flags still keep the whole value.
    EXPECT_TRUE(u.clip_inverted);
    EXPECT_EQ(u.contrast, 100);
    EXPECT_EQ(u.fade, 0);
    // Only the x scale is given; the other two stay at 1, not 0, which would flatten the underlay.
    EXPECT_EQ(u.scale, Vector3(2, 1, 1));
    EXPECT_EQ(u.clip_vertices, (std::vector<Vector2>{{0, 0}, {4, 3}}));
    const Underlay d = read_kind<Underlay>("DGNUNDERLAY", {});
    EXPECT_EQ(d.underlay_kind, 2);
    EXPECT_EQ(d.object_name(), "DGNUNDERLAY");
    EXPECT_EQ(d.flags, 2);
    EXPECT_EQ(d.contrast, 100);
    EXPECT_EQ(d.fade, 0);
    EXPECT_EQ(d.scale, Vector3(1, 1, 1));
    EXPECT_EQ(d.normal, Vector3(0, 0, 1));
    EXPECT_TRUE(d.clip_vertices.empty());
    EXPECT_EQ(read_kind<Underlay>("DWFUNDERLAY", {}).underlay_kind, 1);
}

TEST(DxfLeaderReader, VerticesVectorsAndTrimmedAnnotationHandle) {
    Leader l = read_kind<Leader>("LEADER", {{10, "0"}, {20, "0"}, {10, "5"}, {20, "0"}, {30, "1"}, {73, "7"},
                                            {340, " 2F "}, {211, "0"}, {221, "1"}, {72, "1"}, {75, "1"}});
    EXPECT_EQ(l.vertices, (std::vector<Vector3>{{0, 0, 0}, {5, 0, 1}}));
    // A 73 out of range means no annotation, while a record without a 73, as in the second leader
    // below, means text.
    EXPECT_EQ(l.annotation_kind, LeaderAnnotationKind::None);
    EXPECT_EQ(l.annotation_handle, 0x2Fu);
    EXPECT_EQ(l.horizontal_direction, Vector3(0, 1, 0));
    EXPECT_TRUE(l.is_spline);
    EXPECT_TRUE(l.has_hookline);
    l = read_kind<Leader>("LEADER", {{10, "1"}, {10, "2"}, {20, "3"}});
    // The first 10 is followed by another 10 and no 20, so it gives no vertex. A multileader line,
    // by contrast, keeps a point that has only an x.
    EXPECT_EQ(l.vertices, std::vector<Vector3>{Vector3(2, 3, 0)});
    EXPECT_EQ(l.annotation_kind, LeaderAnnotationKind::Text);
}

TEST(DxfMeshReader, ListsByTheirCountCodes) {
    // The count codes open the lists: 92 vertices, 93 faces, 94 edges, 95 creases. The point
    // before the 92 belongs to no list and is dropped, and the later 91 of 5 does not replace the
    // level 1.
    const Mesh m = read_kind<Mesh>(
        "MESH", {{10, "9"}, {20, "9"}, {30, "9"}, {71, "3"}, {72, "0"}, {91, "1"}, {92, "3"}, {91, "5"},
                 {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "0"}, {30, "0"}, {10, "0"}, {20, "1"}, {30, "0"},
                 {93, "9"}, {90, "3"}, {90, "0"}, {90, "1"}, {90, "2"}, {90, "3"}, {90, "2"}, {90, "1"},
                 {94, "3"}, {90, "0"}, {90, "1"}, {90, "1"}, {90, "2"}, {90, "2"}, {90, "0"},
                 {95, "3"}, {140, "0"}, {140, "1.5"}, {140, "2.0"}, {140, "4"}});
    EXPECT_EQ(m.version, 3);
    EXPECT_FALSE(m.blend_crease);
    EXPECT_EQ(m.subdivision_level, 1);
    EXPECT_EQ(m.vertices.size(), 3u);
    // Each face is a size followed by that many indices. The second announces three but has two
    // before the 94, so it is left out.
    EXPECT_EQ(m.faces, (std::vector<std::vector<std::int64_t>>{{0, 1, 2}}));
    ASSERT_EQ(m.edges.size(), 3u);
    // A crease of 0 is held as no crease. The fourth 140 lies beyond the announced three and has
    // no edge to go to.
    EXPECT_FALSE(m.edges[0].crease);
    EXPECT_EQ(m.edges[1].crease, 1.5);
    EXPECT_EQ(m.edges[2].crease, 2.0);
}
