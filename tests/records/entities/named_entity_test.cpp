// The extended entities through the production reader and writer: each
// inner kind stored under its class is read from records of known bits by
// the row of its class and written back with the same bits; records that a
// row does not read exactly stay kept; the kept records are copied into
// their own version; the OLEFRAME record reads back through the dispatch.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "classes/class_collection.hpp"
#include "compound_file/stream_chunk.hpp"
#include "document/unicode_upper.hpp"
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "io/dwg/records/record_type_codes.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/records/entities/named_entities.hpp"
#include "io/dwg/records/entities/named_entity_fields.hpp"
#include "io/dwg/records/entities/text_bodies.hpp"
#include "records/support/fixture_records.hpp"
#include "records/support/record_round_trip.hpp"

using namespace tessark;
using namespace record_writer_test;

namespace {

using Value = ExtendedEntityData::Value;

// Opens the record at `offset` of the writer's output, reads its common
// entity data and hands the type code and a codec standing at the body to `body`.
void open_body(const ObjectWriter& w, std::size_t offset,
               const std::function<void(std::uint16_t, RecordReadCodec&)>& body) {
    // Failed assertions here return from this helper alone, because ASSERT macros do a plain
    // return. The caller carries on with `body` never called, so it has to notice the missing
    // result itself.
    ObjectSectionContext s;
    s.data = share_bytes(w.output);
    s.version = w.version;
    s.family = w.family;
    auto f = read_object_record(s, offset);
    ASSERT_TRUE(f);
    // The context takes the writer's own version and encoding, so the codec follows the same
    // version branches when reading as were taken when writing.
    RecordContext ctx = make_record_context(w.version, w.ctx.encoding);
    ObjectReader& reader = f->reader;
    // The order matters: handle and extended data come first in the stream, then the common entity
    // data, and only after both does the reader stand at the first bit of the body. The decoded
    // values are dropped; the calls are made for the reader's position.
    RecordStart start = read_handle_and_extended_data(w.family, reader, f->type);
    (void)decode_common_entity_data(reader, ctx, f->type, std::move(start), EntityCommonInputs{});
    // The codec works on a reader that lives inside `f`, so `body` may use it during the call but
    // must not keep it.
    RecordReadCodec c(reader, ctx);
    body(f->type, c);
}

// A drawing of version `v` whose classes hold every inner kind's class (the
// default classes lack the layout print configuration and mark no format
// record as an entity).
Document drawing(DwgVersion v) {
    Document d = document_for(v);
    for (const char* name : {"LAYOUTPRINTCONFIG", "Format", "GEOPOSITIONMARKER"}) {
        const std::string n = name;
        // The second name matters as much as the first: a row can also be found by it alone, as
        // the rows test does with the layout print configuration.
        ClassRecord c = new_class_record(name, n == "Format"              ? "mcsDbObjectFormat"
                                               : n == "GEOPOSITIONMARKER" ? "AcDbGeoPositionMarker"
                                                                          : "CAcLayoutPrintConfig");
        // The type code of a class-numbered record leads to its class, and the fixture test below
        // passes over numbers that are not entity classes. The mark is therefore set by hand for
        // these three.
        c.is_entity = true;
        c.item_class_id = 498;
        add_or_update_class(d.classes, c);
    }
    return d;
}

// The drawing must hold a text style named Standard, since the lookup result is dereferenced at
// once.
Handle standard_style(const Document& d) { return d.text_styles.get("Standard")->handle; }

// Wraps an inner value in an entity with the smallest common data the tests need. Callers pass
// handle 0x200 and the model space as owner, and later compare the entity read back with these
// two, so a change here must be followed in those checks.
ExtendedEntity extended(Value value, Handle h, Handle owner) {
    ExtendedEntity e;
    e.common.handle = h;
    e.common.owner_handle = owner;
    e.common.layer = "0";
    e.data.value = std::move(value);
    return e;
}

// One record of the class `class_name`: the common entity data as the writer
// frames it, then `body` written bit by bit.
ObjectWriter known_record(const Document& d, std::string_view class_name,
                          const std::function<void(RecordWriteCodec&)>& body) {
    ObjectWriter w = writer_for(d);
    const ClassRecord* cls = find_class(d.classes, class_name);
    // EXPECT is used because ASSERT cannot return from a function with a result. A missing class
    // gives back a writer without a record, and the caller's check for exactly one map entry then
    // stops the test.
    EXPECT_NE(cls, nullptr) << class_name;
    if (!cls) return w;
    // The camera is a mere carrier for the common data. Its own handle is not written; the type
    // code comes from the class and the body from the callback.
    const ExtendedEntity e = extended(Camera{}, 0x200, model_space(d));
    write_common_entity_data(w, static_cast<std::uint16_t>(cls->class_number), e.common);
    RecordWriteCodec c = record_codec(w);
    body(c);
    // The record must be closed last, after the body is complete, because the framing covers
    // everything written before it. The handle is the one given to the common data above.
    finish_object_record(w, e.common.handle);
    return w;
}

// --- records of known bits -------------------------------------------------------

using Body = std::function<void(RecordWriteCodec&)>;

// One row of the test table: the bits to write, the class to write them under and the value they
// must read as. `body` may be left empty when the bits depend on the drawing; body_for then
// supplies them.
struct KnownRecord {
    // More than a label for failure messages: body_for compares this text to pick the bodies that
    // need the drawing, so renaming a row there can leave it without bits.
    const char* name;
    std::string_view class_name;
    Body body;
    // What the record reads as; none: it stays kept as it is.
    std::function<std::optional<Value>(const Document&)> expected;
};

// For values that do not depend on the drawing. The value is copied into the function, so
// temporaries may be passed.
template <class T>
std::function<std::optional<Value>(const Document&)> reads_as(T v) {
    return [v](const Document&) -> std::optional<Value> { return Value(v); };
}

// An empty optional makes the test expect an UnknownEntity in place of an extended one; the byte
// comparison still applies.
const std::function<std::optional<Value>(const Document&)> kKept = [](const Document&) -> std::optional<Value> {
    return std::nullopt;
};

std::int32_t i32(std::int32_t v) { return v; }
// A literal such as 1 is an int, so the codec calls are given a value of explicit width. In a
// braced list all elements must also share one type for the range-for to accept it.
std::int16_t i16(std::int16_t v) { return v; }

// The values differ on purpose where neighbours have the same type: state 2 against flags 1, two
// vertices against one back line vertex. A reader that swapped them would not give this value.
SectionObject section_object() {
    SectionObject s;
    s.name = "Section A";
    s.vertices = {{0, 0, 0}, {10, 0, 0}};
    s.back_line_vertices = {{0, 5, 0}};
    s.vertical_direction = {0, 1, 0};
    s.top_height = 3;
    s.bottom_height = -1;
    s.indicator_color = color_from_index(3);
    s.state = 2;
    s.flags = 1;
    s.indicator_transparency = 40;
    s.section_settings_handle = 0x2F0;
    return s;
}

// The bits of section_object() in record order, which is not the order of the assignments there.
// State comes before flags, the name follows, and the transparency (40) stands before the colour.
void section_object_bits(RecordWriteCodec& c) {
    c.bl(i32(2));
    c.bl(i32(1));
    c.t("Section A");
    c.bd3({0, 1, 0});
    c.bd(3);
    c.bd(-1);
    c.bs(i16(40));
    c.cmc(color_from_index(3));
    // Both point lists carry their own count in front: 2 and two points, then 1 and one point.
    // Adding a vertex to section_object() means changing the count here as well.
    c.bl(i32(2));
    c.bd3({0, 0, 0});
    c.bd3({10, 0, 0});
    c.bl(i32(1));
    c.bd3({0, 5, 0});
    c.h(Handle{0x2F0}, 5);
}

// Four of the six flags are true here. They match the shorts 3, 4, 6 and 9 of the record; shorts 5
// and 8 are zero and their fields are left at their defaults.
ArcAlignedText arc_aligned_text() {
    ArcAlignedText a;
    a.text_height = 0.5;
    a.width_factor = 1;
    a.char_spacing = 0.1;
    a.text = "ARC";
    a.font_name = "txt";
    a.style_name = "Standard";
    a.offset_from_arc = 0.2;
    a.center = {1, 2, 0};
    a.radius = 7;
    a.start_angle = 0.25;
    a.end_angle = 2.5;
    a.text_color = 5;
    a.direction = 1;
    a.alignment = 2;
    a.reversed_character_order = true;
    a.bold = true;
    a.underline = true;
    a.side = 1;
    a.dwg_flag = true;
    a.character_set = 3;
    a.pitch = 4;
    a.arc_handle = 0x2F1;
    return a;
}

// Three text reals, four texts, the arc's reals, the colour, eleven shorts
// (the third, fourth, fifth, sixth, eighth and ninth flags), the arc.
Body arc_aligned_text_bits(std::int16_t first_flag_word = 1) {
    // The flag word is captured by copy because the returned function is called after this one has
    // ended.
    return [=](RecordWriteCodec& c) {
        for (double v : {0.5, 1.0, 0.1}) c.bd(v);
        for (const char* t : {"ARC", "txt", "", "Standard"}) c.t(t);
        for (double v : {0.2, 0.0, 0.0}) c.bd(v);
        c.bd3({1, 2, 0});
        for (double v : {7.0, 0.25, 2.5}) c.bd(v);
        c.bd3({0, 0, 1});
        c.bl(i32(5));
        // In order: direction 1, alignment 2, the first flag word, three more flags (1, 0, 1), the
        // side 1, two flags (0, 1), character set 3 and pitch 4. The seventh short is a number
        // among flags, so it must not be read as one.
        for (std::int16_t v : {i16(1), i16(2), first_flag_word, i16(1), i16(0), i16(1), i16(1), i16(0), i16(1),
                               i16(3), i16(4)})
            c.bs(v);
        c.h(Handle{0x2F1}, 5);
    };
}

// The text whose first flag word is 5: set, and the word kept.
ArcAlignedText arc_aligned_text_with_word_5() {
    ArcAlignedText a = arc_aligned_text();
    // Index 0 is the first flag word, the third short of the record. The flag itself is simply
    // true for 1 and for 5; without the kept word the writer could not tell them apart and the
    // byte comparison would fail.
    a.stored_flag_words[0].stored = 5;
    return a;
}

// Handle and name are passed separately because the record stores just the handle. For 0x7777,
// which names no style of the drawing, the expected name is still "Standard".
RText rtext(Handle style, std::string style_name) {
    RText r;
    r.insertion_point = {1, 1, 0};
    r.rotation = 0.5;
    r.height = 2;
    r.flags = 3;
    r.contents = "$(getvar, \"DWGNAME\")";
    r.style_handle = style;
    r.style_name = std::move(style_name);
    return r;
}

Body rtext_bits(Handle style) {
    return [style](RecordWriteCodec& c) {
        c.bd3({1, 1, 0});
        // rtext() sets nothing for this vector, so it stands for the default the value already
        // has.
        c.bd3({0, 0, 1});
        c.bd(0.5);
        c.bd(2);
        c.bs(i16(3));
        c.t("$(getvar, \"DWGNAME\")");
        c.h(style, 5);
    };
}

// The marker without its text: `flag_2` and the text stay at their defaults, and the table adds
// both for the row whose record has one.
GeoPositionMarker marker() {
    GeoPositionMarker g;
    g.marker_type = 1;
    g.position = {4, 5, 0};
    g.radius = 2.5;
    g.notes = "Here";
    g.landing_gap = 0.5;
    g.flag_1 = true;
    g.text_alignment = 2;
    return g;
}

// Ends with the bit that says whether a multi-line text follows. When `has_text` is true the
// caller must write that text directly after this call, as body_for does, or the record ends too
// early.
void marker_bits(RecordWriteCodec& c, bool has_text) {
    c.bl(i32(1));
    c.bd3({4, 5, 0});
    c.bd(2.5);
    c.t("Here");
    c.bd(0.5);
    c.b(true);
    // The alignment is passed as an unsigned byte, unlike the 32-bit marker type at the start of
    // the record.
    c.rc(std::uint8_t{2});
    c.b(has_text);
}

// The marker's multi-line text as a reader builds it from its fields.
MText marker_text(const Document& d) {
    // The text lies at the marker's own position, {4, 5, 0}, but its contents "Marked" differ from
    // the marker's notes "Here", so the two texts cannot be mistaken for each other.
    DecodedMText t;
    t.contents = "Marked";
    t.insertion_point = {4, 5, 0};
    t.normal = {0, 0, 1};
    t.x_axis_direction = {1, 0, 0};
    t.text_height = 2.5;
    t.attachment = 1;
    t.drawing_direction = 1;
    t.style_handle = standard_style(d);
    t.line_spacing_style = 1;
    t.line_spacing_factor = 1;
    // The decoded text knows its style by handle, and the built one needs the name. This small map
    // holds the single style the text uses.
    TextStyleNames names;
    names[standard_style(d)] = "Standard";
    return build_embedded_mtext(names, t);
}

// Entries 3 and 7 of the matrix get different values, 10 and -4, so a reader taking the reals in
// another order would give another matrix.
CoordinationModel coordination_model() {
    CoordinationModel m;
    m.value_16 = 1;
    m.definition_handle = 0x2F7;
    m.placement.m[3] = 10;
    m.placement.m[7] = -4;
    m.value = 0.001;
    return m;
}

void coordination_model_bits(RecordWriteCodec& c) {
    c.bs(i16(1));
    // The second argument goes into the record too: it is 2 here and 5 or 3 for other handles. It
    // must match what the row writes, or the bytes differ.
    c.h(Handle{0x2F7}, 2);
    // The loop binds to a member of the temporary, which keeps the whole model alive until the
    // loop ends. Going through a function that returns a reference would not give that guarantee.
    for (double v : coordination_model().placement.m) c.bd(v);
    c.bd(0.001);
}

PointCloud point_cloud_with_files() {
    PointCloud p;
    p.class_version = 1;
    p.origin = {1, 1, 1};
    p.saved_file_name = "scan.rcs";
    p.source_file_names = {"a.rcs", "b.rcs"};
    return p;
}

// A file count above zero selects the short form of the record: the names follow and the value
// takes nothing after them. With count 0, as in point_cloud_bits, extents, point count and the
// rest follow instead.
void point_cloud_with_files_bits(RecordWriteCodec& c) {
    c.bs(i16(1));
    c.bd3({1, 1, 1});
    c.t("scan.rcs");
    c.bl(i32(2));
    c.t("a.rcs");
    c.t("b.rcs");
}

// The record goes on after its file names: its later fields are not read
// but kept, and written again.
void point_cloud_with_files_and_more_bits(RecordWriteCodec& c) {
    // The expected value is the same as for the record without these extra fields, so it is the
    // byte comparison that shows whether they were kept and written again.
    point_cloud_with_files_bits(c);
    c.bd3({0, 0, 0});
    c.bd3({5, 5, 5});
    c.bll(42);
    c.t("World");
    c.h(Handle{0x2F2}, 5);
    c.h(Handle{0x2F3}, 3);
}

// The extended point cloud up to its cropping count.
void point_cloud_ex_head(RecordWriteCodec& c) {
    // Shared by the two extended point cloud records, so a change here alters both. The six
    // vectors are the two extents, the origin {1, 1, 0} and three unit axes.
    c.bs(i16(2));
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{5, 5, 5}, Vector3{1, 1, 0}, Vector3{1, 0, 0},
                             Vector3{0, 1, 0}, Vector3{0, 0, 1}})
        c.bd3(p);
    c.b(true);
    c.h(Handle{0x2F2}, 5);
    c.h(Handle{0x2F3}, 3);
    c.t("Scan");
    c.b(true);   // the two flags after the name
    c.b(false);
}

