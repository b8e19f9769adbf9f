// The dynamic-block objects of the OBJECTS section (parameters, constraint
// parameters, grips, actions and their bookkeeping objects) and the 2D
// constraint group: each name read into its kind, the known values of the
// shared parts, hostile counts, and drawings converted to DWG that read back
// the same bodies.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "dxf/support/dxf_support.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "objects/block_visibility_parameter.hpp"
#include "objects/eval_graph_object.hpp"

using namespace tessark;
using namespace dxf_test;

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Maps a tag to its type: the tag minus the first tag is the index into EvalGraphKind. This holds
// while the alternatives stand in tag order without a gap; one put in the middle would shift the
// later tags. An index past the end does not compile.
template <std::uint8_t Tag>
using KindOf = std::variant_alternative_t<Tag - kFirstEvalGraphTag, EvalGraphKind>;

// A read that fails is reported here and gives an empty Document, so lookups in it return null and
// the callers' checks stop the test.
Document read_objects(const Pairs& pairs) {
    auto doc = read_text(drawing({{"OBJECTS", pairs}}));
    EXPECT_TRUE(doc) << doc.error().to_string();
    return doc ? std::move(*doc) : Document{};
}

// Searches by handle, then asks for the kind K, and gives null when either step fails. The result
// leads into doc and is good as long as doc is.
template <typename K>
const K* object_at(const Document& doc, Handle h) {
    const auto it = doc.objects.find(h);
    return it == doc.objects.end() ? nullptr : it->second.get_if<K>();
}

// Finds the object and the alternative of the given tag, with the handle in the message of a
// failure. It returns at once when there is no object, since the next step reads its kind.
template <std::uint8_t Tag>
const KindOf<Tag>& kind_at(const Document& doc, Handle h) {
    // Shared by the calls for one tag, and static so that the returned reference outlives the
    // call.
    static const KindOf<Tag> none;
    const auto* o = object_at<EvalGraphObject>(doc, h);
    EXPECT_NE(o, nullptr) << std::hex << h;
    if (!o) return none;
    const auto* k = std::get_if<KindOf<Tag>>(&o->kind);
    EXPECT_NE(k, nullptr) << std::hex << h << " tag " << int(eval_graph_tag(o->kind));
    return k ? *k : none;
}

// The reader points at the local stream, so the whole read has to happen before this function
// returns.
Result<DwgReadResult> read_dwg_text(const std::string& bytes) {
    std::istringstream in(bytes);
    DwgReader reader;
    reader.file = &in;
    return read_dwg(reader);
}

// The dynamic-block names with the inner kind each reads into and the
// marker of its own fields.
struct NamedKind {
    const char* name;
    // Not unique: 17 and 47 each belong to two names, so telling those apart takes dxf_name as
    // well.
    int tag;
    const char* class_name;
    // The marker that full_object puts before the kind's own codes. For the aligned, horizontal
    // and vertical constraint parameters it is the linear one's and differs from class_name; under
    // another marker their own codes are not read.
    const char* marker;
};

