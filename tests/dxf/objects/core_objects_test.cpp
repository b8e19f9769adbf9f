// The styles, fields, geographic data, context data, stubs, proxies and
// wrapped records of the OBJECTS section: values of single records, the
// count rules of hostile records, and the real drawings' records.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <string>

#include "dxf/support/dxf_fixtures.hpp"
#include "dxf/support/dxf_support.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dxf/reader/loop/object_records.hpp"

#include <fstream>

using namespace tessark;
using namespace dxf_test;

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Hands the pairs over as the OBJECTS section of a drawing and reads it. A failed read is reported
// and gives an empty Document, so the caller's lookups find nothing instead of touching a missing
// result. ASSERT_TRUE cannot stand here, as gtest's ASSERT macros need a void function.
Document read_objects(const Pairs& pairs) {
    auto doc = read_text(drawing({{"OBJECTS", pairs}}));
    EXPECT_TRUE(doc) << doc.error().to_string();
    return doc ? std::move(*doc) : Document{};
}

// Null covers two failures alike: no object under the handle, and an object of another kind.
// Callers check it before use, and the pointer leads into doc, so doc has to outlive it.
template <typename K>
const K* object_at(const Document& doc, Handle h) {
    const auto it = doc.objects.find(h);
    return it == doc.objects.end() ? nullptr : it->second.get_if<K>();
}

// Finds the context data under h and then the alternative K inside it, reporting either miss.
// After a miss the caller gets a default K, so its further checks are plain comparisons and no
// null is dereferenced.
template <typename K>
const K& context_kind(const Document& doc, Handle h) {
    // Static because the function returns a reference; a local default would be gone by the time
    // the caller reads it.
    static const K none{};
    const auto* o = object_at<ObjectContextData>(doc, h);
    EXPECT_NE(o, nullptr);
    const K* k = o ? std::get_if<K>(&o->kind) : nullptr;
    EXPECT_NE(k, nullptr);
    return k ? *k : none;
}

}  // namespace

// 0xA10 gives nothing but its handle and so shows the defaults; 0xA11 mixes values that are taken
// over with some that are replaced and one padded with blanks.
TEST(DxfCoreObjects, MultileaderStyles) {
    auto doc = read_objects({{0, "MLEADERSTYLE"}, {5, "A10"}, {0, "MLEADERSTYLE"}, {5, "A11"}, {170, "4"}, {91, "65537"},
                             {92, "50"}, {174, "11"}, {290, "0"}, {93, "-1056964608"}, {90, "     5"}, {297, "1"},
                             {3, "Mine"}});
    const auto* a = object_at<MultiLeaderStyle>(doc, 0xA10);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->content_type, 2);
    EXPECT_EQ(a->leader_line_type, 1);
    EXPECT_EQ(a->scale_factor, 1.0);
    const auto* b = object_at<MultiLeaderStyle>(doc, 0xA11);
    ASSERT_NE(b, nullptr);
    // The record's 170 is 4, yet the style has 2, the same as the record without a 170. The given
    // number is not lost: raw_codes keeps the 4 beside the replaced value.
    EXPECT_EQ(b->content_type, 2);
    EXPECT_EQ(b->raw_codes.content_type, std::optional<std::int16_t>(4));
    // 65537 is 0x10001, so the expected index 1 is what its low 16 bits hold; the bit above them
    // must not reach the colour number.
    EXPECT_EQ(b->leader_line_color, Color::index(1));
    EXPECT_EQ(b->text_color, Color::by_block());
    EXPECT_EQ(b->leader_line_weight, 50);
    // Code 174 gives 11, which is not carried over: the attachment is expected to be 1.
    EXPECT_EQ(b->text_left_attachment, 1);
    EXPECT_FALSE(b->landing_enabled);
    // The 90 is written as five blanks and a 5, so the number has to be read past its padding.
    EXPECT_EQ(b->max_leader_points, 5);
    EXPECT_TRUE(b->always_align_text_left);
    EXPECT_EQ(b->description, "Mine");
}

