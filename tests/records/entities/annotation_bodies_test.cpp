// The leader, multiline, light and section-symbol records: values the
// readers map and keep, the layout rules of the writers, counts bounded by
// the record's bits (a record whose count cannot fit stays kept with its
// bits), the photometric part of a light, and every fixture record of these
// kinds read as its kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "classes/class_collection.hpp"
#include "io/dwg/records/entities/leader_bodies.hpp"
#include "io/dwg/records/entities/leaders.hpp"
#include "io/dwg/records/entities/light_bodies.hpp"
#include "io/dwg/records/entities/named_entity_fields.hpp"
#include "io/dwg/records/record_type_codes.hpp"
#include "records/support/fixture_records.hpp"
#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

// --- helpers -------------------------------------------------------------------

// A drawing of version `v` whose classes hold LIGHT besides the default ones.
Document drawing(DwgVersion v) {
    Document d = document_for(v);
    ClassRecord c = new_class_record("LIGHT", "AcDbLight");
    c.is_entity = true;
    c.item_class_id = 498;
    add_or_update_class(d.classes, c);
    return d;
}

EntityCommon common_in(const Document& d) {
    EntityCommon c;
    c.handle = 0x200;
    c.owner_handle = model_space(d);
    c.layer = "0";
    return c;
}

// One record of type `code`: the common entity data, then `body`.
ObjectWriter known_record(const Document& d, std::uint16_t code, const std::function<void(RecordWriteCodec&)>& body) {
    ObjectWriter w = writer_for(d);
    const EntityCommon common = common_in(d);
    write_common_entity_data(w, code, common);
    RecordWriteCodec c = record_codec(w);
    body(c);
    finish_object_record(w, common.handle);
    return w;
}

// The one entity a record read back gives.
EntityType only_entity(const DecodeOutput& out) {
    EXPECT_EQ(out.entities.size(), 1u);
    return out.entities.empty() ? EntityType{} : *out.entities.front();
}

// Writes an entity as the production writer does and reads it back.
EntityType written_and_read(const Document& d, EntityType e, bool photometric = false) {
    entity_common_mut(e) = common_in(d);
    ObjectWriter w = writer_for(d);
    write_entity(w, e);
    EXPECT_TRUE(w.not_written.empty());
    return only_entity(read_as_drawing(d, w, photometric));
}

template <class K, class Fields>
K read_fields(const WrittenBody& body, const RecordContext& ctx, Fields&& fields) {
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec c(r, ctx);
    K k{};
    fields(c, k);
    EXPECT_FALSE(c.count_was_bounded());
    return k;
}

// --- leader ----------------------------------------------------------------------

Leader sample_leader() {
    Leader l = new_leader();
    l.vertices = {{1, 2, 0}, {4, 6, 0}, {7, 6, 0}};
    l.origin = {1, 2, 0};
    l.normal = {0, 0, 1};
    l.block_offset = {0.5, 0, 0};
    l.annotation_offset = {0, 0.25, 0};
    l.text_height = 2.5;
    l.text_width = 10;
    l.passthrough_word = 3;
    l.trailing_flags = {true, false};
    l.annotation_handle = 0x2A;
    return l;
}

void leader_body(auto& c, auto& k) {
    Handle style = 0x11;
    leader_fields(c, k, style);
}

