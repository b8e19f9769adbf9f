// The extended entities read by name: the dispatch over the registry's
// names, each inner kind's fields and rules, the proxy entity's data and
// references, and the records a damaged file may hold.
#include <gtest/gtest.h>

#include <numbers>
#include <set>

#include "dxf/support/dxf_support.hpp"
#include "document/renumber_handles.hpp"
#include "io/dwg/records/handle_walk.hpp"
#include "entities/entity.hpp"
#include "io/dwg/registered_class.hpp"
#include "io/dxf/reader/entities/entity_readers.hpp"

using namespace tessark;
using dxf_test::ascii;
using dxf_test::ascii_reader;

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Reads one record by name; the record must give an extended entity and
// leave the next record's 0 pair to be read.
ExtendedEntity read_extended(const std::string& name, Pairs pairs, bool in_block = false) {
    // The added 0 pair plays the part of the next record's start: a reader that takes one pair too
    // many swallows it, and the check on the following read_pair then fails.
    pairs.emplace_back(0, "EOF");
    auto r = ascii_reader(ascii(pairs));
    bool unknown = false;
    auto e = read_named_entity(*r, name, in_block, unknown);
    // The result can fail in two ways, as an error or as an empty entity, and both are caught
    // here; error() is asked for only when there is no value.
    EXPECT_TRUE(e && *e) << name << (e ? "" : e.error().to_string());
    EXPECT_FALSE(unknown) << name;
    auto next = r->read_pair();
    EXPECT_TRUE(next && *next && (*next)->code == 0 && (*next)->text == "EOF") << name;
    const ExtendedEntity* x = e && *e ? (*e)->get_if<ExtendedEntity>() : nullptr;
    EXPECT_NE(x, nullptr) << name;
    // This function returns a value, so it cannot use the ASSERT macros, which need a void
    // function. A failed read is recorded above, and the caller gets an empty entity instead of a
    // null dereference.
    return x ? *x : ExtendedEntity{};
}

// Takes the wanted kind out of the entity's variant as a copy, so callers may pass the temporary
// that read_extended returns. When the variant holds another kind, the failure is recorded and a
// default K comes back, so the caller's later checks compare against default values.
template <typename K>
K inner(const ExtendedEntity& e) {
    const K* k = std::get_if<K>(&e.data.value);
    EXPECT_NE(k, nullptr);
    return k ? *k : K{};
}

constexpr double kPi = std::numbers::pi;

}  // namespace

// Every name of the registry, in any case, finds its inner kind; the common
// pair step sets layer, colour and line weight for each.
TEST(DxfNamedEntities, EveryNameFindsItsInnerKind) {
    struct Case {
        const char* name;
        std::size_t alternative;
        // -1 marks a row that is not a block parameter entity and skips the check of its kind; a
        // positive number must equal the kind field of the record read.
        int block_kind;
    };
    using V = ExtendedEntityData::Value;
    // The expected index is worked out by putting a default value of the kind into the variant, so
    // the table stays right when the alternatives are reordered.
    const auto at = [](auto k) { return V(k).index(); };
    const Case cases[] = {
        {"CAMERA", at(Camera{}), -1},
        {"SectionObject", at(SectionObject{}), -1},
        {"ARCALIGNEDTEXT", at(ArcAlignedText{}), -1},
        {"RTEXT", at(RText{}), -1},
        {"GEOPOSITIONMARKER", at(GeoPositionMarker{}), -1},
        {"POSITIONMARKER", at(GeoPositionMarker{}), -1},
        {"COORDINATION_MODEL", at(CoordinationModel{}), -1},
        {"NAVISWORKSMODEL", at(CoordinationModel{}), -1},
        {"POINTCLOUD", at(PointCloud{}), -1},
        {"AcDbPointCloud", at(PointCloud{}), -1},
        {"POINTCLOUDEX", at(PointCloudEx{}), -1},
        {"ACAD_PROXY_ENTITY", at(ProxyEntity{}), -1},
        {"OLEFRAME", at(OleFrame{}), -1},
        {"LAYOUTPRINTCONFIG", at(LayoutPrintConfig{}), -1},
        {"Format", at(FormatRecord{}), -1},
        {"JUMP", at(LegacyRecord{}), -1},
        {"ALIGNMENTPARAMETERENTITY", at(BlockParameterEntity{}), 57},
        {"XYPARAMETERENTITY", at(BlockParameterEntity{}), 64},
        {"BLOCKANGULARCONSTRAINTPARAMETERENTITY", at(BlockParameterEntity{}), 65},
        {"flipgripentity", at(BlockParameterEntity{}), 66},
        {"XYGRIPENTITY", at(BlockParameterEntity{}), 71},
    };
    for (const Case& c : cases) {
        // Each name is read both outside and inside a block, since the dispatch is told which of
        // the two it is in and must give the same kind and common fields either way.
        for (const bool in_block : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (in_block ? " in a block" : ""));
            // The values are chosen so that a wrong conversion shows: handle 2A is hexadecimal,
            // giving 0x2A, colour 0 means by block, and line weight 35 goes through
            // lineweight_from_number. The 100 pair comes last, so the common fields have to be
            // taken without waiting for a subclass marker.
            const ExtendedEntity e =
                read_extended(c.name, {{5, "2A"}, {8, "Walls"}, {62, "0"}, {370, "35"}, {100, "AcDbEntity"}}, in_block);
            EXPECT_EQ(e.data.value.index(), c.alternative);
            EXPECT_EQ(e.common.handle, 0x2Au);
            EXPECT_EQ(e.common.layer, "Walls");
            EXPECT_EQ(e.common.color, Color::by_block());
            EXPECT_EQ(e.common.line_weight, lineweight_from_number(35));
            if (c.block_kind > 0) EXPECT_EQ(inner<BlockParameterEntity>(e).kind, c.block_kind);
        }
    }
    // One extra letter must not match, so the lookup cannot work by prefix; letter case, on the
    // other hand, makes no difference.
    EXPECT_FALSE(is_generic_named_entity("CAMERAS"));
    EXPECT_TRUE(is_generic_named_entity("navisworksmodel"));
}