// The value of point_cloud_ex_head alone. The lower extent and the axes are not set because the
// head writes their defaults; the two builders below add either a cropping or the settings.
PointCloudEx point_cloud_ex_frame() {
    PointCloudEx p;
    p.class_version = 2;
    p.extents_max = {5, 5, 5};
    p.ucs_origin = {1, 1, 0};
    p.locked = true;
    p.definition_handle = 0x2F2;
    p.reactor_handle = 0x2F3;
    p.name = "Scan";
    p.name_flags.stored = std::array<bool, 2>{true, false};
    return p;
}

// One cropping of three points with heights, its frame reals and its second
// flag set; nothing after it.
void point_cloud_ex_cropping_bits(RecordWriteCodec& c) {
    point_cloud_ex_head(c);
    // The count decides what follows: 1 is followed by a cropping here, 0 by the settings in
    // point_cloud_ex_settings_bits.
    c.bl(i32(1));
    c.bs(i16(3));
    c.b(true);
    c.b(true);
    // All nine reals are kept as they are, and two of them are also the height limits: the third,
    // -1, is the lower and the ninth, 4, the upper.
    for (double v : {1.0, 2.0, -1.0, 0.0, 0.0, 1.0, 6.0, 7.0, 4.0}) c.bd(v);
    c.bl(i32(3));
    for (const Vector3& p : {Vector3{0, 0, 0.5}, Vector3{1, 0, 0.25}, Vector3{1, 1, 0}}) c.bd3(p);
}

