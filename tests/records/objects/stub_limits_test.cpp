// The lists of the stub objects hold every entry their record holds: no
// ceiling cuts them, only the bits the record has left.
#include <gtest/gtest.h>

#include "records/support/record_harness.hpp"
#include "io/dwg/records/objects/line_styles_and_stubs.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

StubObject read_stub(StubKind kind, const WrittenBody& body, DwgVersion v, bool* bounded = nullptr) {
    const RecordContext ctx = context_for(v);
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec c(r, ctx);
    StubObject s;
    s.kind = kind;
    read_body(c, s);
    if (bounded) *bounded = c.count_was_bounded();
    return s;
}

WrittenBody write_stub(const StubObject& s, DwgVersion v) {
    return write_streams(v, [&](RecordWriteCodec& c) { write_body(c, s); });
}

}  // namespace

TEST(StubLimits, LongListsKeepEveryEntry) {
    StubObject ids;
    ids.kind = StubKind::IdBuffer;
    for (Handle h = 1; h <= 12000; ++h) ids.handles.push_back(0x1000 + h);
    StubObject layers;
    layers.kind = StubKind::LayerIndex;
    for (std::int32_t i = 0; i < 25000; ++i)
        layers.layer_entries.push_back({i % 7, "L" + std::to_string(i), static_cast<Handle>(0x20000 + i)});
    StubObject geometry;
    geometry.kind = StubKind::TableGeometry;
    geometry.cells.resize(12000);
    geometry.cells[11999].contents.resize(11000);
    geometry.cells[11999].contents.back().value = 3;
    geometry.cells[11999].handle = 0x77;
    StubObject styles;
    styles.kind = StubKind::CellStyleMap;
    styles.cell_styles.resize(10500);
    styles.cell_styles.back().name = "last";
    for (const StubObject* s : {&ids, &layers, &geometry, &styles})
        for (DwgVersion v : {DwgVersion::AC1018, DwgVersion::AC1027}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(s->kind)) + " " + std::to_string(static_cast<int>(v)));
            bool bounded = true;
            const StubObject back = read_stub(s->kind, write_stub(*s, v), v, &bounded);
            EXPECT_FALSE(bounded);
            EXPECT_EQ(back, *s);
        }
}

// Counts beyond the record's bits are cut to what the streams can hold: a
// layer-index entry needs a reference in the handle stream, a table-geometry
// cell one too.
TEST(StubLimits, CountsBoundByEachStream) {
    struct Case {
        StubKind kind;
        KnownBits main, handles;
        std::size_t kept;
    };
    Case cases[] = {
        // 1,000,000 stated, three (null) references there.
        {StubKind::IdBuffer, KnownBits().byte(0).bl(1000000), KnownBits().h(4, 0).h(4, 0).h(4, 0), 3},
        // Two entries' data (four bits each), references for 100: the data bounds it.
        {StubKind::LayerIndex, KnownBits().bl(0).bl(0).bl(1000000).bl(0).bs(0).bl(0).bs(0), KnownBits(), 2},
        // Data for 50 cells, one reference: the handle stream bounds it.
        {StubKind::TableGeometry, KnownBits().bl(0).bl(0).bl(1000000), KnownBits().h(4, 0), 1},
    };
    for (std::int32_t i = 0; i < 100; ++i) cases[1].handles.h(5, static_cast<Handle>(0x40 + i));
    for (int i = 0; i < 50; ++i) cases[2].main.bl(0).bd(0.0).bd(0.0).bl(0);
    for (const Case& t : cases) {
        SCOPED_TRACE(static_cast<int>(t.kind));
        bool bounded = false;
        const StubObject s = read_stub(t.kind, body_of(t.main, t.handles), DwgVersion::AC1018, &bounded);
        EXPECT_TRUE(bounded);
        const std::size_t n = t.kind == StubKind::IdBuffer     ? s.handles.size()
                              : t.kind == StubKind::LayerIndex ? s.layer_entries.size()
                                                               : s.cells.size();
        EXPECT_EQ(n, t.kept);
    }
}

// A table-geometry cell whose content count is -1 holds no contents; the
// next cell starts right after the count, and the count is written back.
TEST(StubLimits, TableGeometryNegativeContentCount) {
    KnownBits main;
    main.bl(4).bl(2).bl(2);
    main.bl(1).bd(2.0).bd(3.0).bl(-1);
    main.bl(5).bd(1.0).bd(0.0).bl(1);
    for (int i = 0; i < 10; ++i) main.bd(static_cast<double>(i));
    main.bl(9);
    const KnownBits handles = KnownBits().h(4, 0x30).h(4, 0x31);
    const StubObject s = read_stub(StubKind::TableGeometry, body_of(main, handles), DwgVersion::AC1024);
    ASSERT_EQ(s.cells.size(), 2u);
    EXPECT_TRUE(s.cells[0].contents.empty());
    EXPECT_EQ(s.cells[0].handle, 0x30u);
    EXPECT_EQ(s.cells[1].flags, 5);
    EXPECT_EQ(s.cells[1].handle, 0x31u);
    ASSERT_EQ(s.cells[1].contents.size(), 1u);
    EXPECT_EQ(s.cells[1].contents[0].doubles[9], 9.0);
    EXPECT_EQ(s.cells[1].contents[0].value, 9);
    expect_stream_bits(write_stub(s, DwgVersion::AC1024), main, handles);
}