TEST(DxfNamedEntities, TextKindsTakeTheirFieldsAndAngles) {
    // The angle in 50 is given in degrees and kept in radians, so 90 becomes pi / 2. Neither 30
    // nor 210 is present, which leaves z at 0 and the normal at (0, 0, 1).
    const RText rt = inner<RText>(read_extended(
        "RTEXT", {{100, "AcDbEntity"}, {100, "RText"}, {10, "1"}, {20, "2"}, {1, "$(getvar)"}, {7, "Notes"},
                  {40, "2.5"}, {50, "90"}, {70, "3"}}));
    EXPECT_EQ(rt.contents, "$(getvar)");
    EXPECT_EQ(rt.style_name, "Notes");
    EXPECT_EQ(rt.insertion_point, (Vector3{1, 2, 0}));
    EXPECT_EQ(rt.normal, (Vector3{0, 0, 1}));
    EXPECT_NEAR(rt.rotation, kPi / 2, 1e-12);
    EXPECT_EQ(rt.flags, 3);

    // The owner in the common part, the arc after the kind's marker.
    const ExtendedEntity ae = read_extended(
        "ARCALIGNEDTEXT", {{5, "30"}, {330, "1F"}, {100, "AcDbEntity"}, {100, "AcDbArcAlignedText"}, {1, "ARC"},
                           {10, "5"}, {20, "6"}, {40, "3"}, {41, "wide"}, {50, "0"}, {51, "180"}, {74, "2"},
                           {330, "2B"}});
    const ArcAlignedText at = inner<ArcAlignedText>(ae);
    // The same code 330 has two meanings here: before the first marker it is the owner 1F, and
    // after AcDbArcAlignedText it is the arc 2B.
    EXPECT_EQ(ae.common.owner_handle, 0x1Fu);
    EXPECT_EQ(at.arc_handle, 0x2Bu);
    EXPECT_EQ(at.text, "ARC");
    EXPECT_EQ(at.center, (Vector3{5, 6, 0}));
    // The text "wide" in 41 is no number, so the width factor keeps its default of 1 and the
    // record is still read to its end.
    EXPECT_EQ(at.width_factor, 1.0);
    EXPECT_EQ(at.start_angle, 0.0);
    EXPECT_NEAR(at.end_angle, kPi, 1e-12);
    EXPECT_TRUE(at.bold);
    // The 74 value of 2 counts as true for bold, and the word itself is kept beside the flag, so
    // the 2 is not flattened to 1.
    EXPECT_EQ(at.stored_flag_words[1].stored, std::optional<std::int16_t>(2));
}