// Code 7 opens a row style, and the codes after it go to that row until the next 7. The record has
// four 7s for three row fields, so the result depends on the order of the pairs.
TEST(DxfCoreObjects, TableStyles) {
    auto doc = read_objects({{0, "TABLESTYLE"}, {5, "20"}, {100, "AcDbTableStyle"}, {280, "5"}, {3, "Mine"}, {280, "1"},
                             {70, "2"}, {140, "9.0"}, {7, "Standard"}, {62, "256"}, {63, "257"}, {170, "10"},
                             {284, "1"}, {7, "Standard"}, {62, "512"}, {7, "Standard"}, {7, "Standard"},
                             {140, "3.5"}});
    const auto* s = object_at<TableStyle>(doc, 0x20);
    ASSERT_NE(s, nullptr);
    // 280 comes twice and is told apart by order: the first, 5, is the version, and the second, 1,
    // after the description, suppresses the title.
    EXPECT_EQ(s->style_version, 5);
    EXPECT_EQ(s->description, "Mine");
    EXPECT_TRUE(s->title_suppressed);
    EXPECT_FALSE(s->flow_bottom_up);
    EXPECT_EQ(s->first_row_style.text_height, 0.18);  // the 140 before any row style is none
    // 256 is the colour index for ByLayer. The 257 and 512 below are compared through
    // color_from_index, so those checks follow whatever that function gives for such numbers.
    EXPECT_EQ(s->first_row_style.text_color, Color::by_layer());
    EXPECT_EQ(s->first_row_style.fill_color, color_from_index(257));
    // The row's 170 is 10, which is not kept; 5 is expected in its place.
    EXPECT_EQ(s->first_row_style.alignment, 5);
    // A 284 of 1 hides a border instead of showing it: the top one is off, while the right one,
    // which has no code in the record, stays visible.
    EXPECT_FALSE(s->first_row_style.border_top.visible);
    EXPECT_TRUE(s->first_row_style.border_right.visible);
    EXPECT_EQ(s->second_row_style.text_color, color_from_index(512));
    // A fourth row style gives its values to the third.
    EXPECT_EQ(s->third_row_style.text_height, 3.5);
}

TEST(DxfCoreObjects, StubsKeepTheirData) {
    auto doc = read_objects({{0, "INDEX"}, {5, "30"}, {40, "10.5"},
                             {0, "IDBUFFER"}, {5, "31"}, {330, "1"}, {330, "A"}, {330, "B"}, {330, "C"},
                             {0, "LAYER_INDEX"}, {5, "32"}, {100, "AcDbLayerIndex"}, {90, "2"}, {8, "L1"},
                             {360, "40"}, {90, "5"}, {8, "L2"}, {360, "41"}, {90, "7"},
                             {0, "TABLEGEOMETRY"}, {5, "33"}, {330, "1"}, {10, "1"}, {93, "0"}, {10, "1"}, {20, "2"},
                             {30, "3"}, {10, "4"},
                             {0, "DUMMY"}, {5, "34"}, {102, "{ACAD_REACTORS"}, {330, "9"}, {102, "}"}, {330, "8"}});
    const auto* index = object_at<StubObject>(doc, 0x30);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->kind, StubKind::Index);
    // Code 40 is split into whole days and the milliseconds of the remaining part: 10.5 gives 10
    // and 0.5 × 86,400,000 = 43,200,000.
    EXPECT_EQ(index->value_1, 10);
    EXPECT_EQ(index->value_2, 43200000);
    const auto* ids = object_at<StubObject>(doc, 0x31);
    ASSERT_NE(ids, nullptr);
    // Four 330s give three handles: the first, 1, stands where the owner does and must not enter
    // the list.
    EXPECT_EQ(ids->handles, (std::vector<Handle>{0xA, 0xB, 0xC}));
    const auto* layers = object_at<StubObject>(doc, 0x32);
    ASSERT_NE(layers, nullptr);
    // An 8 opens an entry, and the 360 and 90 after it fill it. The 90 of 2 before the first 8
    // belongs to no entry, so L1 has 5 and L2 has 7.
    ASSERT_EQ(layers->layer_entries.size(), 2u);
    EXPECT_EQ(layers->layer_entries[0].name, "L1");
    EXPECT_EQ(layers->layer_entries[0].value, 5);
    EXPECT_EQ(layers->layer_entries[1].handle, 0x41u);
    EXPECT_EQ(layers->layer_entries[1].value, 7);
    const auto* geometry = object_at<StubObject>(doc, 0x33);
    ASSERT_NE(geometry, nullptr);
    ASSERT_EQ(geometry->cells.size(), 1u);
    // Three 10s make two contents, as the one before the 93 makes none. The next 10, 20 and 30
    // fill a content with 1, 2, 3, and the last 10 starts another with 4.
    ASSERT_EQ(geometry->cells[0].contents.size(), 2u);
    EXPECT_EQ(geometry->cells[0].contents[0].doubles[2], 3.0);
    EXPECT_EQ(geometry->cells[0].contents[1].doubles[0], 4.0);
    const auto* dummy = object_at<StubObject>(doc, 0x34);
    ASSERT_NE(dummy, nullptr);
    // Both handles come as a 330: 9 inside the ACAD_REACTORS group is a reactor, 8 after the
    // closing brace is the owner.
    EXPECT_EQ(dummy->owner_handle, 0x8u);
    EXPECT_EQ(dummy->links.reactors, std::vector<Handle>{0x9});
}