// The order of the rows matters: all_kinds numbers them from 0xA0, and a test below addresses some
// by offset, such as 0xA0 + 22 for BLOCKXYPARAMETER. A row put in the middle shifts the later
// offsets, one at the end does not. The 41 rows end at 0xC8.
constexpr NamedKind kNamedKinds[] = {
    {"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", 17, "AcDbDynamicBlockPurgePreventer", "AcDbDynamicBlockPurgePreventer"},
    {"ACDB_BLOCKREPRESENTATION_DATA", 17, "AcDbBlockRepresentationData", "AcDbBlockRepresentationData"},
    {"ACDB_DYNAMICBLOCKPROXYNODE", 18, "AcDbDynamicBlockProxyNode", "AcDbDynamicBlockProxyNode"},
    {"BLOCKGRIPLOCATIONCOMPONENT", 19, "AcDbBlockGripExpr", "AcDbBlockGripExpr"},
    {"BLOCKALIGNMENTGRIP", 20, "AcDbBlockAlignmentGrip", "AcDbBlockAlignmentGrip"},
    {"BLOCKFLIPGRIP", 21, "AcDbBlockFlipGrip", "AcDbBlockFlipGrip"},
    {"BLOCKLINEARGRIP", 22, "AcDbBlockLinearGrip", "AcDbBlockLinearGrip"},
    {"BLOCKLOOKUPGRIP", 23, "AcDbBlockLookupGrip", "AcDbBlockLookupGrip"},
    {"BLOCKPOLARGRIP", 24, "AcDbBlockPolarGrip", "AcDbBlockPolarGrip"},
    {"BLOCKROTATIONGRIP", 25, "AcDbBlockRotationGrip", "AcDbBlockRotationGrip"},
    {"BLOCKVISIBILITYGRIP", 26, "AcDbBlockVisibilityGrip", "AcDbBlockVisibilityGrip"},
    {"BLOCKXYGRIP", 27, "AcDbBlockXYGrip", "AcDbBlockXYGrip"},
    {"BLOCKPROPERTIESTABLEGRIP", 28, "AcDbBlockPropertiesTableGrip", "AcDbBlockPropertiesTableGrip"},
    {"BLOCKALIGNMENTPARAMETER", 29, "AcDbBlockAlignmentParameter", "AcDbBlockAlignmentParameter"},
    {"BLOCKBASEPOINTPARAMETER", 30, "AcDbBlockBasepointParameter", "AcDbBlockBasepointParameter"},
    {"BLOCKFLIPPARAMETER", 31, "AcDbBlockFlipParameter", "AcDbBlockFlipParameter"},
    {"BLOCKLINEARPARAMETER", 32, "AcDbBlockLinearParameter", "AcDbBlockLinearParameter"},
    {"BLOCKLOOKUPPARAMETER", 33, "AcDbBlockLookupParameter", "AcDbBlockLookupParameter"},
    {"BLOCKPOINTPARAMETER", 34, "AcDbBlockPointParameter", "AcDbBlockPointParameter"},
    {"BLOCKPOLARPARAMETER", 35, "AcDbBlockPolarParameter", "AcDbBlockPolarParameter"},
    {"BLOCKROTATIONPARAMETER", 36, "AcDbBlockRotationParameter", "AcDbBlockRotationParameter"},
    {"BLOCKUSERPARAMETER", 37, "AcDbBlockUserParameter", "AcDbBlockUserParameter"},
    {"BLOCKXYPARAMETER", 39, "AcDbBlockXYParameter", "AcDbBlockXYParameter"},
    {"BLOCKANGULARCONSTRAINTPARAMETER", 40, "AcDbBlockAngularConstraintParameter", "AcDbBlockAngularConstraintParameter"},
    {"BLOCKDIAMETRICCONSTRAINTPARAMETER", 41, "AcDbBlockDiametricConstraintParameter",
     "AcDbBlockDiametricConstraintParameter"},
    {"BLOCKRADIALCONSTRAINTPARAMETER", 42, "AcDbBlockRadialConstraintParameter", "AcDbBlockRadialConstraintParameter"},
    {"BLOCKALIGNEDCONSTRAINTPARAMETER", 43, "AcDbBlockAlignedConstraintParameter", "AcDbBlockLinearConstraintParameter"},
    {"BLOCKLINEARCONSTRAINTPARAMETER", 44, "AcDbBlockLinearConstraintParameter", "AcDbBlockLinearConstraintParameter"},
    {"BLOCKHORIZONTALCONSTRAINTPARAMETER", 45, "AcDbBlockHorizontalConstraintParameter",
     "AcDbBlockLinearConstraintParameter"},
    {"BLOCKVERTICALCONSTRAINTPARAMETER", 46, "AcDbBlockVerticalConstraintParameter",
     "AcDbBlockLinearConstraintParameter"},
    {"BLOCKPARAMDEPENDENCYBODY", 47, "AcDbBlockParameterDependencyBody", "AcDbBlockParameterDependencyBody"},
    {"ACDBBLOCKPARAMDEPENDENCYBODY", 47, "AcDbBlockParameterDependencyBody", "AcDbBlockParameterDependencyBody"},
    {"BLOCKMOVEACTION", 48, "AcDbBlockMoveAction", "AcDbBlockMoveAction"},
    {"BLOCKFLIPACTION", 49, "AcDbBlockFlipAction", "AcDbBlockFlipAction"},
    {"BLOCKROTATEACTION", 50, "AcDbBlockRotationAction", "AcDbBlockRotationAction"},
    {"BLOCKSCALEACTION", 51, "AcDbBlockScaleAction", "AcDbBlockScaleAction"},
    {"BLOCKARRAYACTION", 52, "AcDbBlockArrayAction", "AcDbBlockArrayAction"},
    {"BLOCKLOOKUPACTION", 53, "AcDbBlockLookupAction", "AcDbBlockLookupAction"},
    {"BLOCKSTRETCHACTION", 54, "AcDbBlockStretchAction", "AcDbBlockStretchAction"},
    {"BLOCKPOLARSTRETCHACTION", 55, "AcDbBlockPolarStretchAction", "AcDbBlockPolarStretchAction"},
    {"BLOCKPROPERTIESTABLE", 56, "AcDbBlockPropertiesTable", "AcDbBlockPropertiesTable"},
};

