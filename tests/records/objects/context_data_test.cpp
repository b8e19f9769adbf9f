// The annotation-scale context data records: every kind written and read
// back in every target under its own class, the bits the format gives for
// the dimension classes' points, the multi-line text columns and the
// attribute's flags, the counts a record cannot hold (the record is then
// kept with its bits), the scale pairs filed for the builder, and the class
// a type code comes from.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "classes/class_collection.hpp"
#include "io/dwg/records/objects/context_data.hpp"
#include "io/dwg/records/objects/context_data_fields.hpp"
#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

using Body = std::function<void(RecordWriteCodec&)>;

constexpr Handle kContext = 0x200;
constexpr Handle kOwner = 0x1C0;
constexpr Handle kScale = 0x30;

// What the fields see while reading alone, and while writing (nothing).
struct Reading {
    bool exact = true;
};
struct Writing {};

ObjectContextData context(ContextDataKind kind, Handle scale = kScale) {
    ObjectContextData o;
    o.handle = kContext;
    o.owner_handle = kOwner;
    o.class_version = 4;
    o.is_default = true;
    o.scale_handle = scale;
    o.kind = std::move(kind);
    return o;
}

// One object record of the class `class_name`: the common object data as
// the writer frames it, then `body` written step by step.
ObjectWriter known_record(const Document& d, std::string_view class_name, const Body& body) {
    ObjectWriter w = writer_for(d);
    write_common_object_data(w, class_number(d, class_name), kContext, kOwner, {}, std::nullopt, std::nullopt,
                             false);
    RecordWriteCodec c = record_codec(w);
    body(c);
    finish_object_record(w, kContext);
    return w;
}

// The common head of a context record: version, default flag, scale.
void head(RecordWriteCodec& c, Handle scale = kScale) {
    c.bs(std::int16_t{4});
    c.b(true);
    c.h(scale, 5);
}

const ObjectContextData* only_context(const DecodeOutput& out) {
    EXPECT_EQ(out.objects.size(), 1u);
    return out.objects.size() == 1 ? out.objects.front().second.get_if<ObjectContextData>() : nullptr;
}

// --- the name test ---------------------------------------------------------------

TEST(ContextData, NameTestTakesTheContextNamesAndTheTwoHatchNames) {
    const struct {
        std::string_view name;
        bool context;
    } cases[] = {
        {"ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", true},
        {"ACDB_HATCHSCALECONTEXTDATA_CLASS", true},
        {"ACDB_HATCHVIEWCONTEXTDATA_CLASS", true},
        {"ACDB_HATCHSCALECONTEXTDATA_CLAS", false},  // 31 characters, no hatch name
        {"ACDB_HATCHVIEWCONTEXTDATA_CLASSES", false},
        {"ACDB_OBJECTCONTEXTDATA_CLASS", true},
        {"ACDB_XXXXXXXXOBJECTCONTEXTDATA_CLASS", true},  // 36 characters: passes, no row reads it
        {"acdb_mtextobjectcontextdata_class", false},    // the names are compared exactly
        {"CONTEXTDATAMANAGER", false},
        {"", false},
    };
    for (const auto& t : cases) EXPECT_EQ(is_object_context_data_name(t.name), t.context) << t.name;
}

// --- every kind in every target ----------------------------------------------------

struct KindCase {
    std::string name;
    std::string_view class_name;  // the class it is written under
    ObjectContextData object;
};

constexpr std::string_view kDimensionClasses[] = {
    "ACDB_ALDIMOBJECTCONTEXTDATA_CLASS",  "ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS",
    "ACDB_DMDIMOBJECTCONTEXTDATA_CLASS",  "ACDB_RADIMOBJECTCONTEXTDATA_CLASS",
    "ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", "ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS"};

