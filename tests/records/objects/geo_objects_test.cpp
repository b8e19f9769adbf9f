// Geographic data and spatial filters: bits known from the format, the
// version-1 north angle kept as read, and round trips of both versions.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "classes/class_collection.hpp"
#include "records/support/record_harness.hpp"
#include "io/dwg/records/objects/geo_objects.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

template <class K>
K read_known(const KnownBits& main, DwgVersion v, const KnownBits& handles = {}, const KnownBits& strings = {}) {
    const RecordContext ctx = context_for(v);
    const WrittenBody body = body_of(main, handles, strings);
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec c(r, ctx);
    K out{};
    read_body(c, out);
    return out;
}

template <class K>
WrittenBody write_kind(const K& k, DwgVersion v) {
    return write_streams(v, [&](RecordWriteCodec& c) { write_body(c, k); });
}

KnownBits bd3(KnownBits k, const Vector3& p) { return k.bd(p.x).bd(p.y).bd(p.z); }

// A version-1 record up to and including its north angle, in AC1018 (the
// texts in the main stream, each an empty BS length).
KnownBits version_1_up_to_north(double angle) {
    KnownBits k;
    k.bl(1).bs(0);
    for (int i = 0; i < 3; ++i) k.bd(0.0);  // reference point
    k.bl(0);                                // units
    for (int i = 0; i < 9; ++i) k.bd(0.0);  // design point, vector, up direction
    return k.bd(angle);
}

KnownBits version_1_rest(KnownBits k) {
    for (int i = 0; i < 3; ++i) k.bd(0.0);  // scale vector
    k.bs(0).bs(0).bd(0.0).bs(0).bs(0);      // coordinate system, RSS tag, unit scale, datum, WKT
    k.bs(0).bs(0).bs(0);                    // observation tags
    k.bl(0).bl(0);                          // no mesh
    k.bits("0").bits("0");                  // civil data and a flag
    for (int i = 0; i < 4; ++i) k.raw_double(0.0);
    k.bl(0).bl(0).bits("0");
    for (int i = 0; i < 4; ++i) k.raw_double(0.0);
    k.bits("0").bd(0.0).bd(0.0);
    k.bl(0).bd(0.0).bits("0").bd(0.0).bd(0.0);  // projection values
    return k;
}

GeoData sample_geo_data(std::int32_t version) {
    GeoData g;
    g.version = version;
    g.host_block = 0x1F;
    g.coordinates_type = 2;
    g.design_point = {10, 20, 0};
    g.reference_point = {8.5, 47.25, 400};
    g.horizontal_unit_scale = g.vertical_unit_scale = 0.001;
    g.horizontal_units = g.vertical_units = 6;
    g.up_direction = {0, 0, 1};
    g.north_direction = {0, 1};
    g.scale_estimation = 1;
    g.user_scale_factor = 1.5;
    g.sea_level_correction = true;
    g.sea_level_elevation = 12.0;
    g.projection_radius = 6378137.0;
    g.coordinate_system = "<?xml version=\"1.0\"?><Dictionary/>";
    g.geo_rss_tag = "rss";
    g.observation_from_tag = "from";
    g.observation_to_tag = "to";
    g.observation_coverage_tag = "coverage";
    g.mesh_points = {{{0, 0}, {8.5, 47.25}}, {{100, 0}, {8.6, 47.25}}, {{0, 100}, {8.5, 47.3}}};
    g.mesh_faces = {{0, 1, 2}};
    if (version == 1) {
        g.v1_vector = {1, 2, 3};
        g.v1_scale_vector = {1, 1, 1};
        g.datum_name = "WGS84";
        g.wkt = "GEOGCS[\"WGS 84\"]";
        g.has_civil_data = true;
        g.v1_flag_2 = true;
        g.v1_point_1 = {1, 2};
        g.v1_point_4 = {3, 4};
        g.v1_long_1 = 7;
        g.v1_long_2 = -7;
        g.v1_real_2 = 0.5;
        g.stored_north_angle.stored = 0.25;
        g.north_direction = north_of_angle(0.25);
    }
    return g;
}

}  // namespace