// The pairs of one object of every dynamic-block kind: the shared parts
// and a run of its own codes, with every handle naming the first object.
Pairs full_object(const NamedKind& k, Handle handle) {
    // Code 5 holds a handle as hexadecimal digits without a prefix, so 160 has to be written as
    // A0.
    std::ostringstream h;
    h << std::hex << std::uppercase << handle;
    // A record gets every shared part whatever its kind, each under its marker, so a kind has to
    // pick its own parts and pass over the others. The 330 of C stands before the first marker,
    // which makes it the owner; the later ones name 0xA0.
    Pairs p = {{0, k.name}, {5, h.str()}, {330, "C"},
               {100, "AcDbEvalExpr"}, {90, "4"}, {98, "31"}, {99, "32"}, {70, "40"}, {40, "2.25"},
               {100, "AcDbBlockElement"}, {300, "Element"}, {98, "5"}, {99, "6"}, {1071, "7"},
               {100, "AcDbBlockParameter"}, {280, "1"}, {281, "0"},
               {100, "AcDbBlockGrip"}, {91, "8"}, {92, "9"}, {1010, "1.5"}, {1020, "2.5"}, {1030, "3.5"}, {280, "1"},
               {93, "10"},
               {100, "AcDbBlockAction"}, {1010, "4"}, {1020, "5"}, {1030, "6"}, {330, "A0"}, {91, "11"}, {91, "12"},
               {100, "AcDbBlockActionWithBasePt"}, {1011, "7"}, {1021, "8"}, {1031, "9"}, {92, "13"}, {301, "C1"},
               {93, "14"}, {302, "C2"}, {280, "1"}, {1012, "10"}, {1022, "11"}, {1032, "12"},
               {100, "AcDbBlock1PtParameter"}, {1010, "13"}, {1020, "14"}, {1030, "15"}, {91, "15"}, {301, "P1"},
               {92, "16"}, {302, "P2"}, {92, "17"}, {93, "18"},
               {100, "AcDbBlock2PtParameter"}, {1010, "16"}, {1020, "17"}, {1030, "18"}, {1011, "19"}, {1021, "20"},
               {1031, "21"}, {91, "19"}, {91, "20"}, {92, "21"}, {301, "Q1"}, {95, "22"}, {304, "Q4"}, {177, "23"},
               {100, "AcDbBlockConstraintParameter"}, {330, "A0"},
               {100, "AcDbAssocDependencyBody"}, {90, "24"},
               {100, "AcDbImpAssocDimDependencyBodyBase"}, {90, "25"}, {1, "dimension"},
               {100, k.marker}};
    // One list serves all kinds, so a kind also meets codes here that it has no field for. Some
    // codes repeat: 145 with 2 and 2.5 forms a list, while 94 with 31 and then 35 leaves the last
    // value in a single field.
    const Pairs own = {
        {70, "1"}, {340, "A0"}, {90, "26"}, {91, "27"}, {300, "Grip expression"}, {140, "0.5"}, {150, "0.25"},
        {160, "0.125"}, {280, "1"}, {1011, "22"}, {1021, "23"}, {1031, "24"}, {1012, "25"},
        {1022, "26"}, {1032, "27"}, {305, "T5"}, {306, "T6"}, {307, "T7"}, {308, "T8"}, {309, "T9"}, {96, "29"},
        {97, "30"}, {141, "1.25"}, {142, "1.5"}, {143, "1.75"}, {145, "2"}, {145, "2.5"}, {146, "3"}, {147, "4"},
        {148, "5"}, {149, "6"}, {410, "Set"}, {128, "7"}, {129, "8"}, {130, "9"}, {131, "10"}, {303, "T3"},
        {304, "T4"}, {94, "31"}, {330, "A0"}, {301, "T1"}, {1, "value"}, {170, "32"}, {92, "1"}, {93, "1"},
        {95, "33"}, {96, "34"}, {302, "Cell"}, {282, "1"}, {281, "0"}, {10, "1"}, {20, "2"}, {331, "A0"},
        {74, "1"}, {76, "1"}, {94, "35"}, {95, "36"}, {76, "37"},
    };
    p.insert(p.end(), own.begin(), own.end());
    return p;
}

// The texts of the value sets, which the DWG form does not carry.
EvalGraphKind without_value_set_texts(EvalGraphKind kind) {
    // The kind came in by value, so clearing the texts here leaves the caller's object as it was.
    std::visit(
        [](auto& k) {
            // Each requires asks at compile time whether this alternative has such a member, so
            // one lambda fits kinds with one set, with several, and with a set inside a constraint
            // or parameter part. A kind that holds its set elsewhere needs a further line, or its
            // text stays in the comparison.
            if constexpr (requires { k.value_set; }) k.value_set.text.clear();
            if constexpr (requires { k.value_sets; })
                for (ValueSet& v : k.value_sets) v.text.clear();
            if constexpr (requires { k.constraint.value_set; }) k.constraint.value_set.text.clear();
            if constexpr (requires { k.parameter.value_set; }) k.parameter.value_set.text.clear();
        },
        kind);
    return kind;
}

// Every kind read from its pairs, and the drawing converted to each target
// read back with the same bodies.
Pairs all_kinds() {
    Pairs pairs;
    // 0xA0 is also the handle that the records refer to, so their references lead to the object of
    // the first row.
    Handle h = 0xA0;
    for (const NamedKind& k : kNamedKinds) {
        const Pairs one = full_object(k, h++);
        pairs.insert(pairs.end(), one.begin(), one.end());
    }
    return pairs;
}

}  // namespace