TEST(DxfNamedEntities, SectionObjectTakesItsCodesUnderItsMarker) {
    // Codes 1 and 62 each appear on both sides of the marker. Ahead of it, 62 is the entity's own
    // colour (3) and the text "early" does not become the name; after it, 62 is the indicator
    // colour (1) and 1 is the name.
    const ExtendedEntity e = read_extended(
        "SECTIONOBJECT", {{1, "early"}, {62, "3"}, {100, "AcDbSection"}, {62, "1"}, {1, "Cut A"}, {10, "0"},
                          {20, "1"}, {30, "0"}, {40, "4"}, {90, "2"}, {91, "1"}, {360, "5C"},
                          {92, "9"}, {11, "1"}, {21, "2"}, {11, "3"}, {21, "4"}, {12, "7"}, {32, "5"}});
    const SectionObject s = inner<SectionObject>(e);
    EXPECT_EQ(s.name, "Cut A");
    EXPECT_EQ(e.common.color, color_from_index(3));
    EXPECT_EQ(s.indicator_color, color_from_index(1));
    EXPECT_EQ(s.vertical_direction, (Vector3{0, 1, 0}));
    EXPECT_EQ(s.top_height, 4.0);
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.flags, 1);
    EXPECT_EQ(s.section_settings_handle, 0x5Cu);
    // The 92 pair announces nine vertices but only two follow: the list holds the two that arrived
    // and is not padded to the announced count.
    EXPECT_EQ(s.vertices, (std::vector<Vector3>{{1, 2, 0}, {3, 4, 0}}));
    // The back line receives 12 and 32 with no 22 between them; that gives one vertex with all
    // coordinates 0, not one at (7, 0, 5).
    EXPECT_EQ(s.back_line_vertices, (std::vector<Vector3>{{0, 0, 0}}));
}

TEST(DxfNamedEntities, PositionMarkerAndItsEmbeddedText) {
    // Repeated codes are told apart by their order: of the three 40 values the first is the radius
    // and the third the landing gap, and the two 290 values fill flag_1 and flag_2. The 280 value
    // 258 is 256 + 2, of which only the low byte, 2, remains as the text alignment.
    const Pairs marker = {{100, "AcDbGeoPositionMarker"}, {10, "3"}, {20, "4"}, {40, "2"}, {40, "0.5"},
                          {40, "0.7"}, {90, "1"}, {1, "Well"}, {280, "258"}, {290, "1"}, {290, "1"}};
    const GeoPositionMarker bare = inner<GeoPositionMarker>(read_extended("POSITIONMARKER", marker));
    EXPECT_EQ(bare.position, (Vector3{3, 4, 0}));
    EXPECT_EQ(bare.radius, 2.0);
    EXPECT_EQ(bare.landing_gap, 0.7);
    EXPECT_EQ(bare.notes, "Well");
    EXPECT_EQ(bare.text_alignment, 2);
    EXPECT_TRUE(bare.flag_1 && bare.flag_2);
    EXPECT_FALSE(bare.mtext);

    Pairs with_text = marker;
    // After the embedded marker, codes 1 and 40 belong to the text object: "Well 7" and 0.25 go
    // there, and the marker's own notes stay "Well".
    with_text.insert(with_text.end(), {{100, "AcDbMTextObjectEmbedded"}, {1, "Well 7"}, {40, "0.25"}});
    const ExtendedEntity e = read_extended("GEOPOSITIONMARKER", with_text);
    const GeoPositionMarker g = inner<GeoPositionMarker>(e);
    ASSERT_TRUE(g.mtext);
    EXPECT_EQ(g.mtext->contents, "Well 7");
    EXPECT_EQ(g.mtext->text_height, 0.25);
    // The embedded text has no 10 and 20 of its own, so it takes the marker's position (3, 4, 0).
    EXPECT_EQ(g.mtext->insertion_point, (Vector3{3, 4, 0}));
    EXPECT_EQ(g.notes, "Well");
    // Read under its other class name, it is written under that name again.
    EXPECT_EQ(e.class_name, "GEOPOSITIONMARKER");
}