// Version 1 stores the north direction as an angle from the Y axis.
TEST(GeoData, Version1NorthAngle) {
    struct Case {
        double angle;
        Vector2 north;
    };
    const Case cases[] = {{0.0, {0, 1}}, {std::numbers::pi / 2, {1, 0}}, {std::numbers::pi, {0, -1}}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.angle);
        const GeoData g = read_known<GeoData>(version_1_rest(version_1_up_to_north(t.angle)), DwgVersion::AC1018);
        EXPECT_NEAR(g.north_direction.x, t.north.x, 1e-12);
        EXPECT_NEAR(g.north_direction.y, t.north.y, 1e-12);
        // One unit and one unit scale for both axes.
        EXPECT_EQ(g.horizontal_units, g.vertical_units);
        EXPECT_EQ(g.horizontal_unit_scale, g.vertical_unit_scale);
        // The angle read is written back as it was, not as the direction's angle.
        const WrittenBody w = write_kind(g, DwgVersion::AC1018);
        EXPECT_EQ(bit_text(w.data, w.data_bits), version_1_rest(version_1_up_to_north(t.angle)).text());
    }
    // A direction changed since it was read is written as its own angle.
    GeoData g = read_known<GeoData>(version_1_rest(version_1_up_to_north(0.3)), DwgVersion::AC1018);
    g.north_direction = {1, 0};
    const WrittenBody w = write_kind(g, DwgVersion::AC1018);
    const std::string angle_bits = version_1_rest(version_1_up_to_north(std::numbers::pi / 2)).text();
    EXPECT_EQ(bit_text(w.data, w.data_bits), angle_bits);
    // Made without a stored angle (0, 1) is the angle 0.
    GeoData made = sample_geo_data(1);
    made.stored_north_angle = {};
    made.north_direction = {0, 1};
    const GeoData back = round_trip(made, DwgVersion::AC1018);
    EXPECT_EQ(back.stored_north_angle.stored, std::optional<double>(0.0));
    EXPECT_NEAR(back.north_direction.x, 0.0, 1e-12);
    EXPECT_EQ(back.north_direction.y, 1.0);
}

TEST(GeoData, Version2NorthIsTwoRawDoubles) {
    GeoData g;
    g.version = 2;
    g.north_direction = {0, 1};
    const WrittenBody w = write_kind(g, DwgVersion::AC1027);
    KnownBits k;
    k.bl(2).bs(0);
    for (int i = 0; i < 6; ++i) k.bd(0.0);  // design and reference points
    k.bd(0.0).bl(0).bd(0.0).bl(0);          // unit scales and units
    for (int i = 0; i < 3; ++i) k.bd(0.0);  // up direction
    k.raw_double(0.0).raw_double(1.0);
    k.bl(0).bd(0.0).bits("0").bd(0.0).bd(0.0);
    k.bl(0).bl(0);  // no mesh
    EXPECT_EQ(bit_text(w.data, w.data_bits), k.text());
    EXPECT_EQ(bit_text(w.handles, w.handles_bits), KnownBits().h(4, 0).text());
}

// A negative mesh count holds no entries and is written back as read; a
// count beyond what the record holds is cut to the bits left.
TEST(GeoData, MeshCounts) {
    KnownBits k;
    k.bl(2).bs(0);
    for (int i = 0; i < 6; ++i) k.bd(0.0);
    k.bd(0.0).bl(0).bd(0.0).bl(0);
    for (int i = 0; i < 3; ++i) k.bd(0.0);
    k.raw_double(0.0).raw_double(1.0);
    k.bl(0).bd(0.0).bits("0").bd(0.0).bd(0.0);
    KnownBits negative = k;
    negative.bl(-3).bl(-5);
    const GeoData g = read_known<GeoData>(negative, DwgVersion::AC1027);
    EXPECT_TRUE(g.mesh_points.empty());
    EXPECT_TRUE(g.mesh_faces.empty());
    const WrittenBody w = write_kind(g, DwgVersion::AC1027);
    EXPECT_EQ(bit_text(w.data, w.data_bits), negative.text());

    // 1,000,000 points stated, one there (256 bits), then a face count.
    KnownBits huge = k;
    huge.bl(1000000);
    for (int i = 0; i < 4; ++i) huge.raw_double(1.0);
    huge.bl(0);
    const RecordContext ctx = context_for(DwgVersion::AC1027);
    const WrittenBody body = body_of(huge);
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec c(r, ctx);
    GeoData cut;
    read_body(c, cut);
    EXPECT_TRUE(c.count_was_bounded());
    EXPECT_EQ(cut.mesh_points.size(), 1u);
}

