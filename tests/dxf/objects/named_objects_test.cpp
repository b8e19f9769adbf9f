// The class-named objects of the OBJECTS section: the fixtures' objects by
// kind, the twins' DXF and DWG giving the same values, the section view
// settings the style gives the drawing, known values of single objects,
// lists whose counts the values contradict, and the DWG they convert to.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "classes/class_collection.hpp"
#include "dxf/support/dxf_fixtures.hpp"
#include "dxf/support/dxf_support.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dxf/reader/objects/named/named_object_takes.hpp"

using namespace tessark;
using namespace dxf_test;

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

std::string named_name(const NamedObject& n) {
    return n.class_name.empty() ? std::string(named_object_dxf_name(static_cast<std::uint8_t>(n.kind.index())))
                                : n.class_name;
}

Counts named_counts(const Document& doc) {
    Counts out;
    for (const auto& [h, o] : doc.objects)
        if (const auto* n = o.get_if<NamedObject>()) ++out[named_name(*n)];
    return out;
}

// The one object of kind K in the document.
template <typename K>
const K* only_kind(const Document& doc) {
    const K* found = nullptr;
    for (const auto& [h, o] : doc.objects)
        if (const auto* n = o.template get_if<NamedObject>())
            if (const K* k = std::get_if<K>(&n->kind)) {
                if (found) return nullptr;
                found = k;
            }
    return found;
}

// A drawing whose OBJECTS section holds one object: its name, handle 1A0
// and the pairs after them.
Document one_object(const std::string& name, const Pairs& body) {
    Pairs pairs = {{0, name}, {5, "1A0"}, {330, "C"}};
    pairs.insert(pairs.end(), body.begin(), body.end());
    auto doc = read_text(drawing({{"OBJECTS", pairs}}));
    EXPECT_TRUE(doc) << doc.error().to_string();
    return doc ? std::move(*doc) : Document{};
}

template <typename K>
K read_one(const std::string& name, const Pairs& body) {
    const Document doc = one_object(name, body);
    const auto it = doc.objects.find(0x1A0);
    if (it == doc.objects.end() || !it->second.get_if<NamedObject>()) {
        ADD_FAILURE() << name << " was not read as a named object";
        return K{};
    }
    const K* k = std::get_if<K>(&it->second.get_if<NamedObject>()->kind);
    if (!k) {
        ADD_FAILURE() << name << " was read as another kind";
        return K{};
    }
    return *k;
}

Pairs repeated(int code, const std::string& value, std::size_t n) { return Pairs(n, {code, value}); }

Pairs joined(std::initializer_list<Pairs> parts) {
    Pairs out;
    for (const Pairs& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Result<DwgReadResult> read_dwg_bytes(const std::string& bytes) {
    std::istringstream in(bytes);
    DwgReader reader;
    reader.file = &in;
    return read_dwg(reader);
}

}  // namespace

// The fixtures' class-named objects, counted from their files, are in the
// documents read.
TEST(DxfNamedObjects, FixturesHoldTheirClassNamedObjects) {
    const std::map<std::string, Counts> want = {
        {"ac1015_example.dxf", {{"ACDBDATATABLE", 1}, {"ACDBDETAILVIEWSTYLE", 1}, {"ACDBSECTIONVIEWSTYLE", 1}}},
        {"ac1027_acad_table.dxf",
         {{"SUN", 1}, {"MENTALRAYRENDERSETTINGS", 1}, {"ACDBDETAILVIEWSTYLE", 1}, {"ACDBSECTIONVIEWSTYLE", 1}}},
        {"ac1032_example.dxf", {{"SUN", 1}, {"ACDBDETAILVIEWSTYLE", 1}, {"ACDBSECTIONVIEWSTYLE", 1}}},
        {"ac1021_sample.dxf", {{"ACDBDETAILVIEWSTYLE", 1}, {"ACDBSECTIONVIEWSTYLE", 1}}},
    };
    for (const auto& [name, counts] : want) {
        SCOPED_TRACE(name);
        auto doc = read_fixture(name);
        ASSERT_TRUE(doc) << doc.error().to_string();
        EXPECT_EQ(named_counts(*doc), counts);
    }
    auto doc = read_fixture("ac1027_acad_table.dxf");
    ASSERT_TRUE(doc);
    const Sun* sun = only_kind<Sun>(*doc);
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->julian_day, 2455826);
    EXPECT_EQ(sun->time, 54000000);
    EXPECT_EQ(sun->shadow_type, 2);
    EXPECT_EQ(sun->shadow_map_size, 256);
    EXPECT_EQ(sun->color, Color::rgb(255, 255, 255));
    const MentalRayRenderSettings* ray = only_kind<MentalRayRenderSettings>(*doc);
    ASSERT_NE(ray, nullptr);
    EXPECT_EQ(ray->common.name, "Medium");
    EXPECT_EQ(ray->common.display_index, 3);
    EXPECT_EQ(ray->values[0], 2.0);    // version
    EXPECT_EQ(ray->values[4], 3.0);    // filter width
    EXPECT_EQ(ray->values[20], 10000.0);  // photons per light
    EXPECT_EQ(ray->values[39], 128.0);  // tile size
    EXPECT_EQ(ray->values[41], 1048.0);  // memory limit
}