// The placement needs its 16 values: with fewer the model stays where it
// was defined; the 17th value is the units factor, later ones are dropped.
TEST(DxfNamedEntities, CoordinationModelPlacement) {
    struct Case {
        int values;
        bool placed;
        double factor;
    };
    for (const Case c : {Case{0, false, 1.0}, Case{15, false, 1.0}, Case{16, true, 1.0}, Case{17, true, 17.0},
                         Case{18, true, 17.0}}) {
        SCOPED_TRACE(c.values);
        // "zz" is not a hexadecimal handle, so the definition handle stays 0 while the rest of the
        // record is read as usual.
        Pairs pairs = {{100, "AcDbNavisworksModel"}, {340, "zz"}, {70, "4"}};
        // Every value equals its place in the sequence, counted from 1. Element 0 of the placement
        // must therefore be 1 and element 15 must be 16, which would reveal a shifted or
        // transposed matrix, and a factor of 17 proves that the 18th value did not replace it.
        for (int i = 1; i <= c.values; ++i) pairs.emplace_back(40, std::to_string(i) + ".0");
        const CoordinationModel m = inner<CoordinationModel>(read_extended("NAVISWORKSMODEL", pairs));
        EXPECT_EQ(m.definition_handle, 0u);
        EXPECT_EQ(m.value_16, 4);
        EXPECT_EQ(m.value, c.factor);
        if (c.placed) {
            EXPECT_EQ(m.placement.m[0], 1.0);
            EXPECT_EQ(m.placement.m[15], 16.0);
        } else {
            EXPECT_EQ(m.placement, Matrix4::identity());
        }
    }
}

TEST(DxfNamedEntities, PointCloudsAndTheirCropBoundaries) {
    // The 11 and 21 pairs stand before the subclass marker and still set extents_min; for code 1
    // it is the text after the marker that is kept.
    const PointCloud pc = inner<PointCloud>(read_extended(
        "POINTCLOUD", {{1, "early"}, {11, "1"}, {21, "1"}, {100, "AcDbPointCloud"}, {1, "scan.rcs"}, {2, "a.rcp"},
                       {2, "b.rcp"}, {10, "5"}, {20, "6"}, {92, "123456789012"}, {40, "0.5"}, {71, "2"}, {290, "1"}}));
    EXPECT_EQ(pc.saved_file_name, "scan.rcs");
    EXPECT_EQ(pc.source_file_names, (std::vector<std::string>{"a.rcp", "b.rcp"}));
    EXPECT_EQ(pc.origin, (Vector3{5, 6, 0}));
    EXPECT_EQ(pc.extents_min, (Vector3{1, 1, 0}));
    // The count is larger than 32 bits can hold (about 4.29 billion), so it must be parsed and
    // stored as a 64-bit number.
    EXPECT_EQ(pc.point_count, 123456789012u);
    EXPECT_EQ(pc.intensity_values[0], 0.5);
    EXPECT_EQ(pc.intensity_scheme, 2);
    EXPECT_TRUE(pc.show_intensity);
    // No axis pairs were given, so these are the defaults of the world axes.
    EXPECT_EQ(pc.ucs_x_axis, (Vector3{1, 0, 0}));
    EXPECT_EQ(pc.ucs_z_axis, (Vector3{0, 0, 1}));

    // Builds a record in which the codes 13 and 23 turn up in several roles, so that only their
    // position relative to 280 and 93 tells what they are.
    Pairs ex = {{13, "9"}, {23, "9"}, {290, "1"}, {100, "AcDbPointCloudEx"}};
    for (const char* t : {"A", "B", "C", "D", "E"}) ex.emplace_back(1, t);
    ex.insert(ex.end(), {{71, "1"}, {71, "2"}, {280, "1"}, {13, "1"}, {23, "2"}, {33, "0"}, {93, "4"}});
    for (int i = 0; i < 4; ++i) ex.insert(ex.end(), {{13, std::to_string(i)}, {23, "1"}, {33, "2"}});
    ex.insert(ex.end(), {{13, "8"}, {23, "8"}, {280, "2"}, {290, "1"}});
    const PointCloudEx px = inner<PointCloudEx>(read_extended("ACDBPOINTCLOUDEX", ex));
    EXPECT_EQ(px.name, "A");
    // The first of the five texts is the name and the next three are the settings; the fifth, "E",
    // must not lengthen this list.
    EXPECT_EQ(px.setting_texts, (std::vector<std::string>{"B", "C", "D"}));
    // The 16-bit settings, then the three closing flags 292 to 294 (absent).
    EXPECT_EQ(px.setting_values_16, (std::vector<std::int16_t>{1, 2, 0, 0, 0, 0}));
    EXPECT_TRUE(px.locked);
    ASSERT_EQ(px.clip_boundaries.size(), 2u);
    // The 280 pair with 1 opens this boundary. The 13, 23 and 33 values before its 93 are frame
    // reals, here 1 and 2 first; the 93 value of 4 then makes the next four triples points. The
    // further 13 and 23 after them do not become a fifth point.
    const PointCloudClipBoundary& b = px.clip_boundaries[0];
    EXPECT_EQ(b.kind, 1);
    EXPECT_EQ(b.points.size(), 4u);
    ASSERT_TRUE(b.frame_reals.stored);
    EXPECT_EQ((*b.frame_reals.stored)[0], 1.0);
    EXPECT_EQ((*b.frame_reals.stored)[1], 2.0);
    // The second 280 opens another boundary, and the 290 that follows applies to this one.
    EXPECT_EQ(px.clip_boundaries[1].kind, 2);
    EXPECT_TRUE(px.clip_boundaries[1].inverted);
}