TEST(DxfDynamicBlockObjects, EveryNameReadsItsKind) {
    const Document doc = read_objects(all_kinds());
    Handle h = 0xA0;
    for (const NamedKind& k : kNamedKinds) {
        SCOPED_TRACE(k.name);
        // The handle goes up in table order, in step with all_kinds, so the row and the object
        // belong together.
        const auto* o = object_at<EvalGraphObject>(doc, h++);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(int(eval_graph_tag(o->kind)), k.tag);
        EXPECT_EQ(o->class_name, k.class_name);
        EXPECT_EQ(o->dxf_name, k.name);
        // The records hold further 330s after their markers, and none of them may replace the
        // owner.
        EXPECT_EQ(o->owner_handle, 0xCu);
    }
    // A few values of the shared parts and the own fields.
    const auto& xy = kind_at<39>(doc, 0xA0 + 22);
    EXPECT_EQ(xy.two_point.parameter.element.name, "Element");
    // The 70 names the group code that holds the value. It is 40 here, so the value is the real
    // 2.25.
    EXPECT_EQ(xy.two_point.parameter.element.expr.value, EvalExprValue(2.25));
    EXPECT_EQ(xy.two_point.parameter.element.expr.int_90, 4);
    // Two 91s fill the first two of four places and the others stay 0. The 91s under other
    // markers, such as the 15 of the one-point part, do not count.
    EXPECT_EQ(xy.two_point.values_91, (std::array<std::int32_t, 4>{19, 20, 0, 0}));
    // A connection joins a number and a text: 92 with 301 fills the first of the four lists, 95
    // with 304 the last.
    EXPECT_EQ(xy.two_point.connections[0], (std::vector<BlockConnection>{{21, "Q1"}}));
    EXPECT_EQ(xy.two_point.connections[3], (std::vector<BlockConnection>{{22, "Q4"}}));
    EXPECT_EQ(xy.texts, (std::array<std::string, 4>{"T5", "T6", "T7", "T8"}));
    // The codes run against the fields: first_value is the 142, 1.5, and second_value the 141,
    // 1.25.
    EXPECT_EQ(xy.first_value, 1.5);
    EXPECT_EQ(xy.second_value, 1.25);
    // The second set takes its values from 149, and the first from the two 145s, in the order
    // given.
    EXPECT_EQ(xy.value_sets[1].values, (std::vector<double>{6.0}));
    EXPECT_EQ(xy.value_sets[0].values, (std::vector<double>{2.0, 2.5}));
    const auto& rotate = kind_at<50>(doc, 0xA0 + 34);
    EXPECT_EQ(rotate.action.action.entities, std::vector<Handle>{0xA0});
    // These are the two 91s under AcDbBlockAction; the 27 that follows the kind's own marker stays
    // out of the list.
    EXPECT_EQ(rotate.action.action.numbers, (std::vector<std::int32_t>{11, 12}));
    // The second connection of the base point part pairs 93 with 302, as the first pairs 92 with
    // 301.
    EXPECT_EQ(rotate.action.connections[1], (BlockConnection{14, "C2"}));
    EXPECT_EQ(rotate.connection, (BlockConnection{35, "T3"}));  // the last 94
    const auto& radial = kind_at<42>(doc, 0xA0 + 25);
    // This handle is the 330 under AcDbBlockConstraintParameter, not the owner 0xC.
    EXPECT_EQ(radial.constraint.dependency_handle, 0xA0u);
    // The radial parameter finds its set's values under 131, whose pair holds 10.
    EXPECT_EQ(radial.constraint.value_set.values, (std::vector<double>{10.0}));
    const auto& dependency = kind_at<47>(doc, 0xA0 + 30);
    // Two parts in a row give a 90: 24 under AcDbAssocDependencyBody and 25 under the part after
    // it, which is the one that value_2 takes.
    EXPECT_EQ(dependency.value_2, 25);
    EXPECT_EQ(dependency.text, "dimension");
    const auto& flip_grip = kind_at<21>(doc, 0xA0 + 5);
    EXPECT_EQ(flip_grip.grip.value_93, 10);
    EXPECT_EQ(flip_grip.flip_state, 1);  // its own 93, not the grip part's
    // The three components come from codes 140, 150 and 160.
    EXPECT_EQ(flip_grip.orientation, (Vector3{0.5, 0.25, 0.125}));
}

TEST(DxfDynamicBlockObjects, ConvertedDrawingsReadBackTheSameBodies) {
    Pairs pairs = all_kinds();
    // This record is no row of the table, because it reads into a kind of its own, and 0xF0 lies
    // past the table's last handle. Its state On takes A0 and A1 by the 94 of 2 and A2 by the 95
    // of 1; Off has two counts of 0.
    const Pairs visibility = {
        {0, "BLOCKVISIBILITYPARAMETER"}, {5, "F0"}, {330, "A0"}, {100, "AcDbEvalExpr"}, {90, "3"}, {70, "90"},
        {90, "5"}, {100, "AcDbBlockElement"}, {300, "Visibility"}, {98, "1"}, {99, "2"}, {1071, "3"},
        {100, "AcDbBlockParameter"}, {280, "1"}, {281, "1"}, {100, "AcDbBlock1PtParameter"}, {1010, "1"},
        {1020, "2"}, {1030, "3"}, {91, "4"}, {301, "first"}, {92, "5"}, {302, "second"}, {93, "6"},
        {100, "AcDbBlockVisibilityParameter"}, {281, "1"}, {301, "Name"}, {302, "Description"}, {91, "0"},
        {331, "A0"}, {331, "A1"}, {303, "On"}, {94, "2"}, {332, "A0"}, {332, "A1"}, {95, "1"}, {333, "A2"},
        {303, "Off"}, {94, "0"}, {95, "0"}};
    pairs.insert(pairs.end(), visibility.begin(), visibility.end());
    const Document doc = read_objects(pairs);
    const auto* parameter = object_at<BlockVisibilityParameter>(doc, 0xF0);
    ASSERT_NE(parameter, nullptr);
    ASSERT_EQ(parameter->states.size(), 2u);
    EXPECT_EQ(parameter->states[0].other_handles, std::vector<Handle>{0xA2});
    for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                              DwgVersion::AC1027}) {
        SCOPED_TRACE(static_cast<int>(target));
        std::ostringstream out;
        ASSERT_TRUE(write_dwg(out, doc, target));
        auto back = read_dwg_text(out.str());
        ASSERT_TRUE(back) << back.error().to_string();
        Handle h = 0xA0;
        for (const NamedKind& k : kNamedKinds) {
            SCOPED_TRACE(k.name);
            // want reads h before got raises it, so both look up the same handle; the two lines
            // cannot change places.
            const auto* want = object_at<EvalGraphObject>(doc, h);
            const auto* got = object_at<EvalGraphObject>(back->document, h++);
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->dxf_name, k.name);
            // got is compared as read and want without its value set texts, so the check also
            // needs those texts to be empty in what comes back from DWG.
            EXPECT_TRUE(got->kind == without_value_set_texts(want->kind)) << int(eval_graph_tag(got->kind));
        }
        const auto* p = object_at<BlockVisibilityParameter>(back->document, 0xF0);
        ASSERT_NE(p, nullptr);
        // The visibility parameter is compared whole, with its states and their two handle lists.
        EXPECT_TRUE(*p == *parameter);
    }
}