// The twins' DXF and DWG give the same class-named objects.
TEST(DxfNamedObjects, TwinsAgreeWithTheirDwg) {
    for (const char* base : {"ac1015_example", "ac1032_example"}) {
        SCOPED_TRACE(base);
        auto dxf = read_fixture(std::string(base) + ".dxf");
        ASSERT_TRUE(dxf) << dxf.error().to_string();
        std::ifstream in(kFixtures / "dwg" / (std::string(base) + ".dwg"), std::ios::binary);
        ASSERT_TRUE(in.is_open());
        DwgReader reader;
        reader.file = &in;
        auto dwg = read_dwg(reader);
        ASSERT_TRUE(dwg) << dwg.error().to_string();
        // The kinds the DXF file holds (the DXF of AC1015 leaves the sun
        // out); the DWG names its data table's class apart.
        Counts a = named_counts(*dxf), b = named_counts(dwg->document);
        if (b.contains("DATATABLE")) b["ACDBDATATABLE"] += b["DATATABLE"], b.erase("DATATABLE");
        for (const auto& [kind, n] : a) EXPECT_EQ(b[kind], n) << kind;
        const auto same = [&]<typename K>(const char* what, K*, auto&& normal) {
            const K* x = only_kind<K>(*dxf);
            const K* y = only_kind<K>(dwg->document);
            if (!x) return;
            ASSERT_NE(y, nullptr) << what;
            K p = *x, q = *y;
            normal(p);
            normal(q);
            EXPECT_TRUE(p == q) << what;
        };
        const auto as_is = [](auto&) {};
        same("sun", static_cast<Sun*>(nullptr), as_is);
        same("detail view style", static_cast<DetailViewStyle*>(nullptr), as_is);
        // The two files give the four lengths after the arrow extension in
        // another order and one of them differently: the rest agrees.
        same("section view style", static_cast<SectionViewStyle*>(nullptr), [](SectionViewStyle& v) {
            v.identifier_offset = v.bend_line_length = v.end_line_overshoot = v.end_line_length = 0.0;
            // Angles written as decimal text read back to within their digits.
            for (double& a : v.hatch_angles) a = std::round(a * 1e9) / 1e9;
        });
        // The two files were saved apart: the cells' references differ.
        same("data table", static_cast<DataTable*>(nullptr), [](DataTable& t) {
            for (DataTableColumn& c : t.columns)
                for (DataTableCell& cell : c.cells) cell.handle = cell.handle != 0;
        });
    }
}

