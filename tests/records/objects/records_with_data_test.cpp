#include <gtest/gtest.h>

#include "records/support/record_harness.hpp"
#include "io/dwg/records/objects/render_objects.hpp"
#include "io/dwg/records/objects/xrecord.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

XRecord sample_xrecord() {
    XRecord x;
    x.items = {{1, std::string("Grüße")},          {10, Vector3{1, 2, 3}},
               {40, 2.5},                           {70, std::int16_t{-7}},
               {90, std::int32_t{70000}},           {160, std::int64_t{1} << 40},
               {280, std::int16_t{200}},            {290, true},
               {310, std::vector<std::uint8_t>{1, 2, 3}}, {330, HandleValue{0x1F}},
               {340, HandleValue{0x20}},            {1000, std::string("app")},
               {1071, std::int32_t{-1}},            {1070, std::int16_t{4}},
               {1004, std::vector<std::uint8_t>{}}};
    x.cloning_flag = 1;
    x.changed = true;  // built, not read: written from its items
    return x;
}

// The record as reading it back gives it: the item bytes and the references
// kept, the pointer items set from the references.
void expect_same_items(const XRecord& out, const XRecord& in) {
    EXPECT_EQ(out.items, in.items);
    EXPECT_EQ(out.cloning_flag, in.cloning_flag);
    EXPECT_TRUE(out.parse_complete);
    EXPECT_EQ(out.trailing_handles, (std::vector<Handle>{0x1F, 0x20}));
    EXPECT_EQ(out.trailing_kinds, (std::vector<std::uint8_t>{3, 4}));  // codes 4 and 5
}

}  // namespace

TEST(XRecords, RoundTripEveryTarget) {
    const XRecord x = sample_xrecord();
    for (DwgVersion t : kTargets) {
        SCOPED_TRACE(static_cast<int>(t));
        const XRecord out = round_trip(x, t);
        expect_same_items(out, x);
        // Read back and written again unchanged: the same record.
        const XRecord again = round_trip(out, t);
        EXPECT_EQ(again, out);
    }
}

// The item bytes of an AC1018 record become UTF-16 texts for AC1021 and
// later, the other items keeping their bytes; and back.
TEST(XRecords, ItemBytesCrossTheAc1021Boundary) {
    XRecord x = sample_xrecord();
    const XRecord read18 = round_trip(x, DwgVersion::AC1018);
    RecordContext ctx = context_for(DwgVersion::AC1021);
    ctx.source_version = DwgVersion::AC1018;
    const WrittenBody body = write_with(ctx, read18, [](RecordWriteCodec& c, const XRecord& r) { write_body(c, r); });
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec rc(r, ctx);
    XRecord read21;
    read_body(rc, read21);
    EXPECT_EQ(read21.items, read18.items);
    EXPECT_NE(read21.data, read18.data);
    // And back to AC1018.
    RecordContext back = context_for(DwgVersion::AC1018);
    back.source_version = DwgVersion::AC1021;
    const WrittenBody body18 = write_with(back, read21, [](RecordWriteCodec& c, const XRecord& r) { write_body(c, r); });
    ObjectReader r18 = reader_over(body18, back);
    RecordReadCodec rc18(r18, back);
    XRecord again;
    read_body(rc18, again);
    EXPECT_EQ(again.data, read18.data);
    EXPECT_EQ(again.items, read18.items);
}

TEST(XRecords, RecodeKeepsWhatItCannotWalk) {
    // A string, a point, a 16-bit value and a binary chunk; then an unknown code.
    std::vector<std::uint8_t> d = {1, 0, 3, 0, 30, 'a', 'b', 'c'};
    std::vector<std::uint8_t> point = {10, 0};
    point.resize(2 + 24, 0x11);
    d.insert(d.end(), point.begin(), point.end());
    for (std::uint8_t b : {70, 0, 5, 0, 0xEC, 0x03, 3, 7, 8, 9}) d.push_back(b);
    const std::vector<std::uint8_t> tail = {0x30, 0x04, 1, 2, 3};  // code 1072 stops the walk
    d.insert(d.end(), tail.begin(), tail.end());
    const auto out = recode_xrecord_data(d, false, true, Encoding::Windows1252, 30);
    const std::vector<std::uint8_t> want_text = {1, 0, 3, 0, 'a', 0, 'b', 0, 'c', 0};
    ASSERT_GE(out.size(), want_text.size());
    EXPECT_TRUE(std::equal(want_text.begin(), want_text.end(), out.begin()));
    EXPECT_TRUE(std::equal(d.begin() + 8, d.end(), out.begin() + static_cast<std::ptrdiff_t>(want_text.size())));
    // A code-page text beginning with a UTF-8 mark is UTF-8 whatever its byte says.
    const std::vector<std::uint8_t> bom = {1, 0, 5, 0, 30, 0xEF, 0xBB, 0xBF, 0xC3, 0xA9};
    bool complete = false;
    const auto items = parse_xrecord_items(bom, false, complete);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].value, GroupValue{std::string("é")});
    EXPECT_TRUE(complete);
}

