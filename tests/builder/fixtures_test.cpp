#include <gtest/gtest.h>

#include "builder_support.hpp"
#include "entities/entity.hpp"

using namespace tessark;
using namespace builder_test;

// Every fixture builds, and its tables hold what the file holds.
TEST(BuilderFixtures, TablesEqualTheExpectedCounts) {
    const auto expected = expected_counts();
    ASSERT_FALSE(expected.empty());
    for (const std::string& name : fixture_names()) {
        SCOPED_TRACE(name);
        auto result = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(result.has_value()) << result.error().to_string();
        const Document& doc = result->document;
        EXPECT_TRUE(result->report.objects_built);
        EXPECT_GT(result->report.records_read, 0u);
        for (const auto& n : doc.notifications.entries)
            if (n.kind == NotificationKind::Error) ADD_FAILURE() << n.message;
        auto want = [&](const char* table) { return expected.at({name, "table", table}); };
        EXPECT_EQ(static_cast<long>(doc.layers.size()), want("LAYER"));
        EXPECT_EQ(static_cast<long>(doc.block_records.size()), want("BLOCK_RECORD"));
        EXPECT_EQ(static_cast<long>(doc.line_types.size()), want("LTYPE"));
        EXPECT_EQ(static_cast<long>(doc.text_styles.size()), want("STYLE"));
        EXPECT_EQ(static_cast<long>(doc.dim_styles.size()), want("DIMSTYLE"));
    }
}
