// The view-representation objects: every kind written to every target and
// read back through the dispatch, the handle groups that store their
// number of handles minus one, the geometry kinds of a view's records, and
// the one reference that lives in the main data.
#include <gtest/gtest.h>

#include "io/dwg/records/objects/named/view_representation_fields.hpp"
#include "records/support/named_records.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

Guid sample_guid() { return {0x12345678u, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}}; }

ViewRepRecord record_with_geometry(std::int32_t geometry_kind, ViewRepGeometry geometry) {
    ViewRepRecord r;
    r.values = {3, -4};
    r.handle_flags = {{0x51, true}, {0x52, false}};
    r.value = 9;
    r.flag = true;
    r.geometry_kind = geometry_kind;
    r.geometry = std::move(geometry);
    r.flag_2 = true;
    return r;
}

ViewRep sample_view_rep() {
    ViewRep v;
    v.head_values = {1, 2, 3, 4, 5};
    v.text_1 = "Front";
    v.values_2 = {6, 700};
    v.text_2 = "Base";
    v.long_1 = 0x22334455667788ull;  // a BLL holds up to seven bytes
    v.flag_1 = true;
    v.value_3 = -8;
    v.long_2 = 42;
    v.guid = sample_guid();
    v.byte_1 = 0xA5;
    for (std::size_t i = 0; i < 16; ++i) v.doubles[i] = i % 5 == 0 ? 1.0 : 0.25 * static_cast<double>(i);
    v.value_4 = 10;
    v.long_3 = 7;
    v.value_5 = 11;
    v.value_6 = 12;
    std::array<double, 13> thirteen{};
    for (std::size_t i = 0; i < 13; ++i) thirteen[i] = 0.5 + static_cast<double>(i);
    ViewRepCurve curve;
    curve.flag_1 = true;
    curve.short_1 = 3;
    curve.double_1 = 2.5;
    curve.list_1 = {{2, 7, 8}, {0.0, 1.5}};
    curve.list_2 = {{0, 1, 1}, {}};
    curve.points = {{1, 0, 0}, {{1, 2, 3}}};
    v.records = {record_with_geometry(11, thirteen),
                 record_with_geometry(23, std::array<double, 6>{1, 2, 3, 4, 5, 6}),
                 record_with_geometry(42, curve), record_with_geometry(12, std::monostate{})};
    v.handles_1 = {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67};
    v.raw_pair = {3.25, -1.0};
    v.double_1 = 4.0;
    v.handle_2 = 0x68;
    v.flag_2 = true;
    v.short_1 = -2;
    v.handle_3 = 0x69;
    v.handle_4 = 0x6A;
    v.handle_groups = {{"one", {0x71}, {}}, {"three", {0x72, 0x73, 0x74}, {}}};
    v.link_flag = -1;
    v.link_handle = 0x75;
    v.flag_3 = true;
    v.handle_5 = 0x76;
    v.values_7 = {13, 14};
    v.long_4 = 15;
    v.values_8 = {16, 17};
    v.long_5 = 18;
    v.extra = ViewRepExtra{"extra", 19, {{1, 2, 0x77}, {3, 4, 0x78}}};
    v.last_handle = 0x79;
    return v;
}

ViewRepModelSpaceSource sample_model_space_source() {
    ViewRepModelSpaceSource s;
    s.flag = true;
    s.values_1 = {1, 2, 3, 4, 5, 6};
    for (std::size_t i = 0; i < 16; ++i) s.doubles[i] = i % 5 == 0 ? 1.0 : 0.0;
    s.value_2 = 7;
    s.value_3 = 8;
    s.handle_1 = 0x81;
    s.guid = sample_guid();
    s.handle_2 = 0x82;
    s.handle_3 = 0x83;
    s.value_4 = 9;
    s.value_5 = 10;
    s.handle_4 = 0x84;
    return s;
}

struct KindCase {
    const char* class_name;
    NamedObjectKind kind;
};

