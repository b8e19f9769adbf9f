// The curve, dimension, area and annotation entities a DXF drawing gives,
// written to each target version and read back: each keeps its count and
// values under its handle.
#include <gtest/gtest.h>

#include <numbers>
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

// The solids, regions and light of the two examples reach every target
// with their bodies (SAT text from the 2000 file, SAB bytes from the data
// store of the 2018 file), layers and light values.
TEST(DxfKindsToTargets, SolidsRegionsAndLightsKeepTheirBodiesInEveryTarget) {
    for (const char* name : {"ac1015_example.dxf", "ac1032_example.dxf"}) {
        SCOPED_TRACE(name);
        auto dxf = read_fixture(name);
        ASSERT_TRUE(dxf) << dxf.error().to_string();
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
            for (const auto& [kind, n] : {std::pair<const char*, std::uint64_t>{"3DSOLID", 1}, {"REGION", 2}, {"LIGHT", 1}})
                EXPECT_EQ(got.contains(kind) ? got.at(kind) : 0, n) << kind;
            for (const Handle h : {Handle{0x2E1}, Handle{0x37D}, Handle{0x176}}) {
                SCOPED_TRACE(h);
                const EntityType* e = get_entity(back->document, h);
                ASSERT_NE(e, nullptr);
                const ModelerGeometry* g = e->get_if<Solid3D>()
                                               ? static_cast<const ModelerGeometry*>(e->get_if<Solid3D>())
                                               : e->get_if<Region>();
                ASSERT_NE(g, nullptr);
                EXPECT_TRUE(!g->modeler_data.sat_text.empty() || !g->modeler_data.sab_data.empty());
                EXPECT_EQ(as_entity(*e).common().layer, "Tavolo 3");
            }
            const EntityType* light = get_entity(back->document, 0x75E);
            ASSERT_TRUE(light && light->get_if<Light>());
            EXPECT_EQ(light->get_if<Light>()->name, "Spotlight1");
            EXPECT_TRUE(near(light->get_if<Light>()->falloff_angle, 50.0 * std::numbers::pi / 180.0));
        }
    }
}
