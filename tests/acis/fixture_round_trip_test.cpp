#include <gtest/gtest.h>

#include <map>

#include "entities/acis/parser.hpp"
#include "entities/acis/writer.hpp"
#include "fixture_bodies.hpp"

using namespace tessark;
using acis_fixtures::FixtureBody;

namespace {

const std::vector<std::string> kDrawings = {
    "ac1012_example_r13.dwg", "ac1014_example_r14.dwg",         "ac1015_example.dwg",
    "ac1015_ts1_allentities_acad2000.dwg", "ac1018_example.dwg", "ac1018_gradient_hatch_acad2018.dwg",
    "ac1021_example.dwg",     "ac1021_sheet_xrefs_autodesk.dwg", "ac1024_example.dwg",
    "ac1024_leader_mleader_acad2018.dwg", "ac1027_example.dwg", "ac1027_lt2017_small.dwg",
    "ac1032_example.dwg",     "ac1032_sample_acad2018.dwg"};
const std::vector<std::string> kDxfDrawings = {"ac1015_example.dxf", "ac1032_example.dxf"};

const std::vector<FixtureBody>& all_bodies() {
    static const std::vector<FixtureBody> bodies = [] {
        std::vector<FixtureBody> out;
        for (const std::string& name : kDrawings)
            for (FixtureBody& b : acis_fixtures::dwg_bodies(name)) out.push_back(std::move(b));
        for (const std::string& name : kDxfDrawings)
            for (FixtureBody& b : acis_fixtures::dxf_bodies(name)) out.push_back(std::move(b));
        return out;
    }();
    return bodies;
}

std::uint32_t version_of(const FixtureBody& b) {
    if (b.binary) {
        auto p = parse_sab(b.sab);
        return p ? p->model.version() : 0;
    }
    auto m = parse_sat(b.sat);
    return m ? m->version() : 0;
}

}  // namespace

// The drawings hold SAT bodies of versions 106 (AC1012, AC1014) and 400
// (AC1015, DWG and DXF), SAB bodies in their records (AC1018 to AC1024) and
// in the data store (AC1027, AC1032, DWG and DXF).
TEST(AcisFixtureBodies, EveryDrawingGivesItsBodies) {
    std::map<std::string, std::size_t> by_form_and_version;
    for (const FixtureBody& b : all_bodies())
        ++by_form_and_version[(b.binary ? "SAB " : "SAT ") + std::to_string(version_of(b))];
    const std::map<std::string, std::size_t> expected = {{"SAT 106", 6},   {"SAT 400", 8},   {"SAB 20800", 3},
                                                         {"SAB 21200", 3}, {"SAB 21500", 3}, {"SAB 21800", 3},
                                                         {"SAB 22300", 6}};
    EXPECT_EQ(by_form_and_version, expected);
}

// SAT text -> SAB -> SAT text gives the same records, values and spellings,
// and the same header.
TEST(AcisFixtureBodies, SatBodiesThroughSabAndBack) {
    std::size_t count = 0;
    for (const FixtureBody& b : all_bodies()) {
        if (b.binary) continue;
        SCOPED_TRACE(b.source);
        ++count;
        const auto model = parse_sat(b.sat);
        ASSERT_TRUE(model);
        const auto sab = write_sab_model(*model);
        ASSERT_TRUE(sab);
        const auto from_sab = parse_sab(*sab);
        ASSERT_TRUE(from_sab);
        EXPECT_EQ(from_sab->consumed_length, sab->size());
        EXPECT_EQ(from_sab->model.records.size(), model->records.size());
        const std::string text = write_sat(from_sab->model);
        const auto back = parse_sat(text);
        ASSERT_TRUE(back);
        // Numbers of SAB data are written in their shortest form, which
        // reads back as the same number.
        EXPECT_EQ(*back, *model);
        // And once more: the SAB bytes of the returned text are the same.
        EXPECT_EQ(write_sab_model(*back), sab);
    }
    EXPECT_GT(count, 0u);
}

// SAB bytes -> SAT text -> SAB gives the bytes of the drawing again.
TEST(AcisFixtureBodies, SabBodiesThroughSatAndBack) {
    std::size_t count = 0;
    for (const FixtureBody& b : all_bodies()) {
        if (!b.binary) continue;
        SCOPED_TRACE(b.source);
        ++count;
        const auto parsed = parse_sab(b.sab);
        ASSERT_TRUE(parsed);
        const std::string text = write_sat(parsed->model);
        const auto model = parse_sat(text);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->records.size(), parsed->model.records.size());
        const auto sab = write_sab_model(*model);
        ASSERT_TRUE(sab);
        EXPECT_EQ(*sab, b.sab);
        const auto again = parse_sab(*sab);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->model, parsed->model);
        // The SAT text of the body's version goes through SAB and back as
        // the same text.
        EXPECT_EQ(write_sat(again->model), text);
    }
    EXPECT_GT(count, 0u);
}

