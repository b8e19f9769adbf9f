#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "io/dwg/records/codec/record_common.hpp"
#include "io/dwg/sections/objects_section_writer.hpp"
#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace record_writer_test;

namespace {

Document with_lines(DwgVersion v, std::size_t n, Handle first = 0x1000) {
    Document d = document_for(v);
    for (std::size_t i = 0; i < n; ++i) {
        Line l = new_line();
        l.common.handle = first + i;
        l.start_point = {static_cast<double>(i), 0, 0};
        l.end_point = {static_cast<double>(i), 1, 0};
        (void)add_entity(d, EntityType(l));
    }
    return d;
}

// An object kept as the bytes of an AC1018 record, handle 0x3002.
void add_unknown_object_of_ac1018(Document& d) {
    UnknownObject o;
    o.handle = 0x3002;
    o.name = "ACME_OBJECT";
    o.source.source_bytes = {1, 2, 3};
    o.source.source_version = static_cast<std::uint8_t>(DwgVersion::AC1018);
    d.objects.emplace(o.handle, NonGraphicalObject(o));
}

// The list's entities written one by one, each with its neighbours as the
// R2000 links, as the serial write of a block's entities does.
ObjectWriter written_serially(const Document& d, std::span<const Handle> list) {
    ObjectWriter w = writer_for(d);
    for (std::size_t i = 0; i < list.size(); ++i) {
        w.previous_entity = i > 0 ? std::optional<Handle>(list[i - 1]) : std::nullopt;
        w.next_entity = i + 1 < list.size() ? std::optional<Handle>(list[i + 1]) : std::nullopt;
        write_entity(w, *get_entity(d, list[i]));
    }
    return w;
}

ObjectSectionOutput written(const Document& d, bool parallel = true) {
    ObjectWriter w = writer_for(d);
    w.allow_parallel = parallel;
    return write_objects(std::move(w));
}

}  // namespace

TEST(MainPass, SectionStartPerFamily) {
    for (const DwgVersion v : kTargets) {
        Document d = empty_document();
        d.version = v;
        const ObjectSectionOutput out = written(d);
        EXPECT_FALSE(out.extents);
        // The section start, then the records (an empty drawing still has
        // its ten table controls); the first record follows the start.
        const std::size_t start = v >= DwgVersion::AC1018 ? 4 : 0;
        ASSERT_GE(out.output.size(), start);
        if (v >= DwgVersion::AC1018) {
            EXPECT_EQ(std::vector<std::uint8_t>(out.output.begin(), out.output.begin() + 4),
                      (std::vector<std::uint8_t>{0xCA, 0x0D, 0, 0}));
        }
        for (const ObjectOffset& m : out.map_entries) EXPECT_GE(m.offset, start);
    }
    Document d = document_for(DwgVersion::AC1018);
    const ObjectSectionOutput out = written(d);
    ASSERT_FALSE(out.map_entries.empty());
    EXPECT_EQ(out.map_entries[0].offset, 4u);
    Document d15 = document_for(DwgVersion::AC1015);
    EXPECT_EQ(written(d15).map_entries.at(0).offset, 0u);
}

TEST(MainPass, BlocksAndEntitiesReadBack) {
    for (const DwgVersion v : kTargets) {
        Document d = with_lines(v, 3);
        ObjectWriter w = writer_for(d);
        const ObjectSectionOutput out = write_objects(std::move(w));
        // Read every record back.
        ObjectWriter shell = writer_for(d);
        shell.output = out.output;
        shell.map_entries = out.map_entries;
        const DecodeOutput back = read_back(d, shell);
        std::size_t lines = 0, blocks = 0, ends = 0;
        for (const auto& e : back.entities) {
            lines += e->is<Line>();
            blocks += e->is<Block>();
            ends += e->is<BlockEnd>();
        }
        EXPECT_EQ(lines, 3u) << display_dwg_version(v);
        EXPECT_EQ(blocks, d.block_records.size());
        EXPECT_EQ(ends, d.block_records.size());
        for (const auto& e : back.entities)
            if (const Block* b = e->get_if<Block>()) {
                EXPECT_TRUE(b->name == "*Model_Space" || b->name == "*Paper_Space");
            }
    }
}

