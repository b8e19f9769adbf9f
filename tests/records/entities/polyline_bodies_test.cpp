#include <gtest/gtest.h>

#include "records/support/record_harness.hpp"
#include "io/dwg/records/entities/polyline_bodies.hpp"

namespace tessark {
namespace {


LwPolyline sample_lw() {
    LwPolyline p = new_lw_polyline();
    p.vertices = {{{0, 0}, 0.0, 0, 0, 0}, {{5, 0}, 0.5, 1, 2, 7}, {{5, 5}, 0.0, 0, 0, 0}};
    p.closed = true;
    p.elevation = 2;
    p.normal = {0, 1, 0};
    return p;
}

// The sample as the format stores it: the flag word (BS; 512 closed, 8
// elevation, 1 extrusion, 16 bulges, 32 widths, from AC1024 1024 vertex
// ids), elevation BD, extrusion 3BD, the counts (BL: points, bulges, ids,
// widths), the first point as two RD and every later one as two DD against
// the point before (before AC1015 all RD), the bulges (BD), the ids (BL),
// the width pairs (BD).
TEST(PolylineBodies, LwPolylineKnownBitsInEveryVersion) {
    const LwPolyline p = sample_lw();
    for (DwgVersion v : test::kAllVersions) {
        const bool ids = v >= DwgVersion::AC1024, raw = v < DwgVersion::AC1015;
        test::KnownBits main;
        main.bs(static_cast<std::int16_t>(512 | 8 | 1 | 16 | 32 | (ids ? 1024 : 0)));
        main.bd(2).bd(0).bd(1).bd(0);
        main.bl(3).bl(3);
        if (ids) main.bl(3);
        main.bl(3);
        main.raw_double(0).raw_double(0);
        if (raw) {
            main.raw_double(5).raw_double(0).raw_double(5).raw_double(5);
        } else {
            // 5 against 0 differs in its upper bytes: code 11 and the raw double.
            main.bits("11").raw_double(5).bits("00").bits("00").bits("11").raw_double(5);
        }
        main.bd(0).bd(0.5).bd(0);
        if (ids) main.bl(0).bl(7).bl(0);
        main.bd(0).bd(0).bd(1).bd(2).bd(0).bd(0);
        SCOPED_TRACE(display_dwg_version(v));
        test::expect_stream_bits(
            test::write_streams(v, [&](RecordWriteCodec& c) { lw_polyline_fields(c, p); }), main, {});
        const RecordContext ctx = test::context_for(v);
        ObjectReader r = test::reader_over(test::body_of(main), ctx);
        RecordReadCodec c(r, ctx);
        LwPolyline back;
        lw_polyline_fields(c, back);
        ASSERT_EQ(back.vertices.size(), 3u);
        EXPECT_EQ(back.closed, true);
        EXPECT_EQ(back.elevation, 2.0);
        EXPECT_EQ(back.normal, p.normal);
        EXPECT_EQ(back.vertices[1].bulge, 0.5);
        EXPECT_EQ(back.vertices[1].end_width, 2.0);
        EXPECT_EQ(back.vertices[1].vertex_id, ids ? 7 : 0);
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

// A VERTEX_2D body: flags RC, point 3BD, equal widths as one negated BD
// (else start and end BD), bulge BD, from AC1024 the vertex id BL, tangent
// direction BD.
TEST(PolylineBodies, Vertex2DWidths) {
    struct Case {
        double start, end;
        std::vector<double> stored;
        double start_out, end_out;
    } cases[] = {{2, 2, {-2}, 2, 2}, {2, 3, {2, 3}, 2, 3}, {0, 0, {0, 0}, 0, 0}, {-2.5, -2.5, {-2.5}, 2.5, 2.5}};
    for (const auto& k : cases) {
        Vertex2D v;
        v.position = {1, 2, 3};
        v.start_width = k.start;
        v.end_width = k.end;
        v.bulge = 0.25;
        v.tangent_direction = 1.0;
        v.vertex_id = 9;
        for (DwgVersion ver : {DwgVersion::AC1015, DwgVersion::AC1024}) {
            test::KnownBits want = test::KnownBits().byte(0).bd(1).bd(2).bd(3);
            for (const double w : k.stored) want.bd(w);
            want.bd(0.25);
            if (ver >= DwgVersion::AC1024) want.bl(9);
            want.bd(1.0);
            test::expect_stream_bits(test::write_streams(ver, [&](RecordWriteCodec& c) { vertex_2d_fields(c, v); }),
                                     want, {});
            const RecordContext ctx = test::context_for(ver);
            ObjectReader r = test::reader_over(test::body_of(want), ctx);
            RecordReadCodec c(r, ctx);
            Vertex2D back;
            vertex_2d_fields(c, back);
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
            EXPECT_EQ(written.data, by_hand.data) << k.start << ' ' << k.end << ' ' << display_dwg_version(ver);
        }
    }
}

// The owner records' bodies as the format stores them. 2-D polyline: flags
// BS, curve type BS, start and end width BD, thickness BT, elevation BD,
// extrusion BE. Polygon mesh: flags, curve type, M and N vertex counts, M and
// N densities, all BS. 3-D polyline: curve type RC (5 for a spline fit) and
// flags RC (8 a 3-D polyline, 1 closed, 4 spline fit). Before AC1015 BT and
// BE are a BD and a 3BD.
TEST(PolylineBodies, HeadersAndMeshes) {
    Polyline2D p = new_polyline_2d();
    p.flags = 0x81;
    p.curve_type = 6;
    p.start_width = 1;
    p.end_width = 0;
    p.thickness = 2;
    p.elevation = 0;
    p.normal = {0, 0, -1};
    PolygonMesh m = new_polygon_mesh();
    m.flags = 0xFFFF;
    m.surface_type = 7;
    m.m_vertex_count = 3;
    m.n_vertex_count = 2;
    m.m_density = 0;
    m.n_density = 4;
    Polyline3D q = new_polyline_3d();
    q.closed = true;
    q.spline_fit = true;
    q.curve_type = 0;
    const test::KnownBits mesh = test::KnownBits().bs(-1).bs(7).bs(3).bs(2).bs(0).bs(4);
    const test::KnownBits line3d = test::KnownBits().byte(5).byte(8 | 1 | 4);
    for (DwgVersion v : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1024}) {
        SCOPED_TRACE(display_dwg_version(v));
        const bool r2000 = v >= DwgVersion::AC1015;
        test::KnownBits line2d = test::KnownBits().bs(0x81).bs(6).bd(1).bd(0);
        if (r2000) line2d.bits("0");  // thickness not 0
        line2d.bd(2).bd(0);
        if (r2000) line2d.bits("0");  // extrusion not (0, 0, 1)
        line2d.bd(0).bd(0).bd(-1);
        auto check = [&](const test::KnownBits& want, auto fields, const auto& value) {
            using T = std::remove_cvref_t<decltype(value)>;
            test::expect_stream_bits(test::write_streams(v, [&](RecordWriteCodec& c) { fields(c, value); }), want,
                                     {});
            const RecordContext ctx = test::context_for(v);
            ObjectReader r = test::reader_over(test::body_of(want), ctx);
            RecordReadCodec c(r, ctx);
            T back{};
            fields(c, back);
            return back;
        };
        const Polyline2D p2 = check(line2d, [](auto& c, auto& x) { polyline_2d_fields(c, x); }, p);
        EXPECT_EQ(p2.flags, 0x81);
        EXPECT_EQ(p2.curve_type, 6);
        EXPECT_EQ(p2.thickness, 2.0);
        EXPECT_EQ(p2.normal, p.normal);
        const PolygonMesh m2 = check(mesh, [](auto& c, auto& x) { polygon_mesh_fields(c, x); }, m);
        EXPECT_EQ(m2.flags, 0xB7);
        EXPECT_EQ(m2.surface_type, 0);
        EXPECT_EQ(m2.m_vertex_count, 3);
        EXPECT_EQ(m2.n_density, 4);
        const Polyline3D q2 = check(line3d, [](auto& c, auto& x) { polyline_3d_fields(c, x); }, q);
        EXPECT_TRUE(q2.closed);
        EXPECT_TRUE(q2.spline_fit);
    }
}

// Before AC1018 the first and last owned record (H 4), from AC1018 their
// count (BL) and every one (H 3); then the SEQEND (H 3).
TEST(PolylineBodies, OwnedRecordHandles) {
    struct Owned {
        std::vector<Handle> owned;
        Handle seqend = 0;
    };
    const Owned o{{0x50, 0x51, 0x52}, 0x60};
    auto fields = [](auto& c, auto& x) { owned_records_fields(c, x.owned, x.seqend); };
    auto read = [&](DwgVersion v, const test::KnownBits& main, const test::KnownBits& handles) {
        const RecordContext ctx = test::context_for(v);
        ObjectReader r = test::reader_over(test::body_of(main, handles), ctx);
        RecordReadCodec c(r, ctx);
        Owned back;
        fields(c, back);
        return back;
    };
    const test::KnownBits r2000 = test::KnownBits().h(4, 0x50).h(4, 0x52).h(3, 0x60);
    test::expect_stream_bits(test::write_streams(DwgVersion::AC1015, [&](RecordWriteCodec& c) { fields(c, o); }),
                             {}, r2000);
    const Owned back2000 = read(DwgVersion::AC1015, {}, r2000);
    EXPECT_EQ(back2000.owned, (std::vector<Handle>{0x50, 0x52}));  // first and last
    EXPECT_EQ(back2000.seqend, 0x60u);
    const test::KnownBits r2004 = test::KnownBits().h(3, 0x50).h(3, 0x51).h(3, 0x52).h(3, 0x60);
    test::expect_stream_bits(test::write_streams(DwgVersion::AC1018, [&](RecordWriteCodec& c) { fields(c, o); }),
                             test::KnownBits().bl(3), r2004);
    const Owned back2004 = read(DwgVersion::AC1018, test::KnownBits().bl(3), r2004);
    EXPECT_EQ(back2004.owned, o.owned);
    EXPECT_EQ(back2004.seqend, 0x60u);
}

}  // namespace
}  // namespace tessark