// The section view settings take the style's sizes, arrows, places and
// flags.
TEST(DxfNamedObjects, SectionViewStyleGivesTheSectionViewSettings) {
    auto doc = read_fixture("ac1032_example.dxf");
    ASSERT_TRUE(doc);
    const SectionViewStyle* style = only_kind<SectionViewStyle>(*doc);
    ASSERT_NE(style, nullptr);
    const SectionViewSettings s = section_view_settings_of(*style);
    // The document holds the settings the style gives.
    ASSERT_TRUE(doc->section_view_settings);
    EXPECT_EQ(*doc->section_view_settings, s);
    EXPECT_EQ(s.identifier_height, 5.0);
    EXPECT_EQ(s.arrow_symbol_size, 5.0);
    EXPECT_EQ(s.arrow_symbol_extension_length, 10.0);
    EXPECT_EQ(s.identifier_offset, 2.5);
    EXPECT_EQ(s.bend_line_length, 5.0);
    EXPECT_EQ(s.end_line_length, 5.0);
    EXPECT_EQ(s.arrow_start_symbol, 0u);
    EXPECT_EQ(s.arrow_end_symbol, 0u);
    EXPECT_TRUE(s.default_arrows);
    EXPECT_EQ(s.identifier_position, 0);
    EXPECT_EQ(s.arrow_position, 0);
    // Flags 102: bits 1, 2, 5 and 6.
    EXPECT_TRUE(s.flag_bit_1);
    EXPECT_FALSE(s.flag_bit_3);
    EXPECT_TRUE(s.flag_bit_5);
    EXPECT_EQ(style->hatch_angles.size(), 6u);
    EXPECT_EQ(style->hatch_pattern, "ANSI31");
    EXPECT_EQ(style->hatch_background_color, Color::none());
}

// Known values of single objects.
TEST(DxfNamedObjects, KnownValues) {
    const Sun sun = read_one<Sun>("sun", {{100, "AcDbSun"}, {280, "300"}, {71, "-1"}});
    EXPECT_EQ(sun.shadow_softness, 44);
    EXPECT_EQ(static_cast<std::uint16_t>(sun.shadow_map_size), 65535);

    const RenderEnvironment env =
        read_one<RenderEnvironment>("RENDERENVIRONMENT", {{100, "AcDbRenderEnvironment"}, {280, "255"}, {280, "256"},
                                                          {280, "-1"}});
    EXPECT_EQ(env.fog_color, (std::array<std::uint8_t, 3>{255, 0, 255}));

    Pairs dates;
    for (int i = 0; i < 20000; ++i) dates.insert(dates.end(), {{90, std::to_string(2450000 + i)}, {90, "1000"}});
    const SunStudy study = read_one<SunStudy>(
        "SUNSTUDY", joined({{{100, "AcDbSunStudy"}, {90, "1"}, {70, "1"}, {91, "20000"}}, dates}));
    EXPECT_EQ(study.dates.size(), 10000u);
    EXPECT_EQ(study.dates.front().julian_day, 2450000);

    const PointCloudDefinition cloud = read_one<PointCloudDefinition>(
        "ACDBPOINTCLOUDDEF", {{100, "AcDbPointCloudDef"}, {160, "12345678901"}, {10, "1"}, {20, "abc"}, {30, "3"}});
    EXPECT_EQ(cloud.body.point_count, 12345678901u);
    EXPECT_EQ(cloud.body.extents[0], 1.0);
    EXPECT_EQ(cloud.body.extents[2], 3.0);
    EXPECT_EQ(read_one<PointCloudDefinition>("POINTCLOUDDEF", {{100, "AcDbPointCloudDef"}, {160, "1e5"}})
                  .body.point_count,
              0u);

    // A handle group takes one handle more than its count.
    // The head: twelve 90, two names, three 70 and no components.
    const Pairs rep_head = joined(
        {{{100, "AcDbViewRep"}, {1, "n1"}, {1, "n2"}}, repeated(70, "0", 3), repeated(90, "0", 12), {{90, "0"}}});
    const ViewRep rep = read_one<ViewRep>(
        "ACDBVIEWREP",
        joined({rep_head, repeated(330, "0", 6),
                {{90, "2"}, {1, "a"}, {70, "0"}, {1, "b"}, {70, "3"}},
                {{330, "A1"}, {330, "A2"}, {330, "A3"}, {330, "A4"}, {330, "A5"}, {330, "A6"}}}));
    ASSERT_EQ(rep.handle_groups.size(), 2u);
    EXPECT_EQ(rep.handle_groups[0].name, "a");
    EXPECT_EQ(rep.handle_groups[0].handles.size(), 1u);
    EXPECT_EQ(rep.handle_groups[1].handles.size(), 4u);

    const VbaProject vba =
        read_one<VbaProject>("VBA_PROJECT", {{100, "AcDbVbaProject"}, {90, "2"}, {310, " 0A1b "}, {310, "ZZ3"}});
    ASSERT_TRUE(vba.source_bytes.stored);
    EXPECT_EQ(*vba.source_bytes.stored, (std::vector<std::uint8_t>{0x0A, 0x1B}));

    const SpatialIndex index =
        read_one<SpatialIndex>("SPATIAL_INDEX", {{100, "AcDbIndex"}, {40, "2455826.75"}, {100, "AcDbSpatialIndex"}});
    EXPECT_EQ(index.timestamp_1, 2455826);
    EXPECT_EQ(index.timestamp_2, 64800000);

    const DataTable empty_rows = read_one<DataTable>(
        "DATATABLE", {{100, "AcDbDataTable"}, {70, "0"}, {90, "2"}, {91, "0"}, {1, "t"}, {92, "1"}, {2, "x"},
                      {92, "2"}, {2, "y"}, {93, "5"}, {40, "1.5"}});
    ASSERT_EQ(empty_rows.columns.size(), 2u);
    EXPECT_EQ(empty_rows.columns[1].name, "y");
    EXPECT_TRUE(empty_rows.columns[0].cells.empty());
    EXPECT_TRUE(empty_rows.columns[1].cells.empty());

    // Four section types at most; geometry colours by number.
    Pairs types = {{100, "AcDbSectionSettings"}, {90, "1"}, {91, "7"}};
    for (int t = 0; t < 7; ++t) types.insert(types.end(), {{90, std::to_string(t + 1)}, {92, "0"}, {93, "0"}});
    EXPECT_EQ(read_one<SectionSettings>("SECTION_SETTINGS", types).type_settings.size(), 4u);
    const SectionSettings colours = read_one<SectionSettings>(
        "SECTION_SETTINGS", {{100, "AcDbSectionSettings"}, {90, "1"}, {91, "1"}, {90, "1"}, {92, "0"},
                             {1, "SectionTypeSettings"}, {1, "SectionTypeSettings"}, {1, "out.dwg"}, {93, "3"},
                             {62, "256"}, {62, "0"}, {62, "300"}});
    ASSERT_EQ(colours.type_settings.size(), 1u);
    EXPECT_EQ(colours.type_settings[0].destination_file, "out.dwg");
    ASSERT_EQ(colours.type_settings[0].geometry_settings.size(), 3u);
    EXPECT_EQ(colours.type_settings[0].geometry_settings[0].color, Color::by_layer());
    EXPECT_EQ(colours.type_settings[0].geometry_settings[1].color, Color::by_block());
    EXPECT_EQ(colours.type_settings[0].geometry_settings[2].color, Color::index(7));

    const DetailViewStyle detail =
        read_one<DetailViewStyle>("DETAILVIEWSTYLE", {{100, "AcDbDetailViewStyle"}, {280, "258"}, {280, "1"}});
    EXPECT_EQ(detail.identifier_placement, 2);
    EXPECT_EQ(detail.model_edge, 1);
}