TEST(DxfCoreObjects, FieldsAndFieldLists) {
    auto doc = read_objects({{0, "FIELD"}, {5, "50"}, {102, "{ACAD_REACTORS"}, {330, "7"}, {102, "}"}, {330, "8"},
                             {100, "AcDbField"}, {1, "AcVar"}, {2, "ab"}, {3, "cd"}, {90, "2"}, {360, "A"},
                             {360, "B"}, {360, "C"}, {97, "0"}, {91, "1"}, {92, "2"}, {94, "3"}, {95, "4"},
                             {96, "5"}, {300, "err"}, {90, "1"}, {91, "42"},
                             {0, "FIELDLIST"}, {5, "51"}, {330, "C"}, {330, "D"}, {100, "AcDbIdSet"}, {90, "1"},
                             {330, "E"}, {330, "F"}});
    const auto* f = object_at<Field>(doc, 0x50);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->owner_handle, 0x8u);  // never the reactor
    EXPECT_EQ(f->evaluator_id, "AcVar");
    // The text of code 3 continues that of code 2, so "ab" and "cd" become one field code.
    EXPECT_EQ(f->field_code, "abcd");
    // The 90 of 2 is the number of children, so the third 360, C, is left out.
    EXPECT_EQ(f->child_fields, (std::vector<Handle>{0xA, 0xB}));
    // Codes 91, 92, 94, 95 and 96 hold 1 to 5 in turn, so a state taken from a neighbouring code
    // would show here.
    EXPECT_EQ(f->field_state, 3u);
    EXPECT_EQ(f->error_message, "err");
    // After the error text, 90 and 91 come a second time and now describe the value: type 1 and
    // number 42. Their position decides, since the earlier 90 was the number of children.
    EXPECT_EQ(f->value.data_type, 1u);
    EXPECT_EQ(f->value.number, 42.0);
    const auto* l = object_at<FieldList>(doc, 0x51);
    ASSERT_NE(l, nullptr);
    // Of the two 330s before AcDbIdSet the first is the owner, and D does not become a field.
    // After the marker the count of 1 admits E and leaves F out.
    EXPECT_EQ(l->owner_handle, 0xCu);
    EXPECT_EQ(l->fields, std::vector<Handle>{0xE});
}

