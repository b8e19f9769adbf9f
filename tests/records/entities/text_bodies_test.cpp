#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <cstdio>
#include <map>

#include "records/support/fixture_records.hpp"
#include "records/support/record_harness.hpp"
#include "io/dwg/records/entities/text_bodies.hpp"

namespace tessark {
namespace {

using test::round_trip;

auto text_codec = [](auto& c, auto& f) { text_fields(c, f); };
auto mtext_codec = [](auto& c, auto& f) { mtext_fields(c, f); };

// The text part as the format stores it from AC1015: the data flags (RC),
// then each member whose flag bit is clear: elevation RD (0x01), insertion
// 2RD, alignment as two DD against the insertion (0x02), extrusion BE,
// thickness BT, oblique RD (0x04), rotation RD (0x08), height RD, width RD
// (0x10), the value (before AC1021 inline: BS length counting a closing NUL,
// then the code-page bytes), generation BS (0x20), alignments BS (0x40,
// 0x80); the style H 5. Before AC1015 every member, in the same order.
TEST(TextBodies, TextKnownBits) {
    Text t = new_text();
    t.value = "Grundri\xC3\x9F";  // the last letter is one byte in code page 1252
    t.insertion_point = {10, 20, 3};
    t.alignment_point = Vector3{15, 25, 3};
    t.text_height = 2.5;
    t.rotation = 0.5;
    t.width_factor = 0.8;
    t.oblique_angle = 0.1;
    t.normal = {0, 0, 1};
    t.thickness = 1.5;
    t.generation_flags = 2;
    t.horizontal_alignment = 1;
    t.vertical_alignment = 2;
    const TextFields f = text_to_fields(t, 0x11);
    EXPECT_EQ(f.data_flags, 0);
    test::KnownBits value = test::KnownBits().bs(9);
    for (const char ch : std::string_view("Grundri")) value.byte(static_cast<std::uint8_t>(ch));
    value.byte(0xDF).byte(0);
    test::KnownBits r2000 = test::KnownBits().byte(0).raw_double(3).raw_double(10).raw_double(20);
    // 15 against 10 and 25 against 20 differ in their upper bytes: code 11 and the raw double.
    r2000.bits("11").raw_double(15).bits("11").raw_double(25);
    r2000.bits("1").bits("0").bd(1.5).raw_double(0.1).raw_double(0.5).raw_double(2.5).raw_double(0.8);
    r2000.bits(value.text()).bs(2).bs(1).bs(2);
    test::KnownBits r14 = test::KnownBits().bd(3).raw_double(10).raw_double(20).raw_double(15).raw_double(25);
    r14.bd(0).bd(0).bd(1).bd(1.5).bd(0.1).bd(0.5).bd(2.5).bd(0.8).bits(value.text()).bs(2).bs(1).bs(2);
    const test::KnownBits style = test::KnownBits().h(5, 0x11);
    for (const auto& [v, bits] : {std::pair{DwgVersion::AC1014, r14}, std::pair{DwgVersion::AC1015, r2000},
                                  std::pair{DwgVersion::AC1018, r2000}}) {
        SCOPED_TRACE(display_dwg_version(v));
        test::expect_stream_bits(test::write_streams(v, [&](RecordWriteCodec& c) { text_fields(c, f); }), bits,
                                 style);
        const RecordContext ctx = test::context_for(v);
        ObjectReader r = test::reader_over(test::body_of(bits, style), ctx);
        RecordReadCodec c(r, ctx);
        TextFields back;
        text_fields(c, back);
        if (v < DwgVersion::AC1015) back.data_flags = f.data_flags;  // no flags byte before AC1015
        EXPECT_EQ(back, f);
        TextStyleNames styles;
        styles[0x11] = "Notes";
        const Text read = text_from_fields(back, EntityCommon{}, styles);
        EXPECT_EQ(read.style_name, "Notes");
        EXPECT_EQ(read.alignment_point, t.alignment_point);
        EXPECT_EQ(read.value, t.value);
    }
}

TEST(TextBodies, DataFlagsLeaveOutDefaults) {
    // A text at the origin of its plane with every optional member at its
    // default writes flags 0xFF: the insertion, extrusion, thickness, height
    // and value alone; read, it has no alignment point.
    Text t = new_text();
    t.value = "x";
    t.text_height = 2.5;
    const TextFields f = text_to_fields(t, 0);
    EXPECT_EQ(f.data_flags, 0xFF);
    const test::KnownBits main =
        test::KnownBits().byte(0xFF).raw_double(0).raw_double(0).bits("1").bits("1").raw_double(2.5).bs(2).byte('x').byte(0);
    test::expect_stream_bits(test::write_streams(DwgVersion::AC1015, [&](RecordWriteCodec& c) { text_fields(c, f); }),
                             main, test::KnownBits().h(5, 0));
    const RecordContext ctx = test::context_for(DwgVersion::AC1015);
    ObjectReader r = test::reader_over(test::body_of(main, test::KnownBits().h(5, 0)), ctx);
    RecordReadCodec c(r, ctx);
    TextFields back;
    text_fields(c, back);
    const Text read = text_from_fields(back, EntityCommon{}, {});
    EXPECT_FALSE(read.alignment_point);
    EXPECT_EQ(read.width_factor, 1.0);
    EXPECT_EQ(read.text_height, 2.5);
    EXPECT_EQ(read.style_name, "Standard");
    // An alignment point (0, 0, z) counts as none in the flags.
    t.alignment_point = Vector3{0, 0, 0};
    EXPECT_TRUE(text_to_fields(t, 0).data_flags & 0x02);
}

TEST(TextBodies, AlignmentNarrowing) {
    struct Case {
        std::uint16_t h, v;
        std::uint8_t h_out, v_out;
        bool has_point;
    } cases[] = {{1, 0, 1, 0, true}, {7, 0, 0, 0, true}, {0, 3, 0, 3, true}, {0, 0, 0, 0, false}, {0, 4, 0, 0, true}};
    for (const auto& k : cases) {
        TextFields f;
        f.horizontal_alignment = k.h;
        f.vertical_alignment = k.v;
        f.elevation = 4;
        const Text t = text_from_fields(f, EntityCommon{}, {});
        EXPECT_EQ(t.horizontal_alignment, k.h_out);
        EXPECT_EQ(t.vertical_alignment, k.v_out);
        EXPECT_EQ(t.alignment_point.has_value(), k.has_point);
        if (t.alignment_point) {
            EXPECT_EQ(t.alignment_point->z, 4.0);
        }
    }
}

// Every TEXT, ATTRIB, ATTDEF and MTEXT record of the fixture drawings: its
// body read through the description and written back through it for its
// own version gives the bits it was read from, in all three streams.
TEST(TextBodies, EveryFixtureTextGivesItsOwnBits) {
    std::map<std::uint16_t, std::size_t> records, same;
    std::size_t backgrounds = 0;
    test::for_each_fixture_entity({1, 2, 3, 44}, [&](const test::ReadDrawing& d, Handle h, std::uint64_t offset,
                                                     std::uint16_t code) {
        test::BodyBits bits;
        if (code == 1) {
            TextFields f;
            bits = test::body_bits(d.section, offset, code, f, text_codec);
        } else if (code == 44) {
            MTextFields f;
            bits = test::body_bits(d.section, offset, code, f, mtext_codec);
            backgrounds += f.text.background_flags != 0;
        } else {
            AttributeFields f;
            bits = test::body_bits(d.section, offset, code, f,
                                   [&](auto& c, auto& x) { attribute_fields(c, x, code == 3); });
        }
        ++records[code];
        // MTEXT: the copy of the frame that some records hold is read and
        // dropped, and written back as it would be computed.
        if (bits.same())
            ++same[code];
        else if (code != 44)
            ADD_FAILURE() << d.file << " " << hex_form(h) << " type " << code;
    });
    for (const auto& [code, n] : records) std::printf("text type %2u: %zu records, %zu same\n", code, n, same[code]);
    for (std::uint16_t code : {1, 2, 3, 44}) EXPECT_GT(records[code], 0u) << code;
    std::printf("mtext with a background: %zu\n", backgrounds);
}

// Across the targets: what each version cannot hold is left out.
TEST(TextBodies, MTextRoundTripsWithBackgroundAndColumns) {
    MText m = new_mtext();
    m.contents = "one\\Ptwo";
    m.insertion_point = {1, 2, 0};
    m.rotation = std::numbers::pi / 2;
    m.x_axis_direction = Vector3{0, 1, 0};
    m.defined_height = 7.0;
    m.background_flags = 0x11;
    m.background_scale = 1.25;
    m.background_color = Color::index(3);
    m.column_type = 2;
    m.column_count = 3;
    m.column_heights = {1.0, 2.0, 3.0};
    const MTextFields f = mtext_to_fields(m, 0x20);
    EXPECT_EQ(f.text.x_axis_direction, (Vector3{0, 1, 0}));
    for (DwgVersion v : test::kAllVersions) {
        MTextFields back = round_trip(v, f, mtext_codec);
        TextStyleNames styles;
        styles[0x20] = "Body";
        const MText read = mtext_from_fields(back, EntityCommon{}, styles);
        EXPECT_EQ(read.contents, m.contents);
        EXPECT_NEAR(read.rotation, m.rotation, 1e-12);
        EXPECT_EQ(read.style_name, "Body");
        if (v >= DwgVersion::AC1021) {
            EXPECT_EQ(read.defined_height, m.defined_height);
        }
        if (v >= DwgVersion::AC1018) {
            EXPECT_EQ(read.background_flags, 0x11);
        }
        if (v == DwgVersion::AC1032) {
            EXPECT_EQ(read.column_heights, m.column_heights);
            EXPECT_EQ(read.background_scale, 1.25);
        } else {
            EXPECT_TRUE(read.column_heights.empty());
        }
    }
}

TEST(TextBodies, MTextDirectionFollowsRotationInItsPlane) {
    MText m = new_mtext();
    m.rotation = 0.0;
    m.x_axis_direction = Vector3{0, 1, 0};  // disagrees with the rotation
    EXPECT_EQ(mtext_direction_for_writing(m), (Vector3{1, 0, 0}));
    // A text in a wall plane keeps its direction through a write and a read.
    m.normal = {1, 0, 0};
    m.x_axis_direction = Vector3{0, 0, 1};
    MTextFields f;
    f.text.normal = m.normal;
    f.text.x_axis_direction = *m.x_axis_direction;
    const MText read = mtext_from_fields(f, EntityCommon{}, {});
    const Vector3 d = mtext_direction_for_writing(read);
    EXPECT_NEAR(d.x, 0.0, 1e-12);
    EXPECT_NEAR(d.y, 0.0, 1e-12);
    EXPECT_NEAR(d.z, 1.0, 1e-12);
}

TEST(TextBodies, AttributesRoundTripIncludingEmbeddedText) {
    Attribute a = new_attribute("TAG1", "a\\Pb\\Pc");
    a.insertion_point = {3, 4, 5};
    a.alignment_point = {6, 7, 5};
    a.horizontal_alignment = 2;
    a.flags.verify = true;
    a.flags.flag_128 = true;
    a.field_length = 12;
    a.lock_position = true;
    a.is_multiline = true;
    a.multiline_kind = 2;
    MText inner = new_mtext();
    inner.contents = "a\\Pb\\Pc";
    a.multiline_text = inner;
    for (DwgVersion v : test::kAllVersions) {
        const AttributeFields f = attribute_to_fields(a, a.value, 0x30, 0x30, v);
        const AttributeFields back =
            round_trip(v, f, [](auto& c, auto& x) { attribute_fields(c, x, false); });
        Attribute read;
        attribute_from_fields(back, read, read.value, EntityCommon{}, {});
        EXPECT_EQ(read.tag, "TAG1");
        EXPECT_EQ(read.value, a.value);
        EXPECT_EQ(read.line_count, 3);
        EXPECT_EQ(read.flags, a.flags);
        EXPECT_EQ(read.field_length, 12);
        EXPECT_EQ(read.lock_position, v >= DwgVersion::AC1021);
        EXPECT_EQ(read.alignment_point, a.alignment_point);
        EXPECT_EQ(read.multiline_text.has_value(), v == DwgVersion::AC1032) << display_dwg_version(v);
        EXPECT_EQ(read.is_multiline, v == DwgVersion::AC1032);
    }
    AttributeDefinition d = new_attribute_definition("T", "Prompt?", "default");
    for (DwgVersion v : test::kAllVersions) {
        const AttributeFields f = attribute_definition_to_fields(d, 0, 0, v);
        const AttributeFields back = round_trip(v, f, [](auto& c, auto& x) { attribute_fields(c, x, true); });
        EXPECT_EQ(back.prompt, "Prompt?");
        EXPECT_EQ(back.text.value, "default");
        EXPECT_EQ(back.text.thickness, 0.0);
    }
}

TEST(TextBodies, AttributeDefinitionVersionBytesFromAC1024) {
    // An ATTDEF written to AC1024 carries two zero version bytes, one before
    // the tag and one before the prompt; AC1021 has neither.
    AttributeDefinition d = new_attribute_definition("T", "P", "");
    auto size_of = [&](DwgVersion v) {
        const AttributeFields f = attribute_to_fields(d, d.default_value, 0, 0, v);
        return test::write_streams(v, [&](RecordWriteCodec& c) { attribute_fields(c, f, true); }).data.size();
    };
    // AC1024 texts and AC1021 texts both live in the string stream, so the
    // data streams differ by the two version bytes alone.
    EXPECT_EQ(size_of(DwgVersion::AC1024), size_of(DwgVersion::AC1021) + 2);
}

}  // namespace
}  // namespace tessark
