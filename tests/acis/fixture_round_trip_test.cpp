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

const std::vector<FixtureBody>& all_bodies() {
    static const std::vector<FixtureBody> bodies = [] {
        std::vector<FixtureBody> out;
        for (const std::string& name : kDrawings)
            for (FixtureBody& b : acis_fixtures::dwg_bodies(name)) out.push_back(std::move(b));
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
// (AC1015), SAB bodies in their records (AC1018 to AC1024) and in the data
// store (AC1027, AC1032).
TEST(AcisFixtureBodies, EveryDrawingGivesItsBodies) {
    std::map<std::string, std::size_t> by_form_and_version;
    for (const FixtureBody& b : all_bodies())
        ++by_form_and_version[(b.binary ? "SAB " : "SAT ") + std::to_string(version_of(b))];
    const std::map<std::string, std::size_t> expected = {{"SAT 106", 6},   {"SAT 400", 5},   {"SAB 20800", 3},
                                                         {"SAB 21200", 3}, {"SAB 21500", 3}, {"SAB 21800", 3},
                                                         {"SAB 22300", 3}};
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
    }
    EXPECT_GT(count, 0u);
}