PointCloudEx point_cloud_ex_cropped() {
    PointCloudEx p = point_cloud_ex_frame();
    PointCloudClipBoundary b;
    b.kind = 3;
    b.inverted = true;
    // The record holds points in space, the boundary holds them flat. The point {0, 0, 0.5}
    // becomes {0, 0} here, and its 0.5 goes into the separate heights below, from which the writer
    // can put the three reals together again.
    b.points = {{0, 0}, {1, 0}, {1, 1}};
    b.z_min = -1;
    b.z_max = 4;
    b.flag_2.stored = true;
    b.frame_reals.stored = std::array<double, 9>{1.0, 2.0, -1.0, 0.0, 0.0, 1.0, 6.0, 7.0, 4.0};
    b.point_heights.stored = std::vector<double>{0.5, 0.25, 0.0};
    p.clip_boundaries = {b};
    return p;
}

// No croppings: the settings instead.
void point_cloud_ex_settings_bits(RecordWriteCodec& c) {
    point_cloud_ex_head(c);
    // Zero croppings, so the settings come next. The numbers 10 to 16 run upwards in record order,
    // which makes it easy to see where each one lands in the value.
    c.bl(i32(0));
    c.bl(i32(10));
    c.bl(i32(11));
    c.bs(i16(12));
    for (const char* t : {"ramp", "a", "b"}) c.t(t);
    c.bd(0.5);
    c.bd(0.75);
    c.bl(i32(13));
    c.bl(i32(14));
    c.bs(i16(15));
    c.bs(i16(16));
    c.b(true);
    c.b(false);
    c.b(true);
}

PointCloudEx point_cloud_ex_settings() {
    PointCloudEx p = point_cloud_ex_frame();
    p.setting_texts = {"ramp", "a", "b"};
    p.setting_reals = {0.5, 0.75};
    // The settings are grouped by type, not by place in the record: the 32-bit list takes 10 and
    // 11 from before the texts and 13 and 14 from after the reals.
    p.setting_values_32 = {10, 11, 13, 14};
    // The three closing bits are held in this list too, as 1, 0, 1 after the shorts 12, 15 and 16.
    p.setting_values_16 = {12, 15, 16, 1, 0, 1};
    return p;
}

// The whole point cloud; its handles, intensity and clippings only from AC1027.
PointCloud point_cloud(DwgVersion v) {
    PointCloud p;
    p.class_version = 1;
    p.origin = {1, 1, 1};
    p.saved_file_name = "scan.rcs";
    p.extents_max = {5, 5, 5};
    // Larger than 32 bits can hold (the limit is 4,294,967,295), so a count cut to 32 bits
    // anywhere on the way would show.
    p.point_count = 123456789012ull;
    p.ucs_name = "World";
    // The same version test stands in point_cloud_bits. The two must change together, or the
    // expected value and the bits no longer describe one record.
    if (v < DwgVersion::AC1027) return p;
    p.definition_handle = 0x2F2;
    p.reactor_handle = 0x2F3;
    p.show_intensity = true;
    p.intensity_scheme = 2;
    p.intensity_values = {0.1, 0.2, 0.3, 0.4};
    p.clipping = true;
    // The polygon leaves its height limits unset because its bits carry none; the box, being
    // inverted, has both.
    PointCloudClipBoundary polygon;
    polygon.kind = 3;
    polygon.points = {{0, 0}, {1, 0}, {1, 1}};
    PointCloudClipBoundary box;
    box.kind = 1;
    box.inverted = true;
    box.points = {{0, 0}, {2, 2}};
    box.z_min = -1;
    box.z_max = 4;
    p.clip_boundaries = {polygon, box};
    return p;
}

