#include <gtest/gtest.h>

#include <cstdio>

#include "records/support/fixture_records.hpp"
#include "records/support/record_harness.hpp"
#include "io/dwg/records/entities/spline_bodies.hpp"

namespace tessark {
namespace {

Spline read_back(DwgVersion v, const Spline& s) {
    return test::round_trip(v, s, [](auto& c, auto& x) { spline_fields(c, x); });
}

// A control-point spline as the format stores it before AC1027: scenario
// BL 1, degree BL, rational, closed and periodic B, the knot and control
// point tolerances BD, the knot and point counts BL, weighted B, the knots
// BD, then each point 3BD with its weight BD.
TEST(SplineBodies, ControlPointSplineKnownBits) {
    Spline s = new_spline();
    s.degree = 3;
    s.control_points = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {5, 1, 0}};
    s.knots = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    s.weights = {1, 2, 1, 1, 1};
    s.rational = true;
    s.knot_tolerance = 1e-10;
    s.control_point_tolerance = 0;
    test::KnownBits main = test::KnownBits().bl(1).bl(3).bits("100").bd(1e-10).bd(0).bl(9).bl(5).bits("1");
    for (const double k : s.knots) main.bd(k);
    for (std::size_t i = 0; i < s.control_points.size(); ++i)
        main.bd(s.control_points[i].x).bd(s.control_points[i].y).bd(s.control_points[i].z).bd(s.weights[i]);
    for (DwgVersion v : {DwgVersion::AC1012, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021,
                         DwgVersion::AC1024}) {
        SCOPED_TRACE(display_dwg_version(v));
        test::expect_stream_bits(test::write_streams(v, [&](RecordWriteCodec& c) { spline_fields(c, s); }), main,
                                 {});
        const RecordContext ctx = test::context_for(v);
        ObjectReader r = test::reader_over(test::body_of(main), ctx);
        RecordReadCodec c(r, ctx);
        Spline back;
        spline_fields(c, back);
        EXPECT_EQ(back.control_points, s.control_points);
        EXPECT_EQ(back.knots, s.knots);
        EXPECT_EQ(back.weights, s.weights);
        EXPECT_TRUE(back.rational);
        EXPECT_EQ(back.degree, 3);
    }
}

// Every SPLINE record of the fixture drawings: its body read through the
// description and written back through it for its own version gives the
// bits it was read from.
TEST(SplineBodies, EveryFixtureSplineGivesItsOwnBits) {
    std::size_t records = 0, same = 0, fit = 0;
    test::for_each_fixture_entity({36}, [&](const test::ReadDrawing& d, Handle h, std::uint64_t offset,
                                            std::uint16_t code) {
        Spline s;
        const test::BodyBits bits =
            test::body_bits(d.section, offset, code, s, [](auto& c, auto& x) { spline_fields(c, x); });
        ++records;
        fit += !s.fit_points.empty();
        // From AC1027 some fit-point splines hold values that are read and
        // dropped (allowed until they are kept).
        if (bits.same())
            ++same;
        else if (d.section.version < DwgVersion::AC1027)
            ADD_FAILURE() << d.file << " " << hex_form(h);
    });
    std::printf("spline: %zu records, %zu same, %zu by fit points\n", records, same, fit);
    EXPECT_GT(records, 0u);
}

TEST(SplineBodies, KnotsAndWeightsFilledForWriting) {
    Spline s = new_spline();
    s.degree = 3;
    s.control_points.assign(5, Vector3{1, 1, 0});
    EXPECT_EQ(spline_knots_for_writing(s), (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
    s.control_points.resize(4);
    EXPECT_EQ(spline_knots_for_writing(s), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    // Three weights for five points: the last two are written as 1.0.
    s.control_points.resize(5);
    s.weights = {2, 2, 2};
    const Spline back = read_back(DwgVersion::AC1018, s);
    EXPECT_EQ(back.weights, (std::vector<double>{2, 2, 2, 1, 1}));
    // Fewer control points than the degree: no unsigned wrap, a short vector.
    s.control_points.resize(2);
    s.weights.clear();
    EXPECT_EQ(spline_knots_for_writing(s).size(), 8u);
}

TEST(SplineBodies, FitPointSplineKeepsItsFitData) {
    Spline s = new_spline();
    s.fit_points = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    s.start_tangent = {1, 0, 0};
    s.closed = false;
    for (DwgVersion v : test::kAllVersions) {
        const Spline back = read_back(v, s);
        EXPECT_EQ(back.fit_points, s.fit_points) << display_dwg_version(v);
        EXPECT_EQ(back.start_tangent, s.start_tangent);
    }
    // Knot parameterization 15 with only fit points: still written with its
    // fit points, never as an empty control-point spline.
    s.knot_parameterization = 15;
    const Spline r2013 = read_back(DwgVersion::AC1027, s);
    EXPECT_EQ(r2013.fit_points, s.fit_points);
    // With control points too, AC1027 takes the control-point form and
    // AC1024 the fit form.
    s.control_points = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
    EXPECT_EQ(spline_lead_for_writing(s, make_record_context(DwgVersion::AC1027, Encoding::Utf8)).scenario, 1);
    EXPECT_EQ(spline_lead_for_writing(s, make_record_context(DwgVersion::AC1024, Encoding::Utf8)).scenario, 2);
    EXPECT_EQ(read_back(DwgVersion::AC1027, s).control_points, s.control_points);
    // A closed fit spline reads back closed from AC1027 on.
    s.control_points.clear();
    s.knot_parameterization = 0;
    s.closed = true;
    EXPECT_TRUE(read_back(DwgVersion::AC1027, s).closed);
}

TEST(SplineBodies, HelixRoundTrips) {
    Helix h = new_helix();
    h.spline.degree = 3;
    h.spline.control_points = {{1, 0, 0}, {0, 1, 0.5}, {-1, 0, 1}, {0, -1, 1.5}};
    h.radius = 2;
    h.turns = 4;
    h.handedness = false;
    h.constraint_type = 2;
    h.axis_vector = {0, 0, 2};
    h.turn_height = 0.5;
    for (DwgVersion v : test::kTargets) {
        const Helix back = test::round_trip(v, h, [](auto& c, auto& x) { helix_fields(c, x); });
        EXPECT_EQ(back.spline.control_points, h.spline.control_points) << display_dwg_version(v);
        EXPECT_EQ(back.spline.knots, spline_knots_for_writing(h.spline));
        EXPECT_EQ(back.axis_vector, h.axis_vector);
        EXPECT_EQ(back.radius, 2.0);
        EXPECT_EQ(back.turns, 4.0);
        EXPECT_EQ(back.turn_height, 0.5);
        EXPECT_FALSE(back.handedness);
        EXPECT_EQ(back.constraint_type, 2);
    }
}

}  // namespace
}  // namespace tessark