// The visibility parameter is its own object kind; its states take their
// handles from the two lists by their counts, and a count that runs past the
// end of a list stops there for good.
TEST(DxfDynamicBlockObjects, VisibilityStatesByTheirCounts) {
    // The counts are texts, as they stand in the file, so that a blank, a sign or a number too
    // large for a signed type can be given. want holds one handle list for each state.
    struct Case {
        const char* what;
        std::vector<std::string> counts;
        std::vector<std::vector<Handle>> want;
    };
    // The handles to share out are 1, 2, 3. With counts 2, 5, 1 the first state takes 1 and 2, the
    // second the 3 that is left, and the third nothing. With the largest 64-bit count the position
    // must stop at 3: adding 2 to a position that had not stopped would wrap around and deal out
    // handles again.
    const Case cases[] = {
        {"2 and 1", {"2", "1"}, {{0x1, 0x2}, {0x3}}},
        {"2 and 5", {"2", "5", "1"}, {{0x1, 0x2}, {0x3}, {}}},
        {"-1 counts 0", {"-1", " 2"}, {{}, {0x1, 0x2}}},
        {"the largest count then 2", {"18446744073709551615", "2"}, {{0x1, 0x2, 0x3}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 332s stand before the first state here, so they have to be collected as one list and
        // divided by the counts afterwards. In the conversion test they follow their state's 94
        // instead.
        Pairs pairs = {{0, "BLOCKVISIBILITYPARAMETER"}, {5, "B1"}, {330, "B0"},
                       {100, "AcDbBlockElement"}, {300, "Visibility"},
                       {100, "AcDbBlock1PtParameter"}, {1010, "1"}, {93, "4"},
                       {100, "AcDbBlockVisibilityParameter"}, {281, "1"}, {301, "Name"}, {302, "Description"},
                       {91, "1"}, {331, "1"}, {331, "2"}, {332, "1"}, {332, "2"}, {332, "3"}};
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            // The 303 opens a state and names it A, B and so on; the 94 after it is that state's
            // count.
            pairs.emplace_back(303, std::string(1, char('A' + i)));
            pairs.emplace_back(94, c.counts[i]);
        }
        const Document doc = read_objects(pairs);
        const auto* p = object_at<BlockVisibilityParameter>(doc, 0xB1);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->handle, 0xB1u);
        EXPECT_EQ(p->owner_handle, 0xB0u);
        EXPECT_EQ(p->element_name, "Visibility");
        // The 93 under AcDbBlock1PtParameter.
        EXPECT_EQ(p->number, 4);
        EXPECT_EQ(p->name, "Name");
        EXPECT_EQ(p->description, "Description");
        EXPECT_TRUE(p->flag_a);
        EXPECT_TRUE(p->flag_b);
        // Both 331s are kept though the 91 is 1, so the 91 does not limit this list.
        EXPECT_EQ(p->entity_handles, (std::vector<Handle>{0x1, 0x2}));
        ASSERT_EQ(p->states.size(), c.want.size());
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(p->states[i].name, std::string(1, char('A' + i)));
            EXPECT_EQ(p->states[i].entity_handles, c.want[i]) << i;
            // The record has neither 333 nor 95, so the second list of a state is empty.
            EXPECT_TRUE(p->states[i].other_handles.empty());
        }
    }
}