// The paths and device properties take their values in the order of their
// codes; the three 340 pairs of a motion path are its camera path, target
// path and view in that order.
TEST(DxfNamedObjects, PathsAndDeviceProperties) {
    const MotionPath motion = read_one<MotionPath>(
        "ACDBMOTIONPATH", {{100, "AcDbMotionPath"}, {90, "2"}, {340, "1A0"}, {340, "0"}, {340, "1A0"}, {90, "30"},
                           {90, "5"}, {290, "1"}});
    EXPECT_EQ(motion, (MotionPath{2, 0x1A0, 0, 0x1A0, 30, 5, true}));
    EXPECT_EQ(read_one<CurvePath>("CURVEPATH", {{100, "AcDbCurvePath"}, {90, "1"}, {340, "1A0"}}),
              (CurvePath{1, 0x1A0}));
    EXPECT_EQ(read_one<PointPath>("POINTPATH", {{100, "AcDbPointPath"}, {90, "3"}, {10, "1"}, {20, "2"}, {30, "4"}}),
              (PointPath{3, {1, 2, 4}}));
    const TvDeviceProperties device = read_one<TvDeviceProperties>(
        "TVDEVICEPROPERTIES", {{100, "AcDbTvDeviceProperties"}, {90, "1"}, {70, "2"}, {91, "3"}, {160, "4"},
                               {161, "-1"}, {162, "6"}, {92, "7"}, {40, "1.5"}, {41, "2.5"}});
    EXPECT_EQ(device, (TvDeviceProperties{1, 2, 3, {4, ~std::uint64_t{0}, 6}, 7, 1.5, 2.5}));
}