void point_cloud_bits(RecordWriteCodec& c) {
    c.bs(i16(1));
    c.bd3({1, 1, 1});
    c.t("scan.rcs");
    // No source files, which is what lets the record go on with the extents below.
    c.bl(i32(0));
    c.bd3({0, 0, 0});
    c.bd3({5, 5, 5});
    c.bll(123456789012ull);
    c.t("World");
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}}) c.bd3(p);
    if (c.ctx().version < DwgVersion::AC1027) return;
    c.h(Handle{0x2F2}, 5);
    c.h(Handle{0x2F3}, 3);
    c.b(true);
    c.bs(i16(2));
    for (double v : {0.1, 0.2, 0.3, 0.4}) c.bd(v);
    c.b(true);
    c.bl(i32(2));
    // Here the inverted flag stands before the kind, while in the extended point cloud the kind
    // comes first. The polygon also gives its point count; the box below has none and is always
    // two corners.
    c.b(false);  // a polygon of three points
    c.bs(i16(3));
    c.bl(i32(3));
    for (const Vector2& p : {Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 1}}) c.rd2(p);
    c.b(true);  // an inverted box with its Z limits
    c.bs(i16(1));
    c.rd2(Vector2{0, 0});
    c.rd2(Vector2{2, 2});
    c.bd(-1);
    c.bd(4);
}

// An entity with its sub-kind and nothing else. The tests use 57, 64, 65, 70 and 71, which have
// rows, and 72, which has none.
BlockParameterEntity block_parameter_entity(std::uint8_t kind) {
    BlockParameterEntity e;
    e.kind = kind;
    return e;
}

// Sub-kind 65 carries a parameter of its own. Most numbers are distinct, and just one of the
// connections is filled, so a value put in the wrong field is likely to show in the comparison.
BlockParameterEntity angular_constraint() {
    BlockParameterEntity e;
    e.kind = 65;
    BlockAngularConstraintParameter p;
    p.two_point.parameter.element.expr.leading_int = 1;
    p.two_point.parameter.element.expr.value_type = 40;
    p.two_point.parameter.element.expr.value = 2.5;
    p.two_point.parameter.element.expr.int_90 = 17;
    p.two_point.parameter.element.name = "Angular1";
    p.two_point.parameter.flag_280 = true;
    p.two_point.first_point = {1, 0, 0};
    p.two_point.second_point = {0, 1, 0};
    p.two_point.connections[1] = {{3, "Angle"}};
    p.two_point.values_91 = {1, 2, 3, 4};
    p.two_point.value_177 = 6;
    p.dependency_handle = 0x2F6;
    p.first_text = "d1";
    p.second_text = "d2";
    p.value = 0.75;
    p.flag = true;
    p.value_set.flags = 1;
    p.value_set.maximum = 3.0;
    p.value_set.values = {0.5, 1.0};
    e.angular_constraint = p;
    return e;
}

std::vector<KnownRecord> known_records() {
    std::vector<KnownRecord> out = {
        {"camera", "CAMERA", [](RecordWriteCodec& c) { c.h(Handle{0x2EF}, 5); }, reads_as(Camera{0x2EF})},
        {"camera without its handle", "CAMERA", [](RecordWriteCodec&) {}, kKept},
        {"section object", "SECTIONOBJECT", section_object_bits, reads_as(section_object())},
        {"arc-aligned text", "ARCALIGNEDTEXT", arc_aligned_text_bits(), reads_as(arc_aligned_text())},
        {"arc-aligned text whose first flag word is 5", "ARCALIGNEDTEXT", arc_aligned_text_bits(5),
         reads_as(arc_aligned_text_with_word_5())},
        {"remote text of an unknown style", "RTEXT", rtext_bits(0x7777), reads_as(rtext(0x7777, "Standard"))},
        {"position marker", "POSITIONMARKER", [](RecordWriteCodec& c) { marker_bits(c, false); }, reads_as(marker())},
        // Written back under the class it was read under.
        {"position marker of the other class", "GEOPOSITIONMARKER", [](RecordWriteCodec& c) { marker_bits(c, false); },
         reads_as(marker())},
        {"coordination model", "COORDINATION_MODEL", coordination_model_bits, reads_as(coordination_model())},
        {"point cloud with source files", "ACDBPOINTCLOUD", point_cloud_with_files_bits,
         reads_as(point_cloud_with_files())},
        {"point cloud with source files and more", "ACDBPOINTCLOUD", point_cloud_with_files_and_more_bits,
         reads_as(point_cloud_with_files())},
        {"extended point cloud cut short", "ACDBPOINTCLOUDEX", [](RecordWriteCodec& c) { c.bs(i16(1)); }, kKept},
        {"extended point cloud with a cropping", "ACDBPOINTCLOUDEX", point_cloud_ex_cropping_bits,
         reads_as(point_cloud_ex_cropped())},
        {"extended point cloud with its settings", "ACDBPOINTCLOUDEX", point_cloud_ex_settings_bits,
         reads_as(point_cloud_ex_settings())},
        // The format record is read whole (wrapped_records_test.cpp).
        {"grip entity", "VISIBILITYGRIPENTITY", [](RecordWriteCodec&) {}, reads_as(block_parameter_entity(70))},
        {"parameter entity", "ALIGNMENTPARAMETERENTITY", [](RecordWriteCodec&) {}, reads_as(block_parameter_entity(57))},
        // A body it does not describe is kept as read.
        {"parameter entity with data it does not describe", "XYPARAMETERENTITY",
         [](RecordWriteCodec& c) { c.bl(i32(12345)); }, reads_as(block_parameter_entity(64))},
        // Its parameter's bits come from the parameter's own description.
        {"angular constraint parameter entity", "BLOCKANGULARCONSTRAINTPARAMETERENTITY",
         [](RecordWriteCodec& c) {
             // The parameter is copied out because angular_constraint() returns a temporary; a
             // reference into it would dangle on the next line.
             const BlockAngularConstraintParameter p = *angular_constraint().angular_constraint;
             angular_constraint_parameter_fields(c, p);
         },
         reads_as(angular_constraint())},
    };
    // The rows from here on depend on the drawing, so they are added with empty functions. The
    // expected value is set through back() right away, and must be, as an empty std::function
    // throws when called.
    out.push_back({"remote text of the standard style", "RTEXT", {}, {}});
    out.back().expected = [](const Document& d) -> std::optional<Value> {
        return Value(rtext(standard_style(d), "Standard"));
    };
    out.push_back({"point cloud", "ACDBPOINTCLOUD", point_cloud_bits, {}});
    // The value follows the drawing's version, while the bits follow the codec's. known_record
    // builds its writer from the same drawing, so the two agree.
    out.back().expected = [](const Document& d) -> std::optional<Value> { return Value(point_cloud(d.version)); };
    out.push_back({"position marker with its text", "POSITIONMARKER", {}, {}});
    out.back().expected = [](const Document& d) -> std::optional<Value> {
        GeoPositionMarker g = marker();
        g.flag_2 = true;
        g.mtext = marker_text(d);
        return Value(g);
    };
    out.push_back({"position marker with a text header it does not hold", "POSITIONMARKER", {}, kKept});
    return out;
}