TEST(GeoData, BothVersionsRoundTripEveryTarget) {
    for (const std::int32_t version : {1, 2, 3})
        for (DwgVersion t : kTargets) {
            SCOPED_TRACE(std::to_string(version) + " " + std::to_string(static_cast<int>(t)));
            GeoData g = sample_geo_data(version);
            const GeoData back = round_trip(g, t);
            EXPECT_EQ(back, g);
            // Equality leaves a kept value out when one side has none.
            EXPECT_EQ(back.stored_north_angle.stored, g.stored_north_angle.stored);
            EXPECT_EQ(back.north_direction, g.north_direction);
        }
}

TEST(SpatialFilter, KnownBits) {
    struct Case {
        const char* what;
        std::optional<double> front, back;
        KnownBits clips;
    };
    const Case cases[] = {
        {"no clips", std::nullopt, std::nullopt, KnownBits().bs(0).bs(0)},
        {"back only", std::nullopt, 2.5, KnownBits().bs(0).bs(1).bd(2.5)},
        {"both", -1.0, 3.0, KnownBits().bs(1).bd(-1.0).bs(1).bd(3.0)},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        SpatialFilter s;
        s.boundary = {{0, 0}, {2, 1}};
        s.normal = {0, 0, 1};
        s.display_boundary = true;
        s.front_clip = t.front;
        s.back_clip = t.back;
        s.clip_bound_transform(0, 3) = 5.0;
        KnownBits k;
        k.bs(2).raw_double(0).raw_double(0).raw_double(2).raw_double(1);
        k = bd3(k, {0, 0, 1});
        k = bd3(k, {0, 0, 0});
        k.bs(1);
        k.bits(t.clips.text());
        for (const Matrix4& m : {s.inverse_block_transform, s.clip_bound_transform})
            for (int i = 0; i < 12; ++i) k.bd(m.m[static_cast<std::size_t>(i)]);
        const WrittenBody w = write_kind(s, DwgVersion::AC1018);
        EXPECT_EQ(bit_text(w.data, w.data_bits), k.text());
        EXPECT_EQ(w.handles_bits, 0u);
        EXPECT_EQ(read_known<SpatialFilter>(k, DwgVersion::AC1018), s);
    }
}

