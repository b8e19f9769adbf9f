// The evaluation-graph objects (dynamic-block objects and a solid's
// history) and the block visibility parameter: kinds written to every
// target and read back under their class, the class name compared whole
// after upper-casing, and the known layouts of the lookup action, the
// visibility states, the fillet node's lists and the bounded counts.
#include <gtest/gtest.h>

#include "io/dwg/records/objects/eval_graph_fields.hpp"
#include "io/dwg/records/objects/eval_graph_objects.hpp"
#include "records/support/named_records.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

template <std::uint8_t Tag>
using Kind = std::variant_alternative_t<Tag - kFirstEvalGraphTag, EvalGraphKind>;

BlockElement sample_element(const char* name) {
    BlockElement e;
    e.expr.leading_int = 7;
    e.expr.int_98 = 33;
    e.expr.value_type = 40;
    e.expr.value = 2.5;
    e.expr.int_90 = 11;
    e.name = name;
    e.value_98 = 33;
    e.value_99 = 1;
    e.value_1071 = 2;
    return e;
}

// The object of `kind` under `dxf_name` written into a drawing of version
// `v` that has the class (as spelled) and read back through the dispatch.
NonGraphicalObject eval_graph_round_trip(DwgVersion v, const std::string& dxf_name, EvalGraphKind kind) {
    const Document d = document_with_class(v, dxf_name);
    EvalGraphObject o;
    o.handle = 0x300;
    o.owner_handle = 0x0C;
    o.dxf_name = to_upper_full(dxf_name);
    o.kind = std::move(kind);
    ObjectWriter w = writer_for(d);
    const NonGraphicalObject object(o);
    EXPECT_TRUE(object_is_writable(w, object));
    write_nongraphical_object(w, object);
    EXPECT_EQ(w.map_entries.size(), 1u);
    const DecodeOutput out = read_back(d, w, class_maps(d));
    EXPECT_EQ(out.objects.size(), 1u);
    if (out.objects.empty()) return NonGraphicalObject(UnknownObject{});
    return out.objects.front().second;
}

}  // namespace

TEST(EvalGraphObjects, KindsSurviveEveryTargetUnderTheirClass) {
    Kind<22> linear_grip;
    linear_grip.grip.element = sample_element("Linear");
    linear_grip.grip.point = {1, 2, 3};
    linear_grip.orientation = {0, 1, 0};
    Kind<50> rotate;
    rotate.action.action.element = sample_element("Rotation");
    rotate.action.action.entities = {0x51, 0x52};
    rotate.action.action.numbers = {4, 5};
    rotate.action.base_point = {5, 5, 0};
    rotate.action.connections[0] = {3, "UpdatedBase"};
    rotate.connection = {1, "Angle"};
    Kind<72> graph;
    graph.value_1 = 1;
    graph.nodes = {{{1, 2, 3}, 0x60, {4, 5, 6, 7}}, {{-1, 0, 0}, 0, {0, 0, 0, 1}}};
    graph.edges = {{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    Kind<73> history{};
    history.first_number = 1;
    history.second_number = 2;
    history.history_handle = 0x70;
    history.third_number = 3;
    history.second_flag = true;
    Kind<74> box{};
    box.node_kind = 1;
    box.header.expr.value_type = 1;
    box.header.expr.value = std::string("Box");
    box.header.matrix[0] = box.header.matrix[5] = box.header.matrix[10] = box.header.matrix[15] = 1.0;
    box.header.color = Color::by_layer();
    box.header.handle = 0x71;
    box.first_number = 1;
    box.reals = {10, 20, 30};
    Kind<54> stretch;
    stretch.action.element = sample_element("Stretch");
    stretch.action.entities = {0x53};
    stretch.connections = {BlockConnection{80, "EndXDelta"}, BlockConnection{80, "EndYDelta"}};
    stretch.frame = {{2.5, -0.5}, {2.25, -0.75}};
    stretch.handle_entries = {{0x53, {1}}};
    stretch.number_entries = {{4, {2, 3}}};
    stretch.distance_multiplier = 1.0;
    stretch.angle_offset = 0.25;
    stretch.distance_type = 2;
    Kind<17> representation{};
    representation.version = 1;
    representation.block = 0x1F;
    const struct {
        const char* class_name;
        EvalGraphKind kind;
    } cases[] = {
        {"BLOCKLINEARGRIP", linear_grip},
        {"BLOCKROTATEACTION", rotate},
        {"BLOCKSTRETCHACTION", stretch},
        {"ACAD_EVALUATION_GRAPH", graph},
        {"ACSH_HISTORY_CLASS", history},
        {"ACSH_BOX_CLASS", box},
        {"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", representation},
        {"BLOCKREPRESENTATION", representation},
    };
    for (const DwgVersion v : kTargets) {
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(display_dwg_version(v)) + " " + k.class_name);
            const NonGraphicalObject back = eval_graph_round_trip(v, k.class_name, k.kind);
            const EvalGraphObject* e = back.get_if<EvalGraphObject>();
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->kind, k.kind);
            EXPECT_EQ(e->dxf_name, k.class_name);
        }
    }
}