// The start of a leader body: leading flag B, annotation type BS, path type BS.
TEST(LeaderBodies, MappedTypesKeepTheStoredValue) {
    struct Case {
        std::int16_t annotation_type, path_type;
        LeaderAnnotationKind kind;
        bool spline;
    };
    const Case cases[] = {
        {7, 1, LeaderAnnotationKind::Text, true},
        {2, 2, LeaderAnnotationKind::BlockReference, false},
        {-1, 0, LeaderAnnotationKind::Text, false},
        {3, -4, LeaderAnnotationKind::None, false},
    };
    const RecordContext ctx = context_for(DwgVersion::AC1015);
    for (const Case& t : cases) {
        SCOPED_TRACE(t.annotation_type);
        Leader l = sample_leader();
        l.annotation_kind = t.kind;
        l.is_spline = t.spline;
        l.stored_annotation_type.stored = t.annotation_type;
        l.stored_path_type.stored = t.path_type;
        const WrittenBody body = write_with(ctx, l, [](auto& c, const auto& k) { leader_body(c, k); });
        const KnownBits start = KnownBits().bits("0").bs(t.annotation_type).bs(t.path_type);
        EXPECT_EQ(bit_text(body.data, start.text().size()), start.text());
        const Leader back = read_fields<Leader>(body, ctx, [](auto& c, auto& k) { leader_body(c, k); });
        EXPECT_EQ(back.annotation_kind, t.kind);
        EXPECT_EQ(back.is_spline, t.spline);
        // A stored value kept only where the mapping does not give it back.
        EXPECT_EQ(back.stored_annotation_type.stored.has_value(),
                  t.annotation_type != static_cast<std::int16_t>(t.kind));
        // Once the model changes, the model's value goes out.
        Leader changed = back;
        changed.annotation_kind = LeaderAnnotationKind::Tolerance;
        const WrittenBody again = write_with(ctx, changed, [](auto& c, const auto& k) { leader_body(c, k); });
        const KnownBits changed_start = KnownBits().bits("0").bs(1);
        EXPECT_EQ(bit_text(again.data, changed_start.text().size()), changed_start.text());
    }
}

// The end point after the points: the stored one, or the first point when
// it is (0, 0, 0); (0, 0, 0) without points. Version rules: the projection
// from AC1014, the gap and the R13/R14 arrowhead block before AC1015, the
// text box up to AC1021.
TEST(LeaderBodies, EndPointAndVersionLayout) {
    for (DwgVersion v : kAllVersions) {
        SCOPED_TRACE(display_dwg_version(v));
        const RecordContext ctx = context_for(v);
        Leader l = sample_leader();
        l.origin = {};
        l.arrowhead_type = 5;
        l.has_hookline = true;
        l.dimension_gap = 0.625;
        l.byblock_color = 7;
        const WrittenBody body = write_with(ctx, l, [](auto& c, const auto& k) { leader_body(c, k); });
        const Leader back = read_fields<Leader>(body, ctx, [](auto& c, auto& k) { leader_body(c, k); });
        EXPECT_EQ(back.origin, l.vertices.front());
        EXPECT_EQ(back.vertices, l.vertices);
        EXPECT_EQ(back.annotation_offset, v >= DwgVersion::AC1014 ? l.annotation_offset : Vector3{});
        const bool legacy = v < DwgVersion::AC1015;
        EXPECT_EQ(back.dimension_gap, legacy ? 0.625 : 0.0);
        EXPECT_EQ(back.arrowhead_type, legacy ? 5 | kLeaderHookLineBit : 0);
        EXPECT_EQ(back.has_hookline, legacy);
        EXPECT_EQ(back.byblock_color, legacy ? 7 : 0);
        EXPECT_EQ(back.text_width, v <= DwgVersion::AC1021 ? 10.0 : new_leader().text_width);
        EXPECT_EQ(back.passthrough_word, 3);
        EXPECT_EQ(back.trailing_flags, l.trailing_flags);
        EXPECT_EQ(back.annotation_handle, 0x2Au);

        Leader bare = new_leader();
        const WrittenBody none = write_with(ctx, bare, [](auto& c, const auto& k) { leader_body(c, k); });
        // B, BS 0, BS 0, BL 0 points, then the end point 3BD (0, 0, 0).
        const KnownBits start = KnownBits().bits("0").bs(0).bs(0).bl(0).bd(0).bd(0).bd(0);
        EXPECT_EQ(bit_text(none.data, start.text().size()), start.text());
    }
}

