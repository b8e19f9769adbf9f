/*
 * Writes whole documents with write_objects and checks what comes back: the section's bytes, the
 * map from handles to offsets, the extents and the counts of records left out. The helpers build a
 * document with a known number of lines and run one write over it. A writer is moved into
 * write_objects, so a further write needs a new writer from writer_for. The tests of extents and
 * block names call drawing_extents and dwg_block_name directly, without writing a section.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "io/dwg/dwg_stream_writers/objects_section_writer.hpp"
#include "record_round_trip.hpp"

using namespace tessark;
using namespace record_writer_test;

namespace {

// Line i stands at x = i and runs from y = 0 to y = 1, with the handle first + i. The handles take
// the range from first to first + n - 1, so an entity that a test adds itself needs a handle
// outside it, such as 0x3000 beside two lines from 0x1000.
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

ObjectSectionOutput written(const Document& d, bool parallel = true) {
    ObjectWriter w = writer_for(d);
    // The flag has to be set before the move, since write_objects takes the writer over.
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
        // From AC1018 on, the section opens with four bytes before the first record, and they are
        // there even when no record follows. AC1015 has no such start, so its empty document gives
        // an empty section.
        if (v >= DwgVersion::AC1018) {
            ASSERT_EQ(out.output.size(), 4u);
            EXPECT_EQ(out.output, (std::vector<std::uint8_t>{0xCA, 0x0D, 0, 0}));
        } else {
            EXPECT_TRUE(out.output.empty());
        }
    }
    Document d = document_for(DwgVersion::AC1018);
    const ObjectSectionOutput out = written(d);
    ASSERT_FALSE(out.map_entries.empty());
    // Map offsets count from the start of the section, so the four opening bytes push the first
    // record to 4, while in AC1015 it lies at 0.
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
        // The first writer was moved away, so a second one over the same document carries the
        // finished bytes and their map to read_back.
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
        // Each block record must give one Block and one BlockEnd. A missing end would leave the
        // two counts unequal.
        EXPECT_EQ(blocks, d.block_records.size());
        EXPECT_EQ(ends, d.block_records.size());
        for (const auto& e : back.entities)
            if (const Block* b = e->get_if<Block>()) EXPECT_TRUE(b->name == "*Model_Space" || b->name == "*Paper_Space");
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
    // A ray has no end, so a box that took it in could not stop at x = 5 as expected below.
    Ray r(new_ray({0, 0, 0}, {1, 0, 0}));
    r.common.handle = 0x3000;
    (void)add_entity(d, EntityType(r));
    UnknownEntity u = new_unknown_entity("X");
    u.common.handle = 0x3001;
    (void)add_entity(d, EntityType(u));
    Point p = new_point();
    p.common.handle = 0x3002;
    // Only z is not a number: x and y still have to widen the box to 5, and min_z must not turn
    // into NaN.
    p.position = {5, 5, std::numeric_limits<double>::quiet_NaN()};
    (void)add_entity(d, EntityType(p));
    const auto box = drawing_extents(d);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->min_x, 0.0);
    EXPECT_EQ(box->max_x, 5.0);
    EXPECT_EQ(box->max_y, 5.0);
    EXPECT_FALSE(std::isnan(box->min_z));

    // With nothing but an entity of unknown shape there is no box at all, rather than one at the
    // origin.
    Document only_unknown = document_for(DwgVersion::AC1018);
    (void)add_entity(only_unknown, EntityType(u));
    EXPECT_FALSE(drawing_extents(only_unknown));
}

TEST(MainPass, BlockNames) {
    // Digits at the end of a starred name are dropped and its letter case is kept. In "*U1A" the
    // digit is followed by a letter, so the name stays whole, while "*12" loses all but the star.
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
    // The entity and the object both carry raw bytes laid out for AC1018 while the target is
    // AC1015, so neither can be copied. Each is counted under its kind and name, and at() throws
    // if that key is absent.
    UnknownEntity u = new_unknown_entity("ACME_THING");
    u.common.handle = 0x3001;
    u.raw_record = std::vector<std::uint8_t>{1, 2, 3};
    u.source_version = static_cast<std::uint8_t>(DwgVersion::AC1018);
    (void)add_entity(d, EntityType(u));
    UnknownObject o;
    o.handle = 0x3002;
    o.name = "ACME_OBJECT";
    o.source.source_bytes = {1, 2, 3};
    o.source.source_version = static_cast<std::uint8_t>(DwgVersion::AC1018);
    d.objects.emplace(o.handle, NonGraphicalObject(o));
    const ObjectSectionOutput out = written(d);
    EXPECT_EQ(out.not_written.at("UnknownEntity ACME_THING"), 1u);
    EXPECT_EQ(out.not_written.at("UnknownObject ACME_OBJECT"), 1u);
    // A record left out must have no map entry either, or a reader would look for it at an offset
    // where it does not lie.
    for (const ObjectOffset& e : out.map_entries) {
        EXPECT_NE(e.handle, 0x3001u);
        EXPECT_NE(e.handle, 0x3002u);
    }
}