TEST(DxfNamedEntities, AngularConstraintParameterBySubclass) {
    // The record walks down a chain of subclasses that reuse the same codes, so each value has to
    // be placed by the last marker seen: 98 is 33 under AcDbEvalExpr and 25 under
    // AcDbBlockElement, and 280 and 1011 also fill different fields under different markers.
    const ExtendedEntity e = read_extended(
        "BLOCKANGULARCONSTRAINTPARAMETERENTITY",
        {{330, "1F"}, {8, "Dyn"}, {100, "AcDbEvalExpr"}, {90, "3"}, {70, "90"}, {90, "7"}, {98, "33"},
         {100, "AcDbBlockElement"}, {300, "Angle1"}, {98, "25"}, {100, "AcDbBlockParameter"}, {280, "1"},
         {100, "AcDbBlock2PtParameter"}, {1010, "1"}, {1020, "2"}, {1011, "3"}, {1021, "4"}, {91, "1"},
         {91, "2"}, {91, "3"}, {91, "4"}, {91, "5"}, {302, "lost"}, {92, "1"}, {301, "A"}, {92, "2"},
         {100, "AcDbBlockConstraintParameter"}, {330, "4D"}, {100, "AcDbBlockAngularConstraintParameterEntity"},
         {1011, "7"}, {1021, "8"}, {140, "0.5"}, {131, "1"}, {131, "2"}, {305, "first"}, {280, "1"}});
    const BlockParameterEntity b = inner<BlockParameterEntity>(e);
    ASSERT_EQ(b.kind, 65);
    ASSERT_TRUE(b.angular_constraint);
    const BlockAngularConstraintParameter& a = *b.angular_constraint;
    const BlockElement& el = a.two_point.parameter.element;
    // The 90 after the 70 pair is the value of the expression, a 32-bit 7; the 90 before it went
    // to int_90.
    EXPECT_EQ(el.expr.value, EvalExprValue(std::int32_t{7}));
    EXPECT_EQ(el.expr.int_90, 3);
    EXPECT_EQ(el.expr.int_98, 33);
    EXPECT_EQ(el.name, "Angle1");
    EXPECT_EQ(el.value_98, 25);
    EXPECT_TRUE(a.two_point.parameter.flag_280);
    EXPECT_EQ(a.two_point.first_point, (Vector3{1, 2, 0}));
    EXPECT_EQ(a.two_point.second_point, (Vector3{3, 4, 0}));
    // Five 91 values are given for four places; the fifth is dropped without writing past the
    // array.
    EXPECT_EQ(a.two_point.values_91, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
    // Each 92 opens a connection and a 301 names the open one, so the second stays unnamed. The
    // 302 text "lost" comes with no connection open in its list and leaves that list empty.
    EXPECT_EQ(a.two_point.connections[0], (std::vector<BlockConnection>{{1, "A"}, {2, ""}}));
    EXPECT_TRUE(a.two_point.connections[1].empty());
    // This 330 stands under the constraint marker; the earlier one, before all markers, is the
    // owner checked below.
    EXPECT_EQ(a.dependency_handle, 0x4Du);
    EXPECT_EQ(a.first_point, (Vector3{7, 8, 0}));
    EXPECT_EQ(a.value, 0.5);
    EXPECT_EQ(a.value_set.values, (std::vector<double>{1, 2}));
    EXPECT_EQ(a.first_text, "first");
    EXPECT_TRUE(a.flag);
    EXPECT_EQ(e.common.owner_handle, 0x1Fu);
    EXPECT_EQ(e.common.layer, "Dyn");

    // A 2-D point value, then a real replacing it.
    const auto value_of = [](Pairs p) {
        // The marker is put in front here so that the callers list just the pairs of the value.
        p.insert(p.begin(), {100, "AcDbEvalExpr"});
        const BlockParameterEntity k = inner<BlockParameterEntity>(read_extended("BLOCKANGULARCONSTRAINTPARAMETERENTITY", p));
        return k.angular_constraint ? k.angular_constraint->two_point.parameter.element.expr.value : EvalExprValue{};
    };
    EXPECT_EQ(value_of({{10, "1.5"}, {20, "2.5"}}), EvalExprValue(Vector2{1.5, 2.5}));
    // A lone 20 is enough to make a point; the missing x counts as 0.
    EXPECT_EQ(value_of({{20, "2.5"}}), EvalExprValue(Vector2{0.0, 2.5}));
    EXPECT_EQ(value_of({{10, "1.5"}, {20, "2.5"}, {40, "3.0"}}), EvalExprValue(3.0));
}

// The proxy's three byte blocks, its version words and its references by
// the model's kinds (330 soft pointer 3, 340 hard pointer 4, 350 soft
// owner 1, 360 hard owner 2).
TEST(DxfNamedEntities, ProxyEntityDataGraphicsAndReferences) {
    // 48 hexadecimal digits make 24 bytes, well above the 10 that the 92 pair declares, so the
    // surplus of this line has to be cut off.
    const std::string bytes24(48, 'A');
    std::string bytes300;
    for (int i = 0; i < 300; ++i) bytes300 += "5C";
    // The 95 value packs two words: 5 * 65536 + 25 gives maintenance version 5 from the high half
    // and drawing format 25 from the low half. The handle 5A occurs twice, first as the owner and
    // then, under the proxy's marker, as the first reference.
    const ExtendedEntity e = read_extended(
        "ACAD_PROXY_ENTITY",
        {{5, "40"}, {330, "5A"}, {100, "AcDbEntity"}, {8, "P"}, {100, "AcDbProxyEntity"}, {90, "x"}, {91, "3"},
         {95, std::to_string(5 * 65536 + 25)}, {92, "10"}, {310, bytes24}, {310, "0102"}, {93, "2400"},
         {310, bytes300.substr(0, 254)}, {310, bytes300.substr(254)}, {330, "5A"}, {340, "6B"}, {350, "7C"},
         {360, "8D"}, {70, "1"}});
    ASSERT_TRUE(std::holds_alternative<ProxyEntity>(e.data.value));
    const ProxyEntity p = inner<ProxyEntity>(e);
    EXPECT_EQ(e.common.owner_handle, 0x5Au);
    EXPECT_EQ(e.common.layer, "P");
    // The 90 text "x" cannot be read as a number, so the class id keeps its default of 498.
    EXPECT_EQ(p.proxy_class_id, 498u);
    EXPECT_EQ(p.application_class_id, 3u);
    EXPECT_EQ(p.drawing_format, 25u);
    EXPECT_EQ(p.maintenance_version, 5u);
    EXPECT_TRUE(p.original_data_is_dxf);
    // The proxy graphics keep their declared 10 bytes.
    ASSERT_TRUE(e.common.graphics());
    EXPECT_EQ(e.common.graphics()->size(), 10u);
    // The second line before 93 joins the entity data: 2 + 300 bytes.
    const BinaryChunks& d = p.proxy_data;
    EXPECT_EQ(d.total_bits, 2400u);
    ASSERT_EQ(d.chunks.size(), 3u);
    EXPECT_EQ(d.chunks[0].bytes[0], 0x01);
    // The 302 bytes are repacked into chunks of at most 127 bytes, whatever the line lengths were:
    // 127 + 127 + 48. The 93 pair declares 2400 bits, so the last chunk counts 2400 - 2032 = 368
    // bits although its 48 bytes could hold 384.
    const std::uint32_t lengths[] = {127, 127, 48}, starts[] = {0, 1016, 2032}, bits[] = {1016, 1016, 368};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(d.chunks[i].bytes.size(), lengths[i]);
        EXPECT_EQ(d.chunks[i].start_bit, starts[i]);
        EXPECT_EQ(d.chunks[i].bit_count, bits[i]);
    }
    EXPECT_EQ(p.object_references,
              (std::vector<ObjectReference>{{0x5A, 3}, {0x6B, 4}, {0x7C, 1}, {0x8D, 2}}));

    // The version words from 71 and 97.
    const ProxyEntity v = inner<ProxyEntity>(read_extended("ACAD_PROXY_ENTITY", {{71, "27"}, {97, "0"}, {95, "99"}}));
    EXPECT_EQ(v.drawing_format, 27u);
    EXPECT_EQ(v.maintenance_version, 0u);
    EXPECT_EQ(v.proxy_data.total_bits, 0u);
}