// The bodies that need the drawing.
Body body_for(const KnownRecord& k, const Document& d) {
    const std::string name = k.name;
    if (name == "remote text of the standard style") return rtext_bits(standard_style(d));
    // Matches two rows, "position marker with its text" and "position marker with a text header it
    // does not hold". The plain "position marker" and the one "of the other class" do not match
    // and keep the body of the table.
    if (name.starts_with("position marker with")) {
        const bool own_header = name == "position marker with its text";
        // The drawing is captured by reference, so the body must be used while the drawing lives.
        // The test does so: it passes the body to known_record in the same statement.
        return [&d, own_header](RecordWriteCodec& c) {
            marker_bits(c, true);
            MTextFields f = mtext_to_fields(marker_text(d), standard_style(d));
            // This one field makes the text header differ from what the marker would write for
            // itself. The row could not give the same bits back, so the record has to stay kept.
            if (!own_header) f.embedded_color = 5;
            embedded_mtext_fields(c, f, c.ctx().version >= DwgVersion::AC1032);
        };
    }
    return k.body;
}

}  // namespace

// Each record is read by the row of its class into the inner kind the
// known bits give, and written back for its own version with the same
// bytes (all three streams and the framing); a record that no row reads
// exactly stays kept and is copied back unchanged.
TEST(NamedEntityReading, KnownRecordsReadByTheirClassAndWrittenBackWithTheirBits) {
    for (const DwgVersion v : kTargets) {
        for (const KnownRecord& k : known_records()) {
            SCOPED_TRACE(std::string(k.name) + " " + std::string(display_dwg_version(v)));
            const Document d = drawing(v);
            const ObjectWriter source = known_record(d, k.class_name, body_for(k, d));
            // Stops here when known_record found no class, before an empty output is read as a
            // drawing.
            ASSERT_EQ(source.map_entries.size(), 1u);
            const DecodeOutput out = read_as_drawing(d, source);
            ASSERT_EQ(out.entities.size(), 1u);
            const EntityType& e = *out.entities[0];
            const std::optional<Value> expected = k.expected(d);
            if (expected) {
                const ExtendedEntity* x = e.get_if<ExtendedEntity>();
                ASSERT_NE(x, nullptr);
                EXPECT_EQ(x->data.value, *expected);
                EXPECT_EQ(x->common.handle, 0x200u);
                EXPECT_EQ(x->common.owner_handle, model_space(d));
                // Compares the class the record was written under with the main class of the row
                // that took the value. They differ for GEOPOSITIONMARKER, which the row of
                // POSITIONMARKER reads; the entity then holds the name "GEOPOSITIONMARKER".
                // Otherwise the name stays empty and the row's own class is used for writing.
                const bool own_class = find_class(d.classes, k.class_name) == find_class(d.classes,
                    family_row_of(named_entity_rows(), x->data.value)->class_name);
                EXPECT_EQ(x->class_name, own_class ? std::string() : to_upper_full(std::string(k.class_name)));
            } else {
                EXPECT_TRUE(e.is<UnknownEntity>());
            }
            ObjectWriter again = writer_for(d);
            write_entity(again, e);
            // Whole outputs can be compared because both writers start empty, for the same
            // drawing, and write one record with the same handle.
            EXPECT_EQ(again.output, source.output);
            EXPECT_TRUE(again.not_written.empty());
        }
    }
}

// The layout print configuration keeps its source record: read with its two
// values and copied unchanged into its own version, written field by field
// under the drawing's class elsewhere.
TEST(NamedEntityReading, LayoutPrintConfigurationKeepsItsRecordForItsOwnVersion) {
    const Document source = drawing(DwgVersion::AC1027);
    const ObjectWriter w = known_record(source, "LAYOUTPRINTCONFIG", [](RecordWriteCodec& c) {
        c.bs(std::uint16_t{4});
        c.bs(std::uint16_t{7});
    });
    const DecodeOutput out = read_as_drawing(source, w);
    ASSERT_EQ(out.entities.size(), 1u);
    const ExtendedEntity* x = out.entities[0]->get_if<ExtendedEntity>();
    ASSERT_NE(x, nullptr);
    const auto* print = std::get_if<LayoutPrintConfig>(&x->data.value);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->value_1, 4);
    EXPECT_EQ(print->value_2, 7);
    EXPECT_EQ(print->source_version, static_cast<std::uint8_t>(DwgVersion::AC1027));
    EXPECT_FALSE(print->record_bytes.empty());

    // A marker in the kept values that only the field writer would show.
    ExtendedEntity marked = *x;
    // With 99 in the value and 4 still in the kept record, the output tells which way was taken:
    // AC1027 must give the original bytes, every other target must read back as 99. The value 7 is
    // untouched and must survive both.
    std::get<LayoutPrintConfig>(marked.data.value).value_1 = 99;
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        const Document d = drawing(v);
        ObjectWriter again = writer_for(d);
        write_entity(again, EntityType(marked));
        ASSERT_EQ(again.map_entries.size(), 1u);
        if (v == DwgVersion::AC1027) {
            EXPECT_EQ(again.output, w.output);  // the same bytes: prefix, record, CRC
            continue;
        }
        const DecodeOutput back = read_as_drawing(d, again);
        ASSERT_EQ(back.entities.size(), 1u);
        const ExtendedEntity* y = back.entities[0]->get_if<ExtendedEntity>();
        ASSERT_NE(y, nullptr);
        const auto* p = std::get_if<LayoutPrintConfig>(&y->data.value);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->value_1, 99);
        EXPECT_EQ(p->value_2, 7);
        // The record read back counts as a new source: its version is that of the target, not the
        // AC1027 it first came from.
        EXPECT_EQ(p->source_version, static_cast<std::uint8_t>(v));
    }
}