// The class name is compared whole after upper-casing: a class spelled in
// lower case reads as its kind; a longer name is no kind of the family.
TEST(EvalGraphObjects, ClassNamesAreComparedUpperCased) {
    EXPECT_EQ(eval_graph_tag(Kind<27>{}), 27);
    Kind<27> grip;
    grip.grip.element = sample_element("XY");
    const NonGraphicalObject back = eval_graph_round_trip(DwgVersion::AC1021, "blockxygrip", grip);
    ASSERT_TRUE(back.is<EvalGraphObject>());
    EXPECT_EQ(eval_graph_tag(back.get_if<EvalGraphObject>()->kind), 27);
    EXPECT_EQ(family_row_for_name(eval_graph_object_rows(), "BLOCKXYGRIPS"), nullptr);
    EXPECT_EQ(family_row_for_name(eval_graph_object_rows(), "BLOCKVISIBILITYPARAMETER"), nullptr);
}

// The stretch action ends, after its entries, in the distance multiplier
// and the angle offset (BD) and the distance type (RC): BD 1.0, BD 0.0 and
// a zero byte in the stretch action of the AutoCAD 2008 sheet.
TEST(EvalGraphObjects, StretchActionEndsInMultiplierAngleOffsetAndDistanceType) {
    Kind<54> stretch;
    stretch.distance_multiplier = 1.0;
    const RecordContext ctx = context_for(DwgVersion::AC1021);
    bool exact = true;
    const WrittenBody w =
        write_with(ctx, stretch, [&](RecordWriteCodec& c, const Kind<54>& k) { eval_graph_body_fields(c, k, exact); });
    const std::string bits = bit_text(w.data, w.data_bits);
    ASSERT_GE(bits.size(), 12u);
    EXPECT_EQ(bits.substr(bits.size() - 12), "01" "10" "00000000");
}

// Rows × columns cells, each a text and an entry; a negative row count
// reads none of either, but the final flag.
TEST(EvalGraphObjects, LookupActionReadsRowsTimesColumnsCells) {
    for (const DwgVersion v : {DwgVersion::AC1018, DwgVersion::AC1027}) {
        Kind<53> lookup;
        lookup.action.element = sample_element("Lookup");
        lookup.rows = 3;
        lookup.columns = 2;
        for (int i = 0; i < 6; ++i) {
            lookup.texts.push_back("cell " + std::to_string(i));
            LookupActionEntry e;
            e.connections[0] = {i, "Row"};
            e.flag_2 = i % 2 == 0;
            lookup.entries.push_back(e);
        }
        lookup.flag = true;
        bool exact = true;
        auto fields = [&](auto& c, auto& k) { eval_graph_body_fields(c, k, exact); };
        const Kind<53> back = round_trip(v, lookup, fields);
        EXPECT_EQ(back.texts.size(), 6u);
        EXPECT_EQ(back, lookup);
        Kind<53> none = lookup;
        none.rows = -1;
        none.texts.clear();
        none.entries.clear();
        EXPECT_EQ(round_trip(v, none, fields), none);
    }
}

// Two states, the first showing three entities: BL 2, then the first
// state's name, BL 3 and three soft pointers, and its BL 0 of parameters.
TEST(EvalGraphObjects, VisibilityStatesWriteTheirCountsAndSoftPointers) {
    BlockVisibilityParameter p;
    p.eval_expr.value_type = 0;
    p.element_name = "Visibility";
    p.name = "Visibility1";
    p.states = {{"Open", {0x51, 0x52, 0x53}, {}}, {"Closed", {}, {}}};
    const RecordContext ctx = context_for(DwgVersion::AC1021);
    const WrittenBody w = write_streams(ctx, [&](RecordWriteCodec& c) { BlockVisibilityParameterDescriptor::fields(c, p); });
    // Texts go to the string stream: the main data ends with the counts.
    const std::string tail = KnownBits().bl(0).bl(2).bl(3).bl(0).bl(0).bl(0).text();
    const std::string main = bit_text(w.data, w.data_bits);
    ASSERT_GE(main.size(), tail.size());
    EXPECT_EQ(main.substr(main.size() - tail.size()), tail);
    EXPECT_EQ(bit_text(w.handles, w.handles_bits), KnownBits().h(4, 0x51).h(4, 0x52).h(4, 0x53).text());
    ObjectReader r = reader_over(w, ctx);
    RecordReadCodec c(r, ctx);
    BlockVisibilityParameter back;
    BlockVisibilityParameterDescriptor::fields(c, back);
    EXPECT_EQ(back.states, p.states);
    EXPECT_FALSE(c.count_was_bounded());
}

