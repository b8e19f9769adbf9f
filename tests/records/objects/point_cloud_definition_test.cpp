// The point-cloud definitions, their reactors and colour maps and the
// coordination-model definitions: every kind written to every target and
// read back, under each of the names a kind is read under, and the colour
// ramp lists with their counts.
#include <gtest/gtest.h>

#include "io/dwg/records/objects/named/point_cloud_definition_fields.hpp"
#include "records/support/named_records.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

PointCloudDefinitionBody sample_body() { return {2, "C:\\scans\\hall.rcp", true, 123456789012ull, {-1, -2, -3, 4, 5, 6.5}}; }

PointCloudColorMap sample_color_map() {
    PointCloudColorMap m;
    m.class_version = 1;
    m.scheme_name_1 = "Intensity";
    m.scheme_name_2 = "Elevation";
    m.scheme_name_3 = "";
    m.ramps_1 = {{3, {"Red", "Green", "Blue"}}, {-1, {}}};
    m.ramps_2 = {{7, {"Grey"}}};
    return m;
}

}  // namespace

TEST(PointCloudDefinitions, EveryKindSurvivesEveryTargetUnderEachOfItsNames) {
    const struct {
        const char* class_name;
        const char* kept;  // the class name the object keeps
        NamedObjectKind kind;
    } cases[] = {
        {"ACDBPOINTCLOUDDEF", "", PointCloudDefinition{sample_body()}},
        {"POINTCLOUDDEF", "POINTCLOUDDEF", PointCloudDefinition{sample_body()}},
        {"ACDBPOINTCLOUDDEFEX", "", PointCloudDefinitionEx{sample_body()}},
        {"PointCloudDefEx", "POINTCLOUDDEFEX", PointCloudDefinitionEx{sample_body()}},
        {"ACDBPOINTCLOUDDEF_REACTOR", "", PointCloudDefinitionReactor{3}},
        {"POINTCLOUDDEF_REACTOR", "POINTCLOUDDEF_REACTOR", PointCloudDefinitionReactor{3}},
        {"ACDBPOINTCLOUDDEF_REACTOR_EX", "", PointCloudDefinitionReactorEx{1}},
        {"POINTCLOUDDEF_REACTOR_EX", "POINTCLOUDDEF_REACTOR_EX", PointCloudDefinitionReactorEx{1}},
        {"ACDBPOINTCLOUDCOLORMAP", "", sample_color_map()},
        {"POINTCLOUDCOLORMAP", "POINTCLOUDCOLORMAP", PointCloudColorMap{}},
        {"NAVISWORKSMODELDEF", "", CoordinationModelDefinition{1, "model.nwd", true, {0, 0, 0, 10, 20, 30}, true}},
        {"COORDINATION_MODEL_DEFINITION", "COORDINATION_MODEL_DEFINITION",
         CoordinationModelDefinition{1, "model.nwc", false, {}, true}},
    };
    for (const DwgVersion v : kAllVersions) {
        if (v < DwgVersion::AC1015) continue;
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(display_dwg_version(v)) + " " + k.class_name);
            const Document d = document_with_class(v, k.class_name);
            const NonGraphicalObject back = named_round_trip(d, k.kind, k.kept);
            ASSERT_TRUE(back.is<NamedObject>());
            EXPECT_EQ(back.get_if<NamedObject>()->kind, k.kind);
            EXPECT_EQ(back.get_if<NamedObject>()->class_name, k.kept);
        }
    }
}

// A ramp list of count 0 is followed at once by the next list; a ramp whose
// name count is negative has no names (and keeps the record as read), the
// next ramp starting right after that count. Texts before AC1021 are
// stored with their terminating zero.
TEST(PointCloudDefinitions, ColorRampCountsGiveTheirRamps) {
    const struct {
        const char* name;
        KnownBits main;
        std::vector<ColorRamp> first, second;
        bool exact;
    } cases[] = {
        {"empty first list", KnownBits().bl(0).bl(1).bs(4).bl(1).bs(2).byte('a').byte(0), {}, {{4, {"a"}}}, true},
        {"negative name count",
         KnownBits().bl(2).bs(4).bl(-3).bs(5).bl(1).bs(2).byte('b').byte(0).bl(0),
         {{4, {}}, {5, {"b"}}},
         {},
         false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        NamedFieldsEnv env;
        std::vector<ColorRamp> first, second;
        const RecordContext ctx = context_for(DwgVersion::AC1018);
        const WrittenBody body = body_of(t.main);
        ObjectReader r = reader_over(body, ctx);
        RecordReadCodec c(r, ctx);
        color_ramps_fields(c, first, env);
        color_ramps_fields(c, second, env);
        EXPECT_EQ(first, t.first);
        EXPECT_EQ(second, t.second);
        EXPECT_EQ(env.exact, t.exact);
        if (!t.exact) continue;
        const WrittenBody w = write_streams(DwgVersion::AC1018, [&](RecordWriteCodec& wc) {
            NamedFieldsEnv unused;
            color_ramps_fields(wc, first, unused);
            color_ramps_fields(wc, second, unused);
        });
        EXPECT_EQ(bit_text(w.data, w.data_bits), t.main.text());
    }
}