TEST(DxfCoreObjects, GeographicDataAndSpatialFilters) {
    auto doc = read_objects({{0, "GEODATA"}, {5, "60"}, {102, "{ACAD_REACTORS"}, {330, "A"}, {330, "B"}, {102, "}"},
                             {330, "C"}, {100, "AcDbGeoData"}, {90, "3"}, {330, "D"}, {13, "1"}, {23, "2"}, {14, "3"},
                             {24, "4"}, {13, "5"}, {24, "6"}, {97, "0"}, {98, "1"}, {99, "2"}, {99, "3"},
                             {303, "ab"}, {303, "cd"},
                             {0, "SPATIAL_FILTER"}, {5, "61"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}, {72, "1"},
                             {40, "7.5"}, {71, "0"}});
    const auto* g = object_at<GeoData>(doc, 0x60);
    ASSERT_NE(g, nullptr);
    // 330 has three roles here: A and B inside the group are reactors, C outside it and before the
    // marker is the owner, and D after AcDbGeoData is the host block.
    EXPECT_EQ(g->links.reactors, (std::vector<Handle>{0xA, 0xB}));
    EXPECT_EQ(g->owner_handle, 0xCu);
    EXPECT_EQ(g->host_block, 0xDu);
    // The second point has a 13 and a 24 but no 23 or 14, so it is not built, and its 24 of 6 must
    // not replace the 4 of the first.
    ASSERT_EQ(g->mesh_points.size(), 1u);
    EXPECT_EQ(g->mesh_points[0].destination.y, 4.0);
    // The second 99 has no 97 and 98 of its own, so it makes no second face.
    EXPECT_EQ(g->mesh_faces.size(), 1u);
    EXPECT_EQ(g->coordinate_system, "abcd");
    const auto* s = object_at<SpatialFilter>(doc, 0x61);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->boundary.size(), 2u);
    // The 72 of 1 announces a front clip distance, and the 40 after it gives 7.5.
    EXPECT_EQ(s->front_clip, std::optional<double>(7.5));
    EXPECT_FALSE(s->display_boundary);
    // The record has no normal, so this is the default one along z.
    EXPECT_EQ(s->normal.z, 1.0);
}