std::vector<KindCase> every_kind() {
    constexpr std::string_view kMText = "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS";
    constexpr std::string_view kAttribute = "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS";
    std::vector<KindCase> out;
    out.push_back({"annotation scale", "ACDB_ANNOTSCALEOBJECTCONTEXTDATA_CLASS", context(AnnotationScaleContext{})});
    out.push_back({"block reference", "ACDB_BLKREFOBJECTCONTEXTDATA_CLASS",
                   context(BlockReferenceContext{0.5, {1, 2, 3}, {2, 2, 1}})});
    out.push_back({"text", "ACDB_TEXTOBJECTCONTEXTDATA_CLASS", context(TextContext{3, 0.25, {1.5, 2.5}, {3.5, 4.5}})});
    MTextContext m;
    m.attachment = 7;
    m.text.insertion_point = {10, 20, 0};
    m.text.rectangle_width = 12.5;
    m.text.extents_height = 3.25;
    out.push_back({"multi-line text, no columns", kMText, context(m, 0)});
    m.text.columns = {2, 3, 4.0, 0.5, false, true, {1.0, 2.0, 3.0}};
    out.push_back({"multi-line text, column heights", kMText, context(m)});
    m.text.columns = {1, 3, 4.0, 0.5, true, false, {}};
    out.push_back({"multi-line text, static columns", kMText, context(m)});
    for (std::size_t i = 0; i < kDimensionContextClassCount; ++i) {
        DimensionContext d;
        d.dimension_class = static_cast<DimensionContextClass>(i);
        d.text_position = {5, 6};
        d.text_position_flag = true;
        d.text_rotation = 0.75;
        d.flags = {true, false, true, false, false, true};
        d.override_code = 9;
        d.more_flags = {false, true, true};
        d.first_point = {1, 2, 3};
        if (has_second_point(d.dimension_class)) d.second_point = {4, 5, 6};
        d.block_handle = 0x44;
        out.push_back({"dimension class " + std::to_string(i), kDimensionClasses[i], context(d)});
    }
    MTextAttributeContext a{1, 0.5, {1, 2}, {3, 4}, std::nullopt};
    out.push_back({"attribute without multi-line text", kAttribute, context(a)});
    AttributeContextMText am;
    am.flag_after_count = false;
    am.value_16 = 3;
    am.flag = true;
    am.value_32 = 17;
    am.text.insertion_point = {7, 8, 0};
    am.text.columns = {2, 2, 1.0, 0.25, false, false, {1.5, 2.5}};
    am.first_handle = 0x50;
    am.handles = {0x51, 0x52};
    am.extra_handle = 0x53;
    am.last_handle = 0x54;
    a.mtext = am;
    out.push_back({"attribute with multi-line text and the extra handle", kAttribute, context(a)});
    a.mtext->flag_after_count = true;
    a.mtext->extra_handle = 0;
    a.mtext->handles.clear();
    out.push_back({"attribute with multi-line text", kAttribute, context(a)});
    const LeaderContext leader{{{0, 0, 0}, {5, 5, 0}, {8, 5, 0}}, {1, 0, 0}, true, {0.5, 0, 0}, {8, 5, 0}};
    out.push_back({"leader", "ACDB_LEADEROBJECTCONTEXTDATA_CLASS", context(leader)});
    // The multi-leader context in its object form: one root of one line.
    // The line's own style is what a target before AC1024, which stores
    // none, reads for a line of an object.
    MultiLeaderContext ml;
    ml.compact_root_count = true;
    ml.object_flags = 0b10101;
    MultiLeaderRoot root;
    root.has_last_point = true;
    root.last_point = {4, 4, 0};
    MultiLeaderLine line;
    line.points = {{0, 0, 0}, {4, 4, 0}};
    line.color = Color::by_block();
    line.line_weight = LineWeight::by_block();
    line.leader_type = 1;
    root.lines.push_back(line);
    ml.roots.push_back(root);
    ml.has_text = true;
    ml.default_text = "note";
    out.push_back({"multi-leader", "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS", context(ml)});
    out.push_back({"feature control frame", "ACDB_FCFOBJECTCONTEXTDATA_CLASS",
                   context(ToleranceContext{{1, 2, 0}, {0, 1, 0}})});
    HatchScaleContext h;
    h.lines = {{0.785, {0, 0}, {-0.1, 0.1}, {0.5, -0.25}}, {1.57, {1, 1}, {0.2, 0}, {}}};
    h.value = 2.5;
    h.point = {1, 1, 0};
    h.indices = {3, 1, 4};
    h.flag = true;
    out.push_back({"hatch scale", "ACDB_HATCHSCALECONTEXTDATA_CLASS", context(h)});
    out.push_back({"hatch view", "ACDB_HATCHVIEWCONTEXTDATA_CLASS",
                   context(HatchViewContext{h, {1, 2, 3, 4}, true, 0x60})});
    return out;
}