TEST(XRecords, DamagedItemsStopTheParse) {
    bool complete = true;
    EXPECT_TRUE(parse_xrecord_items(std::vector<std::uint8_t>{70, 0, 1}, false, complete).empty());
    EXPECT_FALSE(complete);
    const std::vector<std::uint8_t> code182 = {70, 0, 1, 0, 182, 0, 1, 2};
    const auto items = parse_xrecord_items(code182, false, complete);
    EXPECT_EQ(items.size(), 1u);
    EXPECT_FALSE(complete);
    EXPECT_TRUE(parse_xrecord_items({}, false, complete).empty());
    EXPECT_TRUE(complete);
    // A byte count far beyond the record reads what the record holds.
    const RecordContext ctx = context_for(DwgVersion::AC1018);
    MergedStreamWriter w(ctx.family, ctx.version, ctx.encoding);
    w.data.write_bit_long(1000000);
    for (int i = 0; i < 40; ++i) w.data.write_raw_char(0x46);
    WrittenBody body{whole_bytes(w.data), {}, {}};
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec rc(r, ctx);
    XRecord x;
    read_body(rc, x);
    EXPECT_LE(x.data.size(), 40u);
    EXPECT_GE(x.data.size(), 39u);
}

TEST(XRecords, AdvancedMaterialValues) {
    Material m;
    EXPECT_FALSE(has_advanced_material_values(m));
    m.advanced_272 = 1;
    EXPECT_TRUE(has_advanced_material_values(m));
    const auto items = merge_advanced_material_items({{270, std::int16_t{9}}, {1, std::string("x")}}, m);
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items[0], (GroupPair{270, std::int16_t{0}}));
    EXPECT_EQ(items[2], (GroupPair{460, 100.0}));
}

namespace {

VisualStyle sample_style() {
    VisualStyle s;
    s.description = "Shaded";
    s.style_type = 4;
    s.face_lighting_model = 2;
    s.face_lighting_quality = 1;
    s.face_color_mode = 1;
    s.face_modifier = 2;
    s.edge_model = 1;
    s.edge_style = 3;
    s.internal_flag = true;
    return s;
}

}  // namespace