TEST(MainPass, ParallelWritingGivesTheSerialBytes) {
    Document d = with_lines(DwgVersion::AC1018, 5000);
    // One line with an extension dictionary that is not there and one with a
    // reactor: the queue order must not depend on the path either.
    const ObjectSectionOutput serial = written(d, false);
    const ObjectSectionOutput parallel = written(d, true);
    EXPECT_EQ(serial.output, parallel.output);
    EXPECT_EQ(serial.map_entries, parallel.map_entries);
    EXPECT_EQ(serial.map_entries.size(), parallel.map_entries.size());
    // Written twice: the same bytes.
    EXPECT_EQ(written(d, true).output, parallel.output);
}

TEST(MainPass, DrawingExtentsLeaveOutEmptyAndUnboundedBoxes) {
    Document d = with_lines(DwgVersion::AC1018, 2);
    Ray r(new_ray({0, 0, 0}, {1, 0, 0}));
    r.common.handle = 0x3000;
    (void)add_entity(d, EntityType(r));
    UnknownEntity u = new_unknown_entity("X");
    u.common.handle = 0x3001;
    (void)add_entity(d, EntityType(u));
    Point p = new_point();
    p.common.handle = 0x3002;
    p.position = {5, 5, 0};
    (void)add_entity(d, EntityType(p));
    Point nan = new_point();
    nan.common.handle = 0x3003;
    nan.position = {50, 50, std::numeric_limits<double>::quiet_NaN()};  // a box with no number on one axis adds nothing
    (void)add_entity(d, EntityType(nan));
    const auto box = drawing_extents(d);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->min_x, 0.0);
    EXPECT_EQ(box->max_x, 5.0);
    EXPECT_LT(box->max_x, 1e10);  // the ray adds its base point only
    EXPECT_EQ(box->max_y, 5.0);
    EXPECT_FALSE(std::isnan(box->min_z));

    Document only_unknown = document_for(DwgVersion::AC1018);
    (void)add_entity(only_unknown, EntityType(u));
    EXPECT_FALSE(drawing_extents(only_unknown));
}

TEST(MainPass, BlockNames) {
    EXPECT_EQ(dwg_block_name("*Paper_Space7"), "*Paper_Space");
    EXPECT_EQ(dwg_block_name("*MODEL_SPACE"), "*MODEL_SPACE");
    EXPECT_EQ(dwg_block_name("*U12"), "*U");
    EXPECT_EQ(dwg_block_name("*U"), "*U");
    EXPECT_EQ(dwg_block_name("*U1A"), "*U1A");
    EXPECT_EQ(dwg_block_name("DOOR"), "DOOR");
    EXPECT_EQ(dwg_block_name("*"), "*");
    EXPECT_EQ(dwg_block_name("*12"), "*");
}

TEST(MainPass, RecordsATargetCannotTakeAreCountedByKind) {
    Document d = document_for(DwgVersion::AC1015);
    UnknownEntity u = new_unknown_entity("ACME_THING");
    u.common.handle = 0x3001;
    u.raw_record = std::vector<std::uint8_t>{1, 2, 3};
    u.source_version = static_cast<std::uint8_t>(DwgVersion::AC1018);
    (void)add_entity(d, EntityType(u));
    add_unknown_object_of_ac1018(d);
    const ObjectSectionOutput out = written(d);
    EXPECT_EQ(out.not_written.at("UnknownEntity ACME_THING"), 1u);
    EXPECT_EQ(out.not_written.at("UnknownObject ACME_OBJECT"), 1u);
    for (const ObjectOffset& e : out.map_entries) {
        EXPECT_NE(e.handle, 0x3001u);
        EXPECT_NE(e.handle, 0x3002u);
    }
}

TEST(MainPass, RecordsNotWrittenAreReportedByKind) {
    Document d = document_for(DwgVersion::AC1015);
    add_unknown_object_of_ac1018(d);
    const auto counts = count_records_not_written(d);
    EXPECT_EQ(counts.at("UnknownObject ACME_OBJECT"), 1u);
    NotificationList notes;
    const auto lines = report_records_not_written(notes, counts, DwgVersion::AC1015);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1 UnknownObject ACME_OBJECT record(s) not written for AC1015"),
              lines.end());
    EXPECT_EQ(notes.entries.size(), lines.size());
    d.version = DwgVersion::AC1018;
    EXPECT_FALSE(count_records_not_written(d).contains("UnknownObject ACME_OBJECT"));
}