TEST(ContextData, EveryKindReadsBackInEveryTargetUnderItsOwnClass) {
    for (const DwgVersion v : kTargets) {
        const Document d = document_for(v);
        const RecordClassMaps classes = class_maps(d);
        for (const auto& [name, class_name, o] : every_kind()) {
            SCOPED_TRACE(name + " " + std::string(display_dwg_version(v)));
            ObjectWriter w = writer_for(d);
            const NonGraphicalObject object(o);
            ASSERT_TRUE(object_is_writable(w, object));
            write_nongraphical_object(w, object);
            ASSERT_EQ(w.map_entries.size(), 1u);
            EXPECT_EQ(context_data_class_name(o), class_name);
            EXPECT_EQ(record_type(w, w.map_entries[0].offset, v), class_number(d, class_name)) << class_name;
            const DecodeOutput out = read_back(d, w, classes);
            const ObjectContextData* back = only_context(out);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(*back, o);
        }
    }
}

// --- bits the format gives ------------------------------------------------------------

// Writes `k` through `fields` for version `v`.
template <class K, class Fields>
WrittenBody written(DwgVersion v, const K& k, Fields fields) {
    Writing env;
    return write_with(context_for(v), k, [&](RecordWriteCodec& c, const K& x) { fields(c, x, env); });
}

// Reads a `K` back from `body` through `fields`; `exact` as the fields left it.
template <class K, class Fields>
K read_from(DwgVersion v, const WrittenBody& body, Fields fields, bool& exact) {
    const RecordContext ctx = context_for(v);
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec c(r, ctx);
    Reading env;
    K out{};
    fields(c, out, env);
    exact = env.exact && !c.count_was_bounded();
    return out;
}

const auto kDimensionFields = [](auto& c, auto& k, auto& env) { dimension_context_fields(c, k, env); };
const auto kMTextFields = [](auto& c, auto& k, auto& env) { mtext_context_fields(c, k, env); };
const auto kAttributeFields = [](auto& c, auto& k, auto& env) { mtext_attribute_context_fields(c, k, env); };

// The diametric, large radial and ordinate classes store a second point,
// the other three one.
TEST(ContextData, DimensionClassDecidesOneOrTwoPoints) {
    const struct {
        DimensionContextClass dimension_class;
        bool two_points;
    } cases[] = {{DimensionContextClass::Aligned, false},  {DimensionContextClass::Angular, false},
                 {DimensionContextClass::Diametric, true}, {DimensionContextClass::Radial, false},
                 {DimensionContextClass::RadialLarge, true}, {DimensionContextClass::Ordinate, true}};
    for (const auto& t : cases) {
        SCOPED_TRACE(static_cast<int>(t.dimension_class));
        DimensionContext d;
        d.dimension_class = t.dimension_class;
        d.text_position = {1.5, 2.5};
        d.text_position_flag = true;
        d.flags = {true, false, true, false, false, true};
        d.override_code = 7;
        d.more_flags = {false, true, true};
        d.first_point = {1, 2, 3};
        d.second_point = {4, 5, 6};
        d.block_handle = 0x42;
        KnownBits main;
        main.raw_double(1.5).raw_double(2.5).bits("1").bd(0).bits("101001").byte(7).bits("011");
        main.bd(1).bd(2).bd(3);
        if (t.two_points) main.bd(4).bd(5).bd(6);
        const WrittenBody w = written(DwgVersion::AC1024, d, kDimensionFields);
        expect_stream_bits(w, main, KnownBits().h(5, 0x42));
        // The same bits read under the class give the context back.
        bool exact = false;
        DimensionContext back = read_from<DimensionContext>(
            DwgVersion::AC1024, w, [&](auto& c, auto& k, auto& env) {
                k.dimension_class = t.dimension_class;
                dimension_context_fields(c, k, env);
            },
            exact);
        EXPECT_TRUE(exact);
        if (!t.two_points) back.second_point = d.second_point;
        EXPECT_EQ(back, d);
    }
}