// Lists built by place and counts from the values present.
TEST(DxfDynamicBlockObjects, SharedPartsAndLists) {
    const Document doc = read_objects({
        // A grip without its grip part keeps its element's name.
        {0, "BLOCKXYGRIP"}, {5, "C1"}, {100, "AcDbBlockElement"}, {300, "  Grip"}, {100, "AcDbBlockXYGrip"},
        // Connection lists by place, the first four 91 values, a value set
        // that leaves out what is no number.
        {0, "BLOCKLINEARPARAMETER"}, {5, "C2"}, {100, "AcDbBlock2PtParameter"}, {91, " 3 "}, {91, "4"}, {92, "1"},
        {92, "2"}, {92, "3"}, {301, "one"}, {100, "AcDbBlockLinearParameter"}, {144, "1.5"}, {144, "x"}, {144, "2"},
        // Stretch entries: ids 1, 2, 3 (x left out); counts 2 and 5 for the
        // handles, 1 for the node entry.
        {0, "BLOCKSTRETCHACTION"}, {5, "C3"}, {100, "AcDbBlockAction"}, {330, "zz"}, {91, "x"}, {91, "6"},
        {100, "AcDbBlockStretchAction"}, {94, "1"}, {94, "x"}, {94, "2"}, {94, "3"}, {74, "2"}, {74, "5"},
        {331, "A"}, {331, "B"}, {95, "9"}, {76, "1"}, {1011, "1"}, {1011, "2"}, {1011, "3"}, {1021, "4"}, {1021, "5"},
        // A scale action has three connections, whatever it holds.
        {0, "BLOCKSCALEACTION"}, {5, "C4"},
        // A user parameter's value by the last 70.
        {0, "BLOCKUSERPARAMETER"}, {5, "C5"}, {100, "AcDbBlockUserParameter"}, {70, "40"}, {70, "1"}, {1, "text"},
        // A lookup action: two by three cells, four of them given.
        {0, "BLOCKLOOKUPACTION"}, {5, "C6"}, {100, "AcDbBlockLookupAction"}, {92, "2"}, {93, "3"}, {94, "1"},
        {94, "2"}, {94, "3"}, {94, "4"}, {303, "a"}, {302, "t1"}, {302, "t2"},
        // A polar parameter's texts by place.
        {0, "BLOCKPOLARPARAMETER"}, {5, "C7"}, {100, "AcDbBlockPolarParameter"}, {305, "first"}, {306, "f6"},
        // The representation data keeps the low 16 bits.
        {0, "ACDB_BLOCKREPRESENTATION_DATA"}, {5, "C8"}, {100, "AcDbBlockRepresentationData"}, {70, "70000"},
        {340, "C1"},
        // The radial parameter reads its own marker; the horizontal one the
        // linear one's. Without its constraint part the handle is 0 while
        // the 330 before the first marker is the owner.
        {0, "BLOCKRADIALCONSTRAINTPARAMETER"}, {5, "C9"}, {330, "C1"}, {100, "AcDbBlockLinearConstraintParameter"},
        {305, "not read"}, {100, "AcDbBlockRadialConstraintParameter"}, {306, "radius"},
        {0, "BLOCKHORIZONTALCONSTRAINTPARAMETER"}, {5, "CA"}, {100, "AcDbBlockHorizontalConstraintParameter"},
        {305, "not read"}, {100, "AcDbBlockLinearConstraintParameter"}, {306, "width"},
    });
    const auto& grip = kind_at<27>(doc, 0xC1);
    // A text keeps its leading blanks, whereas numbers such as the " 3 " of the next record are
    // read without them.
    EXPECT_EQ(grip.grip.element.name, "  Grip");
    EXPECT_EQ(grip.grip.point, Vector3{});
    EXPECT_FALSE(grip.grip.flag_280);

    const auto& linear = kind_at<32>(doc, 0xC2);
    EXPECT_EQ(linear.two_point.values_91, (std::array<std::int32_t, 4>{3, 4, 0, 0}));
    // The numbers set the length of the list: three 92s and one 301 give three connections, the
    // later two with an empty text.
    EXPECT_EQ(linear.two_point.connections[0], (std::vector<BlockConnection>{{1, "one"}, {2, ""}, {3, ""}}));
    EXPECT_EQ(linear.value_set.values, (std::vector<double>{1.5, 2.0}));

    const auto& stretch = kind_at<54>(doc, 0xC3);
    // A handle that cannot be read keeps its place as 0, so "zz" still makes an entity. The 91 of
    // "x" is dropped instead, which leaves 6 as the one number.
    EXPECT_EQ(stretch.action.entities, std::vector<Handle>{0});
    EXPECT_EQ(stretch.action.numbers, std::vector<std::int32_t>{6});
    // The two 331s make two entries. The first takes ids 1 and 2; the second asks for 5 with one
    // id left and gets none, and the node entry after it gets none either. Unlike the visibility
    // states, an entry whose count runs past the end does not take the rest.
    ASSERT_EQ(stretch.handle_entries.size(), 2u);
    EXPECT_EQ(stretch.handle_entries[0], (StretchHandleEntry{0xA, {1, 2}}));
    EXPECT_EQ(stretch.handle_entries[1], (StretchHandleEntry{0xB, {}}));
    EXPECT_EQ(stretch.number_entries, (std::vector<StretchNumberEntry>{{9, {}}}));
    // Points pair the 1011s with the 1021s by place, so the third x, which has no y, makes no
    // point.
    EXPECT_EQ(stretch.frame, (std::vector<Vector2>{{1, 4}, {2, 5}}));

    EXPECT_EQ(kind_at<51>(doc, 0xC4).connections, (std::array<BlockConnection, 3>{}));
    const auto& user = kind_at<37>(doc, 0xC5);
    // The last 70 is 1, so the value is the text of code 1; the earlier 40 would have made it a
    // real.
    EXPECT_EQ(user.value_type, 1);
    EXPECT_EQ(user.value, EvalExprValue(std::string("text")));

    // 2 × 3 cells, of which four have pairs: the last two take defaults.
    const auto& lookup = kind_at<53>(doc, 0xC6);
    // 92 × 93 = 2 × 3 = 6 cells.
    ASSERT_EQ(lookup.entries.size(), 6u);
    EXPECT_EQ(lookup.texts, (std::vector<std::string>{"t1", "t2", "", "", "", ""}));
    // The first cell has a number and a text. The fourth has its 94 but no 303 left, so its text
    // is empty.
    EXPECT_EQ(lookup.entries[0].connections[0], (BlockConnection{1, "a"}));
    EXPECT_EQ(lookup.entries[3].connections[0], (BlockConnection{4, ""}));
    EXPECT_EQ(lookup.entries[5], LookupActionEntry{});

    const auto& polar = kind_at<35>(doc, 0xC7);
    // The place of a text is its code minus 305, so 305 and 306 fill the first two and the others
    // stay empty.
    EXPECT_EQ(polar.texts, (std::array<std::string, 4>{"first", "f6", "", ""}));
    // 70000 − 65536 = 4464.
    EXPECT_EQ(kind_at<17>(doc, 0xC8).version, 4464);
    EXPECT_EQ(kind_at<17>(doc, 0xC8).block, 0xC1u);
    const auto& radial = kind_at<42>(doc, 0xC9).constraint;
    // The 305 stands under the linear marker, which the radial parameter does not read, so the
    // expression stays empty, while the 306 under its own marker gives the name.
    EXPECT_EQ(radial.expression, "");
    EXPECT_EQ(radial.name, "radius");
    EXPECT_EQ(radial.dependency_handle, 0u);
    EXPECT_EQ(object_at<EvalGraphObject>(doc, 0xC9)->owner_handle, 0xC1u);
    const auto& horizontal = kind_at<45>(doc, 0xCA).constraint;
    // The reverse of the radial case: what stands under the marker with the parameter's own name
    // is passed over, and the 306 under the linear marker is taken.
    EXPECT_EQ(horizontal.expression, "");
    EXPECT_EQ(horizontal.name, "width");
}