TEST(DxfCoreObjects, ContextData) {
    auto doc = read_objects({
        {0, "ACDB_TEXTOBJECTCONTEXTDATA_CLASS"}, {5, "70"}, {330, "1"}, {100, "AcDbObjectContextData"}, {70, "4"},
        {290, "1"}, {100, "AcDbAnnotScaleObjectContextData"}, {340, "2A"}, {100, "AcDbTextObjectContextData"},
        {70, "0"}, {50, "90"}, {10, "1"}, {20, "2"},
        {0, "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS"}, {5, "71"}, {100, "AcDbTextObjectContextData"}, {70, "0"},
        {50, "90"},
        {0, "ACDB_LEADEROBJECTCONTEXTDATA_CLASS"}, {5, "72"}, {100, "AcDbLeaderObjectContextData"}, {70, "3"},
        {10, "1"}, {20, "0"}, {30, "0"}, {10, "2"}, {20, "0"}, {30, "0"}, {10, "3"}, {20, "0"}, {30, "0"},
        {290, "1"},
        {0, "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS"}, {5, "73"}, {100, "AcDbMTextObjectContextData"}, {70, "5"},
        {71, "2"}, {72, "3"}, {73, "0"}, {46, "1"}, {46, "2"}, {46, "3"},
        {0, "ACDB_HATCHSCALECONTEXTDATA_CLASS"}, {5, "74"}, {100, "AcDbHatchObjectContextData"}, {78, "1"},
        {53, "45"}, {79, "0"},
        {0, "ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS"}, {5, "75"}, {100, "AcDbDimensionObjectContextData"},
        {280, "300"}, {100, "AcDbRadialDimensionLargeObjectContextData"}, {12, "4"}, {22, "5"}, {32, "6"},
        {0, "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS"}, {5, "76"},
        {0, "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS"}, {5, "77"}, {100, "AcDbBlkRefObjectContextData"}, {50, "30"},
        {10, "1"}, {20, "2"}, {30, "3"}, {41, "4"}, {43, "6"},
        {0, "ACDB_FCFOBJECTCONTEXTDATA_CLASS"}, {5, "78"}, {100, "AcDbFcfObjectContextData"}, {10, "1"}, {20, "2"},
        {11, "0"}, {21, "1"}, {31, "0"},
    });
    const auto* text = object_at<ObjectContextData>(doc, 0x70);
    ASSERT_NE(text, nullptr);
    // This record has two 70s: the 4 under AcDbObjectContextData is the version, and the 0 under
    // AcDbTextObjectContextData must not overwrite it.
    EXPECT_EQ(text->class_version, 4);
    EXPECT_TRUE(text->is_default);
    EXPECT_EQ(text->scale_handle, 0x2Au);
    EXPECT_EQ(text->owner_handle, 0x1u);
    EXPECT_EQ(context_kind<TextContext>(doc, 0x70).rotation, 90.0);
    EXPECT_EQ(context_kind<TextContext>(doc, 0x70).insertion_point.y, 2.0);
    // Both records give 50 as 90, but the text context keeps it as read, while the attribute's is
    // turned into radians: 90 × π / 180. The 45 of the hatch line below becomes π / 4 in the same
    // way.
    EXPECT_EQ(context_kind<MTextAttributeContext>(doc, 0x71).rotation, 1.5707963267948966);
    EXPECT_FALSE(context_kind<MTextAttributeContext>(doc, 0x71).mtext);
    EXPECT_EQ(context_kind<LeaderContext>(doc, 0x72).points.size(), 3u);
    EXPECT_TRUE(context_kind<LeaderContext>(doc, 0x72).hook_line_flag);
    EXPECT_EQ(context_kind<MTextContext>(doc, 0x73).text.columns.heights, (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(context_kind<HatchScaleContext>(doc, 0x74).lines.size(), 1u);
    EXPECT_EQ(context_kind<HatchScaleContext>(doc, 0x74).lines[0].angle, 0.7853981633974483);
    // The 280 gives 300, of which the low byte is kept: 300 − 256 = 44.
    EXPECT_EQ(context_kind<DimensionContext>(doc, 0x75).override_code, 44);
    EXPECT_EQ(context_kind<DimensionContext>(doc, 0x75).first_point.z, 6.0);
    // This record has nothing but its handle, so its context must equal that of a newly made
    // multileader.
    EXPECT_EQ(context_kind<MultiLeaderContext>(doc, 0x76), new_multileader().context);
    // A block reference's rotation as read; a scale factor not given is 0.
    EXPECT_EQ(context_kind<BlockReferenceContext>(doc, 0x77), (BlockReferenceContext{30.0, {1, 2, 3}, {4, 0, 6}}));
    EXPECT_EQ(context_kind<ToleranceContext>(doc, 0x78), (ToleranceContext{{1, 2, 0}, {0, 1, 0}}));
}

TEST(DxfCoreObjects, ProxiesAndWrappedRecords) {
    const std::string line(254, 'A');  // 127 bytes of 0xAA
    auto doc = read_objects({{0, "ACAD_PROXY_OBJECT"}, {5, "80"}, {330, "1"}, {100, "AcDbProxyObject"}, {90, "500"},
                             {93, "1600"}, {310, line}, {310, std::string(146, 'B')}, {330, "2"}, {340, "3"},
                             {0, "npocollection"}, {5, "81"}, {330, "1"}, {5, "2B"}, {330, "20"}, {70, "1"}});
    const auto* p = object_at<ProxyObject>(doc, 0x80);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->class_id, 500u);
    ASSERT_EQ(p->data.chunks.size(), 2u);
    // A hex digit is 4 bits, so 254 digits give 1016 and 146 give 584. Together they are the 1600
    // of the 93, and each 310 stays a chunk of its own.
    EXPECT_EQ(p->data.chunks[0].bit_count, 1016u);
    EXPECT_EQ(p->data.chunks[1].bit_count, 584u);
    // The 330 before the marker is no reference; after the data both 330 and 340 are, and the
    // group code decides their kind.
    ASSERT_EQ(p->object_references.size(), 2u);
    EXPECT_EQ(p->object_references[0].reference_kind, reference_kind_of_group_code(330));
    EXPECT_EQ(p->object_references[1].reference_kind, reference_kind_of_group_code(340));
    const auto* w = object_at<WrappedObject>(doc, 0x81);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->dxf_name, "npocollection");
    EXPECT_EQ(w->owner_handle, 0x1u);
    // The first 5 and the first 330 became the handle and the owner. The second 5, the second 330
    // and the 70 stay as pairs in the wrapped record.
    EXPECT_EQ(w->kept_pairs.size(), 3u);
}