// Each of the fillet's three lists of reals is its count followed by its
// values (the 50 fillet nodes of a real AC1021 drawing end in "count 1, 0.0,
// count 1, 0.0", which no reading with both counts first takes exactly).
TEST(EvalGraphObjects, FilletNodeReadsEachCountBeforeItsList) {
    Kind<74> fillet{};
    fillet.node_kind = static_cast<std::uint8_t>(HistoryNodeKind::Fillet);
    fillet.header.color = Color::by_layer();
    fillet.integers = {4};
    fillet.integer_list = {1};
    fillet.real_lists[0] = {};
    fillet.real_lists[1] = {1.0};
    fillet.real_lists[2] = {2.0, 3.0};
    const RecordContext ctx = context_for(DwgVersion::AC1018);
    bool exact = true;
    const WrittenBody w = write_streams(ctx, [&](RecordWriteCodec& c) { eval_graph_body_fields(c, fillet, exact); });
    const std::string tail = KnownBits().bl(0).bl(1).bd(1.0).bl(2).bd(2.0).bd(3.0).text();
    const std::string main = bit_text(w.data, w.data_bits);
    ASSERT_GE(main.size(), tail.size());
    EXPECT_EQ(main.substr(main.size() - tail.size()), tail);
    ObjectReader r = reader_over(w, ctx);
    RecordReadCodec c(r, ctx);
    Kind<74> back{};
    back.node_kind = fillet.node_kind;
    eval_graph_body_fields(c, back, exact);
    EXPECT_EQ(back, fillet);
    EXPECT_TRUE(exact);
}

// A count that the bits left cannot hold is cut before anything is
// allocated, and the record is then kept as read.
TEST(EvalGraphObjects, CountsAreBoundedByTheBitsLeft) {
    bool exact = true;
    NamedFieldsEnv env;
    bool bounded = false;
    const auto graph = read_known_fields<Kind<72>>(
        DwgVersion::AC1018, KnownBits().bl(1).bl(0).bl(200000).bl(0), {},
        [&](auto& c, auto& k, auto&) { eval_graph_body_fields(c, k, exact); }, env, &bounded);
    EXPECT_TRUE(bounded);
    EXPECT_LE(graph.nodes.size(), 1u);
    // A visibility parameter whose entity count is 250,000 with no
    // references in the record: the expression, the element's name and
    // numbers, two flags, the point, two empty connection lists, the
    // number, a flag, name, description, a flag, then the count.
    bounded = false;
    const KnownBits visibility = KnownBits()
                                     .bl(0).bl(0).bl(0).bs(0).bl(0)
                                     .bs(0)
                                     .bl(0).bl(0).bl(0)
                                     .bits("00")
                                     .bd(0).bd(0).bd(0)
                                     .bl(0).bl(0)
                                     .bl(0).bits("0").bs(0).bs(0).bits("0")
                                     .bl(250000);
    const auto p = read_known_fields<BlockVisibilityParameter>(
        DwgVersion::AC1018, visibility, {},
        [&](auto& c, auto& k, auto&) { BlockVisibilityParameterDescriptor::fields(c, k); }, env, &bounded);
    EXPECT_TRUE(p.entity_handles.empty());
    EXPECT_TRUE(bounded);
}

namespace {

EmbeddedCurve history_line(double x) {
    Line l;
    l.start_point = {x, 0, 0};
    l.end_point = {x, 1, 0};
    return EmbeddedCurve{l, {}};
}

Kind<74> history_step(HistoryNodeKind kind) {
    Kind<74> k{};
    k.node_kind = static_cast<std::uint8_t>(kind);
    k.header.expr.value_type = 90;
    k.header.expr.value = std::int32_t{4};
    k.header.matrix[0] = k.header.matrix[5] = k.header.matrix[10] = k.header.matrix[15] = 1.0;
    k.header.color = Color::index(3);
    k.header.handle = 0x71;
    k.first_number = 2;
    k.second_number = 5;
    return k;
}

}  // namespace