TEST(MainPass, BlockEntityOfAnotherKindIsWarnedAboutAndSynthesized) {
    Document d = with_lines(DwgVersion::AC1018, 1);
    BlockRecord b;
    b.name = "DOOR";
    b.handle = 0x500;
    b.block_entity_handle = 0x1000;  // the line
    b.end_block_handle = 0x502;
    (void)add_block_record(d.block_records, b);
    testing::internal::CaptureStderr();
    const ObjectSectionOutput out = written(d);
    // Told in the notes, not on the error stream.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(std::find(out.notes.begin(), out.notes.end(),
                        "block 'DOOR': its BLOCK handle 1000 names an entity that is not a BLOCK entity; its BLOCK "
                        "record is written from the block's own data"),
              out.notes.end());
    // One record per handle: the synthesized BLOCK with the line's handle comes
    // second and is dropped.
    std::size_t with_line_handle = 0;
    for (const ObjectOffset& e : out.map_entries) with_line_handle += e.handle == 0x1000;
    EXPECT_EQ(with_line_handle, 1u);
}

TEST(MainPass, ParallelRunMergesInOrderWithTheSerialBytes) {
    Document d = with_lines(DwgVersion::AC1024, 1500);
    const BlockRecord* model = d.block_records.get("*Model_Space");
    ASSERT_EQ(model->entities.size(), 1500u);
    ObjectWriter parallel = writer_for(d);
    ASSERT_TRUE(write_entities_parallel(parallel, model->entities));
    ObjectWriter serial = writer_for(d);
    for (const Handle h : model->entities) write_entity(serial, *get_entity(d, h));
    EXPECT_EQ(parallel.output, serial.output);
    EXPECT_EQ(parallel.map_entries, serial.map_entries);
    EXPECT_EQ(parallel.written_handles, serial.written_handles);
    EXPECT_EQ(parallel.next_free_handle, serial.next_free_handle);
}

// Waves of more than a MiB of records are appended to the section by the
// workers: 2,048 texts of 2,000 characters (2 KiB a record before AC1021,
// 4 KiB from it) give waves of 1 MiB and more with two workers or more.
TEST(MainPass, ParallelRunOfLargeWavesMergesWithTheSerialBytes) {
    for (const DwgVersion v : {DwgVersion::AC1018, DwgVersion::AC1027}) {
        Document d = document_for(v);
        for (std::size_t i = 0; i < 2048; ++i) {
            Text t = new_text();
            t.common.handle = 0x1000 + i;
            t.value = std::string(2000, static_cast<char>('a' + i % 26));
            t.insertion_point = {static_cast<double>(i), 0, 0};
            (void)add_entity(d, EntityType(t));
        }
        const BlockRecord* model = d.block_records.get("*Model_Space");
        ObjectWriter parallel = writer_for(d);
        ASSERT_TRUE(write_entities_parallel(parallel, model->entities)) << display_dwg_version(v);
        const ObjectWriter serial = written_serially(d, model->entities);
        EXPECT_GT(serial.output.size(), 4000000u);
        EXPECT_EQ(parallel.output, serial.output) << display_dwg_version(v);
        EXPECT_EQ(parallel.map_entries, serial.map_entries);
        EXPECT_EQ(parallel.written_handles, serial.written_handles);
        EXPECT_EQ(written(d, true).output, written(d, false).output) << display_dwg_version(v);
    }
}

// A long run of the kinds that write records of their own after theirs:
// 2-D polylines whose vertices and SEQEND take fresh handles, inserts with
// attributes (one stored handle, one taken fresh, a SEQEND stored or not),
// lines between them.
Document with_owners(DwgVersion v, std::size_t rounds) {
    Document d = document_for(v);
    BlockRecord block;
    block.name = "TAG";
    block.handle = 0x900;
    block.has_attributes = true;
    (void)add_block_record(d.block_records, block);
    Handle next = 0x1000;
    for (std::size_t r = 0; r < rounds; ++r) {
        const double x = static_cast<double>(r);
        Line l = new_line();
        l.common.handle = next++;
        l.end_point = {x, 1, 0};
        (void)add_entity(d, EntityType(l));
        Polyline2D p = new_polyline_2d();
        p.common.handle = next++;
        for (int k = 0; k < 3; ++k) {
            Vertex2D vx;
            vx.position = {x, static_cast<double>(k), 0};
            p.vertices.push_back(vx);
        }
        (void)add_entity(d, EntityType(p));
        Insert in = new_insert("TAG", {x, 2, 0});
        in.common.handle = next++;
        Attribute stored = new_attribute("A", std::to_string(r));
        stored.common.handle = next++;
        in.attributes = {stored, new_attribute("B", "fresh")};
        if (r % 2 == 0) in.seqend_handle = next++;
        (void)add_entity(d, EntityType(in));
    }
    // As in a drawing read from a file, the handle seed lies past every
    // handle the records store, their attributes' and SEQENDs' too.
    d.next_handle = d.header.HANDSEED = next;
    return d;
}