// Counts that the values contradict build only the items present, in
// bounded time; a light list's few missing lights take defaults.
TEST(DxfNamedObjects, ContradictedCountsBuildOnlyTheItemsPresent) {
    const auto start = std::chrono::steady_clock::now();
    const DataTable table = read_one<DataTable>(
        "ACDBDATATABLE", {{100, "AcDbDataTable"}, {90, "100000"}, {91, "100000"}, {92, "2"}, {2, "x"}, {40, "1.5"}});
    ASSERT_EQ(table.columns.size(), 1u);
    ASSERT_EQ(table.columns[0].cells.size(), 1u);
    EXPECT_EQ(table.columns[0].cells[0].number, 1.5);
    EXPECT_EQ(table.row_count, 1);

    const Pairs rep_head = joined(
        {{{100, "AcDbViewRep"}, {1, "n1"}, {1, "n2"}}, repeated(70, "0", 3), repeated(90, "0", 12), {{90, "0"}}});
    const ViewRep group = read_one<ViewRep>(
        "ACDBVIEWREP", joined({rep_head, repeated(330, "0", 6), {{90, "1"}, {1, "g"}, {70, "20000"}, {330, "B1"}}}));
    ASSERT_EQ(group.handle_groups.size(), 1u);
    ASSERT_EQ(group.handle_groups[0].handles.size(), 1u);
    EXPECT_EQ(group.handle_groups[0].handles[0], 0xB1u);

    const ViewRep components = read_one<ViewRep>(
        "ACDBVIEWREP", joined({{{100, "AcDbViewRep"}}, repeated(90, "0", 12), {{90, "2147483647"}}, repeated(90, "1", 6)}));
    EXPECT_LE(components.records.size(), 2u);

    const LightList lights = read_one<LightList>(
        "LIGHTLIST", {{100, "AcDbLightList"}, {90, "1"}, {90, "3"}, {5, "2A"}, {1, "one"}, {5, "2B"}, {1, "two"}});
    // A list of three with two lights: the third is none, without a name.
    ASSERT_EQ(lights.lights.size(), 3u);
    EXPECT_EQ(lights.lights[1].light, 0x2Bu);
    EXPECT_EQ(lights.lights[1].name, "two");
    EXPECT_EQ(lights.lights[2], LightListEntry{});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Values that no kind asks for are named in one notice per object.
TEST(DxfNamedObjects, ValuesNotReadAreCountedInOneNotice) {
    const Document doc = one_object("ACMESCOPE", {{100, "AcMeScope"}, {70, "1"}, {1, "x"}, {1, "y"}});
    std::size_t notes = 0;
    for (const Notification& n : doc.notifications.entries)
        if (n.message.find("ACMESCOPE") != std::string::npos) {
            ++notes;
            EXPECT_NE(n.message.find("3 values"), std::string::npos) << n.message;
        }
    EXPECT_EQ(notes, 1u);
    const Document sun = one_object("SUN", {{100, "AcDbSun"}, {90, "1"}, {63, "7"}});
    for (const Notification& n : sun.notifications.entries) EXPECT_EQ(n.message.find("SUN"), std::string::npos);
}

// Converted to AC1021 and read back, the drawings keep their class-named
// objects and values.
TEST(DxfNamedObjects, ConvertedToAc1021KeepsTheObjects) {
    for (const char* name : {"ac1027_acad_table.dxf", "ac1032_example.dxf", "ac1015_example.dxf"}) {
        SCOPED_TRACE(name);
        auto doc = read_fixture(name);
        ASSERT_TRUE(doc) << doc.error().to_string();
        std::ostringstream out;
        ASSERT_TRUE(write_dwg(out, *doc, DwgVersion::AC1021));
        auto back = read_dwg_bytes(out.str());
        ASSERT_TRUE(back) << back.error().to_string();
        EXPECT_EQ(named_counts(back->document), named_counts(*doc));
        const SectionViewStyle* a = only_kind<SectionViewStyle>(*doc);
        const SectionViewStyle* b = only_kind<SectionViewStyle>(back->document);
        ASSERT_TRUE(a && b);
        // The display name and flags of the style head are stored from
        // AC1032 on.
        SectionViewStyle held = *a;
        held.head.display_name.clear();
        held.head.view_style_flags = 0;
        EXPECT_TRUE(held == *b);
    }
}