// The rows name each inner kind's class once; each class read names one row,
// and a value of an inner kind finds the row that reads its class.
TEST(NamedEntityRows, EachClassNamesOneRowAndEachValueItsRow) {
    std::set<std::string_view> names;
    for (const NamedEntityRow& r : named_entity_rows()) {
        // One set takes both the main names and the other names a row reads, so a name used twice
        // fails even when it is a main name in one row and a second name in another.
        EXPECT_TRUE(names.insert(r.class_name).second) << r.class_name;
        for (std::string_view n : r.read_names) EXPECT_TRUE(names.insert(n).second) << n;
        // The pointers are compared, not the contents: the lookup must return this very row of the
        // table.
        EXPECT_EQ(named_entity_row_for_class(r.class_name, ""), &r);
        EXPECT_EQ(r.class_name, to_upper_full(r.class_name));
    }
    // An empty first name leaves the second to decide. Both calls must end at the same row.
    EXPECT_EQ(named_entity_row_for_class("", "CACLAYOUTPRINTCONFIG"), named_entity_row_for_class("LAYOUTPRINTCONFIG", ""));
    EXPECT_EQ(named_entity_row_for_class("GEOPOSITIONMARKER", ""), named_entity_row_for_class("POSITIONMARKER", ""));
    EXPECT_EQ(named_entity_row_for_class("ACAD_PROXY_ENTITY", ""), nullptr);
    const std::pair<Value, std::string_view> values[] = {
        {Camera{}, "CAMERA"},
        {PointCloudEx{}, "ACDBPOINTCLOUDEX"},
        {block_parameter_entity(57), "ALIGNMENTPARAMETERENTITY"},
        {block_parameter_entity(65), "BLOCKANGULARCONSTRAINTPARAMETERENTITY"},
        {block_parameter_entity(71), "XYGRIPENTITY"},
    };
    for (const auto& [v, name] : values) {
        const NamedEntityRow* r = family_row_of(named_entity_rows(), v);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(r->class_name, name);
    }
    // Sub-kind 72 has no row though 71 has one: the lookup goes by the sub-kind inside the value,
    // not just by its type. The writing test below relies on this null result for the same value.
    EXPECT_EQ(family_row_of(named_entity_rows(), Value(block_parameter_entity(72))), nullptr);
    EXPECT_EQ(family_row_of(named_entity_rows(), Value(ProxyEntity{})), nullptr);
    EXPECT_EQ(family_row_of(named_entity_rows(), Value(LegacyRecord{})), nullptr);
}

// Every inner kind goes out under its class's number (the proxy entity and
// the OLE frame under their own codes; the legacy records and a parameter
// entity of an unknown sub-kind not at all) in every target.
TEST(NamedEntityWriting, EveryInnerKindUnderItsTypeCode) {
    struct Case {
        const char* name;
        Value value;
        // With a class name the expected code is the number of that class in the drawing, whatever
        // it is there. Without one `fixed_code` applies, and its 0 means that nothing may be
        // written.
        std::optional<std::string> class_name;
        std::uint16_t fixed_code = 0;
    };
    ProxyEntity proxy;
    proxy.proxy_class_id = 499;
    const Case cases[] = {
        {"camera", Camera{0x2EF}, "CAMERA"},
        {"section object", section_object(), "SECTIONOBJECT"},
        {"arc-aligned text", arc_aligned_text(), "ARCALIGNEDTEXT"},
        {"remote text", rtext(0x11, ""), "RTEXT"},
        {"position marker", marker(), "POSITIONMARKER"},
        {"coordination model", coordination_model(), "COORDINATION_MODEL"},
        {"point cloud", point_cloud(DwgVersion::AC1027), "ACDBPOINTCLOUD"},
        {"extended point cloud", PointCloudEx{}, "ACDBPOINTCLOUDEX"},
        {"proxy entity", proxy, std::nullopt, 498},
        {"ole frame", OleFrame{}, std::nullopt, 43},
        {"layout print configuration", LayoutPrintConfig{}, "LAYOUTPRINTCONFIG"},
        {"format record", FormatRecord{}, "Format"},
        {"legacy record", LegacyRecord{}, std::nullopt, 0},
        {"grip entity", block_parameter_entity(70), "VISIBILITYGRIPENTITY"},
        {"angular constraint parameter entity", angular_constraint(), "BLOCKANGULARCONSTRAINTPARAMETERENTITY"},
        {"parameter entity of an unknown sub-kind", block_parameter_entity(72), std::nullopt, 0},
    };
    for (const DwgVersion v : kTargets) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + " " + std::string(display_dwg_version(v)));
            const Document d = drawing(v);
            ObjectWriter w = writer_for(d);
            const ExtendedEntity e = extended(k.value, 0x200, model_space(d));
            write_entity(w, EntityType(e));
            std::uint16_t expected = k.fixed_code;
            if (k.class_name) {
                const ClassRecord* c = find_class(d.classes, *k.class_name);
                ASSERT_NE(c, nullptr) << *k.class_name;
                expected = static_cast<std::uint16_t>(c->class_number);
            }
            // The writer and entity_is_writable must agree: a value that leaves no output must
            // also be reported as not writable beforehand.
            if (expected == 0) {
                EXPECT_TRUE(w.output.empty());
                EXPECT_FALSE(entity_is_writable(w, EntityType(e)));
                continue;
            }
            ASSERT_EQ(w.map_entries.size(), 1u);
            EXPECT_EQ(record_type(w, w.map_entries[0].offset, v), expected);
        }
    }
}

TEST(NamedEntityWriting, ProxyEntityReadsBackThroughTheDispatch) {
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        // The default classes are enough here because the proxy entity goes out under its fixed
        // code, not under a class number.
        Document d = document_for(v);
        ProxyEntity p;
        p.proxy_class_id = 499;
        p.drawing_format = 27;
        p.maintenance_version = 3;
        p.proxy_text = "ACME_THING";
        const EntityType back = round_trip(d, EntityType(extended(p, 0x200, model_space(d))));
        const ExtendedEntity* x = back.get_if<ExtendedEntity>();
        ASSERT_NE(x, nullptr);
        const ProxyEntity* q = std::get_if<ProxyEntity>(&x->data.value);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->proxy_class_id, 499u);
        EXPECT_EQ(q->drawing_format, 27u);
        EXPECT_EQ(q->maintenance_version, 3u);
        // The text has a place in the record from AC1018 on. In earlier targets it is lost and
        // reads back empty, while the three numbers survive everywhere.
        EXPECT_EQ(q->proxy_text, v >= DwgVersion::AC1018 ? "ACME_THING" : "");
    }
}

