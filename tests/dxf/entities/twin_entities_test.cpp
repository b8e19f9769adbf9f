// The DXF and DWG files of one drawing: the curve, dimension, area and
// annotation entities of both agree record by record (matched by handle).
#include <gtest/gtest.h>

#include <fstream>

#include "dxf/support/dxf_fixtures.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "dxf/support/twin_compare.hpp"

using namespace tessark;
using namespace dxf_test;


TEST(DxfTwinEntities, CurvesDimensionsAreasAndAnnotationsAgreeWithTheDwgTwin) {
    for (const char* base : {"ac1015_example", "ac1032_example"}) {
        SCOPED_TRACE(base);
        auto dxf = read_fixture(std::string(base) + ".dxf");
        ASSERT_TRUE(dxf) << dxf.error().to_string();
        std::ifstream in(kFixtures / "dwg" / (std::string(base) + ".dwg"), std::ios::binary);
        ASSERT_TRUE(in.is_open());
        DwgReader reader;
        // The reader keeps a pointer to the stream, so the stream must stay alive until read_dwg
        // has returned.
        reader.file = &in;
        auto dwg = read_dwg(reader);
        ASSERT_TRUE(dwg) << dwg.error().to_string();
        const Document& d = dwg->document;
        // The expected counts are part of the check: if both readers dropped a kind, nothing would
        // differ, but the count would be 0 and fail. The same numbers must hold for both drawings,
        // so a new fixture in the list above needs either the same contents or counts of its own.
        EXPECT_EQ(compare_kind<Spline>(*dxf, d), 2u);
        EXPECT_EQ(compare_kind<Dimension>(*dxf, d), 10u);
        EXPECT_EQ(compare_kind<Hatch>(*dxf, d), 1u);
        EXPECT_EQ(compare_kind<Viewport>(*dxf, d), 2u);
        EXPECT_EQ(compare_kind<MultiLeader>(*dxf, d), 1u);
        EXPECT_EQ(compare_kind<Wipeout>(*dxf, d), 2u);
        EXPECT_EQ(compare_kind<MLine>(*dxf, d), 1u);
    }
}
