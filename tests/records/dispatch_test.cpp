/*
 * Builds single records bit by bit, decodes them through the dispatch and checks what lands in the
 * entity and object lists. A test sets common fields, lets a builder lay them out for one version
 * with an optional body after them, and hands the section to the decoder with the same type
 * number. The type number is therefore given twice, and the two must agree. Name lookups go in
 * separately, and the last test calls framing and decoding itself because its records may not
 * frame at all.
 */
#include <gtest/gtest.h>

#include "entities/entity.hpp"
#include "records/support/record_builder.hpp"

using namespace tessark;
using namespace records_test;

namespace {

// Starting fields for the entity records here: entity mode 2, so no owner has to be given, and
// layer handle 0x10, which has a name only where a test puts one in the lookups.
EntityCommonFields mode2() {
    EntityCommonFields f;
    f.entity_mode = 2;
    f.layer = 0x10;
    return f;
}

// The count check does not stop the test; with no entity, at(0) throws. The reference points into
// `out`, so on a temporary result it lasts only to the end of the full expression, and a caller
// that needs it longer must copy it.
const EntityCommon& only_common(const DecodeOutput& out) {
    EXPECT_EQ(out.entities.size(), 1u);
    return entity_common(*out.entities.at(0));
}

}  // namespace

// A type with no entity kind must not be lost: it gets a name made from its number and keeps its
// raw record and source version.
TEST(RecordDispatch, TypeNineIsAnUnknownEntity) {
    const auto s = entity_section(DwgVersion::AC1018, 9, 0x40, mode2());
    const DecodeOutput out = decode_one(s, 9);
    ASSERT_EQ(out.entities.size(), 1u);
    const auto* u = out.entities[0]->get_if<UnknownEntity>();
    ASSERT_TRUE(u);
    EXPECT_EQ(u->name, "DWG_TYPE_9");
    EXPECT_EQ(u->dwg_type, 9);
    EXPECT_TRUE(u->raw_record && !u->raw_record->empty());
    EXPECT_EQ(u->source_version, static_cast<std::uint8_t>(DwgVersion::AC1018));
}

TEST(RecordDispatch, TableRecordsLeaveNothing) {
    const auto s = entity_section(DwgVersion::AC1018, 50, 0x40, mode2());
    const DecodeOutput out = decode_one(s, 50);
    EXPECT_TRUE(out.entities.empty());
    EXPECT_TRUE(out.objects.empty());
}

// Mode 2 gives owner 0x1F and mode 1 gives 0x1E, neither of them set by the test; only mode 0
// takes the owner from the record, here 0x77.
TEST(RecordDispatch, EntityModeTwoIsOwnedByModelSpace) {
    const auto s = entity_section(DwgVersion::AC1015, 19, 0x40, mode2());
    EXPECT_EQ(only_common(decode_one(s, 19)).owner_handle, 0x1Fu);
    EntityCommonFields one = mode2();
    one.entity_mode = 1;
    EXPECT_EQ(only_common(decode_one(entity_section(DwgVersion::AC1015, 19, 0x40, one), 19)).owner_handle, 0x1Eu);
    EntityCommonFields zero = mode2();
    zero.entity_mode = 0;
    zero.owner = 0x77;
    EXPECT_EQ(only_common(decode_one(entity_section(DwgVersion::AC1015, 19, 0x40, zero), 19)).owner_handle, 0x77u);
}