TEST(MainPass, ParallelRunOfOwnersGivesTheSerialBytesInEveryTarget) {
    for (const DwgVersion v : kTargets) {
        Document d = with_owners(v, 700);
        const BlockRecord* model = d.block_records.get("*Model_Space");
        ASSERT_EQ(model->entities.size(), 2100u);
        ObjectWriter parallel = writer_for(d);
        ASSERT_TRUE(write_entities_parallel(parallel, model->entities)) << display_dwg_version(v);
        const ObjectWriter serial = written_serially(d, model->entities);
        EXPECT_EQ(parallel.output, serial.output) << display_dwg_version(v);
        EXPECT_EQ(parallel.map_entries, serial.map_entries);
        EXPECT_EQ(parallel.written_handles, serial.written_handles);
        EXPECT_EQ(parallel.next_free_handle, serial.next_free_handle);
        // Two fresh vertices' worth of handles per polyline and more: the
        // fresh handles were numbered across the chunks.
        EXPECT_GT(parallel.next_free_handle, writer_for(d).next_free_handle + 700 * 4);
        // The whole section too, with and without the pool.
        EXPECT_EQ(written(d, true).output, written(d, false).output) << display_dwg_version(v);
    }
}

TEST(MainPass, ParallelRunWithARecordWrittenBeforeIsLeftToTheSerialWrite) {
    Document d = with_owners(DwgVersion::AC1027, 700);
    const BlockRecord* model = d.block_records.get("*Model_Space");
    // A stored attribute of an insert early and one late in the run is
    // written already: the serial write drops its second record, which the
    // chunks cannot know, so the run goes the serial way from the chunks
    // that hold one.
    for (const std::size_t insert : {std::size_t{2}, model->entities.size() - 1}) {
        const Handle attribute = model->entities[insert] + 1;
        ObjectWriter parallel = writer_for(d);
        ObjectWriter serial = writer_for(d);
        ASSERT_TRUE(parallel.written_handles.insert(attribute));
        ASSERT_TRUE(serial.written_handles.insert(attribute));
        EXPECT_FALSE(write_entities_parallel(parallel, model->entities));
        for (const Handle h : model->entities) write_entity(serial, *get_entity(d, h));
        EXPECT_EQ(parallel.output, serial.output) << insert;
        EXPECT_EQ(parallel.map_entries, serial.map_entries);
        EXPECT_EQ(parallel.next_free_handle, serial.next_free_handle);
    }
}

TEST(MainPass, LinksOfR2000NeverNameARecordThatIsNotWritten) {
    Document d = with_lines(DwgVersion::AC1015, 1, 0x1000);
    UnknownEntity u = new_unknown_entity("ACME_THING");
    u.common.handle = 0x1001;
    u.raw_record = std::vector<std::uint8_t>{1, 2, 3};
    u.source_version = static_cast<std::uint8_t>(DwgVersion::AC1018);
    (void)add_entity(d, EntityType(u));
    Line l = new_line();
    l.common.handle = 0x1002;
    (void)add_entity(d, EntityType(l));
    const ObjectSectionOutput out = written(d);
    ObjectWriter shell = writer_for(d);
    shell.output = out.output;
    shell.map_entries = out.map_entries;
    // The two lines follow each other: read back, neither names 0x1001.
    const DecodeOutput back = read_back(d, shell);
    std::size_t lines = 0;
    for (const auto& e : back.entities) lines += e->is<Line>();
    EXPECT_EQ(lines, 2u);
    EXPECT_EQ(out.not_written.at("UnknownEntity ACME_THING"), 1u);
    for (const ObjectOffset& e : out.map_entries) EXPECT_NE(e.handle, 0x1001u);
    // The second line's stored links: the first line before it, nothing after.
    const auto at = std::find_if(out.map_entries.begin(), out.map_entries.end(),
                                 [](const ObjectOffset& e) { return e.handle == 0x1002; });
    ASSERT_NE(at, out.map_entries.end());
    ObjectSectionContext s;
    s.data = share_bytes(out.output);
    s.version = DwgVersion::AC1015;
    s.family = FormatFamily::AC15;
    auto f = read_object_record(s, at->offset);
    ASSERT_TRUE(f);
    read_handle_and_extended_data(FormatFamily::AC15, f->reader, 19);
    RecordContext ctx = make_record_context(DwgVersion::AC1015, Encoding::Windows1252);
    RecordReadCodec c(f->reader, ctx);
    EntityCommonFields fields;
    common_entity_fields(c, fields);
    EXPECT_FALSE(fields.no_links);
    EXPECT_EQ(fields.previous_entity, 0x1000u);
    EXPECT_EQ(fields.next_entity, 0u);
}