namespace {

// The line-style records that the section reads, each kind once: a
// definition (its name in lower case), and the stroke-pattern, compound,
// point, symbol and internal components, whose references name one another.
Pairs line_style_records() {
    // The handles run from A0 to A5 without a gap, and LineStyleObjectsInEveryTarget loops over
    // exactly that range. A further record needs a longer loop there.
    return {
        {0, "lsdefinition"}, {5, "A0"}, {330, "1"}, {100, "AcDbLSDefinition"}, {1, "Dash"}, {90, "7"}, {90, "8"},
        {91, "0"}, {310, "000102030405060708090A0B0C0D0E0F10111213"}, {290, "1"}, {41, "2.5"}, {92, "5"},
        {291, "1"}, {294, "1"}, {340, "1F"},
        {0, "LSSTROKEPATTERNCOMPONENT"}, {5, "A1"}, {100, "AcDbLSComponent"}, {40, "9"},
        {100, "AcDbLSStrokePatternComponent"}, {1, "S"}, {91, "3"}, {281, "7"}, {93, "3"}, {43, "1.5"}, {43, "2.5"},
        {94, "4"},
        {0, "LSCOMPOUNDCOMPONENT"}, {5, "A2"}, {100, "AcDbLSCompoundComponent"}, {340, "A1"}, {340, "A4"},
        {340, "A5"}, {41, "0.5"},
        {0, "LSPOINTCOMPONENT"}, {5, "A3"}, {100, "AcDbLSPointComponent"}, {93, "2147483647"}, {340, "A4"},
        {341, "A1"}, {92, "3"}, {43, "4.5"},
        {0, "LSSYMBOLCOMPONENT"}, {5, "A4"}, {100, "AcDbLSSymbolComponent"}, {40, "2"}, {42, "3"},
        {0, "LSINTERNALCOMPONENT"}, {5, "A5"}, {100, "AcDbLSInternalComponent"}, {93, "-1"}, {43, "1"}, {96, "6"},
        {297, "1"},
    };
}

// Reports a missing object, one without a component, and a body of another type, then falls back
// to a default B so that the test can go on.
template <typename B>
const B& component_body(const Document& doc, Handle h) {
    static const B none{};
    const auto* o = object_at<LineStyleObject>(doc, h);
    EXPECT_TRUE(o && o->component) << h;
    const B* b = o && o->component ? std::get_if<B>(&o->component->body) : nullptr;
    EXPECT_NE(b, nullptr) << h;
    return b ? *b : none;
}

}  // namespace