// The same one-point body is a whole record under the radial class; under
// the large radial class, which reads a second point, it is not, and the
// record is kept as it is.
TEST(ContextData, OnePointRecordIsReadUnderTheRadialClassOnly) {
    const Document d = document_for(DwgVersion::AC1027);
    const Body body = [](RecordWriteCodec& c) {
        head(c);
        c.rd2(Vector2{1, 2});
        c.b(false);
        c.bd(0.0);
        for (int i = 0; i < 6; ++i) c.b(false);
        c.rc(std::uint8_t{0});
        for (int i = 0; i < 3; ++i) c.b(false);
        c.bd3(Vector3{7, 8, 9});
        c.h(Handle{0x42}, 5);
    };
    {
        const ObjectWriter w = known_record(d, "ACDB_RADIMOBJECTCONTEXTDATA_CLASS", body);
        const DecodeOutput out = read_back(d, w, class_maps(d));
        const ObjectContextData* o = only_context(out);
        ASSERT_NE(o, nullptr);
        const auto* dim = std::get_if<DimensionContext>(&o->kind);
        ASSERT_NE(dim, nullptr);
        EXPECT_EQ(dim->dimension_class, DimensionContextClass::Radial);
        EXPECT_EQ(dim->first_point, (Vector3{7, 8, 9}));
        EXPECT_EQ(dim->block_handle, 0x42u);
    }
    const ObjectWriter w = known_record(d, "ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", body);
    const DecodeOutput out = read_back(d, w, class_maps(d));
    ASSERT_EQ(out.objects.size(), 1u);
    EXPECT_TRUE(out.objects.front().second.is<UnknownObject>());
}

// Column type 0 is the BL 0 and nothing of the column data after it.
TEST(ContextData, MTextWithoutColumnsEndsAtColumnTypeZero) {
    MTextContext m;
    m.attachment = 5;
    m.text.columns.count = 3;  // not stored without a column type
    m.text.columns.width = 2.0;
    KnownBits main;
    main.bl(5).bd(1).bd(0).bd(0).bd(0).bd(0).bd(0).bd(0).bd(0).bd(0).bd(0).bl(0);
    expect_stream_bits(written(DwgVersion::AC1018, m, kMTextFields), main, KnownBits());
}

// The column data follow a column type other than 0; the heights, without a
// count of their own, only column type 2 without automatic height.
TEST(ContextData, ColumnHeightsOnlyForTypeTwoWithoutAutomaticHeight) {
    const struct {
        std::int32_t type;
        bool auto_height;
        bool heights;
    } cases[] = {{1, false, false}, {2, false, true}, {2, true, false}, {1, true, false}};
    for (const auto& t : cases) {
        SCOPED_TRACE(std::to_string(t.type) + (t.auto_height ? " auto" : ""));
        MTextContext m;
        m.attachment = 1;
        m.text.columns = {t.type, 2, 3.0, 0.5, t.auto_height, true, {1.5, 2.5}};
        KnownBits main;
        main.bl(1).bd(1).bd(0).bd(0).bd(0).bd(0).bd(0).bd(0).bd(0).bd(0).bd(0);
        main.bl(t.type).bl(2).bd(3.0).bd(0.5).bits(t.auto_height ? "1" : "0").bits("1");
        if (t.heights) main.bd(1.5).bd(2.5);
        const WrittenBody w = written(DwgVersion::AC1021, m, kMTextFields);
        expect_stream_bits(w, main, KnownBits());
        bool exact = false;
        const MTextContext back = read_from<MTextContext>(DwgVersion::AC1021, w, kMTextFields, exact);
        EXPECT_TRUE(exact);
        EXPECT_EQ(back.text.columns.heights.size(), t.heights ? 2u : 0u);
    }
}

// The attribute's multi-line part: one flag more from AC1027 on, and its
// references after the scale (the third only when the flag after the count
// is clear); without the part, the flag 0 and no references.
TEST(ContextData, AttributeMTextPartByVersionAndFlags) {
    MTextAttributeContext a;
    a.horizontal_mode = 1;
    AttributeContextMText m;
    m.flag_after_count = false;
    m.flag_since_ac1027 = true;
    m.value_16 = 3;
    m.flag = true;
    m.value_32 = 7;
    m.first_handle = 0x50;
    m.handles = {0x51};
    m.extra_handle = 0x52;
    m.last_handle = 0x53;
    const auto placement = [](KnownBits& k) {
        k.bs(1).bd(0).raw_double(0).raw_double(0).raw_double(0).raw_double(0);
    };
    const auto geometry = [](KnownBits& k) { k.bd(1).bd(0).bd(0).bd(0).bd(0).bd(0).bd(0).bd(0).bd(0).bd(0).bl(0); };
    for (const DwgVersion v : {DwgVersion::AC1024, DwgVersion::AC1027}) {
        for (const bool extra : {true, false}) {
            SCOPED_TRACE(std::string(display_dwg_version(v)) + (extra ? " extra handle" : ""));
            a.mtext = m;
            a.mtext->flag_after_count = !extra;
            KnownBits main;
            placement(main);
            main.bits("1").bl(1).bits(extra ? "0" : "1");
            if (v >= DwgVersion::AC1027) main.bits("1");
            main.bs(3).bits("1").bl(7);
            geometry(main);
            KnownBits handles;
            handles.h(4, 0x50).h(4, 0x51);
            if (extra) handles.h(3, 0x52);
            handles.h(5, 0x53);
            const WrittenBody w = written(v, a, kAttributeFields);
            expect_stream_bits(w, main, handles);
            bool exact = false;
            const MTextAttributeContext back =
                read_from<MTextAttributeContext>(v, w, kAttributeFields, exact);
            EXPECT_TRUE(exact);
            ASSERT_TRUE(back.mtext);
            EXPECT_EQ(back.mtext->flag_since_ac1027, v >= DwgVersion::AC1027);
            EXPECT_EQ(back.mtext->extra_handle, extra ? 0x52u : 0u);
            EXPECT_EQ(back.mtext->handles, m.handles);
        }
    }
    a.mtext.reset();
    KnownBits main;
    placement(main);
    main.bits("0");
    expect_stream_bits(written(DwgVersion::AC1027, a, kAttributeFields), main, KnownBits());
}