// Records a damaged file may hold: sizes and counts far beyond what the
// record carries claim nothing they do not hold.
TEST(DxfNamedEntities, HostileCountsClaimOnlyWhatIsHeld) {
    // Both sizes claim the largest 32-bit number. The ten bytes after 93 are all that is there, so
    // the total becomes 10 * 8 = 80 bits, and the two bytes after 92 are not counted in it.
    const ProxyEntity p = inner<ProxyEntity>(read_extended(
        "ACAD_PROXY_ENTITY", {{92, "2147483647"}, {310, "0102"}, {93, "2147483647"}, {310, "00112233445566778899"}}));
    EXPECT_EQ(p.proxy_data.total_bits, 80u);
    ASSERT_EQ(p.proxy_data.chunks.size(), 1u);
    EXPECT_EQ(p.proxy_data.chunks[0].bit_count, 80u);

    // Ninety-one values for a four-entry list and counts of vertices that
    // never come.
    Pairs many = {{100, "AcDbBlock2PtParameter"}};
    for (int i = 0; i < 91; ++i) many.emplace_back(91, "2147483647");
    const BlockParameterEntity b = inner<BlockParameterEntity>(read_extended("BLOCKANGULARCONSTRAINTPARAMETERENTITY", many));
    EXPECT_EQ(b.angular_constraint->two_point.values_91[3], 2147483647);
    // The lone 11 has no 21 to complete it, so no vertex is added, and neither the huge count nor
    // the negative one creates any.
    const SectionObject s = inner<SectionObject>(
        read_extended("SECTIONOBJECT", {{100, "AcDbSection"}, {92, "2147483647"}, {93, "-1"}, {11, "1"}}));
    EXPECT_TRUE(s.vertices.empty());
}

