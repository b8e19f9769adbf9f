// The tables and table contents a DXF drawing gives, written to each target
// version and read back: each keeps its grid and cell texts.
#include <gtest/gtest.h>

#include <sstream>

#include "dxf/support/dxf_fixtures.hpp"
#include "dxf/support/table_summary.hpp"
#include "conversion_support.hpp"
#include "io/dwg/dwg_reader.hpp"

using namespace tessark;
using namespace dxf_test;
using conversion_test::kTargets;
using conversion_test::read_back;
using conversion_test::write_bytes;

TEST(DxfTablesToTargets, EveryTargetKeepsTheTablesAndTheirContents) {
    for (const char* name : {"ac1015_example.dxf", "ac1027_acad_table.dxf", "ac1032_example.dxf"}) {
        SCOPED_TRACE(name);
        auto dxf = read_fixture(name);
        ASSERT_TRUE(dxf) << dxf.error().to_string();
        const auto tables = table_entities(*dxf);
        // Exactly one table and one table content are required, because the comparisons below use
        // index 0 without a further check.
        ASSERT_EQ(tables.size(), 1u);
        ASSERT_EQ(table_contents(*dxf).size(), 1u);
        for (const DwgVersion v : kTargets) {
            SCOPED_TRACE(static_cast<int>(v));
            // The copy keeps the DXF document unchanged by write_bytes, which sets the version, so
            // every target is compared with the same source.
            Document doc = *dxf;
            const std::vector<std::uint8_t> bytes = write_bytes(doc, v);
            auto back = read_back(bytes);
            ASSERT_TRUE(back) << back.error().to_string();
            const auto got = table_entities(back->document);
            ASSERT_EQ(got.size(), 1u);
            // The table must come back as the same record, not merely as one with an equal grid.
            EXPECT_EQ(got[0]->common.handle, tables[0]->common.handle);
            EXPECT_EQ(table_grid(*got[0]), table_grid(*tables[0]));
            const auto contents = table_contents(back->document);
            ASSERT_EQ(contents.size(), 1u);
            // The content object is compared on its own as well, since a matching table entity
            // does not show that the separate content survived.
            EXPECT_EQ(table_grid(*contents[0].second->table), table_grid(*table_contents(*dxf)[0].second->table));
        }
    }
}