TEST(DxfCoreObjects, LineStyleObjects) {
    const auto start = std::chrono::steady_clock::now();
    const Document doc = read_objects(line_style_records());
    const auto* d = object_at<LineStyleObject>(doc, 0xA0);
    ASSERT_TRUE(d && d->definition);
    EXPECT_EQ(d->owner_handle, 0x1u);
    EXPECT_EQ(d->name, "Dash");
    EXPECT_EQ(d->head_value, 7);
    EXPECT_EQ(d->id[15], 0x0F);  // the first 16 of 20 bytes
    EXPECT_EQ(d->definition->double_1, 0.0);
    EXPECT_EQ(d->definition->double_2, 2.5);
    EXPECT_EQ(d->definition->value, 5);
    EXPECT_TRUE(d->definition->flag_1);
    // 291 to 294 fill the four flags by place, and just the first and last are given. The 290 is
    // flag_1 and not part of the array.
    EXPECT_EQ(d->definition->flags, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(d->definition->handle, 0x1Fu);
    // The second 90 stays a pair.
    EXPECT_EQ(d->kept_pairs, (std::vector<GroupPair>{{90, std::int32_t{8}}}));

    // Values under another marker stay pairs; the component's 40 is 1.0
    // when absent. A stroke list ends where its values run out.
    const auto* s = object_at<LineStyleObject>(doc, 0xA1);
    ASSERT_TRUE(s && s->component);
    EXPECT_EQ(s->component->component_value, 1.0);
    EXPECT_EQ(s->kept_pairs, (std::vector<GroupPair>{{40, 9.0}}));
    const auto& pattern = component_body<LineStyleStrokePattern>(doc, 0xA1);
    EXPECT_EQ(pattern.mode, 3);
    // The 93 promises three strokes, but two 43s make two. The single 94 goes to the first stroke,
    // and the second takes 0.
    ASSERT_EQ(pattern.strokes.size(), 2u);
    EXPECT_EQ(pattern.strokes[0].double_1, 1.5);
    EXPECT_EQ(pattern.strokes[0].value_1, 4);
    EXPECT_EQ(pattern.strokes[1].double_1, 2.5);
    EXPECT_EQ(pattern.strokes[1].value_1, 0);

    const auto& compound = component_body<LineStyleCompound>(doc, 0xA2);
    // The 340s and 41s are joined by place, so one 41 for three handles leaves the later two at 0.
    EXPECT_EQ(compound.parts, (std::vector<std::pair<Handle, double>>{{0xA1, 0.5}, {0xA4, 0.0}, {0xA5, 0.0}}));

    const auto& point = component_body<LineStylePoint>(doc, 0xA3);
    EXPECT_EQ(point.handle, 0xA4u);
    // The 93 claims 2147483647 entries, and the single 341 makes one. The 340 is the component's
    // own reference and opens no entry.
    ASSERT_EQ(point.entries.size(), 1u);
    EXPECT_EQ(point.entries[0].entry_handle, 0xA1u);
    EXPECT_EQ(point.entries[0].values[0], 3);
    EXPECT_EQ(point.entries[0].doubles[2], 4.5);

    const auto& symbol = component_body<LineStyleSymbol>(doc, 0xA4);
    // The 41 is absent and gives 1.0, not 0. The 40 stands under the symbol's own marker here and
    // is taken as the component value, unlike the 40 of 0xA1.
    EXPECT_EQ(symbol.double_1, 1.0);
    EXPECT_EQ(symbol.double_2, 3.0);
    EXPECT_EQ(object_at<LineStyleObject>(doc, 0xA4)->component->component_value, 2.0);

    const auto& internal = component_body<LineStyleInternal>(doc, 0xA5);
    // A count of -1 means no strokes, so the 43 after it is not taken as one.
    EXPECT_TRUE(internal.pattern.strokes.empty());
    EXPECT_EQ(internal.value_1, 6);
    EXPECT_TRUE(internal.flag);
    // Work that grew with the point component's count of 2147483647, and not with the pairs given,
    // could not keep this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Written to each target and read back, the line-style objects keep their
// values; a target that cannot hold them keeps no reference to them.
TEST(DxfCoreObjects, LineStyleObjectsInEveryTarget) {
    const Document doc = read_objects(line_style_records());
    for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                              DwgVersion::AC1027}) {
        SCOPED_TRACE(static_cast<int>(target));
        std::ostringstream out;
        ASSERT_TRUE(write_dwg(out, doc, target));
        std::istringstream in(out.str());
        DwgReader reader;
        // The reader holds a bare pointer to the stream, so the stream must stay alive until
        // read_dwg has returned.
        reader.file = &in;
        auto back = read_dwg(reader);
        ASSERT_TRUE(back) << back.error().to_string();
        for (Handle h = 0xA0; h <= 0xA5; ++h) {
            SCOPED_TRACE(h);
            const auto* want = object_at<LineStyleObject>(doc, h);
            const auto* got = object_at<LineStyleObject>(back->document, h);
            ASSERT_NE(want, nullptr);
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->name, want->name);
            EXPECT_EQ(got->definition, want->definition);
            // The comparison covers name, definition and component; kept_pairs, such as the 40 of
            // 0xA1, lie outside it.
            EXPECT_EQ(got->component, want->component);
        }
    }
}