TEST(RecordDispatch, LayerAndLineTypeNames) {
    RecordLookups l;
    l.layer_names[0x10] = "Walls";
    l.line_type_names[0x14] = "DASHED";
    for (const DwgVersion v : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1024}) {
        EntityCommonFields f = mode2();
        EXPECT_EQ(only_common(decode_one(entity_section(v, 19, 0x40, f), 19, l)).layer, "Walls");
        // Handle 0x11 is missing from the lookups, so the layer falls back to "0". It stays set
        // for the line type checks below, as `f` is changed step by step.
        f.layer = 0x11;
        EXPECT_EQ(only_common(decode_one(entity_section(v, 19, 0x40, f), 19, l)).layer, "0");
        // Flags 3 mean that the line type comes from its own handle; flags 1 and 2 below give
        // fixed names without one.
        f.line_type_flags = 3;
        f.line_type = 0x14;
        EXPECT_EQ(only_common(decode_one(entity_section(v, 19, 0x40, f), 19, l)).line_type, "DASHED");
        f.line_type = 0x15;
        // Copied, since two checks follow and the decoded output is gone after this statement. An
        // unknown line type gives an empty name but keeps its handle, so the reference is not
        // lost.
        const EntityCommon unknown = only_common(decode_one(entity_section(v, 19, 0x40, f), 19, l));
        EXPECT_EQ(unknown.line_type, "");
        EXPECT_EQ(unknown.line_type_handle, std::optional<Handle>(0x15));
        if (v == DwgVersion::AC1014) continue;
        f.line_type_flags = 1;
        EXPECT_EQ(only_common(decode_one(entity_section(v, 19, 0x40, f), 19, l)).line_type, "ByBlock");
        f.line_type_flags = 2;
        EXPECT_EQ(only_common(decode_one(entity_section(v, 19, 0x40, f), 19, l)).line_type, "Continuous");
    }
}

TEST(RecordDispatch, LineWeightIndexes) {
    struct Case {
        std::uint8_t index;
        LineWeight weight;
    };
    for (const Case c : {Case{28, LineWeight::by_layer()}, Case{31, LineWeight::default_weight()},
                         Case{22, LineWeight::of(200)}, Case{30, LineWeight::by_block()}}) {
        EntityCommonFields f = mode2();
        f.line_weight_index = c.index;
        EXPECT_EQ(only_common(decode_one(entity_section(DwgVersion::AC1018, 19, 0x40, f), 19)).line_weight, c.weight);
    }
    // R13/R14 records have no index: the value 0.
    EXPECT_EQ(only_common(decode_one(entity_section(DwgVersion::AC1014, 19, 0x40, mode2()), 19)).line_weight,
              LineWeight::of(0));
}

TEST(RecordDispatch, Face3DFlags) {
    // R2000, both bits 1: RD x, RD y, nine DD, no flags.
    const auto s = entity_section(DwgVersion::AC1015, 28, 0x40, mode2(), [](RecordWriteCodec& c) {
        c.b(true);
        c.b(true);
        c.rd(1.0);
        c.rd(2.0);
        // Nine values are three corners of three coordinates. Each default repeats the corner
        // before it, so (1, 2, 0) carries through to the fourth corner.
        for (int i = 0; i < 9; ++i) c.data().write_bit_pair(0);  // DD: the default
    });
    const DecodeOutput out = decode_one(s, 28);
    ASSERT_EQ(out.entities.size(), 1u);
    const Face3D& f = *out.entities[0]->get_if<Face3D>();
    EXPECT_EQ(f.invisible_edges, 0);
    EXPECT_EQ(f.first_corner, (Vector3{1, 2, 0}));
    EXPECT_EQ(f.fourth_corner, (Vector3{1, 2, 0}));

    const auto t = entity_section(DwgVersion::AC1014, 28, 0x40, mode2(), [](RecordWriteCodec& c) {
        for (int i = 0; i < 4; ++i) c.bd3(Vector3{1, 2, 3});
        // Only the edge bits may survive: 0x010F must come back as 0x0F, with the 0x0100 bit
        // dropped.
        c.bs(std::int16_t{0x010F});
    });
    EXPECT_EQ(decode_one(t, 28).entities.at(0)->get_if<Face3D>()->invisible_edges, 0x0F);
}

TEST(RecordDispatch, ShapeNumberAndStyle) {
    const auto s = entity_section(DwgVersion::AC1018, 33, 0x40, mode2(), [](RecordWriteCodec& c) {
        for (int i = 0; i < 3; ++i) c.bd(0.0);
        for (int i = 0; i < 5; ++i) c.bd(1.0);
        c.bs(std::int16_t{-1});
        c.bd3(Vector3{0, 0, 1});
        // A stored handle of 0 is expected back as a present value of 0, not as an empty optional.
        c.h(Handle{0}, 5);
    });
    const DecodeOutput out = decode_one(s, 33);
    const Shape& sh = *out.entities.at(0)->get_if<Shape>();
    EXPECT_EQ(static_cast<std::int16_t>(sh.shape_number), -1);
    EXPECT_EQ(sh.shape_file_handle, std::optional<Handle>(0));
}