// Counts that name more than the record holds cost nothing, and a lookup
// action whose cells fall short of its counts is not written to DWG.
TEST(DxfDynamicBlockObjects, HostileCountsReadInBoundedTime) {
    const auto start = std::chrono::steady_clock::now();
    const Document doc = read_objects({
        {0, "BLOCKLOOKUPACTION"}, {5, "D1"}, {100, "AcDbBlockLookupAction"}, {92, "2147483647"}, {93, "2"},
        {94, "1"}, {302, "t"},
        {0, "BLOCKSTRETCHACTION"}, {5, "D2"}, {100, "AcDbBlockStretchAction"}, {94, "1"},
        {74, "18446744073709551615"}, {74, "1"}, {331, "A"}, {331, "B"},
    });
    // Checked right after the read, so the time of the DWG writing below does not count.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    const auto& lookup = kind_at<53>(doc, 0xD1);
    // The counts promise 2147483647 × 2 cells, a product that does not fit in 32 signed bits. The
    // one 94 and the one 302 share a single cell, so one entry is built.
    EXPECT_EQ(lookup.entries.size(), 1u);
    EXPECT_EQ(lookup.texts, std::vector<std::string>{"t"});
    const auto& stretch = kind_at<54>(doc, 0xD2);
    // Two 331s still make two entries. The first count is 2^64 − 1 and runs past the one id, so
    // neither entry gets a number, not even the second with its count of 1.
    ASSERT_EQ(stretch.handle_entries.size(), 2u);
    EXPECT_TRUE(stretch.handle_entries[0].numbers.empty());
    EXPECT_TRUE(stretch.handle_entries[1].numbers.empty());

    std::ostringstream out;
    ASSERT_TRUE(write_dwg(out, doc, DwgVersion::AC1021));
    auto back = read_dwg_text(out.str());
    ASSERT_TRUE(back) << back.error().to_string();
    // The lookup action is left out and the write still succeeds; the stretch action of the same
    // drawing comes through.
    EXPECT_EQ(back->document.objects.count(0xD1), 0u);
    EXPECT_NE(object_at<EvalGraphObject>(back->document, 0xD2), nullptr);
}

namespace {

// A constraint group of the named layout: a line and a distance between
// two geometries, the further nodes in the layout of `version`.
Pairs constraint_group(const char* version, const char* line_class = "AcConstrainedLine") {
    // The names have equal length and differ in their digits, so comparing them as text orders
    // them by number. From AC1027 on, a node's 70 follows its links; before, it follows the id.
    const bool flag_after = std::string(version) >= "AC1027";
    // The non-zero handles name the group itself, 0xE1, so the record needs no other object. Code
    // 90 has many meanings here and is told apart by place, so pairs cannot be moved or left out.
    Pairs p = {{0, "ACDBASSOC2DCONSTRAINTGROUP"}, {5, "E1"}, {330, "E1"}, {100, "AcDbAssocAction"}, {90, "1"},
               {90, "2"}, {330, "E1"}, {360, "0"}, {90, "3"}, {90, "4"}, {90, "0"},
               {100, "AcDbAssoc2dConstraintGroup"}, {90, "2"}, {70, "1"}};
    // Spreads 1 to 9 over codes 10, 20, 30 in turn: "5" gives 10 + 10 × (4 % 3) = 20. The result
    // is the three vectors (1, 2, 3), (4, 5, 6) and (7, 8, 9).
    for (const char* v : {"1", "2", "3", "4", "5", "6", "7", "8", "9"}) p.emplace_back(10 + 10 * ((v[0] - '1') % 3), v);
    // After the first 360 come the number of group handles, 1, that handle, and the number of
    // nodes, 3. The three are the root and the two named entries below.
    const Pairs rest = {{360, "E1"}, {90, "1"}, {360, "E1"}, {90, "3"},
                        // The root node: id 1, linked to 2, flag 1.
                        {90, "1"}, {90, "1"}, {90, "2"}, {290, "1"},
                        // Two entries.
                        {90, "2"}, {1, line_class}, {90, "7"}, {1, "AcDistanceConstraint"}, {90, "8"}};
    p.insert(p.end(), rest.begin(), rest.end());
    // Writes the id, one link and the flag, the flag before or after the link as the version asks.
    // The class data of a node has to follow its call at once.
    const auto node = [&](const char* id, const char* flag, const char* linked) {
        p.emplace_back(90, id);
        if (!flag_after) p.emplace_back(70, flag);
        p.emplace_back(90, "1");
        p.emplace_back(90, linked);
        if (flag_after) p.emplace_back(70, flag);
    };
    // Id 0 makes the reader fall back to the number 7 of the class entry; the second node gives 5
    // and keeps it.
    node("0", "3", "1");
    const Pairs line = {{330, "E1"}, {90, "5"}, {10, "1"}, {20, "2"}, {30, "3"}, {10, "4"}, {20, "5"}, {30, "6"}};
    p.insert(p.end(), line.begin(), line.end());
    node("5", "0", "1");
    const Pairs distance = {{90, "9"}, {290, "1"}, {290, "0"}, {340, "E1"}, {340, "E1"}, {280, "1"},
                            {10, "7"}, {20, "8"}, {30, "9"}};
    p.insert(p.end(), distance.begin(), distance.end());
    return p;
}

// The layout depends on the version, so $ACADVER goes into a HEADER section ahead of the objects.
Document read_versioned(const char* version, const Pairs& objects) {
    auto doc = read_text(drawing({{"HEADER", {{9, "$ACADVER"}, {1, version}}}, {"OBJECTS", objects}}));
    EXPECT_TRUE(doc) << doc.error().to_string();
    return doc ? std::move(*doc) : Document{};
}

}  // namespace

