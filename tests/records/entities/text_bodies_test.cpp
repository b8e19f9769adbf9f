#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "records/support/codec_harness.hpp"
#include "io/dwg/records/entities/text_bodies.hpp"

namespace tessark {
namespace {

using test::round_trip;

auto text_codec = [](auto& c, auto& f) { text_fields(c, f); };
auto mtext_codec = [](auto& c, auto& f) { mtext_fields(c, f); };

TEST(TextBodies, TextRoundTripsInEveryVersion) {
    Text t = new_text();
    t.value = "Grundriß";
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
    for (DwgVersion v : test::kAllVersions) {
        TextFields back = round_trip(v, f, text_codec);
        if (v < DwgVersion::AC1015) back.data_flags = f.data_flags;  // no flags byte before AC1015
        EXPECT_EQ(back, f) << display_dwg_version(v);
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
    // default writes flags 0xFF and reads back without an alignment point.
    Text t = new_text();
    t.value = "x";
    const TextFields f = text_to_fields(t, 0);
    EXPECT_EQ(f.data_flags, 0xFF);
    const TextFields back = round_trip(DwgVersion::AC1015, f, text_codec);
    const Text read = text_from_fields(back, EntityCommon{}, {});
    EXPECT_FALSE(read.alignment_point);
    EXPECT_EQ(read.width_factor, 1.0);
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
        return test::write_streams(v, [&](RecordWriteCodec& c) { attribute_fields(c, f, true); }).data->size();
    };
    // AC1024 texts and AC1021 texts both live in the string stream, so the
    // data streams differ by the two version bytes alone.
    EXPECT_EQ(size_of(DwgVersion::AC1024), size_of(DwgVersion::AC1021) + 2);
}

}  // namespace
}  // namespace tessark