std::vector<KindCase> kind_cases() {
    ViewRep without_link = sample_view_rep();
    without_link.link_flag = 0;
    without_link.link_handle = 0;
    without_link.extra.reset();
    return {
        {"ACDBVIEWREPSOURCEMGR", ViewRepSourceManager{true, 0x41, 77}},
        {"ACDBVIEWREPSTANDARD", ViewRepStandard{{1, -2, 3, 400, 5, 0}}},
        {"ACDBVIEWREPORIENTATIONDEF", ViewRepOrientationDefinition{}},
        {"ACDBVIEWREPORIENTATION", ViewRepOrientation{{Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0.5, 0, 2}}}},
        {"ACDBVIEWREPSECTIONDEFINITION", ViewRepSectionDefinition{1, 2.5, -3, 4}},
        {"ACDBSYMODELSPACEVIEWSELSET", ModelSpaceViewSelectionSet{5, {0x42, 0x43, 0x44}}},
        {"ACDBVIEWREP", sample_view_rep()},
        {"ACDBVIEWREP", without_link},
        {"ACDBVIEWREPMODELSPACESOURCE", sample_model_space_source()},
    };
}

}  // namespace

TEST(ViewRepresentations, EveryKindSurvivesEveryTarget) {
    for (const DwgVersion v : kAllVersions) {
        if (v < DwgVersion::AC1015) continue;
        for (const KindCase& k : kind_cases()) {
            SCOPED_TRACE(std::string(display_dwg_version(v)) + " " + k.class_name);
            const Document d = document_with_class(v, k.class_name);
            const NonGraphicalObject back = named_round_trip(d, k.kind);
            ASSERT_TRUE(back.is<NamedObject>());
            EXPECT_EQ(kind_back(back), k.kind);
            EXPECT_TRUE(back.get_if<NamedObject>()->class_name.empty());
        }
    }
}

// A group stores the number of its handles minus one: BS 2 reads three
// handles, 0 and -1 read one, and each is written back as it was read.
TEST(ViewRepresentations, HandleGroupStoresItsHandlesMinusOne) {
    const struct {
        std::int16_t stored;
        std::vector<Handle> handles;
    } cases[] = {
        {2, {0x21, 0x22, 0x23}},
        {0, {0x21}},
        {-1, {0x21}},
    };
    for (const auto& t : cases) {
        for (const DwgVersion v : {DwgVersion::AC1018, DwgVersion::AC1021}) {
            SCOPED_TRACE(std::to_string(t.stored) + " " + std::string(display_dwg_version(v)));
            KnownBits main, handles;
            if (v < DwgVersion::AC1021) main.bs(2).byte('g').byte(0);  // the name, in the main data before AC1021
            main.bs(t.stored);
            for (const Handle h : t.handles) handles.h(4, h);
            NamedFieldsEnv env;
            const ViewRepHandleGroup g = read_known_fields<ViewRepHandleGroup>(
                v, main, handles, [](auto& c, auto& k, auto&) { view_rep_handle_group_fields(c, k); }, env);
            EXPECT_EQ(g.handles, t.handles);
            const WrittenBody w =
                write_streams(v, [&](RecordWriteCodec& c) { view_rep_handle_group_fields(c, g); });
            if (v < DwgVersion::AC1021) expect_stream_bits(w, main, handles);
            EXPECT_EQ(bit_text(w.handles, w.handles_bits), handles.text());
        }
    }
    // A group without handles is written with one null handle, and reads back with it.
    const ViewRepHandleGroup empty{"", {}, {}};
    const WrittenBody w =
        write_streams(DwgVersion::AC1018, [&](RecordWriteCodec& c) { view_rep_handle_group_fields(c, empty); });
    expect_stream_bits(w, KnownBits().bs(0).bs(0), KnownBits().h(4, 0));
    const ViewRepHandleGroup back = round_trip(
        DwgVersion::AC1018, empty, [](auto& c, auto& k) { view_rep_handle_group_fields(c, k); });
    EXPECT_EQ(back.handles, std::vector<Handle>{0});
}