// The flags as read: a front-clip BS of 0 reads no distance and the next BS
// is the back flag; any other word sets a flag and is written back as read;
// whatever the file holds, the transforms' fourth row is (0, 0, 0, 1).
TEST(SpatialFilter, FlagWordsAndFourthRow) {
    KnownBits k;
    k.bs(-1);  // no boundary points
    k = bd3(k, {0, 0, 1});
    k = bd3(k, {1, 2, 3});
    k.bs(7).bs(0).bs(2).bd(4.0);
    for (int i = 0; i < 24; ++i) k.bd(static_cast<double>(i + 2));
    const SpatialFilter s = read_known<SpatialFilter>(k, DwgVersion::AC1027);
    EXPECT_TRUE(s.boundary.empty());
    EXPECT_TRUE(s.display_boundary);
    EXPECT_FALSE(s.front_clip.has_value());
    EXPECT_EQ(s.back_clip, 4.0);
    for (const Matrix4& m : {s.inverse_block_transform, s.clip_bound_transform}) {
        EXPECT_EQ(m(3, 0), 0.0);
        EXPECT_EQ(m(3, 1), 0.0);
        EXPECT_EQ(m(3, 2), 0.0);
        EXPECT_EQ(m(3, 3), 1.0);
    }
    EXPECT_EQ(s.inverse_block_transform(0, 0), 2.0);
    EXPECT_EQ(s.clip_bound_transform(2, 3), 25.0);
    // The negative count comes back as 0; the flag words as read.
    KnownBits expected;
    expected.bs(0);
    expected = bd3(expected, {0, 0, 1});
    expected = bd3(expected, {1, 2, 3});
    expected.bs(7).bs(0).bs(2).bd(4.0);
    for (int i = 0; i < 24; ++i) expected.bd(static_cast<double>(i + 2));
    const WrittenBody w = write_kind(s, DwgVersion::AC1027);
    EXPECT_EQ(bit_text(w.data, w.data_bits), expected.text());
    // A flag changed since it was read is written as 1 or 0.
    SpatialFilter changed = s;
    changed.display_boundary = false;
    changed.back_clip.reset();
    const SpatialFilter back = round_trip(changed, DwgVersion::AC1027);
    EXPECT_FALSE(back.display_boundary);
    EXPECT_FALSE(back.back_clip.has_value());
}

// Whole records: each kind is written under the number of the drawing's
// class of its name, read back through the dispatch into its own kind, the
// geographic data with its reactors and extension dictionary; a drawing
// without the class writes nothing (there is no fixed code to fall back on).
TEST(GeoRecords, WrittenUnderTheirClassAndReadBackInEveryTarget) {
    GeoData geo = sample_geo_data(2);
    geo.handle = 0x200;
    geo.owner_handle = 0x0C;
    geo.links.reactors = {0x0C};
    geo.links.xdictionary = 0x201;
    SpatialFilter filter;
    filter.handle = 0x210;
    filter.owner_handle = 0x211;
    filter.boundary = {{0, 0}, {4, 0}, {4, 3}};
    filter.normal = {0, 0, 1};
    filter.back_clip = 1.25;
    filter.inverse_block_transform(0, 3) = -7.0;
    const std::pair<NonGraphicalObject, std::string_view> objects[] = {{NonGraphicalObject(geo), "GEODATA"},
                                                                      {NonGraphicalObject(filter), "SPATIAL_FILTER"}};
    for (const DwgVersion v : kTargets)
        for (const auto& [object, class_name] : objects) {
            SCOPED_TRACE(std::string(class_name) + " " + std::string(display_dwg_version(v)));
            const Document d = document_for(v);
            ObjectWriter w = writer_for(d);
            ASSERT_TRUE(object_is_writable(w, object));
            write_nongraphical_object(w, object);
            ASSERT_EQ(w.map_entries.size(), 1u);
            EXPECT_EQ(record_type(w, w.map_entries[0].offset, v), class_number(d, class_name));
            const DecodeOutput out = read_as_drawing(d, w);
            ASSERT_EQ(out.objects.size(), 1u);
            if (const auto* g = object.get_if<GeoData>()) {
                const GeoData* back = out.objects[0].second.get_if<GeoData>();
                ASSERT_NE(back, nullptr);
                EXPECT_EQ(*back, *g);
                EXPECT_EQ(back->links.reactors, g->links.reactors);
                EXPECT_EQ(back->links.xdictionary, g->links.xdictionary);
            } else {
                const SpatialFilter* back = out.objects[0].second.get_if<SpatialFilter>();
                ASSERT_NE(back, nullptr);
                EXPECT_EQ(*back, *object.get_if<SpatialFilter>());
            }

            Document without = d;
            ClassCollection classes;
            for (const auto& [number, c] : d.classes)
                if (c.dxf_name != class_name) classes.insert(c);
            without.classes = classes;
            ObjectWriter none = writer_for(without);
            EXPECT_FALSE(object_is_writable(none, object));
            write_nongraphical_object(none, object);
            EXPECT_TRUE(none.map_entries.empty());
        }
}