// A parameter entity's kept body goes into a target that stores texts as
// its source does; another target gets the bare kind.
TEST(NamedEntityWriting, ParameterEntityBodyGoesWhereTextsAreStoredAlike) {
    // The body holds a number and a handle, so the test can follow the kept bits and the kept
    // references separately.
    const std::function<void(RecordWriteCodec&)> body = [](RecordWriteCodec& c) {
        c.bl(i32(12345));
        c.h(Handle{0x2F0}, 5);
    };
    // The dividing line is AC1021, from which texts are stored as Unicode. AC1018 and AC1015 lie
    // on one side, AC1024 and AC1021 on the other; the last two cases cross it in both senses of
    // distance, one step and several.
    const struct {
        DwgVersion source, target;
        bool body_written;
    } cases[] = {
        {DwgVersion::AC1018, DwgVersion::AC1015, true},
        {DwgVersion::AC1024, DwgVersion::AC1021, true},
        {DwgVersion::AC1018, DwgVersion::AC1021, false},
        {DwgVersion::AC1027, DwgVersion::AC1015, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(display_dwg_version(k.source)) + " -> " + std::string(display_dwg_version(k.target)));
        const Document source = drawing(k.source);
        const DecodeOutput read = read_as_drawing(source, known_record(source, "XYPARAMETERENTITY", body));
        ASSERT_EQ(read.entities.size(), 1u);
        const Document target = drawing(k.target);
        ObjectWriter w = writer_for(target);
        write_entity(w, *read.entities[0]);
        const DecodeOutput back = read_as_drawing(target, w);
        ASSERT_EQ(back.entities.size(), 1u);
        const ExtendedEntity* x = back.entities[0]->get_if<ExtendedEntity>();
        ASSERT_NE(x, nullptr);
        const auto* p = std::get_if<BlockParameterEntity>(&x->data.value);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->kind, 64);
        ASSERT_TRUE(p->rest.stored);
        // The rest is present after every read, also for a bare kind; then it has no bits and no
        // references. So the size is checked, not just the presence.
        EXPECT_EQ(p->rest.stored->main_bits.total_bits != 0, k.body_written);
        EXPECT_EQ(p->rest.stored->references.size(), k.body_written ? 1u : 0u);
    }
}

TEST(NamedEntityWriting, KindWithoutItsClassIsNotWrittenAndCounted) {
    Document d = document_for(DwgVersion::AC1024);  // no LAYOUTPRINTCONFIG class
    ObjectWriter w = writer_for(d);
    // Nothing may be written without a class number, but the loss must not go unseen: the writer
    // counts it under the name of the outer entity kind.
    write_entity(w, EntityType(extended(LayoutPrintConfig{}, 0x200, model_space(d))));
    EXPECT_TRUE(w.output.empty());
    EXPECT_EQ(w.not_written.at("EXTENDED_ENTITY"), 1u);
}

// The fixture drawings' class-numbered entity records whose class is a row
// of the table: each is read by its row (or kept when the row does not read
// it exactly) and written back for its own version, under the drawing's
// classes, with its own bytes.
TEST(NamedEntityReading, FixtureRecordsOfTheTableAreReadAndWrittenBackAlike) {
    std::size_t records = 0, read = 0;
    for (const std::string& file : test::fixture_drawings()) {
        std::ifstream in(test::fixture_path(file), std::ios::binary);
        ASSERT_TRUE(in.good()) << "missing fixture " << test::fixture_path(file);
        DwgReader reader;
        reader.file = &in;
        auto result = read_dwg(reader);
        ASSERT_TRUE(result && result->object_section) << file;
        const ObjectSectionReader& sec = *result->object_section;
        ObjectSectionContext section;
        section.data = share_bytes(sec.bytes);
        section.family = sec.format_family;
        section.version = sec.version;
        section.encoding = sec.encoding;
        const Document& d = result->document;
        const RecordClassMaps classes = class_maps(d);
        for (const auto& [h, offset] : sec.handle_map) {
            // Negative offsets are passed over before the cast below, which would turn them into
            // huge unsigned positions.
            if (offset < 0) continue;
            auto framed = read_object_record(section, static_cast<std::uint64_t>(offset));
            if (!framed) continue;
            // The class maps are keyed by signed 16-bit numbers, so the type is cast before the
            // lookup.
            const auto number = static_cast<std::int16_t>(framed->type);
            if (!classes.entity_class_numbers.contains(number)) continue;
            // Names are put in upper case before they are compared with the table, whose main
            // names are stored that way.
            const std::string dxf_name = to_upper_full(classes.class_dxf_names_by_number.at(number));
            const std::string program = to_upper_full(classes.class_names_by_number.at(number));
            if (!named_entity_row_for_class(dxf_name, program)) continue;
            SCOPED_TRACE(file + " " + dxf_name);
            ++records;
            // The bytes must be copied now: the reader is moved into read_object below and cannot
            // be asked afterwards.
            const std::vector<std::uint8_t> bytes = framed->reader.copy_record_bytes();
            const RecordReadContext ctx{&section, nullptr, &classes, false};
            DecodeOutput out;
            out.source_version = section.version;
            // A class with a type code of its own is read under that code; for the others the
            // number found in the record is kept.
            const std::uint16_t code = record_type_code_for_class(dxf_name).value_or(framed->type);
            read_object(ctx, CatalogEntry{h, static_cast<std::uint64_t>(offset), framed->type, code},
                        std::move(framed->reader), out);
            ASSERT_EQ(out.entities.size(), 1u);
            if (out.entities[0]->is<ExtendedEntity>()) ++read;
            ObjectWriter w = writer_for(d);
            write_entity(w, *out.entities[0]);
            ASSERT_EQ(w.map_entries.size(), 1u);
            ObjectSectionContext back = section;
            // Version, family and encoding stay those of the drawing; just the bytes are replaced.
            // The new writer holds a single record, so it is read from offset 0.
            back.data = share_bytes(w.output);
            auto again = read_object_record(back, 0);
            ASSERT_TRUE(again);
            EXPECT_EQ(again->reader.copy_record_bytes(), bytes);
        }
    }
    // The counts are for information and nothing is asserted on them, since a record that stays
    // kept is a valid result too.
    std::printf("fixture records of the named entity table: %zu, read into extended entities: %zu\n", records, read);
}

// A small compound file: an "\x01Ole" stream, a contents stream above the
// mini-stream limit and a small stream in a storage.
CompoundFile small_compound_file() {
    // Fills a stream with a repeating pattern shifted by `seed`, so the streams differ from each
    // other. With seed 1 the bytes run 1, 32, 63 and so on; the tenth is 280, which the cast wraps
    // to 24.
    auto stream = [](std::string name, std::size_t n, std::uint8_t seed) {
        std::vector<std::uint8_t> b(n);
        for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 31 + seed);
        StreamNode s;
        s.name = std::move(name);
        s.content = RawStream{chunk_stream_data(b)};
        s.creation_time = 0x01D0'0000'0000'0001ull;
        return DirectoryNode{std::move(s)};
    };
    StorageNode inner;
    inner.name = "Storage";
    inner.children.push_back(stream("small", 100, 3));
    CompoundFile f;
    StorageNode root;
    root.name = "Root Entry";
    // The escape in "\x01Ole" ends before the O because that is not a hex digit. A name going on
    // with a letter from A to F would be drawn into the escape.
    root.children = {stream("\x01Ole", 20, 1), stream("CONTENTS", 6000, 2), DirectoryNode{inner}};
    f.parsed = CompoundParsed{std::move(root), 0, 0x3E, 3};
    return f;
}

// The OLEFRAME record after the common data: flags, mode, the data count
// and the data bytes (at most `most` of them taken).
struct OleFrameBody {
    // The fields start at zero, so when the record cannot be opened the caller gets an empty body
    // and its own comparisons fail.
    std::int16_t flags = 0;
    std::int16_t mode = 0;
    std::int32_t count = 0;
    std::vector<std::uint8_t> bytes;
};