// The group's nodes in either layout of their flag, their class data by
// class name, and the group written to DWG and read back.
TEST(DxfDynamicBlockObjects, ConstraintGroupNodes) {
    for (const char* version : {"AC1024", "AC1027"}) {
        // The class name is matched without regard to case, so both spellings must read the same
        // class data.
        for (const char* line_class : {"AcConstrainedLine", "acconstrainedline"}) {
            SCOPED_TRACE(std::string(version) + " " + line_class);
            const Document doc = read_versioned(version, constraint_group(version, line_class));
            const auto* o = object_at<AssocObject>(doc, 0xE1);
            ASSERT_NE(o, nullptr);
            const auto* g = std::get_if<ConstraintGroup>(&o->body);
            ASSERT_NE(g, nullptr);
            // The action part holds several 90s in a row, and the second is the status.
            EXPECT_EQ(g->action.status, 2);
            EXPECT_EQ(g->group_version, 2);
            EXPECT_TRUE(g->group_flag);
            EXPECT_EQ(g->plane_values[2], (Vector3{7, 8, 9}));
            EXPECT_EQ(g->group_handles, std::vector<Handle>{0xE1});
            // The names are kept as spelled in the file, although they are matched in either case.
            EXPECT_EQ(g->class_names, (std::vector<std::string>{line_class, "AcDistanceConstraint"}));
            ASSERT_EQ(g->nodes.size(), 3u);
            EXPECT_EQ(g->nodes[0].node_id, 1);
            EXPECT_EQ(g->nodes[0].connections, std::vector<std::int32_t>{2});
            EXPECT_EQ(g->nodes[0].node_byte, 1);
            const ConstraintNode& line = g->nodes[1];
            EXPECT_EQ(line.node_id, 7);  // the entry's id for a node that reads 0
            EXPECT_EQ(line.node_byte, 3);
            EXPECT_EQ(line.class_index, 1);
            // The kind follows from the class name alone, since the pairs of the node do not state
            // it.
            EXPECT_EQ(line.data.kind, 8);
            EXPECT_EQ(line.data.geometry_handle, 0xE1u);
            EXPECT_EQ(line.data.values, (std::vector<double>{1, 2, 3, 4, 5, 6}));
            const ConstraintNode& distance = g->nodes[2];
            EXPECT_EQ(distance.node_id, 5);
            // The entry's number is kept beside the node's own id, 5, which is not 0 and so is not
            // replaced.
            EXPECT_EQ(distance.entry_number, 8);
            EXPECT_EQ(distance.data.kind, 4);
            EXPECT_EQ(distance.data.constraint_number, 9);
            EXPECT_EQ(distance.data.kind_byte, 1);
            EXPECT_EQ(distance.data.values, (std::vector<double>{7, 8, 9}));

            std::ostringstream out;
            // The target is AC1021 whichever version was read, so both places of the flag must
            // lead to one body that survives the round trip.
            ASSERT_TRUE(write_dwg(out, doc, DwgVersion::AC1021));
            auto back = read_dwg_text(out.str());
            ASSERT_TRUE(back) << back.error().to_string();
            const auto* b = object_at<AssocObject>(back->document, 0xE1);
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->body == o->body);
        }
    }
}

// The unnamed layout reads its nodes without class data, from the pairs
// present only; such a group is not written to DWG.
TEST(DxfDynamicBlockObjects, ConstraintGroupWithoutClassNames) {
    const auto start = std::chrono::steady_clock::now();
    const Document doc = read_versioned("AC1027", {
        {0, "ACDBASSOC2DCONSTRAINTGROUP"}, {5, "F1"}, {100, "AcDbAssoc2dConstraintGroup"}, {90, "2"}, {70, "0"},
        {10, "0"}, {20, "0"}, {30, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "0"}, {20, "0"}, {30, "1"},
        {360, "0"}, {90, "0"}, {90, "3"}, {90, "1"}, {90, "0"}, {290, "0"},
        // Not followed by a class name: the id of the second node.
        {90, "4"}, {90, "0"}, {70, "2"}, {90, "6"}, {90, "0"}, {70, "0"},
        {0, "ACDBASSOC2DCONSTRAINTGROUP"}, {5, "F2"}, {100, "AcDbAssoc2dConstraintGroup"}, {90, "2"}, {70, "0"},
        {10, "0"}, {20, "0"}, {30, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "0"}, {20, "0"}, {30, "1"},
        {360, "0"}, {90, "0"}, {90, "100000"},
    });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    const auto& g = std::get<ConstraintGroup>(object_at<AssocObject>(doc, 0xF1)->body);
    // The 3 counts the root, whose id is 1, and the two nodes after it. Each of those is an id, a
    // link count of 0 and then the 70, the order of AC1027.
    ASSERT_EQ(g.nodes.size(), 3u);
    EXPECT_EQ(g.nodes[1].node_id, 4);
    EXPECT_EQ(g.nodes[1].node_byte, 2);
    EXPECT_EQ(g.nodes[2].node_id, 6);
    EXPECT_EQ(g.nodes[2].data.kind, 0);
    // 100000 nodes are promised and no pairs follow; one node is still there, and none of the
    // promised others is made up.
    EXPECT_EQ(std::get<ConstraintGroup>(object_at<AssocObject>(doc, 0xF2)->body).nodes.size(), 1u);

    std::ostringstream out;
    ASSERT_TRUE(write_dwg(out, doc, DwgVersion::AC1021));
    auto back = read_dwg_text(out.str());
    ASSERT_TRUE(back) << back.error().to_string();
    // The group is missing from the result as a whole, while the write itself reports success.
    EXPECT_EQ(back->document.objects.count(0xF1), 0u);
}