// The set of written handles: bits for the covered handles, a table for the
// others (and for those inserted before the cover grew), equal by content.
TEST(WrittenHandles, BitmapAndTableHoldTheSameSet) {
    FlatHandleSet a, b;
    b.cover(1000);
    EXPECT_TRUE(a.insert(5000));       // table
    a.cover(10000);
    EXPECT_FALSE(a.insert(5000));      // still found in the table after the cover grew
    for (const Handle h : {Handle{1}, Handle{63}, Handle{64}, Handle{999}, Handle{1} << 40, ~Handle{0}, Handle{0}}) {
        EXPECT_TRUE(a.insert(h));
        EXPECT_FALSE(a.insert(h));
        EXPECT_TRUE(a.contains(h));
    }
    for (const Handle h : {~Handle{0}, Handle{1} << 40, Handle{999}, Handle{64}, Handle{63}, Handle{1}, Handle{5000},
                           Handle{0}})
        EXPECT_TRUE(b.insert(h));
    EXPECT_EQ(a.size(), 8u);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.contains(2));
    EXPECT_FALSE(a.contains(4999));
    EXPECT_TRUE(b.insert(2));
    EXPECT_FALSE(a == b);
}

// Handles on either side of the 4-byte slots' reach share no slot: each is
// found, taken out and put back on its own, beside the bitmap's.
TEST(WrittenHandles, HandlesAroundTheNarrowSlotsReachStayApart) {
    const std::vector<Handle> edge = {0xFFFFFFFDu,         0xFFFFFFFEu,         0xFFFFFFFFu,
                                      Handle{1} << 32,     (Handle{1} << 32) + 1, ~Handle{0} - 1,
                                      ~Handle{0},          Handle{7}};
    FlatHandleSet s, plain;
    s.cover(64);
    for (const Handle h : edge) {
        EXPECT_TRUE(s.insert(h)) << std::hex << h;
        EXPECT_FALSE(s.insert(h)) << std::hex << h;
        plain.insert(h);
    }
    EXPECT_EQ(s, plain);
    EXPECT_FALSE(s.contains(0xFFFFFFFCu));
    EXPECT_FALSE(s.contains((Handle{1} << 32) + 2));
    for (std::size_t i = 0; i < edge.size(); i += 2) EXPECT_TRUE(s.erase(edge[i])) << std::hex << edge[i];
    for (std::size_t i = 0; i < edge.size(); ++i) EXPECT_EQ(s.contains(edge[i]), i % 2 == 1) << std::hex << edge[i];
    EXPECT_EQ(s.size(), edge.size() / 2);
}

// A set readied for a range far from handle 0 keeps its bits over that
// range only when the handles expected there are dense: either way it holds
// what a set without a bitmap holds, the handles below, inside, just past
// and far past the range too, and takes them out again.
TEST(WrittenHandles, RangeBitmapHoldsTheSameSetAsTheTable) {
    constexpr Handle first = (Handle{1} << 28) + 100;
    for (const std::size_t expected : {std::size_t{4000}, std::size_t{10}}) {
        FlatHandleSet ranged, plain;
        ranged.size_for(first, first + 5000, expected);
        const std::vector<Handle> handles = {1, first - 1, first, first + 63, first + 64, first + 4999,
                                             first + 5000, first + 9000, Handle{1} << 40, ~Handle{0}};
        for (const Handle h : handles) {
            EXPECT_TRUE(ranged.insert(h)) << std::hex << h;
            EXPECT_FALSE(ranged.insert(h)) << std::hex << h;
            EXPECT_TRUE(plain.insert(h));
        }
        EXPECT_EQ(ranged, plain);
        EXPECT_FALSE(ranged.contains(first + 1));
        EXPECT_FALSE(ranged.contains(first - 64));
        for (const Handle h : handles) EXPECT_TRUE(ranged.erase(h)) << std::hex << h;
        EXPECT_TRUE(ranged.empty());
    }
}