TEST(LeaderBodies, RecordReadsBackWithItsStyleName) {
    for (DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        Document d = drawing(v);
        Leader l = sample_leader();
        l.dimension_style_name = "Standard";
        const EntityType back = written_and_read(d, EntityType(l));
        ASSERT_TRUE(back.is<Leader>());
        Leader expected = l;
        if (v >= DwgVersion::AC1024) {
            expected.text_height = new_leader().text_height;
            expected.text_width = new_leader().text_width;
        }
        Leader got = *back.get_if<Leader>();
        got.common = expected.common = {};
        EXPECT_EQ(got, expected);
    }
}

// --- multiline ------------------------------------------------------------------

MLine sample_mline(std::size_t lines) {
    MLine m = new_mline();
    m.scale_factor = 2;
    m.start_point = {1, 1, 0};
    m.element_count = lines;
    for (int i = 0; i < 3; ++i) {
        MLineVertex v;
        v.position = {1.0 + i, 1, 0};
        v.direction = {1, 0, 0};
        v.miter_direction = {0, 1, 0};
        for (std::size_t e = 0; e < lines; ++e)
            v.elements.push_back({{0.0, 1.5 + static_cast<double>(e)}, e == 0 ? std::vector<double>{} : std::vector<double>{0.25}});
        m.vertices.push_back(v);
    }
    m.style_handle = 0x33;
    return m;
}

void mline_body(auto& c, auto& k) { MLineDescriptor::fields(c, k); }

// Justification RC and open/closed BS stay mapped in the model (0, 2 as
// they are, else 1; the low four bits); the stored values are written back.
TEST(MLineBodies, MappedValuesKeepTheStoredValue) {
    struct Case {
        std::uint8_t justification;
        std::int16_t open_closed;
        std::uint16_t model_justification, model_flags;
    };
    const Case cases[] = {{5, 3, 1, 3}, {2, 0x1B, 2, 0xB}, {0, 0xF1, 0, 1}, {1, 2, 1, 2}};
    const RecordContext ctx = context_for(DwgVersion::AC1018);
    for (const Case& t : cases) {
        SCOPED_TRACE(static_cast<int>(t.justification));
        MLine m = sample_mline(2);
        m.justification = t.model_justification;
        m.flags = t.model_flags;
        m.stored_justification.stored = t.justification;
        m.stored_flags.stored = t.open_closed;
        const WrittenBody body = write_with(ctx, m, [](auto& c, const auto& k) { mline_body(c, k); });
        const KnownBits start =
            KnownBits().bd(2).byte(t.justification).bd(1).bd(1).bd(0).bd(0).bd(0).bd(1).bs(t.open_closed).byte(2);
        EXPECT_EQ(bit_text(body.data, start.text().size()), start.text());
        const MLine back = read_fields<MLine>(body, ctx, [](auto& c, auto& k) { mline_body(c, k); });
        EXPECT_EQ(back.justification, t.model_justification);
        EXPECT_EQ(back.flags, t.model_flags);
        EXPECT_EQ(back, m);
    }
}

