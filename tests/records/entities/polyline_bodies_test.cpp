#include <gtest/gtest.h>

#include "records/support/codec_harness.hpp"
#include "io/dwg/records/entities/polyline_bodies.hpp"

namespace tessark {
namespace {

using test::round_trip;

LwPolyline sample_lw() {
    LwPolyline p = new_lw_polyline();
    p.vertices = {{{0, 0}, 0.0, 0, 0, 0}, {{5, 0}, 0.5, 1, 2, 7}, {{5, 5}, 0.0, 0, 0, 0}};
    p.closed = true;
    p.elevation = 2;
    p.normal = {0, 1, 0};
    return p;
}

TEST(PolylineBodies, LwPolylineRoundTripsInEveryVersion) {
    const LwPolyline p = sample_lw();
    for (DwgVersion v : test::kAllVersions) {
        const LwPolyline back = round_trip(v, p, [](auto& c, auto& x) { lw_polyline_fields(c, x); });
        ASSERT_EQ(back.vertices.size(), 3u);
        EXPECT_EQ(back.closed, true);
        EXPECT_EQ(back.elevation, 2.0);
        EXPECT_EQ(back.normal, p.normal);
        EXPECT_EQ(back.vertices[1].bulge, 0.5);
        EXPECT_EQ(back.vertices[1].end_width, 2.0);
        // Vertex ids are stored from AC1024 on.
        EXPECT_EQ(back.vertices[1].vertex_id, v >= DwgVersion::AC1024 ? 7 : 0);
        EXPECT_EQ(back.vertices[2].position, p.vertices[2].position);
    }
}

TEST(PolylineBodies, LwPolylineFlagWord) {
    const RecordContext r2000 = make_record_context(DwgVersion::AC1015, Encoding::Windows1252);
    const RecordContext r2010 = make_record_context(DwgVersion::AC1024, Encoding::Windows1252);
    LwPolyline p = new_lw_polyline();
    p.vertices = {{{0, 0}, 0, 0, 0, 0}, {{1, 0}, 0.5, 0, 0, 3}};
    EXPECT_EQ(lw_polyline_flags(p, r2000), 16);
    EXPECT_EQ(lw_polyline_flags(p, r2010), 16 | 1024);
    p.plinegen = true;
    p.thickness = std::nan("");
    EXPECT_EQ(lw_polyline_flags(p, r2000), 16 | 256 | 2);
}

TEST(PolylineBodies, LwPolylineCountsAreBoundedByTheRecord) {
    // A point count of 250,000 in a record of a few bytes reads what the
    // record can hold, never 250,000 vertices.
    const auto s = test::write_streams(DwgVersion::AC1018, [](RecordWriteCodec& c) {
        std::uint16_t flags = 0x10;
        c.bs(flags);
        c.count_bl(250000, 0);
        c.count_bl(5, 0);
        double x = 1;
        for (int i = 0; i < 4; ++i) c.rd(x);
    });
    ObjectReader r = test::reader_over(s, DwgVersion::AC1018);
    const RecordContext ctx = make_record_context(DwgVersion::AC1018, Encoding::Windows1252);
    RecordReadCodec c(r, ctx);
    LwPolyline p;
    lw_polyline_fields(c, p);
    EXPECT_LT(p.vertices.size(), 200u);
    EXPECT_TRUE(c.count_was_bounded());
}

TEST(PolylineBodies, Vertex2DWidths) {
    struct Case {
        double start, end;
        double start_out, end_out;
    } cases[] = {{2, 2, 2, 2}, {2, 3, 2, 3}, {0, 0, 0, 0}, {-2.5, -2.5, 2.5, 2.5}};
    for (const auto& k : cases) {
        Vertex2D v;
        v.position = {1, 2, 3};
        v.start_width = k.start;
        v.end_width = k.end;
        v.bulge = 0.25;
        v.tangent_direction = 1.0;
        v.vertex_id = 9;
        for (DwgVersion ver : test::kTargets) {
            const Vertex2D back = round_trip(ver, v, [](auto& c, auto& x) { vertex_2d_fields(c, x); });
            EXPECT_EQ(back.start_width, k.start_out);
            EXPECT_EQ(back.end_width, k.end_out);
            EXPECT_EQ(back.bulge, 0.25);  // never taken for an end width
            EXPECT_EQ(back.tangent_direction, 1.0);
            EXPECT_EQ(back.vertex_id, ver >= DwgVersion::AC1024 ? 9 : 0);
        }
    }
    // A stored start width of -2.5 gives both widths 2.5 and the next BD is the bulge.
    const auto s = test::write_streams(DwgVersion::AC1018, [](RecordWriteCodec& c) {
        std::uint8_t f = 0;
        c.rc(f);
        c.bd3(Vector3{0, 0, 0});
        c.bd(-2.5);
        c.bd(0.75);
        c.bd(0.0);
    });
    ObjectReader r = test::reader_over(s, DwgVersion::AC1018);
    const RecordContext ctx = make_record_context(DwgVersion::AC1018, Encoding::Windows1252);
    RecordReadCodec c(r, ctx);
    Vertex2D v;
    vertex_2d_fields(c, v);
    EXPECT_EQ(v.start_width, 2.5);
    EXPECT_EQ(v.end_width, 2.5);
    EXPECT_EQ(v.bulge, 0.75);
}

TEST(PolylineBodies, Vertex2DEqualWidthsAreOneNegatedWidth) {
    // Start and end width 2 are written as the one BD -2; widths 2 and 3
    // as two BDs. The bytes equal those of the fields written by hand.
    struct Case {
        double start, end;
        std::vector<double> stored;
    } cases[] = {{2, 2, {-2}}, {2, 3, {2, 3}}, {0, 0, {0, 0}}};
    for (const auto& k : cases) {
        Vertex2D v;
        v.position = {1, 2, 3};
        v.start_width = k.start;
        v.end_width = k.end;
        v.bulge = 0.5;
        v.vertex_id = 4;
        v.tangent_direction = 0.25;
        for (DwgVersion ver : test::kTargets) {
            const auto written =
                test::write_streams(ver, [&](RecordWriteCodec& c) { vertex_2d_fields(c, v); });
            const auto by_hand = test::write_streams(ver, [&](RecordWriteCodec& c) {
                std::uint8_t f = 0;
                c.rc(f);
                c.bd3(v.position);
                for (double w : k.stored) c.bd(w);
                double bulge = 0.5, tangent = 0.25;
                std::int32_t id = 4;
                c.bd(bulge);
                if (ver >= DwgVersion::AC1024) c.bl(id);
                c.bd(tangent);
            });
            EXPECT_EQ(*written.data, *by_hand.data) << k.start << ' ' << k.end << ' ' << display_dwg_version(ver);
        }
    }
}

TEST(PolylineBodies, HeadersAndMeshes) {
    Polyline2D p = new_polyline_2d();
    p.flags = 0x81;
    p.curve_type = 6;
    p.start_width = 1;
    p.thickness = 2;
    p.normal = {0, 0, -1};
    PolygonMesh m = new_polygon_mesh();
    m.flags = 0xFFFF;
    m.surface_type = 7;
    m.m_vertex_count = 3;
    m.n_density = 4;
    Polyline3D q = new_polyline_3d();
    q.closed = true;
    q.spline_fit = true;
    q.curve_type = 0;
    for (DwgVersion v : test::kAllVersions) {
        const Polyline2D p2 = round_trip(v, p, [](auto& c, auto& x) { polyline_2d_fields(c, x); });
        EXPECT_EQ(p2.flags, 0x81);
        EXPECT_EQ(p2.curve_type, 6);
        EXPECT_EQ(p2.thickness, 2.0);
        EXPECT_EQ(p2.normal, p.normal);
        const PolygonMesh m2 = round_trip(v, m, [](auto& c, auto& x) { polygon_mesh_fields(c, x); });
        EXPECT_EQ(m2.flags, 0xB7);
        EXPECT_EQ(m2.surface_type, 0);
        EXPECT_EQ(m2.m_vertex_count, 3);
        EXPECT_EQ(m2.n_density, 4);
        const Polyline3D q2 = round_trip(v, q, [](auto& c, auto& x) { polyline_3d_fields(c, x); });
        EXPECT_TRUE(q2.closed);
        EXPECT_TRUE(q2.spline_fit);
    }
}

TEST(PolylineBodies, OwnedRecordHandles) {
    struct Owned {
        std::vector<Handle> owned;
        Handle seqend = 0;
    };
    const Owned o{{0x50, 0x51, 0x52}, 0x60};
    auto fields = [](auto& c, auto& x) { owned_records_fields(c, x.owned, x.seqend); };
    const Owned r2000 = round_trip(DwgVersion::AC1015, o, fields);
    EXPECT_EQ(r2000.owned, (std::vector<Handle>{0x50, 0x52}));  // first and last
    EXPECT_EQ(r2000.seqend, 0x60u);
    const Owned r2004 = round_trip(DwgVersion::AC1018, o, fields);
    EXPECT_EQ(r2004.owned, o.owned);
    EXPECT_EQ(r2004.seqend, 0x60u);
}

}  // namespace
}  // namespace tessark