TEST(DxfNamedEntities, ControlRecordsKeepTheFieldsOfTheirKind) {
    // One set of pairs is given to two kinds of control record to show that each keeps just its
    // own codes: JUMP takes the 40 value but leaves 70 and 90 at 0, while REPEAT takes 70 and
    // leaves 40 at 0.
    const Pairs pairs = {{1, "file"}, {40, "1.5"}, {41, "2.5"}, {70, "3"}, {71, "4"}, {90, "-5"}};
    const LegacyRecord jump = inner<LegacyRecord>(read_extended("JUMP", pairs));
    EXPECT_EQ(jump.kind_code, 3);
    EXPECT_EQ(jump.value_90, 0);
    EXPECT_EQ(jump.real_40, 1.5);
    EXPECT_EQ(jump.value_70, 0);
    EXPECT_TRUE(jump.text.empty());
    const LegacyRecord repeat = inner<LegacyRecord>(read_extended("REPEAT", pairs));
    EXPECT_EQ(repeat.kind_code, 0);
    EXPECT_EQ(repeat.value_70, 3);
    EXPECT_EQ(repeat.real_40, 0.0);
    // A FORMAT record is kept as raw pairs in their order, including the marker and the 8 pair
    // that other entities use as their layer.
    const FormatRecord f = inner<FormatRecord>(read_extended("FORMAT", {{100, "AcDbFormat"}, {8, "L"}, {1, "x"}}));
    EXPECT_EQ(f.pairs, (std::vector<std::pair<std::int32_t, std::string>>{{100, "AcDbFormat"}, {8, "L"}, {1, "x"}}));
    const OleFrame o = inner<OleFrame>(read_extended("OLEFRAME", {{70, "2"}, {310, "0A 1B"}}));
    EXPECT_EQ(o.flags, 2);
    // Reading of the hexadecimal text stops at the blank, so 0A is kept and 1B is not.
    EXPECT_EQ(o.source_bytes.stored, (std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x0A})));
}