TEST(RecordDispatch, ObjectsWithoutReaderAreKeptWithTheirBytes) {
    // A class number without a class, and a fixed-range code without a row.
    for (const std::uint16_t code : {std::uint16_t{612}, std::uint16_t{100}}) {
        MergedStreamWriter m(FormatFamily::AC18, DwgVersion::AC1018, Encoding::Windows1252);
        m.data.write_object_type(code);
        m.reserve_size_field();
        m.data.write_handle_reference(0, 0x40);
        m.data.write_bit_short(0);
        // The owner goes to the handle stream, apart from the data stream, so its place among
        // these calls does not change the bits; the order within each stream does.
        m.handles.write_handle_reference(4, 0x0C);
        m.data.write_bit_long(0);
        m.data.write_bit(true);
        const auto bytes = m.merge_streams();
        const auto s = section_of(with_prefix(bytes, DwgVersion::AC1018), DwgVersion::AC1018);
        const DecodeOutput out = decode_one(s, code);
        ASSERT_EQ(out.objects.size(), 1u);
        const auto* u = out.objects[0].second.get_if<UnknownObject>();
        ASSERT_TRUE(u);
        EXPECT_EQ(u->name, "DWG_OBJ_" + std::to_string(code));
        EXPECT_EQ(u->source.source_bytes, bytes);
        EXPECT_EQ(u->owner_handle, 0x0Cu);
    }
    RecordClassMaps none;
    // The number is printed as a signed 16-bit value: 40000 - 65536 = -25536.
    EXPECT_EQ(class_name_for_type(none, 40000), "DWG_OBJ_-25536");
}

TEST(RecordDispatch, DamagedRecordsNeverCrash) {
    // Every prefix of real-looking records and flipped size bytes: framing
    // either fails or the record is decoded into something, under the
    // sanitizers without any read outside the buffers.
    for (const DwgVersion v : {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021,
                               DwgVersion::AC1024, DwgVersion::AC1027}) {
        for (const std::uint16_t type : {std::uint16_t{19}, std::uint16_t{34}, std::uint16_t{498}, std::uint16_t{499},
                                         std::uint16_t{9}, std::uint16_t{600}}) {
            EntityCommonFields f = mode2();
            f.graphics = std::vector<std::uint8_t>(20, 0xAB);
            f.reactors = {1, 2, 3};
            // One body serves all six types, whatever layout their readers expect, so readers also
            // meet fields that are not theirs.
            const auto s = entity_section(v, type, 0x40, f, [](RecordWriteCodec& c) {
                for (int i = 0; i < 40; ++i) c.bd(i * 1.5);
                c.t(std::string("some text"));
            });
            const std::vector<std::uint8_t> whole = *s.data;
            for (std::size_t cut = 1; cut <= whole.size(); cut += 3) {
                // The prefix is a vector of its own, so a read past the cut cannot quietly land on
                // the rest of `whole`.
                std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
                auto sec = section_of(part, v);
                if (auto fr = read_object_record(sec, 0)) {
                    DecodeOutput out;
                    RecordReadContext ctx{&sec, nullptr, nullptr, false};
                    read_object(ctx, CatalogEntry{0x40, 0, type, type}, std::move(fr->reader), out);
                }
            }
            for (std::size_t at = 0; at < whole.size(); ++at) {
                for (const std::uint8_t x : {std::uint8_t{0xFF}, std::uint8_t{0x80}, std::uint8_t{0x00}}) {
                    std::vector<std::uint8_t> bad = whole;
                    bad[at] = x;
                    auto sec = section_of(bad, v);
                    if (auto fr = read_object_record(sec, 0)) {
                        DecodeOutput out;
                        RecordReadContext ctx{&sec, nullptr, nullptr, false};
                        read_object(ctx, CatalogEntry{0x40, 0, type, type}, std::move(fr->reader), out);
                        // One record gives at most one entity or object; none is allowed, as
                        // damage may leave nothing to keep.
                        EXPECT_LE(out.entities.size() + out.objects.size(), 1u);
                    }
                }
            }
        }
    }
}