// --- counts a record cannot hold -----------------------------------------------------

// A record whose count cannot be is kept as it is, and written back into
// its own version with its own bytes; the same record with a count that
// fits is read.
TEST(ContextData, CountsThatCannotFitKeepTheRecordWithItsBits) {
    constexpr std::string_view kLeader = "ACDB_LEADEROBJECTCONTEXTDATA_CLASS";
    constexpr std::string_view kHatch = "ACDB_HATCHSCALECONTEXTDATA_CLASS";
    const auto leader = [](std::int32_t count) {
        return [count](RecordWriteCodec& c) {
            head(c);
            c.bl(count);
            for (int i = 0; i < 3; ++i) c.bd3(Vector3{1, 2, 3});
            c.bd3(Vector3{1, 0, 0});
            c.b(false);
            c.bd3(Vector3{});
            c.bd3(Vector3{});
        };
    };
    // Lines of 12 bits each (five BD 0 and no dashes), dashes, indices.
    const auto hatch = [](std::int16_t lines, std::int16_t dashes, std::int32_t indices) {
        return [=](RecordWriteCodec& c) {
            head(c);
            c.bs(lines);
            for (int i = 0; i < std::min<int>(lines, 10001); ++i) {
                for (int j = 0; j < 5; ++j) c.bd(0.0);
                c.bs(i == 0 ? dashes : std::int16_t{0});
                if (i == 0)
                    for (int j = 0; j < std::min<int>(dashes, 2); ++j) c.bd(0.5);
            }
            c.bd(1.0);
            c.bd3(Vector3{});
            c.bl(indices);
            for (int i = 0; i < std::min(indices, 2); ++i) c.bl(std::int32_t{i});
            c.b(false);
        };
    };
    const auto columns = [](std::int32_t count) {
        return [count](RecordWriteCodec& c) {
            head(c);
            c.bl(std::int32_t{1});
            for (int i = 0; i < 10; ++i) c.bd(0.0);
            c.bl(std::int32_t{2});
            c.bl(count);
            c.bd(1.0);
            c.bd(0.0);
            c.b(false);
            c.b(false);
            for (int i = 0; i < 2; ++i) c.bd(2.0);
        };
    };
    const auto attribute = [](std::int32_t count) {
        return [count](RecordWriteCodec& c) {
            head(c);
            c.bs(std::int16_t{0});
            c.bd(0.0);
            for (int i = 0; i < 4; ++i) c.rd(0.0);
            c.b(true);
            c.bl(count);
            c.b(true);
            c.bs(std::int16_t{0});
            c.b(false);
            c.bl(std::int32_t{0});
            for (int i = 0; i < 10; ++i) c.bd(0.0);
            c.bl(std::int32_t{0});
            c.h(Handle{0x50}, 4);
            c.h(Handle{0x51}, 4);
            c.h(Handle{0x53}, 5);
        };
    };
    const struct {
        const char* name;
        std::string_view class_name;
        Body body;
        bool read;
    } cases[] = {
        {"leader, three points", kLeader, leader(3), true},
        {"leader, a million points", kLeader, leader(1000000), false},
        {"leader, count below 0", kLeader, leader(-1), false},
        {"hatch, two dashes and two indices", kHatch, hatch(1, 2, 2), true},
        {"hatch, 10,000 lines", kHatch, hatch(10000, 0, 0), true},
        {"hatch, 10,001 lines that the record holds", kHatch, hatch(10001, 0, 0), false},
        {"hatch, 30,000 dashes", kHatch, hatch(1, 30000, 0), false},
        {"hatch, five million indices", kHatch, hatch(1, 0, 5000000), false},
        {"multi-line text, two column heights", "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", columns(2), true},
        {"multi-line text, a million column heights", "ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", columns(1000000), false},
        {"attribute, one handle in the list", "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS", attribute(1), true},
        {"attribute, a thousand handles", "ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS", attribute(1000), false},
    };
    const DwgVersion v = DwgVersion::AC1024;
    const Document d = document_for(v);
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        const ObjectWriter w = known_record(d, t.class_name, t.body);
        const DecodeOutput out = read_back(d, w, class_maps(d));
        ASSERT_EQ(out.objects.size(), 1u);
        const NonGraphicalObject& o = out.objects.front().second;
        EXPECT_EQ(o.is<ObjectContextData>(), t.read);
        // Its scale is filed either way.
        EXPECT_EQ(out.context_scale_handles, (std::vector<std::pair<Handle, Handle>>{{kContext, kScale}}));
        if (t.read) continue;
        const UnknownObject* u = o.get_if<UnknownObject>();
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->name, t.class_name);
        ObjectWriter again = writer_for(d);
        write_nongraphical_object(again, o);
        EXPECT_EQ(again.output, w.output);
    }
}

