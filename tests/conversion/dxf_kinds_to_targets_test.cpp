// The curve, dimension, area and annotation entities a DXF drawing gives,
// written to each target version and read back: each keeps its count and
// values under its handle.
#include <gtest/gtest.h>

#include <sstream>

#include "../dxf/dxf_fixtures.hpp"
#include "../dxf/twin_compare.hpp"
#include "conversion_support.hpp"
#include "io/dwg/dwg_reader.hpp"

using namespace tessark;
using namespace dxf_test;
using conversion_test::kTargets;
using conversion_test::write_bytes;

TEST(DxfKindsToTargets, EveryTargetKeepsTheCountsAndValues) {
    for (const char* name : {"ac1015_example.dxf", "ac1032_example.dxf"}) {
        SCOPED_TRACE(name);
        auto dxf = read_fixture(name);
        ASSERT_TRUE(dxf) << dxf.error().to_string();
        const Counts source = record_counts(*dxf);
        for (const DwgVersion v : kTargets) {
            SCOPED_TRACE(static_cast<int>(v));
            Document doc = *dxf;
            const std::vector<std::uint8_t> bytes = write_bytes(doc, v);
            std::istringstream in(std::string(bytes.begin(), bytes.end()), std::ios::binary);
            DwgReader reader;
            reader.file = &in;
            auto back = read_dwg(reader);
            ASSERT_TRUE(back) << back.error().to_string();
            const Counts got = record_counts(back->document);
            for (const char* kind : {"SPLINE", "DIMENSION", "ARC_DIMENSION", "HATCH", "VIEWPORT", "MULTILEADER",
                                     "WIPEOUT", "MLINE"}) {
                EXPECT_EQ(got.contains(kind) ? got.at(kind) : 0, source.contains(kind) ? source.at(kind) : 0) << kind;
            }
            const Document& b = back->document;
            EXPECT_EQ(compare_kind<Spline>(b, *dxf), 2u);
            EXPECT_EQ(compare_kind<Dimension>(b, *dxf), 10u);
            EXPECT_EQ(compare_kind<Hatch>(b, *dxf), 1u);
            EXPECT_EQ(compare_kind<Viewport>(b, *dxf), 2u);
            EXPECT_EQ(compare_kind<MultiLeader>(b, *dxf), 1u);
            EXPECT_EQ(compare_kind<Wipeout>(b, *dxf), 2u);
            EXPECT_EQ(compare_kind<MLine>(b, *dxf), 1u);
        }
    }
}