// Counts that promise more than the record holds build only what it holds,
// in bounded time.
TEST(DxfCoreObjects, HostileCountsBuildOnlyWhatIsGiven) {
    const auto start = std::chrono::steady_clock::now();
    auto doc = read_objects({
        {0, "ACDB_HATCHSCALECONTEXTDATA_CLASS"}, {5, "90"}, {100, "AcDbHatchObjectContextData"}, {78, "10000"},
        {53, "0"}, {79, "10000"}, {49, "1"}, {49, "2"}, {90, "100000"}, {90, "7"},
        {0, "FIELD"}, {5, "91"}, {1, "AcVar"}, {90, "20000"}, {97, "2147483648"}, {93, "20000"},
        {0, "FIELDLIST"}, {5, "92"}, {330, "1"}, {90, "2147483648"}, {330, "5"},
    });
    const auto& h = context_kind<HatchScaleContext>(doc, 0x90);
    // 78 and 79 claim 10000 lines of 10000 dashes; the record has one 53 and two 49s.
    ASSERT_EQ(h.lines.size(), 1u);
    EXPECT_EQ(h.lines[0].dashes.size(), 2u);
    // The first 90 is the count, 100000, and the second is the one index that follows it.
    EXPECT_EQ(h.indices, std::vector<std::int32_t>{7});
    const auto* f = object_at<Field>(doc, 0x91);
    ASSERT_NE(f, nullptr);
    // 20000 children are promised without a single 360, and the 97 is 2^31, one more than a signed
    // 32-bit integer holds.
    EXPECT_TRUE(f->child_fields.empty());
    EXPECT_TRUE(f->child_data.empty());
    const auto* l = object_at<FieldList>(doc, 0x92);
    ASSERT_NE(l, nullptr);
    // The 330 before the count is the owner, so the 5 after it is the one field.
    EXPECT_EQ(l->fields.size(), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// The real drawings' styles and cell style maps.
TEST(DxfCoreObjects, FixtureStyles) {
    auto doc = read_fixture("ac1032_example.dxf");
    ASSERT_TRUE(doc) << doc.error().to_string();
    // The counts are checked after the loop; without them a drawing that gave no style at all
    // would pass, since the checks in the branches would not run.
    std::size_t mleader_styles = 0, table_styles = 0, maps = 0;
    for (const auto& [h, o] : doc->objects) {
        if (const auto* m = o.get_if<MultiLeaderStyle>()) {
            ++mleader_styles;
            EXPECT_EQ(m->description, "Standard");
            EXPECT_EQ(m->leader_line_color, Color::by_block());
        } else if (const auto* t = o.get_if<TableStyle>()) {
            ++table_styles;
            EXPECT_EQ(t->description, "Standard");
        } else if (const auto* s = o.get_if<StubObject>(); s && s->kind == StubKind::CellStyleMap) {
            ++maps;
            // ASSERT, because the next lines index up to element 2.
            ASSERT_EQ(s->cell_styles.size(), 3u);
            EXPECT_EQ(s->cell_styles[0].name, "_TITLE");
            EXPECT_EQ(s->cell_styles[2].name, "_DATA");
            EXPECT_EQ(s->cell_styles[2].style_id, 3u);
        }
    }
    EXPECT_EQ(mleader_styles, 1u);
    EXPECT_EQ(table_styles, 1u);
    EXPECT_EQ(maps, 1u);
}

// The AC1015 twin holds its table style by its three rows, as the DXF does.
TEST(DxfCoreObjects, TableStyleRowsAgreeWithTheDwgTwin) {
    auto dxf = read_fixture("ac1015_example.dxf");
    ASSERT_TRUE(dxf) << dxf.error().to_string();
    // Binary mode keeps the bytes as stored; text mode would translate line ends on Windows.
    std::ifstream in(kFixtures / "dwg" / "ac1015_example.dwg", std::ios::binary);
    ASSERT_TRUE(in.is_open());
    DwgReader reader;
    reader.file = &in;
    auto dwg = read_dwg(reader);
    ASSERT_TRUE(dwg) << dwg.error().to_string();
    // Gives the first table style met in the document, or null. The pointer leads into the
    // document, so both have to live through the loop below.
    const auto style = [](const Document& d) -> const TableStyle* {
        for (const auto& [h, o] : d.objects)
            if (const auto* t = o.get_if<TableStyle>()) return t;
        return nullptr;
    };
    const TableStyle* a = style(*dxf);
    const TableStyle* b = style(dwg->document);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Pointers to members let one body compare the three rows. Of the borders, the top one is
    // compared.
    for (auto row : {&TableStyle::first_row_style, &TableStyle::second_row_style, &TableStyle::third_row_style}) {
        EXPECT_EQ((a->*row).text_height, (b->*row).text_height);
        EXPECT_EQ((a->*row).alignment, (b->*row).alignment);
        EXPECT_EQ((a->*row).text_color, (b->*row).text_color);
        EXPECT_EQ((a->*row).fill_color, (b->*row).fill_color);
        EXPECT_EQ((a->*row).border_top, (b->*row).border_top);
    }
}