// Bodies of ACIS 1.x have no header lines: their unit scale is 1, and neither
// form adds header lines on the way back.
TEST(AcisFixtureBodies, Version106BodiesKeepTheirHeaderForm) {
    std::size_t count = 0;
    for (const FixtureBody& b : all_bodies()) {
        if (b.binary || !b.sat.starts_with("106 ")) continue;
        SCOPED_TRACE(b.source);
        ++count;
        const auto model = parse_sat(b.sat);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->header_reals.first, 1.0);
        const std::string text = write_sat(*model);
        const std::size_t line2 = text.find('\n') + 1;
        EXPECT_TRUE(text.substr(line2).starts_with("body $")) << text.substr(0, 80);
        const auto sab = parse_sab(write_sab_model(*model).value());
        ASSERT_TRUE(sab);
        EXPECT_EQ(sab->model.header_reals.first, 1.0);
        const std::string back = write_sat(sab->model);
        EXPECT_TRUE(back.substr(back.find('\n') + 1).starts_with("body $"));
        EXPECT_EQ(parse_sat(back), model);
    }
    EXPECT_EQ(count, 6u);
}

// Moving a real body adds (or changes) one transform record of the layout of
// real files and keeps the body in its form.
TEST(AcisFixtureBodies, MovedBodiesKeepTheirFormAndGetARealTransform) {
    Matrix4 move;
    move(0, 3) = 100;
    move(1, 3) = -50;
    move(2, 3) = 2;
    for (const FixtureBody& b : all_bodies()) {
        SCOPED_TRACE(b.source);
        ModelerData data;
        data.is_binary = b.binary;
        data.format_version = b.binary ? 2 : 1;
        data.sat_text = b.sat;
        data.sab_data = b.sab;
        data.materials.push_back({Handle{0x51}, 3, 4});
        const auto before = parse_acis_data(data);
        ASSERT_TRUE(before);
        const AcisTransform old = find_transform_records(before->records);
        transform_acis_body(data, move);
        EXPECT_EQ(data.is_binary, b.binary);
        EXPECT_EQ(data.sat_text.empty(), b.binary);
        EXPECT_EQ(data.materials.size(), 1u);
        const auto after = parse_acis_data(data);
        ASSERT_TRUE(after);
        const AcisTransform now = find_transform_records(after->records);
        EXPECT_NEAR(now.translation[0], old.translation[0] + 100, 1e-9);
        EXPECT_NEAR(now.translation[1], old.translation[1] - 50, 1e-9);
        EXPECT_NEAR(now.translation[2], old.translation[2] + 2, 1e-9);
        const auto transform = std::find_if(after->records.begin(), after->records.end(),
                                            [](const AcisRecord& r) { return r.type_name == "transform"; });
        ASSERT_NE(transform, after->records.end());
        const auto& v = transform->values;
        if (b.binary) {
            // Four vectors, the scale and three booleans turned into words.
            ASSERT_EQ(v.size(), 8u);
            for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(v[i].tag, 20);
            EXPECT_EQ(v[4].tag, 6);
            EXPECT_EQ(v[5], AcisValue::word("no_rotate"));
            EXPECT_EQ(v[7], AcisValue::word("no_shear"));
        } else {
            // Older data: the placeholder of the newer layout, 13 numbers and
            // three words.
            ASSERT_EQ(v.size(), 17u);
            EXPECT_EQ(v[0], AcisValue::reference(-1));
            EXPECT_EQ(v[14], AcisValue::word("no_rotate"));
            EXPECT_NE(data.sat_text.find(" 1 no_rotate no_reflect no_shear #\n"), std::string::npos);
        }
        // The moved body still converts to the other form and back.
        if (b.binary) {
            const auto again = parse_sat(write_sat(*after));
            ASSERT_TRUE(again);
            EXPECT_EQ(write_sab_model(*again), data.sab_data);
        } else {
            const auto via_sab = parse_sab(write_sab_model(*after).value());
            ASSERT_TRUE(via_sab);
            EXPECT_EQ(parse_sat(write_sat(via_sab->model)), after);
        }
    }
}