// The geometry kind of a record chooses its fields: 23 six doubles (and
// the kind is held), 12 none, so that the record's last bit follows it.
TEST(ViewRepresentations, GeometryKindChoosesTheFieldsRead) {
    for (const std::int32_t kind : {23, 12}) {
        SCOPED_TRACE(kind);
        KnownBits main, handles;
        main.bl(1).bl(2).bl(1).bits("1").bl(5).bits("0").bl(kind);
        handles.h(4, 0x33);
        if (kind == 23)
            for (int i = 0; i < 6; ++i) main.bd(1.0);
        main.bits("1");  // flag_2
        NamedFieldsEnv env;
        const ViewRepRecord r = read_known_fields<ViewRepRecord>(
            DwgVersion::AC1018, main, handles, [](auto& c, auto& k, auto& e) { view_rep_record_fields(c, k, e); },
            env);
        EXPECT_TRUE(env.exact);
        EXPECT_EQ(r.handle_flags, (std::vector<ViewRepHandleFlag>{{0x33, true}}));
        EXPECT_EQ(r.geometry_kind, kind);
        EXPECT_EQ(std::holds_alternative<std::monostate>(r.geometry), kind == 12);
        EXPECT_TRUE(r.flag_2);
        const WrittenBody w = write_streams(DwgVersion::AC1018, [&](RecordWriteCodec& c) {
            NamedFieldsEnv unused;
            view_rep_record_fields(c, r, unused);
        });
        expect_stream_bits(w, main, handles);
    }
}

// The model-space source's first reference is stored in the main data, its
// other three in the handle stream, from AC1021 on as before.
TEST(ViewRepresentations, ModelSpaceSourceHoldsItsFirstReferenceInTheMainData) {
    const ViewRepModelSpaceSource s = sample_model_space_source();
    for (const DwgVersion v : {DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1032}) {
        SCOPED_TRACE(display_dwg_version(v));
        const WrittenBody w =
            write_streams(v, [&](RecordWriteCodec& c) { view_rep_model_space_source_fields(c, s); });
        EXPECT_EQ(bit_text(w.handles, w.handles_bits), KnownBits().h(4, 0x82).h(4, 0x83).h(2, 0x84).text());
        // B, six BL, sixteen BD, two BL, then the reference with code 0.
        KnownBits head;
        head.bits("1");
        for (const std::int32_t x : s.values_1) head.bl(x);
        for (const double x : s.doubles) head.bd(x);
        head.bl(s.value_2).bl(s.value_3).h(0, 0x81);
        EXPECT_EQ(bit_text(w.data, head.text().size()), head.text());
        EXPECT_EQ(round_trip(v, s, [](auto& c, auto& k) { view_rep_model_space_source_fields(c, k); }), s);
    }
}

// Counts are bounded by the bits the record has left: a count that cannot
// fit reads no more handles than the record holds, and a negative one reads
// none; either keeps the record as it was read.
TEST(ViewRepresentations, CountsThatCannotBeWrittenBackKeepTheRecord) {
    const struct {
        const char* name;
        std::int32_t count;
        std::size_t stored;
        std::size_t read;
        bool bounded;
        bool exact;
    } cases[] = {
        {"three of three", 3, 3, 3, false, true},
        {"1000, one stored", 1000, 1, 1, true, true},
        {"250000, none stored", 250000, 0, 0, true, true},
        {"-5", -5, 0, 0, false, false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        KnownBits handles;
        for (std::size_t i = 0; i < t.stored; ++i) handles.h(4, 0x10 + i);
        NamedFieldsEnv env;
        bool bounded = false;
        const ModelSpaceViewSelectionSet s = read_known_fields<ModelSpaceViewSelectionSet>(
            DwgVersion::AC1018, KnownBits().bl(1).bl(t.count), handles,
            [](auto& c, auto& k, auto& e) { model_space_view_selection_set_fields(c, k, e); }, env, &bounded);
        // A bounded count reads no more handles than the handle stream's bytes.
        if (t.bounded)
            EXPECT_LE(s.handles.size(), 2u);
        else
            EXPECT_EQ(s.handles.size(), t.read);
        EXPECT_EQ(bounded, t.bounded);
        EXPECT_EQ(env.exact, t.exact);
    }
}