// The boundary-representation, loft and revolve steps: written through
// their description and read back, they give the same fields, read every
// bit written in each stream, and write the same bits again.
TEST(EvalGraphObjects, BrepLoftAndRevolveStepsRoundTrip) {
    Kind<74> brep = history_step(HistoryNodeKind::Brep);
    brep.body.modeler_data.sat_text = "700 0 1 0\nbody $-1 -1 $-1 $-1 #\n";
    Kind<74> empty_brep = history_step(HistoryNodeKind::Brep);
    Kind<74> loft = history_step(HistoryNodeKind::Loft);
    loft.curve_lists[0] = {history_line(0), history_line(1), history_line(2)};
    loft.curve_lists[1] = {history_line(5)};
    Kind<74> revolve = history_step(HistoryNodeKind::Revolve);
    revolve.reals = {1, 2, 3, 0.25, -0.5, 6, 7, 8, 9, 10, 11};
    revolve.flags = {true, false};
    revolve.curves[0] = history_line(4);
    Kind<74> bare_revolve = history_step(HistoryNodeKind::Revolve);
    bare_revolve.reals.assign(11, 0.0);
    const struct {
        const char* name;
        const Kind<74>& step;
        bool before_ac1027_only;
    } cases[] = {
        {"brep", brep, false}, {"empty brep", empty_brep, false}, {"loft", loft, false},
        {"revolve", revolve, false}, {"revolve without curve", bare_revolve, false},
    };
    for (const DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                               DwgVersion::AC1027}) {
        const RecordContext ctx = context_for(v);
        for (const auto& t : cases) {
            if (t.before_ac1027_only && v >= DwgVersion::AC1027) continue;
            SCOPED_TRACE(std::string(display_dwg_version(v)) + " " + t.name);
            auto read = [&](const WrittenBody& w) {
                ObjectReader r = reader_over(w, ctx);
                RecordReadCodec c(r, ctx);
                Kind<74> back{};
                back.node_kind = t.step.node_kind;
                bool exact = true;
                eval_graph_body_fields(c, back, exact);
                EXPECT_TRUE(exact);
                EXPECT_FALSE(c.count_was_bounded());
                EXPECT_EQ(r.main.position(), w.data_bits);
                EXPECT_EQ(r.handle_reader().position(), w.handles_bits);
                return back;
            };
            bool unused = true;
            const WrittenBody first = write_streams(ctx, [&](RecordWriteCodec& c) { eval_graph_body_fields(c, t.step, unused); });
            const Kind<74> back = read(first);
            EXPECT_EQ(back.header, t.step.header);
            EXPECT_EQ(back.reals, t.step.reals);
            EXPECT_EQ(back.flags, t.step.flags);
            EXPECT_EQ(back.curves, t.step.curves);
            EXPECT_EQ(back.curve_lists, t.step.curve_lists);
            EXPECT_EQ(back.body.modeler_data.sat_text, t.step.body.modeler_data.sat_text);
            const WrittenBody again = write_streams(ctx, [&](RecordWriteCodec& c) { eval_graph_body_fields(c, back, unused); });
            EXPECT_EQ(again.data, first.data);
            EXPECT_EQ(again.data_bits, first.data_bits);
            EXPECT_EQ(again.handles, first.handles);
            EXPECT_EQ(read(again), back);
        }
    }
}

// A loft whose first count is 200,000 over a record of a few bits is cut
// to what the bits left can hold before anything is allocated, and the
// record is kept as read.
TEST(EvalGraphObjects, LoftCurveCountBoundedByTheBitsLeft) {
    Kind<74> loft = history_step(HistoryNodeKind::Loft);
    const RecordContext ctx = context_for(DwgVersion::AC1018);
    const WrittenBody head = write_streams(ctx, [&](RecordWriteCodec& c) {
        history_node_fields(c, loft.header);
        c.bl(loft.first_number);
        c.bl(loft.second_number);
        c.bl(std::int32_t{200000});
        c.bl(std::int32_t{19});
        c.bl(std::int32_t{3});
    });
    ObjectReader r = reader_over(head, ctx);
    RecordReadCodec c(r, ctx);
    Kind<74> back{};
    back.node_kind = loft.node_kind;
    bool exact = true;
    eval_graph_body_fields(c, back, exact);
    EXPECT_TRUE(c.count_was_bounded());
    EXPECT_FALSE(exact);
    EXPECT_LE(back.curve_lists[0].size(), 1u);
}