// --- scale pairs and classes -------------------------------------------------------------

// A context with a scale files the pair (context, scale) for the builder;
// one without files none; a context of a class no row reads files its first
// reference and is kept.
TEST(ContextData, ScalePairsFiledForTheBuilder) {
    Document d = document_for(DwgVersion::AC1021);
    add_or_update_class(d.classes, new_class_record("ACDB_XXXXXXXXOBJECTCONTEXTDATA_CLASS", "AcDbXObjectContextData"));
    const auto tolerance = [](Handle scale) {
        return [scale](RecordWriteCodec& c) {
            head(c, scale);
            c.bd3(Vector3{1, 2, 3});
            c.bd3(Vector3{1, 0, 0});
        };
    };
    const struct {
        const char* name;
        std::string_view class_name;
        Body body;
        bool read;
        std::vector<std::pair<Handle, Handle>> pairs;
    } cases[] = {
        {"scale", "ACDB_FCFOBJECTCONTEXTDATA_CLASS", tolerance(kScale), true, {{kContext, kScale}}},
        {"no scale", "ACDB_FCFOBJECTCONTEXTDATA_CLASS", tolerance(0), true, {}},
        {"not a multi-leader context, kept", "ACDB_MLEADEROBJECTCONTEXTDATA_CLASS", tolerance(0x31), false,
         {{kContext, 0x31}}},
        {"a name no row reads", "ACDB_XXXXXXXXOBJECTCONTEXTDATA_CLASS", tolerance(0x32), false, {{kContext, 0x32}}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        const ObjectWriter w = known_record(d, t.class_name, t.body);
        const DecodeOutput out = read_back(d, w, class_maps(d));
        ASSERT_EQ(out.objects.size(), 1u);
        EXPECT_EQ(out.objects.front().second.is<ObjectContextData>(), t.read);
        EXPECT_EQ(out.context_scale_handles, t.pairs);
    }
}

// The type code is the class number of the context's class in the drawing;
// a drawing without that class writes no record of it, under no other number.
TEST(ContextData, ClassMissingFromTheDrawingWritesNoRecord) {
    const Document with = document_for(DwgVersion::AC1018);
    Document without = with;
    ClassCollection classes;
    for (const auto& [number, c] : with.classes)
        if (c.dxf_name != "ACDB_LEADEROBJECTCONTEXTDATA_CLASS") classes.insert(c);
    without.classes = classes;
    const NonGraphicalObject o(context(LeaderContext{}));
    {
        ObjectWriter w = writer_for(with);
        write_nongraphical_object(w, o);
        ASSERT_EQ(w.map_entries.size(), 1u);
        EXPECT_EQ(record_type(w, w.map_entries[0].offset, DwgVersion::AC1018),
                  class_number(with, "ACDB_LEADEROBJECTCONTEXTDATA_CLASS"));
    }
    ObjectWriter w = writer_for(without);
    EXPECT_FALSE(object_is_writable(w, o));
    write_nongraphical_object(w, o);
    EXPECT_TRUE(w.map_entries.empty());
    EXPECT_EQ(w.not_written["ObjectContextData"], 1u);
}

}  // namespace