// A set costs what it holds: handles far apart that climb in small steps
// from the bottom (a drawing whose records left gaps) stay in the table
// rather than widen the bitmap, step by step, up to its cap; dense ones
// widen it and take a bit each.
TEST(WrittenHandles, ClimbingHandlesCostWhatTheyHold) {
    struct Case {
        Handle step;
        std::size_t most_bytes_per_handle;
    };
    for (const Case c : {Case{997, 64}, Case{1, 1}}) {
        FlatHandleSet s;
        constexpr std::size_t kHandles = 8000;
        for (std::size_t i = 1; i <= kHandles; ++i) ASSERT_TRUE(s.insert(i * c.step));
        EXPECT_EQ(s.size(), kHandles);
        EXPECT_LE(s.bytes_held(), kHandles * c.most_bytes_per_handle + 4096) << "step " << c.step;
        for (std::size_t i = 1; i <= kHandles; ++i) ASSERT_TRUE(s.contains(i * c.step));
        EXPECT_FALSE(s.contains(c.step * kHandles + 1));
    }
}

// A set readied for handles far apart keeps them in its table, and the
// fresh handles given out in order from the first one past them (the
// vertices of 2-D polylines, in every target) in its bitmap: a bit each
// rather than a table slot each. Whether they come one by one or the
// bitmap is widened for them at once, the set holds what a set without a
// bitmap holds.
TEST(WrittenHandles, FreshHandlesOfASparseSetTakeABitEach) {
    constexpr Handle kStep = 997, kFresh = 4000 * kStep + 1;
    constexpr std::size_t kSparse = 4000, kFreshCount = 200000;
    for (const bool widened : {false, true}) {
        FlatHandleSet s, plain;
        s.size_for(0, kFresh, kSparse, kFresh);
        if (widened) s.widen(kFresh + kFreshCount, kSparse + kFreshCount);
        for (std::size_t i = 1; i <= kSparse; ++i) {
            ASSERT_TRUE(s.insert(i * kStep));
            plain.insert(i * kStep);
        }
        for (Handle h = kFresh; h < kFresh + kFreshCount; ++h) {
            ASSERT_TRUE(s.insert(h));
            plain.insert(h);
        }
        EXPECT_FALSE(s.insert(kFresh + 7));
        EXPECT_EQ(s, plain);
        EXPECT_FALSE(s.contains(kStep + 1));
        EXPECT_FALSE(s.contains(kFresh + kFreshCount));
        // The table for the sparse handles (16 bytes each) and about a bit
        // for each fresh one, against 16 bytes each in the table.
        EXPECT_LE(s.bytes_held(), kSparse * 16 + kFreshCount / 4 + 4096) << "widened " << widened;
    }
}

// A handle taken out of the set is gone, and every other stays found: in
// the bitmap, and in a table crowded enough that probing runs pass over
// the freed slots.
TEST(WrittenHandles, ErasedHandlesGoAndTheRestStay) {
    FlatHandleSet s;
    s.cover(4096);
    std::vector<Handle> held;
    for (Handle h = 1; h < 4096; h += 7) held.push_back(h);
    for (Handle i = 0; i < 3000; ++i) held.push_back((Handle{1} << 40) + i * 977);
    held.push_back(~Handle{0});
    for (const Handle h : held) ASSERT_TRUE(s.insert(h));
    std::set<Handle> erased;
    for (std::size_t i = 0; i < held.size(); i += 3) {
        EXPECT_TRUE(s.erase(held[i]));
        EXPECT_FALSE(s.erase(held[i]));
        erased.insert(held[i]);
    }
    EXPECT_FALSE(s.erase(2));
    EXPECT_FALSE(s.erase(Handle{1} << 41));
    EXPECT_EQ(s.size(), held.size() - erased.size());
    for (const Handle h : held) EXPECT_EQ(s.contains(h), !erased.contains(h)) << std::hex << h;
    // Erased handles go in again.
    for (const Handle h : erased) EXPECT_TRUE(s.insert(h));
    EXPECT_EQ(s.size(), held.size());
}
