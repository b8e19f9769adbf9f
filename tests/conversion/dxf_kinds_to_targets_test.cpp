// The curve, dimension, area and annotation entities a DXF drawing gives,
// written to each target version and read back: each keeps its count and
// values under its handle; so do the extended kinds of a small drawing.
#include <gtest/gtest.h>

#include <numbers>
#include <sstream>

#include "dxf/support/dxf_fixtures.hpp"
#include "dxf/support/dxf_support.hpp"
#include "dxf/support/twin_compare.hpp"
#include "conversion_support.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "support/reference_check.hpp"

using namespace tessark;
using namespace dxf_test;
using conversion_test::kTargets;
using conversion_test::read_back;
using conversion_test::write_bytes;

// Each example is read once, and its own record counts are the yardstick for all five targets. For
// each target a copy goes through write_bytes and read_back, then the result is checked twice: by
// count per kind, and by value with compare_kind against the DXF document. The fixed numbers in
// the second check are the same for both examples, so a new fixture in this list must hold the
// same number of each kind or get numbers of its own.
TEST(DxfKindsToTargets, EveryTargetKeepsTheCountsAndValues) {
    for (const char* name : {"ac1015_example.dxf", "ac1032_example.dxf"}) {
        SCOPED_TRACE(name);
        auto dxf = read_fixture(name);
        ASSERT_TRUE(dxf) << dxf.error().to_string();
        const Counts source = record_counts(*dxf);
        for (const DwgVersion v : kTargets) {
            SCOPED_TRACE(static_cast<int>(v));
            // write_bytes takes the document by non-const reference and sets its version, so each
            // target gets a fresh copy. *dxf stays as it was read and serves as the reference for
            // the next target too.
            Document doc = *dxf;
            const std::vector<std::uint8_t> bytes = write_bytes(doc, v);
            auto back = read_back(bytes);
            ASSERT_TRUE(back) << back.error().to_string();
            const Counts got = record_counts(back->document);
            for (const char* kind : {"SPLINE", "DIMENSION", "ARC_DIMENSION", "HATCH", "VIEWPORT", "MULTILEADER",
                                     "WIPEOUT", "MLINE"}) {
                // Counts has no entry for a kind that does not occur, and at() would throw for it,
                // so a missing kind counts as 0 on either side. A kind absent from both therefore
                // passes here.
                EXPECT_EQ(got.contains(kind) ? got.at(kind) : 0, source.contains(kind) ? source.at(kind) : 0) << kind;
            }
            const Document& b = back->document;
            // These literal numbers catch what the loop above cannot: if the DXF reader lost every
            // spline, both counts would be 0 and agree, but 0 is not 2.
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
    // Both examples hold these entities under the same handles, so one set of handles, names and
    // values serves for the two files.
    for (const char* name : {"ac1015_example.dxf", "ac1032_example.dxf"}) {
        SCOPED_TRACE(name);
        auto dxf = read_fixture(name);
        ASSERT_TRUE(dxf) << dxf.error().to_string();
        for (const DwgVersion v : kTargets) {
            SCOPED_TRACE(static_cast<int>(v));
            Document doc = *dxf;
            const std::vector<std::uint8_t> bytes = write_bytes(doc, v);
            auto back = read_back(bytes);
            ASSERT_TRUE(back) << back.error().to_string();
            const Counts got = record_counts(back->document);
            // The counts are written out rather than taken from the DXF document, so a body lost
            // while reading the DXF fails as well as one lost in the DWG.
            for (const auto& [kind, n] : {std::pair<const char*, std::uint64_t>{"3DSOLID", 1}, {"REGION", 2}, {"LIGHT", 1}})
                EXPECT_EQ(got.contains(kind) ? got.at(kind) : 0, n) << kind;
            // Three handles, as many as the one solid and two regions counted above.
            for (const Handle h : {Handle{0x2E1}, Handle{0x37D}, Handle{0x176}}) {
                SCOPED_TRACE(h);
                const EntityType* e = get_entity(back->document, h);
                // The assertion ends the test before the pointer is used; an EXPECT would go on to
                // dereference null.
                ASSERT_NE(e, nullptr);
                // The cast gives both arms of the conditional a common base pointer, since Solid3D
                // and Region pointers do not convert to each other. An entity of neither kind
                // yields null, which the next assertion stops.
                const ModelerGeometry* g = e->get_if<Solid3D>()
                                               ? static_cast<const ModelerGeometry*>(e->get_if<Solid3D>())
                                               : e->get_if<Region>();
                ASSERT_NE(g, nullptr);
                // Either form of body will do; only a geometry with both forms empty fails. The
                // content of the body is not compared.
                EXPECT_TRUE(!g->modeler_data.sat_text.empty() || !g->modeler_data.sab_data.empty());
                EXPECT_EQ(as_entity(*e).common().layer, "Tavolo 3");
            }
            const EntityType* light = get_entity(back->document, 0x75E);
            ASSERT_TRUE(light && light->get_if<Light>());
            EXPECT_EQ(light->get_if<Light>()->name, "Spotlight1");
            // The angle is held in radians, so 50 degrees is expected as about 0.8727, with a
            // tolerance for rounding.
            EXPECT_TRUE(near(light->get_if<Light>()->falloff_angle, 50.0 * std::numbers::pi / 180.0));
        }
    }
}

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// A class of the drawing: its DXF and program names, an entity class.
Pairs entity_class(const std::string& dxf_name, const std::string& class_name) {
    // Just the two names vary from class to class. Group 281 set to 1 marks the class as one whose
    // instances are entities.
    return {{0, "CLASS"}, {1, dxf_name}, {2, class_name}, {3, "ObjectDBX Classes"}, {90, "0"}, {280, "0"}, {281, "1"}};
}

// One record of each extended kind that a DWG file stores under a class of
// its own, beside the arc that the arc-aligned text follows, a proxy entity
// and a control record, which no DWG version holds, and point clouds whose
// records go on past what their fields describe (after source files or
// croppings), which a DXF file cannot give.
std::string extended_kinds_drawing() {
    // The two point cloud classes are declared as ACDBPOINTCLOUDEX and ACDBPOINTCLOUD, while their
    // records in the entities section are called POINTCLOUDEX and POINTCLOUD.
    Pairs classes;
    for (const auto& [dxf, cls] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CAMERA", "AcDbCamera"},
             {"SECTIONOBJECT", "AcDbSection"},
             {"ARCALIGNEDTEXT", "AcDbArcAlignedText"},
             {"RTEXT", "RText"},
             {"POSITIONMARKER", "AcDbGeoPositionMarker"},
             {"COORDINATION_MODEL", "AcDbNavisworksModel"},
             {"ACDBPOINTCLOUDEX", "AcDbPointCloudEx"},
             {"ACDBPOINTCLOUD", "AcDbPointCloud"},
             {"XYGRIPENTITY", "AcDbBlockXYGripEntity"},
             {"BLOCKANGULARCONSTRAINTPARAMETERENTITY", "AcDbBlockAngularConstraintParameterEntity"}}) {
        const Pairs c = entity_class(dxf, cls);
        classes.insert(classes.end(), c.begin(), c.end());
    }
    Pairs matrix;
    // Of the sixteen values, numbers 0, 5, 10 and 15 are 1.0, which makes the identity matrix. A
    // seventeenth value, 0.001, follows under the same group code 40, so its position alone sets
    // it apart. compare_inner checks it as value and the matrix as placement.
    for (int i = 0; i < 16; ++i) matrix.emplace_back(40, i % 5 == 0 ? "1.0" : "0.0");
    matrix.emplace_back(40, "0.001");
    // Handles run in hexadecimal from A0 to AD, and the test picks records by them. The arc must
    // stay A0, because the arc-aligned text and the proxy entity both refer to it. In the text
    // record the first 330, ahead of the subclass markers, is the owner, and the last one, after
    // them, is the arc.
    Pairs entities = {
        {0, "ARC"}, {5, "A0"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbCircle"}, {10, "5"}, {20, "5"}, {30, "0"},
        {40, "3"}, {100, "AcDbArc"}, {50, "0"}, {51, "180"},
        {0, "CAMERA"}, {5, "A1"}, {100, "AcDbEntity"}, {8, "Views"}, {100, "AcDbCamera"},
        {0, "SECTIONOBJECT"}, {5, "A2"}, {100, "AcDbEntity"}, {8, "Cuts"}, {100, "AcDbSection"}, {90, "1"},
        {91, "2"}, {1, "Section A"}, {62, "1"}, {70, "40"}, {10, "0"}, {20, "0"}, {30, "1"}, {40, "10"}, {41, "2"},
        {92, "2"}, {11, "0"}, {21, "0"}, {31, "0"}, {11, "8"}, {21, "0"}, {31, "0"}, {93, "0"},
        {0, "ARCALIGNEDTEXT"}, {5, "A3"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "Notes"},
        {100, "AcDbArcAlignedText"}, {1, "ALONG THE ARC"}, {2, "Arial"}, {7, "Standard"}, {10, "5"}, {20, "5"},
        {30, "0"}, {40, "3"}, {41, "1"}, {42, "0.5"}, {43, "0"}, {44, "0.1"}, {50, "10"}, {51, "170"}, {72, "2"},
        {74, "1"}, {330, "A0"},
        {0, "RTEXT"}, {5, "A4"}, {100, "AcDbEntity"}, {8, "Notes"}, {100, "RText"}, {10, "1"}, {20, "2"}, {30, "0"},
        {40, "0.25"}, {50, "30"}, {7, "Standard"}, {70, "1"}, {1, "$(getvar,dwgname)"},
        {0, "POSITIONMARKER"}, {5, "A5"}, {100, "AcDbEntity"}, {8, "Geo"}, {100, "AcDbGeoPositionMarker"},
        {90, "0"}, {10, "3"}, {20, "4"}, {30, "0"}, {40, "1.5"}, {1, "Well"}, {40, "0.2"}, {290, "0"},
        {280, "0"}, {290, "0"},
        {0, "COORDINATION_MODEL"}, {5, "A6"}, {100, "AcDbEntity"}, {8, "Models"}, {100, "AcDbNavisworksModel"}};
    // The matrix belongs to the COORDINATION_MODEL record that ends the list above, so it has to
    // be appended before any further record starts.
    entities.insert(entities.end(), matrix.begin(), matrix.end());
    // Two values of the proxy record are derived. Group 95 packs two numbers into one, 3 * 65536 +
    // 27 = 196635. Group 93 is the length of the data in bits: the 24 hex digits of group 310 are
    // 12 bytes, or 96 bits, so the two must change together.
    entities.insert(entities.end(), {
        {0, "POINTCLOUDEX"}, {5, "A7"}, {100, "AcDbEntity"}, {8, "Scans"}, {100, "AcDbPointCloudEx"},
        {10, "0"}, {20, "0"}, {30, "0"}, {11, "9"}, {21, "9"}, {31, "3"}, {12, "1"}, {22, "1"}, {32, "0"},
        {1, "Scan 1"}, {290, "1"},
        {0, "XYGRIPENTITY"}, {5, "A8"}, {100, "AcDbEntity"}, {8, "Grips"},
        {0, "BLOCKANGULARCONSTRAINTPARAMETERENTITY"}, {5, "A9"}, {100, "AcDbEntity"}, {8, "Grips"},
        {100, "AcDbEvalExpr"}, {90, "4"}, {98, "33"}, {99, "29"}, {100, "AcDbBlockElement"}, {300, "Angular1"},
        {98, "33"}, {99, "29"}, {1071, "0"}, {100, "AcDbBlockParameter"}, {280, "1"}, {281, "0"},
        {100, "AcDbBlock2PtParameter"}, {1010, "0"}, {1020, "0"}, {1030, "0"}, {1011, "4"}, {1021, "0"},
        {1031, "0"}, {170, "0"}, {91, "0"}, {91, "0"}, {91, "0"}, {91, "0"}, {177, "0"},
        {100, "AcDbBlockConstraintParameter"}, {100, "AcDbBlockAngularConstraintParameterEntity"},
        {1011, "0"}, {1021, "0"}, {1031, "0"}, {1012, "4"}, {1022, "4"}, {1032, "0"}, {305, "ang1"},
        {306, "Angular"}, {140, "0.785398"}, {280, "0"},
        {0, "ACAD_PROXY_ENTITY"}, {5, "AA"}, {100, "AcDbEntity"}, {8, "Proxies"}, {100, "AcDbProxyEntity"},
        {90, "498"}, {91, "500"}, {95, std::to_string(3 * 65536 + 27)}, {93, "96"}, {310, "0102030405060708090A0B0C"},
        {330, "A0"}, {94, "0"}, {70, "0"},
        {0, "JUMP"}, {5, "AB"}, {8, "0"}, {90, "2"},
        {0, "POINTCLOUD"}, {5, "AC"}, {100, "AcDbEntity"}, {8, "Scans"}, {100, "AcDbPointCloud"}, {1, "scan.rcs"},
        {2, "a.rcp"}, {10, "0"}, {20, "0"}, {30, "0"},
        {0, "POINTCLOUDEX"}, {5, "AD"}, {100, "AcDbEntity"}, {8, "Scans"}, {100, "AcDbPointCloudEx"},
        {1, "Scan 2"}, {280, "1"}, {93, "1"}, {13, "1"}, {23, "1"}, {33, "0"}});
    Pairs layers = {{0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {100, "AcDbSymbolTable"}, {70, "10"}};
    int handle = 0x300;
    // One entry for each layer that the entity records name; a record put on a new layer needs its
    // name added here.
    for (const char* name : {"0", "Views", "Cuts", "Notes", "Geo", "Models", "Scans", "Grips", "Proxies"})
        layers.insert(layers.end(), {{0, "LAYER"}, {5, std::to_string(handle++)}, {330, "2"},
                                     {100, "AcDbSymbolTableRecord"}, {100, "AcDbLayerTableRecord"}, {2, name},
                                     {70, "0"}, {62, "7"}, {6, "Continuous"}});
    layers.emplace_back(0, "ENDTAB");
    Pairs header = {{9, "$ACADVER"}, {1, "AC1027"}, {9, "$HANDSEED"}, {5, "400"}};
    return dxf_test::drawing(
        {{"HEADER", header}, {"CLASSES", classes}, {"TABLES", layers}, {"ENTITIES", entities}});
}

// What each kind must keep through a conversion, compared between the
// DXF-read entity and the one read back.
void compare_inner(const ExtendedEntity& x, const ExtendedEntity& w, DwgVersion v) {
    // The handle needs no check here, because the caller found both entities by it.
    EXPECT_EQ(x.common.layer, w.common.layer);
    // Stops here if the two hold different kinds; std::get below would otherwise throw on the
    // wrong alternative.
    ASSERT_EQ(x.data.value.index(), w.data.value.index());
    // The visit runs on the DXF side, whose alternative fixes K, and the same alternative is then
    // taken from the entity read back. A kind without a branch, such as the camera, is compared by
    // layer and alternative alone.
    std::visit(
        [&](const auto& k) {
            using K = std::decay_t<decltype(k)>;
            const K& b = std::get<K>(x.data.value);
            if constexpr (std::is_same_v<K, SectionObject>) {
                EXPECT_EQ(b.name, k.name);
                EXPECT_EQ(b.vertices, k.vertices);
                EXPECT_EQ(b.indicator_color, k.indicator_color);
                EXPECT_EQ(b.top_height, k.top_height);
            } else if constexpr (std::is_same_v<K, ArcAlignedText>) {
                EXPECT_EQ(b.text, k.text);
                EXPECT_EQ(b.arc_handle, k.arc_handle);
                EXPECT_TRUE(near(b.end_angle, k.end_angle));
                EXPECT_EQ(b.bold, k.bold);
            } else if constexpr (std::is_same_v<K, RText>) {
                EXPECT_EQ(b.contents, k.contents);
                EXPECT_TRUE(near(b.rotation, k.rotation));
                EXPECT_TRUE(near(b.insertion_point, k.insertion_point));
            } else if constexpr (std::is_same_v<K, GeoPositionMarker>) {
                EXPECT_EQ(b.notes, k.notes);
                EXPECT_TRUE(near(b.position, k.position));
                EXPECT_EQ(b.landing_gap, k.landing_gap);
            } else if constexpr (std::is_same_v<K, CoordinationModel>) {
                EXPECT_EQ(b.placement, k.placement);
                EXPECT_EQ(b.value, k.value);
            } else if constexpr (std::is_same_v<K, PointCloudEx>) {
                EXPECT_EQ(b.name, k.name);
                EXPECT_EQ(b.extents_max, k.extents_max);
                EXPECT_EQ(b.locked, k.locked);
            } else if constexpr (std::is_same_v<K, BlockParameterEntity>) {
                EXPECT_EQ(b.kind, k.kind);
                EXPECT_EQ(b.angular_constraint, k.angular_constraint);
            } else if constexpr (std::is_same_v<K, ProxyEntity>) {
                EXPECT_EQ(b.proxy_class_id, k.proxy_class_id);
                EXPECT_EQ(b.drawing_format, k.drawing_format);
                // The bytes are joined before comparing, so a different split into chunks is no
                // failure as long as the data is the same.
                EXPECT_EQ(join_binary_chunks(b.proxy_data), join_binary_chunks(k.proxy_data));
                EXPECT_EQ(b.object_references, k.object_references);
            }
        },
        w.data.value);
    (void)v;
}

}  // namespace

// The extended kinds of a small drawing reach every target by their
// descriptions and come back with their values, under their handles.
TEST(DxfKindsToTargets, ExtendedKindsKeepTheirValuesInEveryTarget) {
    auto dxf = dxf_test::read_text(extended_kinds_drawing());
    ASSERT_TRUE(dxf) << dxf.error().to_string();
    std::vector<Handle> handles;
    // Takes A1 to AA. The arc A0 is left out because it is not an ExtendedEntity, and AB, AC and
    // AD by the bound on the handle.
    for (const auto& e : dxf->entities)
        if (const Handle h = as_entity(*e).handle(); e->get_if<ExtendedEntity>() && h < 0xAB) handles.push_back(h);
    // A record that was not read as an ExtendedEntity would drop out of the list unnoticed and
    // never be compared; the count of ten prevents that.
    ASSERT_EQ(handles.size(), 10u);
    // In order: the JUMP control record, the point cloud with a source file, and the second
    // POINTCLOUDEX.
    const Handle not_held[] = {0xAB, 0xAC, 0xAD};
    // They must be present in the DXF document first, or their absence after the conversion would
    // prove nothing.
    for (const Handle h : not_held) ASSERT_TRUE(get_entity(*dxf, h));
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(static_cast<int>(v));
        Document doc = *dxf;
        const std::vector<std::uint8_t> bytes = write_bytes(doc, v);
        auto back = read_back(bytes);
        ASSERT_TRUE(back) << back.error().to_string();
        for (const Handle h : not_held) EXPECT_EQ(get_entity(back->document, h), nullptr) << h;
        const test_support::ReferenceCheck check = test_support::check_references(*back);
        EXPECT_TRUE(check.ok()) << check.summary();
        for (const Handle h : handles) {
            SCOPED_TRACE(h);
            const EntityType* x = get_entity(back->document, h);
            ASSERT_TRUE(x && x->get_if<ExtendedEntity>());
            // The entity read back comes first and the DXF one second. The second lookup cannot
            // fail, since the handles were collected from that document. A failed ASSERT inside
            // compare_inner leaves only that call, so the remaining handles are still compared.
            compare_inner(*x->get_if<ExtendedEntity>(), *get_entity(*dxf, h)->get_if<ExtendedEntity>(), v);
        }
    }
}