// An object whose handle clashes with an entity's moves to a fresh handle;
// the references of the inner kinds to objects follow it.
TEST(DxfNamedEntities, ReferencesToMovedObjectsFollowThem) {
    Document doc = new_document();
    constexpr Handle kClash = 0x2B0;
    Line line;
    line.common.handle = kClash;
    ASSERT_TRUE(add_entity(doc, EntityType(line)));
    // The object goes straight into the map under the line's handle, which sets up the clash that
    // renumbering must resolve.
    doc.objects.insert_or_assign(kClash, PlaceHolder{kClash, 0});
    SectionObject section;
    section.section_settings_handle = kClash;
    CoordinationModel model;
    model.definition_handle = kClash;
    PointCloudEx cloud;
    cloud.definition_handle = kClash;
    BlockParameterEntity angular;
    angular.kind = 65;
    // The dependency handle sits inside an optional part, which must be created first; emplace
    // returns a reference to it.
    angular.angular_constraint.emplace().dependency_handle = kClash;
    std::vector<Handle> handles;
    Handle h = 0x2C0;
    for (ExtendedEntityData::Value v : {ExtendedEntityData::Value(section), ExtendedEntityData::Value(model),
                                        ExtendedEntityData::Value(cloud), ExtendedEntityData::Value(angular)}) {
        ExtendedEntity e;
        e.common.handle = h;
        e.data.value = std::move(v);
        ASSERT_TRUE(add_entity(doc, EntityType(std::move(e))));
        handles.push_back(h++);
    }
    // The keys are noted before renumbering, so that afterwards the one key not among them is the
    // moved object's new handle. No particular number is assumed.
    std::set<Handle> before;
    for (const auto& [key, o] : doc.objects) before.insert(key);
    ASSERT_TRUE(renumber_handles(doc, record_handle_walk()));
    ASSERT_FALSE(doc.objects.contains(kClash));
    std::vector<Handle> fresh;
    for (const auto& [key, o] : doc.objects)
        if (!before.contains(key)) fresh.push_back(key);
    ASSERT_EQ(fresh.size(), 1u);
    const Handle moved = fresh[0];
    // Returns a copy of the variant, so each std::get below works on its own temporary.
    const auto inner_of = [&](Handle e) { return get_entity(doc, e)->get_if<ExtendedEntity>()->data.value; };
    EXPECT_EQ(std::get<SectionObject>(inner_of(handles[0])).section_settings_handle, moved);
    EXPECT_EQ(std::get<CoordinationModel>(inner_of(handles[1])).definition_handle, moved);
    EXPECT_EQ(std::get<PointCloudEx>(inner_of(handles[2])).definition_handle, moved);
    EXPECT_EQ(std::get<BlockParameterEntity>(inner_of(handles[3])).angular_constraint->dependency_handle, moved);
}

// A proxy whose data holds this library's registered-class payload is the
// record of that class again, its proxy graphics its graphics.
TEST(DxfNamedEntities, ProxyCarryingARegisteredClassIsThatClass) {
    // The payload is written by the library itself and then dressed up as a proxy's hexadecimal
    // data, so the check covers the way out and back: the name, class, values and reference must
    // all return.
    const std::vector<RegisteredClassItem> values = {{"Depth", 40, RegisteredValue(2.5)}};
    const BinaryChunks payload = write_registered_class_payload("ACME_WIDGET", "AcmeWidget", values, BinaryChunks{});
    const std::vector<std::uint8_t> bytes = join_binary_chunks(payload);
    std::string hex;
    for (const std::uint8_t b : bytes) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        // The high half of each byte comes first, as the reader expects: 0x5C becomes "5C".
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    Pairs pairs = {{100, "AcDbEntity"}, {100, "AcDbProxyEntity"}, {92, "3"}, {310, "0A0B0C"},
                   {93, std::to_string(8 * bytes.size())}};
    for (std::size_t at = 0; at < hex.size(); at += 254) pairs.emplace_back(310, hex.substr(at, 254));
    pairs.emplace_back(340, "2F");
    const ExtendedEntity e = read_extended("ACAD_PROXY_ENTITY", pairs);
    const WrappedRecord w = inner<WrappedRecord>(e);
    EXPECT_EQ(w.dxf_name, "ACME_WIDGET");
    EXPECT_EQ(w.class_name, "AcmeWidget");
    EXPECT_EQ(w.values, values);
    // The 340 pair after the data is still read as a reference of kind 4, as it is for a plain
    // proxy.
    EXPECT_EQ(w.object_references, (std::vector<ObjectReference>{{0x2F, 4}}));
    EXPECT_EQ(e.common.graphics(), (std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x0A, 0x0B, 0x0C})));
}