TEST(VisualStyles, LayoutsOfEveryTarget) {
    const VisualStyle base = sample_style();
    for (DwgVersion t : kTargets) {
        SCOPED_TRACE(static_cast<int>(t));
        const VisualStyle read = round_trip(base, t);
        const std::size_t want = t >= DwgVersion::AC1027 ? 58 : t >= DwgVersion::AC1024 ? 28 : 24;
        ASSERT_EQ(read.properties.size(), want);
        EXPECT_EQ(read.description, base.description);
        EXPECT_EQ(read.face_modifier, base.face_modifier);
        EXPECT_EQ(read.edge_style, base.edge_style);
        EXPECT_EQ(read.internal_flag, true);
        EXPECT_EQ(read.internal_short, 2);
        // Read and written again for the same target: unchanged.
        EXPECT_EQ(round_trip(read, t), read);
        if (t >= DwgVersion::AC1027) {
            EXPECT_EQ(read.properties[54].value, VisualStyleProperty::Value{std::string("strokes_ogs.tif")});
        }
    }
    // An AC1018 style written to AC1024: old entries 0 to 2 at places 4 to 6,
    // old entry 19 at place 12; and back to AC1018 unchanged.
    VisualStyle old = round_trip(base, DwgVersion::AC1018);
    old.properties[0].value = 0.25;
    old.properties[19].value = std::int16_t{3};
    const VisualStyle r24 = round_trip(old, DwgVersion::AC1024);
    EXPECT_EQ(r24.properties[4].value, VisualStyleProperty::Value{0.25});
    EXPECT_EQ(r24.properties[12].value, VisualStyleProperty::Value{std::int32_t{3}});
    EXPECT_EQ(round_trip(old, DwgVersion::AC1018), old);
    // Back from the list layout to the fixed record, which signs the
    // opacity and the specular level by the face modifier as real files
    // do: its bit 1 clear (opacity off) gives -0.25, its bit 2 set keeps
    // the specular level positive.
    const VisualStyle r18 = round_trip(r24, DwgVersion::AC1018);
    EXPECT_EQ(r18.properties[0].value, VisualStyleProperty::Value{-0.25});
    EXPECT_EQ(r18.properties[1].value, VisualStyleProperty::Value{30.0});
    EXPECT_EQ(r18.properties[19].value, VisualStyleProperty::Value{std::int16_t{3}});
    VisualStyle opaque = r24;
    opaque.face_modifier = 1;
    const VisualStyle o18 = round_trip(opaque, DwgVersion::AC1018);
    EXPECT_EQ(o18.properties[0].value, VisualStyleProperty::Value{0.25});
    EXPECT_EQ(o18.properties[1].value, VisualStyleProperty::Value{-30.0});
    // And the list form holds them without the sign.
    EXPECT_EQ(round_trip(o18, DwgVersion::AC1024).properties[5].value, VisualStyleProperty::Value{30.0});
}

TEST(Materials, RoundTripEveryTarget) {
    Material m;
    m.name = "Steel";
    m.description = "brushed";
    m.ambient_color = {1, 0.5, 0xC2112233u};
    m.diffuse_color = {0, 0.75, std::nullopt};
    m.diffuse_map.source = 1;
    m.diffuse_map.file_name = "steel.jpg";
    m.bump_map.source = 2;
    MapValue root;
    root.node_kind = 2;
    root.value_type = 5;
    root.list_flag = true;
    MapValue leaf;
    leaf.node_kind = 2;
    leaf.value_type = 4;
    leaf.value = std::string("marble");
    MapValue colour;
    colour.node_kind = 1;
    colour.color_1 = {1, 0.3, 5u};
    root.children = {{"pattern", std::make_shared<MapValue>(leaf)}, {"colours", std::make_shared<MapValue>(colour)}};
    m.bump_map.procedural = root;
    m.opacity_map.source = 0;
    m.specular_gloss = 0.8;
    for (DwgVersion t : kTargets) {
        SCOPED_TRACE(static_cast<int>(t));
        Material want = m;
        if (t >= DwgVersion::AC1021) {
            want.scale_1 = 2.0;
            want.mode_2 = 5;
        }
        EXPECT_EQ(round_trip(want, t), want);
    }
    // A map of source 2 without procedural data is written as a colour pair.
    Material bare;
    bare.diffuse_map.source = 2;
    const Material out = round_trip(bare, DwgVersion::AC1018);
    ASSERT_TRUE(out.diffuse_map.procedural);
    EXPECT_EQ(out.diffuse_map.procedural->node_kind, 0);
    EXPECT_EQ(out.diffuse_map.procedural->color_1, (MaterialColor{0, 1.0, std::nullopt}));
}

TEST(Materials, ProceduralListsStopAtDepthEight) {
    MapValue node;
    node.node_kind = 2;
    node.value_type = 5;
    for (int d = 0; d < 9; ++d) {
        MapValue parent;
        parent.node_kind = 2;
        parent.value_type = 5;
        parent.children = {{"n", std::make_shared<MapValue>(node)}};
        node = parent;
    }
    Material m;
    m.diffuse_map.source = 2;
    m.diffuse_map.procedural = node;
    const Material out = round_trip(m, DwgVersion::AC1024);
    const MapValue* p = &*out.diffuse_map.procedural;
    int depth = 0;
    while (p->value_type == 5 && !p->children.empty()) {
        p = p->children[0].value.get();
        ++depth;
    }
    EXPECT_EQ(depth, 8);
    EXPECT_EQ(p->value_type, 255);
}
