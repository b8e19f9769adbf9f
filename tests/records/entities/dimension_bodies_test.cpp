#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "records/support/fixture_records.hpp"
#include "records/support/record_harness.hpp"
#include "io/dwg/records/entities/dimension_bodies.hpp"

namespace tessark {
namespace {

struct Body {
    Dimension dim;
    DimensionHandles handles;
};

Body round_trip_body(DwgVersion v, const Body& in) {
    return test::round_trip(v, in, [&](auto& c, auto& b) {
        if constexpr (std::remove_cvref_t<decltype(c)>::kReading)  // a fresh value of the same kind
            std::visit([&](const auto& k) { b.dim.kind = std::remove_cvref_t<decltype(k)>{}; }, in.dim.kind);
        std::visit([&](auto& k) { dimension_body_fields(c, k, b.handles); }, b.dim.kind);
    });
}

// The kind a stored form reads into.
Dimension::Kind kind_of_code(std::uint16_t code) {
    switch (code) {
        case 20: return DimensionOrdinate{};
        case 21: return DimensionLinear{};
        case 22: return DimensionAligned{};
        case 23: return DimensionAngular3Point{};
        case 24: return DimensionAngular2Line{};
        case 25: return DimensionRadius{};
        case 26: return DimensionDiameter{};
        case 65518: return ArcDimension{};
        default: return LargeRadialDimension{};
    }
}

Dimension::Kind every_kind(std::size_t i) {
    switch (i) {
        case 0: { auto d = new_dimension_aligned({1, 2, 0}, {5, 2, 0}); d.dimension_line_point = {3, 4, 0}; d.oblique_angle = 0.2; return d; }
        case 1: { auto d = new_dimension_linear({1, 2, 0}, {5, 2, 0}); d.rotation = 0.5; d.dimension_line_point = {3, 9, 0}; return d; }
        case 2: return new_dimension_radius({0, 0, 0}, {3, 4, 0});
        case 3: return new_dimension_diameter({-3, -4, 0}, {3, 4, 0});
        case 4: { DimensionAngular2Line d; d.arc_point = {1, 1, 0}; d.first_line_start = {0, 0, 0}; d.first_line_end = {2, 0, 0}; d.second_line_start = {0, 0, 0}; d.second_line_end = {0, 2, 0}; return d; }
        case 5: { DimensionAngular3Point d; d.arc_point = {1, 1, 0}; d.first_point = {2, 0, 0}; d.second_point = {0, 2, 0}; d.vertex = {0, 0, 0}; return d; }
        case 6: return new_dimension_ordinate({5, 7, 0}, {5, 12, 0}, true);
        case 7: { ArcDimension d; d.arc_point = {1, 1, 0}; d.arc_center = {0, 0, 0}; d.is_partial = true; d.arc_end_param = 1.5; d.has_leader = true; d.leader_point2 = {4, 4, 0}; return d; }
        default: { LargeRadialDimension d; d.center = {1, 1, 0}; d.chord_point = {4, 5, 0}; d.leader_length = 2; d.override_center = {2, 2, 0}; d.jog_point = {3, 3, 0}; return d; }
    }
}

// Every dimension record of the fixture drawings, of every stored form:
// its body read through the description and written back through it for
// its own version gives the bits it was read from, in all three streams.
TEST(DimensionBodies, EveryFixtureDimensionGivesItsOwnBits) {
    std::map<std::uint16_t, std::size_t> records, same;
    std::set<DwgVersion> versions;
    test::for_each_fixture_entity(
        {20, 21, 22, 23, 24, 25, 26, 65517, 65518},
        [&](const test::ReadDrawing& d, Handle h, std::uint64_t offset, std::uint16_t code) {
            Body b;
            b.dim.kind = kind_of_code(code);
            const test::BodyBits bits = test::body_bits(d.section, offset, code, b, [](auto& c, auto& x) {
                std::visit([&](auto& k) { dimension_body_fields(c, k, x.handles); }, x.dim.kind);
            });
            ++records[code];
            versions.insert(d.section.version);
            // An ordinate dimension is written with the measurement its
            // points give, not the one the file holds.
            if (bits.same())
                ++same[code];
            else if (code != 20)
                ADD_FAILURE() << d.file << " " << hex_form(h) << " dimension " << code;
            EXPECT_NE(b.handles.block, 0u) << d.file << " " << hex_form(h);
        });
    for (const auto& [code, n] : records) std::printf("dimension %5u: %zu records, %zu same\n", code, n, same[code]);
    // The fixtures hold linear, aligned, angular, radial, diameter and ordinate forms.
    for (std::uint16_t code : {20, 21, 22, 23, 24, 25, 26}) EXPECT_GT(records[code], 0u) << code;
    EXPECT_GE(versions.size(), 5u);
}

// The writer's choices that the fields do not show: every kind in every
// target keeps its points, style and block, and the attachment point.
TEST(DimensionBodies, EveryKindRoundTripsInEveryTarget) {
    for (std::size_t i = 0; i < std::variant_size_v<Dimension::Kind>; ++i) {
        Body b{Dimension{every_kind(i)}, {0x40, 0x41}};
        DimensionData& d = b.dim.data();
        d.text = "<>";
        d.text_midpoint = {1, 2, 3};
        d.insertion_point = {4, 5, 0};
        d.attachment_point = 7;
        d.flip_arrow2 = true;
        d.user_text_position = true;
        d.version = 0;
        for (DwgVersion v : test::kTargets) {
            const Body back = round_trip_body(v, b);
            EXPECT_EQ(back.handles.style, 0x40u);
            EXPECT_EQ(back.handles.block, 0x41u);
            const DimensionData& r = back.dim.data();
            EXPECT_EQ(r.text_midpoint, d.text_midpoint);
            EXPECT_EQ(r.attachment_point, 7);
            EXPECT_EQ(r.flip_arrow2, v >= DwgVersion::AC1021);
            EXPECT_TRUE(r.user_text_position);
            EXPECT_EQ(r.measurement, i == 6 ? dimension_measurement(std::get<DimensionOrdinate>(back.dim.kind))
                                            : d.measurement);
            // The kind's own points come back exactly.
            std::visit(
                [&](const auto& k) {
                    using T = std::remove_cvref_t<decltype(k)>;
                    const T& original = std::get<T>(b.dim.kind);
                    std::vector<Vector3> a, z;
                    original.for_box_points([&](const Vector3& p) { a.push_back(p); });
                    k.for_box_points([&](const Vector3& p) { z.push_back(p); });
                    EXPECT_EQ(a, z) << "kind " << i << " in " << display_dwg_version(v);
                },
                back.dim.kind);
        }
    }
}

TEST(DimensionBodies, OldFilesAndStaleMeasurements) {
    Body b{Dimension{new_dimension_linear({0, 0, 0}, {3, 0, 0})}, {}};
    b.dim.data().attachment_point = 3;
    const Body r14 = round_trip_body(DwgVersion::AC1014, b);
    EXPECT_EQ(r14.dim.data().attachment_point, 5);
    EXPECT_EQ(r14.dim.data().measurement, 0.0);
    // An ordinate dimension is written with the measurement of its points,
    // not the stale one it holds.
    Body o{Dimension{new_dimension_ordinate({5, 7, 0}, {5, 12, 0}, true)}, {}};
    o.dim.data().measurement = 99.0;
    const Body back = round_trip_body(DwgVersion::AC1018, o);
    EXPECT_EQ(back.dim.data().measurement, dimension_measurement(std::get<DimensionOrdinate>(o.dim.kind)));
    EXPECT_NE(back.dim.data().measurement, 99.0);
}

}  // namespace
}  // namespace tessark