// The number of style lines gives each vertex its entries; without
// vertices the stored number goes out; a style handle of 0 reads as none
// and the writer gives the drawing's current multiline style.
TEST(MLineBodies, LineCountAndStyle) {
    const RecordContext ctx = context_for(DwgVersion::AC1024);
    const MLine two = sample_mline(2);
    const MLine back = read_fields<MLine>(write_with(ctx, two, [](auto& c, const auto& k) { mline_body(c, k); }), ctx,
                                          [](auto& c, auto& k) { mline_body(c, k); });
    ASSERT_EQ(back.vertices.size(), 3u);
    for (const MLineVertex& v : back.vertices) {
        ASSERT_EQ(v.elements.size(), 2u);
        EXPECT_EQ(v.elements[0].parameters, (std::vector<double>{0.0, 1.5}));
        EXPECT_TRUE(v.elements[0].area_fill_parameters.empty());
        EXPECT_EQ(v.elements[1].parameters, (std::vector<double>{0.0, 2.5}));
        EXPECT_EQ(v.elements[1].area_fill_parameters, (std::vector<double>{0.25}));
    }

    MLine empty = new_mline();
    empty.element_count = 4;
    empty.style_handle.reset();
    const WrittenBody body = write_with(ctx, empty, [](auto& c, const auto& k) { mline_body(c, k); });
    const KnownBits layout = KnownBits().bd(1).byte(1).bd(0).bd(0).bd(0).bd(0).bd(0).bd(1).bs(1).byte(4).bs(0);
    expect_stream_bits(body, layout, KnownBits().h(5, 0));
    const MLine none = read_fields<MLine>(body, ctx, [](auto& c, auto& k) { mline_body(c, k); });
    EXPECT_FALSE(none.style_handle.has_value());
    EXPECT_EQ(none.element_count, 4u);

    Document d = drawing(DwgVersion::AC1018);
    d.header.cmlstyle_handle = 0x44;
    MLine written = empty;
    MLineDescriptor::before_write(written, writer_for(d));
    EXPECT_EQ(written.style_handle, std::optional<Handle>(0x44));
    written.style_handle = 0x33;
    MLineDescriptor::before_write(written, writer_for(d));
    EXPECT_EQ(written.style_handle, std::optional<Handle>(0x33));
}

// --- counts that cannot fit -----------------------------------------------------