OleFrameBody ole_frame_body(const ObjectWriter& w, std::size_t most) {
    OleFrameBody b;
    open_body(w, w.map_entries.at(0).offset, [&](std::uint16_t type, RecordReadCodec& c) {
        EXPECT_EQ(type, 43);
        c.bs(b.flags);
        c.bs(b.mode);
        c.bl(b.count);
        // A negative count is taken as 0 and a large one is cut to `most`, so the read stays
        // bounded. `count` itself keeps the number from the record for the caller to check.
        c.bytes(b.bytes, std::min<std::size_t>(most, static_cast<std::size_t>(std::max(0, b.count))));
    });
    return b;
}

TEST(OleFrameRecord, RoundTripInEveryTarget) {
    // As a reader gives it back (the compound-file reader decides how the
    // streams are held).
    const CompoundFile file = read_compound_file(write_compound_file(small_compound_file()));
    ASSERT_TRUE(file.parsed);
    const std::vector<std::uint8_t> expected = write_compound_file(file);
    // Below the limit, the reader takes all the data, which the comparison of the whole value
    // further down needs.
    ASSERT_LT(expected.size(), kMaxOleFrameBytes);
    // Reading and writing must have settled: if another pass still changed the file, a difference
    // after the round trip would say nothing about the record.
    ASSERT_EQ(read_compound_file(expected), file);
    for (const DwgVersion v : kTargets) {
        for (const std::int16_t mode : {0, 1, 2}) {
            SCOPED_TRACE(std::string(display_dwg_version(v)) + " mode " + std::to_string(mode));
            Document d = document_for(v);
            OleFrame frame;
            frame.flags = 3;
            frame.second_value = mode;
            frame.ole_data = file;
            ExtendedEntityData data;
            data.value = frame;
            const ExtendedEntity written = extended(data.value, 0x200, model_space(d));

            ObjectWriter w = writer_for(d);
            write_entity(w, EntityType(written));
            // Looks at the raw fields first, without the frame reader. An error made alike in
            // writing and reading would pass the round trip below but not this.
            const OleFrameBody body = ole_frame_body(w, expected.size());
            EXPECT_EQ(body.flags, 3);
            EXPECT_EQ(body.mode, mode);
            EXPECT_EQ(body.count, static_cast<std::int32_t>(expected.size()));
            EXPECT_EQ(body.bytes, expected);

            const EntityType back = round_trip(d, EntityType(written));
            const ExtendedEntity* x = back.get_if<ExtendedEntity>();
            ASSERT_NE(x, nullptr);
            EXPECT_EQ(x->data, written.data);
            EXPECT_EQ(x->common.handle, 0x200u);
            EXPECT_EQ(x->common.owner_handle, model_space(d));
        }
    }
}

// The compound file of the fixture's OLE2FRAME is larger than an OLEFRAME
// reader takes: all of it is written, with its count, and a reader keeps
// the first 100,000 bytes.
TEST(OleFrameRecord, LargeDataIsWrittenWholeAndReadUpToTheLimit) {
    const std::string path = test::fixture_path("ac1015_ts1_allentities_acad2000.dwg");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    std::ifstream in(path, std::ios::binary);
    DwgReader reader;
    reader.file = &in;
    auto read = read_dwg(reader);
    ASSERT_TRUE(read);
    const Ole2Frame* source = nullptr;
    // The assignment in the condition leaves `source` null when no entity matches, which the check
    // below catches. It points into the result of read_dwg, which must stay alive as long as it is
    // used.
    for (const auto& e : read->document.entities)
        if ((source = e->get_if<Ole2Frame>())) break;
    ASSERT_NE(source, nullptr);
    const std::vector<std::uint8_t> bytes = write_compound_file(source->compound_file);
    // The test depends on this fixture being larger than the limit; with smaller data the reader
    // would take everything and the last check would prove nothing.
    ASSERT_GT(bytes.size(), kMaxOleFrameBytes);

    Document d = document_for(DwgVersion::AC1018);
    OleFrame frame;
    frame.ole_data = source->compound_file;
    ExtendedEntityData data;
    data.value = frame;
    const ExtendedEntity written = extended(data.value, 0x200, model_space(d));
    ObjectWriter w = writer_for(d);
    write_entity(w, EntityType(written));
    const OleFrameBody body = ole_frame_body(w, bytes.size());
    EXPECT_EQ(body.count, static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(body.bytes, bytes);

    const EntityType back = round_trip(d, EntityType(written));
    const ExtendedEntity* x = back.get_if<ExtendedEntity>();
    ASSERT_NE(x, nullptr);
    const OleFrame* f = std::get_if<OleFrame>(&x->data.value);
    ASSERT_NE(f, nullptr);
    // The expected file is made by the same cut: the first 100,000 bytes of the written data, put
    // through the compound-file reader.
    EXPECT_EQ(f->ole_data, read_compound_file(std::span(bytes).first(kMaxOleFrameBytes)));
}

// An OLEFRAME whose data count is larger than the rest of its record is
// not read as a frame: it stays unknown and is copied back as it was.
TEST(OleFrameRecord, CountBeyondTheRecordKeepsItUnknown) {
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        Document d = document_for(v);
        // Ten data bytes are written both times. The count 10 fits them exactly and gives a frame;
        // 5000 reaches past the end of the record and must not.
        for (const std::int32_t count : {10, 5000}) {
            ObjectWriter w = writer_for(d);
            const ExtendedEntity e = extended(OleFrame{}, 0x200, model_space(d));
            write_common_entity_data(w, 43, e.common);
            RecordWriteCodec c = record_codec(w);
            c.bs(std::int16_t{1});
            // The second short is written from AC1015 on; without this test the count would stand
            // at the wrong place in older targets.
            if (v >= DwgVersion::AC1015) c.bs(std::int16_t{2});
            c.bl(count);
            c.bytes(std::vector<std::uint8_t>(10, 0xA5), 10);
            finish_object_record(w, e.common.handle);
            const DecodeOutput out = read_back(d, w);
            ASSERT_EQ(out.entities.size(), 1u);
            const EntityType& back = *out.entities[0];
            EXPECT_EQ(back.is<UnknownEntity>(), count != 10) << count;
            if (const auto* x = back.get_if<ExtendedEntity>()) {
                const OleFrame* f = std::get_if<OleFrame>(&x->data.value);
                ASSERT_NE(f, nullptr);
                // Ten bytes of 0xA5 do not have the signature of a compound file, so there is
                // nothing to parse. The frame keeps them as they were, and the rewrite below
                // depends on them to give the same record.
                EXPECT_EQ(f->source_bytes.stored, std::vector<std::uint8_t>(10, 0xA5));
            }
            ObjectWriter again = writer_for(d);
            write_entity(again, back);
            // Holds for both counts: the frame is written from its kept bytes, the unknown record
            // is copied.
            EXPECT_EQ(again.output, w.output);
        }
    }
}
