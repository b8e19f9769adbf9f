#include <gtest/gtest.h>

#include "records/support/record_harness.hpp"
#include "io/dwg/records/entities/insert_bodies.hpp"

namespace tessark {
namespace {

using test::KnownBits;

struct Body {
    Insert insert;
    InsertLinks links;
};

auto insert_codec(bool minsert, bool view) {
    return [=](auto& c, auto& x) { insert_fields(c, x.insert, x.links, minsert, view); };
}

test::WrittenBody written(DwgVersion v, const Body& b, bool minsert = false, bool view = false) {
    return test::write_streams(v, [&](RecordWriteCodec& c) { insert_codec(minsert, view)(c, b); });
}

Body read_from(DwgVersion v, const KnownBits& main, const KnownBits& handles, bool minsert = false,
               bool view = false) {
    const RecordContext ctx = test::context_for(v);
    ObjectReader r = test::reader_over(test::body_of(main, handles), ctx);
    RecordReadCodec c(r, ctx);
    Body b;
    insert_codec(minsert, view)(c, b);
    return b;
}

// The insert body as the format stores it: insertion point 3BD; before
// AC1015 three BD scales, from AC1015 the scale code BB and the values it
// leaves in (code 0: RD x, DD y and z against x; 1: x is 1, DD y and z
// against 1; 2: RD x for all three; 3: all 1); rotation BD; extrusion 3BD;
// has-attributes B; the block record H 5.
TEST(InsertBodies, ScaleCodes) {
    struct Case {
        double x, y, z;
        std::uint8_t code;
        KnownBits scale;  // AC1015
    } cases[] = {
        {1, 1, 1, 3, KnownBits().bits("11")},
        {2, 2, 2, 2, KnownBits().bits("10").raw_double(2)},
        {-2.5, -2.5, -2.5, 2, KnownBits().bits("10").raw_double(-2.5)},
        // 2 and 3 differ from the default 1 in their upper two bytes: code 11 and the raw double.
        {1, 2, 3, 1, KnownBits().bits("01").bits("11").raw_double(2).bits("11").raw_double(3)},
        {2, 3, 2, 0, KnownBits().bits("00").raw_double(2).bits("11").raw_double(3).bits("00")},
    };
    for (const auto& k : cases) {
        Body b{new_insert("B", {1, 2, 3}), {}};
        b.insert.x_scale = k.x;
        b.insert.y_scale = k.y;
        b.insert.z_scale = k.z;
        EXPECT_EQ(insert_scale_code(b.insert), k.code);
        const KnownBits point = KnownBits().bd(1).bd(2).bd(3);
        const KnownBits tail = KnownBits().bd(0).bd(0).bd(0).bd(1).bits("0");
        const KnownBits handles = KnownBits().h(5, 0);
        const KnownBits r2000 = KnownBits().bits(point.text()).bits(k.scale.text()).bits(tail.text());
        const KnownBits r14 =
            KnownBits().bits(point.text()).bd(k.x).bd(k.y).bd(k.z).bits(tail.text());
        SCOPED_TRACE(k.code);
        for (DwgVersion v : test::kAllVersions)
            test::expect_stream_bits(written(v, b), v < DwgVersion::AC1015 ? r14 : r2000, handles);
        for (const auto& [v, bits] : {std::pair{DwgVersion::AC1014, r14}, std::pair{DwgVersion::AC1015, r2000}}) {
            const Body back = read_from(v, bits, handles);
            EXPECT_EQ(back.insert.x_scale, k.x);
            EXPECT_EQ(back.insert.y_scale, k.y);
            EXPECT_EQ(back.insert.z_scale, k.z);
            EXPECT_EQ(back.insert.insertion_point, (Vector3{1, 2, 3}));
            EXPECT_EQ(back.insert.normal, (Vector3{0, 0, 1}));
        }
    }
    // A scale of 0 (or too small to divide by) reads as 1e-12, with a positive sign.
    const Body zero = read_from(DwgVersion::AC1018,
                                KnownBits()
                                    .bd(0).bd(0).bd(0)
                                    .bits("00").raw_double(0.0)
                                    .bits("11").raw_double(-1e-13)
                                    .bits("11").raw_double(5)
                                    .bd(0).bd(0).bd(0).bd(1).bits("0"),
                                KnownBits().h(5, 0));
    EXPECT_EQ(zero.insert.x_scale, 1e-12);
    EXPECT_EQ(zero.insert.y_scale, 1e-12);
    EXPECT_EQ(zero.insert.z_scale, 5.0);
}

// From AC1018 an insert with attributes stores their count (BL) after the
// has-attributes bit and every attribute (H 3); before, the first and last
// (H 4). The SEQEND follows (H 3); a MINSERT stores columns and rows (BS)
// and their spacings (BD) after the block (and the view-representation
// reference, H 4).
TEST(InsertBodies, AttributesMinsertAndViewRepresentation) {
    Body b{new_insert("DOOR", {}), {}};
    b.links = {0x30, 0x31, {0x40, 0x41, 0x42}, 0x43, true};
    b.insert.column_count = 3;
    b.insert.row_count = 0;
    b.insert.column_spacing = 4;
    const KnownBits head = KnownBits().bd(0).bd(0).bd(0).bits("11").bd(0).bd(0).bd(0).bd(1).bits("1");
    const KnownBits grid = KnownBits().bs(3).bs(1).bd(4).bd(0);
    const KnownBits r2004_main = KnownBits().bits(head.text()).bl(3).bits(grid.text());
    const KnownBits r2004_handles =
        KnownBits().h(5, 0x30).h(4, 0x31).h(3, 0x40).h(3, 0x41).h(3, 0x42).h(3, 0x43);
    test::expect_stream_bits(written(DwgVersion::AC1018, b, true, true), r2004_main, r2004_handles);
    const Body r2004 = read_from(DwgVersion::AC1018, r2004_main, r2004_handles, true, true);
    EXPECT_EQ(r2004.links.block, 0x30u);
    EXPECT_EQ(r2004.links.view_representation, 0x31u);
    EXPECT_EQ(r2004.links.attributes, b.links.attributes);
    EXPECT_EQ(r2004.links.seqend, 0x43u);
    EXPECT_TRUE(r2004.insert.is_minsert);
    EXPECT_EQ(r2004.insert.column_count, 3);
    EXPECT_EQ(r2004.insert.row_count, 1);
    EXPECT_EQ(r2004.insert.column_spacing, 4.0);

    // Before AC1018 only the first and last attribute are named.
    const KnownBits r2000_handles = KnownBits().h(5, 0x30).h(4, 0x40).h(4, 0x42).h(3, 0x43);
    test::expect_stream_bits(written(DwgVersion::AC1015, b), head, r2000_handles);
    const Body r2000 = read_from(DwgVersion::AC1015, head, r2000_handles);
    EXPECT_EQ(r2000.links.attributes, (std::vector<Handle>{0x40, 0x42}));
    EXPECT_EQ(r2000.links.seqend, 0x43u);

    // Without attributes no owned handles are written or read.
    Body none{new_insert("DOOR", {}), {}};
    none.links.block = 0x30;
    const KnownBits plain = KnownBits().bd(0).bd(0).bd(0).bits("11").bd(0).bd(0).bd(0).bd(1).bits("0");
    test::expect_stream_bits(written(DwgVersion::AC1024, none), plain, KnownBits().h(5, 0x30));
    const Body n = read_from(DwgVersion::AC1024, plain, KnownBits().h(5, 0x30));
    EXPECT_FALSE(n.links.has_attributes);
    EXPECT_TRUE(n.links.attributes.empty());
    EXPECT_EQ(n.links.seqend, 0u);
}

}  // namespace
}  // namespace tessark