// A record whose count cannot fit in the bits it has left is kept with its
// bits instead of being read as its kind (nothing is allocated for it).
TEST(AnnotationRecords, CountsThatCannotFitKeepTheRecord) {
    const Document d = drawing(DwgVersion::AC1018);
    struct Case {
        const char* name;
        std::uint16_t code;
        std::function<void(RecordWriteCodec&)> body;
        bool kept;
    };
    auto leader = [](std::int32_t points) {
        return [points](RecordWriteCodec& c) {
            c.b(false);
            c.bs(std::int16_t{0});
            c.bs(std::int16_t{0});
            c.bl(points);
            for (int i = 0; i < 6; ++i) c.bd3(Vector3{});
        };
    };
    // Vertex count and line count as stored, two vertices with `written`
    // entries, each with `parameters` as its parameter count and no values.
    auto mline = [](std::int16_t vertices, std::uint8_t lines, std::int16_t parameters, int written) {
        return [=](RecordWriteCodec& c) {
            c.bd(1.0);
            c.rc(std::uint8_t{1});
            c.bd3(Vector3{});
            c.bd3(Vector3{0, 0, 1});
            c.bs(std::int16_t{1});
            c.rc(lines);
            c.bs(vertices);
            for (int v = 0; v < 2; ++v) {
                for (int i = 0; i < 3; ++i) c.bd3(Vector3{});
                for (int l = 0; l < written; ++l) {
                    c.bs(parameters);
                    c.bs(std::int16_t{0});
                }
            }
        };
    };
    const Case cases[] = {
        {"leader of 100000 points in a short record", 45, leader(100000), true},
        {"leader of 2 points", 45, leader(2), false},
        {"multiline of 30000 vertices", 47, mline(30000, 1, 0, 1), true},
        {"multiline of 255 lines, entries of 1", 47, mline(2, 255, 0, 1), true},
        {"multiline of 255 lines", 47, mline(2, 255, 0, 255), false},
        {"multiline parameter count 20000", 47, mline(2, 1, 20000, 1), true},
        {"multiline of 2 vertices", 47, mline(2, 1, 0, 1), false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        const ObjectWriter w = known_record(d, t.code, t.body);
        const EntityType e = only_entity(read_as_drawing(d, w));
        EXPECT_EQ(e.is<UnknownEntity>(), t.kept);
        if (const auto* u = e.get_if<UnknownEntity>()) {
            ASSERT_TRUE(u->raw_record.has_value());
            EXPECT_EQ(u->dwg_type, t.code);
        }
    }
}

// The section object's vertex lists: a negative count reads none and goes
// on; a count that cannot fit keeps the record.
TEST(AnnotationRecords, SectionObjectVertexCounts) {
    const Document d = drawing(DwgVersion::AC1021);
    auto body = [](std::int32_t vertices, std::int32_t back_line) {
        return [=](RecordWriteCodec& c) {
            c.bl(std::int32_t{1});
            c.bl(std::int32_t{0});
            c.t(std::string("S1"));
            c.bd3(Vector3{0, 0, 1});
            c.bd(3.0);
            c.bd(-1.0);
            c.bs(std::int16_t{50});
            c.cmc(Color::index(3));
            c.bl(vertices);
            for (int i = 0; i < std::max(0, vertices) && i < 2; ++i) c.bd3(Vector3{1.0 + i, 0, 0});
            c.bl(back_line);
            c.bd3(Vector3{0, 5, 0});
            c.h(Handle{0x21}, 5);
        };
    };
    const std::uint16_t code = class_number(d, "SECTIONOBJECT");
    const EntityType negative = only_entity(read_as_drawing(d, known_record(d, code, body(-1, 1))));
    ASSERT_TRUE(negative.is<ExtendedEntity>());
    const auto& s = std::get<SectionObject>(negative.get_if<ExtendedEntity>()->data.value);
    EXPECT_TRUE(s.vertices.empty());
    EXPECT_EQ(s.back_line_vertices, (std::vector<Vector3>{{0, 5, 0}}));
    EXPECT_EQ(s.section_settings_handle, 0x21u);
    EXPECT_EQ(s.name, "S1");

    const EntityType two = only_entity(read_as_drawing(d, known_record(d, code, body(2, 1))));
    ASSERT_TRUE(two.is<ExtendedEntity>());
    EXPECT_EQ(std::get<SectionObject>(two.get_if<ExtendedEntity>()->data.value).vertices.size(), 2u);

    const EntityType huge = only_entity(read_as_drawing(d, known_record(d, code, body(100000, 1))));
    EXPECT_TRUE(huge.is<UnknownEntity>());
}

// A camera record is its view handle alone.
TEST(AnnotationRecords, CameraIsItsViewHandle) {
    const Document d = drawing(DwgVersion::AC1024);
    const EntityType e = only_entity(read_as_drawing(
        d, known_record(d, class_number(d, "CAMERA"), [](RecordWriteCodec& c) { c.h(Handle{0x77}, 5); })));
    ASSERT_TRUE(e.is<ExtendedEntity>());
    EXPECT_EQ(std::get<Camera>(e.get_if<ExtendedEntity>()->data.value).view_handle, 0x77u);
}

// --- section symbol -------------------------------------------------------------

SectionLine sample_section_line() {
    SectionLine s = new_section_line();
    s.view_symbol_value_1 = 1;
    s.style_handle = 0;
    s.symbol_scale = 2;
    s.view_symbol_value_2 = 3;
    s.section_symbol_value = 4;
    s.section_value_1 = 5;
    s.section_value_2 = 6;
    s.segments = {{"", {1, 2, 0}, 0.5, {0, 1, 0}, 1}, {"A", {4, 6, 0}, 0.5, {0, -1, 0}, 2}};
    s.segment_count = 2;
    take_ends_from_segments(s);
    return s;
}

// Two segments, the first without a label: the label of the second, the
// start from the first and the end from the second; the record reads back
// as written in every target.
TEST(SectionLineBodies, SegmentsGiveLabelAndEnds) {
    for (DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        const Document d = drawing(v);
        const SectionLine s = sample_section_line();
        EXPECT_EQ(s.label, "A");
        const EntityType back = written_and_read(d, EntityType(s));
        ASSERT_TRUE(back.is<SectionLine>());
        SectionLine got = *back.get_if<SectionLine>();
        EXPECT_EQ(got.label, "A");
        EXPECT_EQ(got.start_point, (Vector2{1, 2}));
        EXPECT_EQ(got.end_point, (Vector2{4, 6}));
        EXPECT_EQ(got.start_direction_y, 1.0);
        EXPECT_EQ(got.end_direction_y, -1.0);
        got.common = {};
        SectionLine expected = s;
        expected.common = {};
        EXPECT_EQ(got, expected);
    }
}

// A segment count out of range, or one the record cannot hold, keeps the
// record with its bits and notes it.
TEST(SectionLineBodies, BadSegmentCountKeepsTheRecordAndNotes) {
    const Document d = drawing(DwgVersion::AC1027);
    const std::uint16_t code = class_number(d, "SECTIONLINE");
    for (const std::int32_t count : {1000001, -1, 40}) {
        SCOPED_TRACE(count);
        SectionLine s = sample_section_line();
        const ObjectWriter w = known_record(d, code, [&](RecordWriteCodec& c) {
            s.segment_count = 0;
            section_line_fields(c, s);
        });
        // The same record with the count patched: write it again with the
        // count under test and no segments.
        const ObjectWriter bad = known_record(d, code, [&](RecordWriteCodec& c) {
            c.bs(s.view_symbol_value_1);
            c.h(s.style_handle, 5);
            c.bd(s.symbol_scale);
            c.h(s.view_handle, 4);
            c.bs(s.view_symbol_value_2);
            c.bs(s.section_symbol_value);
            c.bl(s.section_value_1);
            c.bl(s.section_value_2);
            c.bl(count);
        });
        EXPECT_TRUE(only_entity(read_as_drawing(d, w)).is<SectionLine>());
        const DecodeOutput out = read_as_drawing(d, bad);
        const EntityType e = only_entity(out);
        ASSERT_TRUE(e.is<UnknownEntity>());
        EXPECT_TRUE(e.get_if<UnknownEntity>()->raw_record.has_value());
        ASSERT_EQ(out.failures.size(), 1u);
        EXPECT_NE(out.failures.front().second.find("SECTIONLINE"), std::string::npos);
    }
}

// --- light ----------------------------------------------------------------------

Light sample_light() {
    Light l = new_light();
    l.name = "Spot1";
    l.light_type = 3;
    l.light_color = Color::index(2);
    l.intensity = 0.75;
    l.position = {1, 2, 3};
    l.target = {1, 2, 0};
    l.attenuation_type = 2;
    l.use_attenuation_limits = true;
    l.attenuation_end_limit = 40;
    l.hotspot_angle = 0.4;
    l.falloff_angle = 0.5;
    l.cast_shadows = true;
    l.shadow_map_size = 256;
    l.shadow_map_softness = 3;
    return l;
}

LightPhotometricData sample_photometry() {
    LightPhotometricData p;
    p.has_web_file = true;
    p.web_file = "lamp.ies";
    p.physical_intensity_method = 1;
    p.physical_intensity = 1500;
    p.illuminance_distance = 1;
    p.lamp_color_type = 1;
    p.lamp_color_temperature = 3200;
    p.lamp_color_preset = 4;
    p.web_rotation = {0, 0, 90};
    p.extended_light_shape = 2;
    p.extended_light_length = 1.25;
    p.extended_light_width = 0.5;
    p.extended_light_radius = 0.125;
    p.web_file_type = 1;
    p.web_symmetry = 2;
    p.has_target_grip = 1;
    p.web_flux = 12;
    p.web_angles = {1, 2, 3, 4, 5};
    p.glyph_display_type = 1;
    return p;
}

// A light without the photometric marker ends after the shadow softness,
// whatever the version; with the marker one bit follows, and the
// photometric values only when that bit is set.
TEST(LightBodies, PhotometricPartOnlyWithTheMarker) {
    for (DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        const RecordContext ctx = context_for(v);
        Light plain = sample_light();
        const WrittenBody base = write_with(ctx, plain, [](auto& c, const auto& k) { light_fields(c, k); });
        // The shadow fields: B cast shadows, BL shadow type, BS map size, RC softness.
        const KnownBits tail = KnownBits().bits("1").bl(0).bs(256).byte(3);
        ASSERT_GE(base.data_bits, tail.text().size());
        EXPECT_EQ(bit_text(base.data, base.data_bits).substr(base.data_bits - tail.text().size()), tail.text());

        plain.has_photometric_data = true;  // without the marker not written
        plain.photometric_data = sample_photometry();
        EXPECT_EQ(write_with(ctx, plain, [](auto& c, const auto& k) { light_fields(c, k); }).data_bits,
                  base.data_bits);

        Light marked = sample_light();
        marked.photometric_marker = true;
        EXPECT_EQ(write_with(ctx, marked, [](auto& c, const auto& k) { light_fields(c, k); }).data_bits,
                  base.data_bits + 1);

        // Read in a drawing whose lighting units are not photometric: no bit
        // is read and the light has no marker.
        const Light back = read_fields<Light>(base, ctx, [](auto& c, auto& k) { light_fields(c, k); });
        EXPECT_FALSE(back.photometric_marker);
        EXPECT_EQ(back, sample_light());
    }
}

// A photometric light (no fixture holds one) written and read back through
// the production writer and dispatch in every target.
TEST(LightBodies, PhotometricLightRoundTripsInEveryTarget) {
    for (DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        const Document d = drawing(v);
        Light l = sample_light();
        l.photometric_marker = true;
        l.has_photometric_data = true;
        l.photometric_data = sample_photometry();
        const EntityType back = written_and_read(d, EntityType(l), true);
        ASSERT_TRUE(back.is<Light>());
        Light got = *back.get_if<Light>();
        got.common = l.common = {};
        EXPECT_EQ(got, l);
        ASSERT_TRUE(got.photometric_data.has_value());
        EXPECT_EQ(got.photometric_data->web_file, "lamp.ies");

        // The marker without photometric data: one bit 0 and nothing else.
        Light bare = sample_light();
        bare.photometric_marker = true;
        const EntityType bare_back = written_and_read(d, EntityType(bare), true);
        ASSERT_TRUE(bare_back.is<Light>());
        EXPECT_TRUE(bare_back.get_if<Light>()->photometric_marker);
        EXPECT_FALSE(bare_back.get_if<Light>()->has_photometric_data);
    }
}

// --- fixtures -------------------------------------------------------------------

// Every leader, multiline and light record of the fixture drawings is read
// as its kind, not kept.
TEST(AnnotationRecords, EveryFixtureRecordIsReadAsItsKind) {
    std::map<std::uint16_t, std::size_t> records, read;
    for_each_fixture_entity({45, 47, 65519}, [&](const ReadDrawing& d, Handle h, std::uint64_t, std::uint16_t code) {
        ++records[code];
        const Document& doc = d.doc();
        const auto at = doc.entity_index.find(h);
        ASSERT_NE(at, doc.entity_index.end()) << d.file << " " << hex_form(h);
        const EntityType& e = *doc.entities[at->second];
        const bool as_kind = code == 45 ? e.is<Leader>() : code == 47 ? e.is<MLine>() : e.is<Light>();
        if (as_kind)
            ++read[code];
        else
            ADD_FAILURE() << d.file << " " << hex_form(h) << " code " << code << " not read as its kind";
    });
    std::printf("leaders %zu, multilines %zu, lights %zu\n", records[45], records[47], records[65519]);
    EXPECT_EQ(records[45], 3u);
    EXPECT_GE(records[47], 8u);
    EXPECT_GE(records[65519], 7u);
    EXPECT_EQ(read, records);
}

}  // namespace
