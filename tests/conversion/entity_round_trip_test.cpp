// Every fixture drawing converted to each target version and read back: the
// entities keep their kinds, counts and geometry.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "../builder/builder_support.hpp"
#include "conversion_support.hpp"
#include "entity_geometry.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_writer.hpp"

using namespace tessark;
using namespace builder_test;
using conversion_test::geometry_of;
using conversion_test::kTargets;
using conversion_test::write_bytes;

namespace {

std::string kind_name(const EntityType& e) {
    if (const auto* u = e.get_if<UnknownEntity>()) return "?" + u->name;
    return std::string(as_entity(e).object_name());
}

bool is_planar_kind(EntityKind k) {
    switch (k) {
        case EntityKind::Text: case EntityKind::MText: case EntityKind::AttributeDefinition:
        case EntityKind::Insert: case EntityKind::Polyline2D: case EntityKind::Polyline3D:
        case EntityKind::LwPolyline: case EntityKind::Spline: case EntityKind::Helix:
        case EntityKind::Dimension: case EntityKind::Hatch: case EntityKind::PolyfaceMesh:
        case EntityKind::PolygonMesh:
            return true;
        default: return false;
    }
}

// Entities by handle with the kinds of the planar families, for comparing.
std::map<Handle, const EntityType*> planar_entities(const Document& doc) {
    std::map<Handle, const EntityType*> out;
    for (const SharedEntity& e : doc.entities)
        if (is_planar_kind(e->kind())) out[entity_common(*e).handle] = e.get();
    return out;
}

// The records of the planar kinds a document stands for, by the DXF names
// the expected counts use: the entities, and the attribute, vertex and
// SEQEND records that the builder folded into their owners.
std::map<std::string, long> planar_records(const Document& doc) {
    std::map<std::string, long> n;
    for (const SharedEntity& e : doc.entities) {
        std::string name(as_entity(*e).object_name());
        if (name.starts_with("DIMENSION_")) name = "DIMENSION";
        long owned = -1;  // owned records; -1 for a kind without a SEQEND
        if (const auto* p = e->get_if<Polyline2D>()) owned = static_cast<long>(p->vertices.size());
        if (const auto* p = e->get_if<Polyline3D>()) owned = static_cast<long>(p->vertices.size());
        if (const auto* p = e->get_if<PolyfaceMesh>()) owned = static_cast<long>(p->vertices.size() + p->faces.size());
        if (const auto* p = e->get_if<PolygonMesh>()) owned = static_cast<long>(p->vertices.size());
        if (owned >= 0) {
            n["VERTEX"] += owned;
            ++n["SEQEND"];
        }
        if (const auto* i = e->get_if<Insert>(); i && !i->attributes.empty()) {
            n["ATTRIB"] += static_cast<long>(i->attributes.size());
            ++n["SEQEND"];
        }
        if (is_planar_kind(e->kind())) ++n[name];
    }
    return n;
}

// The expected record counts of a fixture for the names planar_records gives.
std::map<std::string, long> expected_planar_records(const std::string& file) {
    static const auto expected = expected_counts();
    std::map<std::string, long> n;
    for (const char* name : {"TEXT", "MTEXT", "ATTDEF", "ATTRIB", "INSERT", "POLYLINE", "VERTEX", "SEQEND",
                             "LWPOLYLINE", "DIMENSION", "ARC_DIMENSION", "LARGE_RADIAL_DIMENSION", "HATCH",
                             "MPOLYGON", "SPLINE", "HELIX"}) {
        const auto it = expected.find({file, "records", name});
        if (it != expected.end() && it->second != 0) n[name] = it->second;
    }
    return n;
}

TEST(ConversionRoundTrip, PlanarEntitiesKeepKindsCountsAndGeometry) {
    std::size_t checked = 0;
    for (const std::string& name : fixture_names()) {
        auto source = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(source.has_value()) << name;
        Document doc = std::move(source->document);
        const auto before = planar_entities(doc);
        const auto want = expected_planar_records(name);
        EXPECT_EQ(planar_records(doc), want) << name << " as read";
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(name + " -> " + std::string(display_dwg_version(v)));
            const auto bytes = write_bytes(doc, v);
            auto back = read_bytes(bytes);
            ASSERT_TRUE(back.has_value()) << back.error().to_string();
            const auto after = planar_entities(back->document);
            EXPECT_EQ(planar_records(back->document), want);
            std::map<std::string, int> lost;
            for (const auto& [h, e] : before) {
                const auto it = after.find(h);
                if (it == after.end()) {
                    ++lost[kind_name(*e)];
                    continue;
                }
                EXPECT_EQ(kind_name(*it->second), kind_name(*e)) << "handle " << h;
                // Before AC1021 a character is stored as the "\U+XXXX" escape
                // where the code page lacks it, and such an escape reads back as
                // the character, whichever form the source held.
                const std::string source_geometry = geometry_of(*e);
                EXPECT_EQ(geometry_of(*it->second),
                          v < DwgVersion::AC1021 ? resolve_unicode_escapes(source_geometry) : source_geometry)
                    << kind_name(*e) << " handle " << h;
            }
            for (const auto& [kind, n] : lost) ADD_FAILURE() << n << " " << kind << " lost";
            checked += before.size();
        }
    }
    // The fixtures hold hundreds of these entities; none may be skipped unseen.
    EXPECT_GT(checked, 1000u);
    std::printf("entities compared: %zu\n", checked);
}

// A contour of `n` vertices of kind K (x = the vertex's place, y from it,
// every thousandth a bulge of 0.25 where the kind has bulges), and the check
// that a read-back polyline holds it whole.
template <class K>
K contour_of(std::size_t n) {
    K contour;
    contour.vertices.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto& v = contour.vertices[i];
        v.position.x = static_cast<double>(i);
        v.position.y = static_cast<double>((i * 7) % 13);
        v.bulge = i % 1000 == 0 ? 0.25 : 0.0;
    }
    return contour;
}

// The polyline of `n` vertices written into the target and read back: it is
// there, with every vertex's place and bulge as written.
template <class K>
void expect_whole_in(std::size_t n, DwgVersion v) {
    Document doc = new_document();
    ASSERT_TRUE(add_entity(doc, contour_of<K>(n)));
    const K want = contour_of<K>(n);
    auto back = conversion_test::read_back(write_bytes(doc, v));
    ASSERT_TRUE(back.has_value()) << back.error().to_string();
    const K* read = nullptr;
    for (const SharedEntity& e : back->document.entities)
        if (const auto* p = e->get_if<K>()) read = p;
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->vertices.size(), n);
    std::size_t differing = 0;
    std::size_t first = n;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& got = read->vertices[i];
        const auto& put = want.vertices[i];
        if (got.position.x != put.position.x || got.position.y != put.position.y || got.bulge != put.bulge) {
            if (differing++ == 0) first = i;
        }
    }
    EXPECT_EQ(differing, 0u) << "first at vertex " << first;
}

// A polyline's vertex count is bounded by the bits its records hold, not by
// a fixed number: a survey contour of hundreds of thousands of vertices
// comes back whole, the lightweight kind with the lists that follow its
// points, the 2-D kind with every vertex record it lists from AC1018 on.
// One case per kind, length and target.
struct LongPolyline {
    const char* kind;
    std::size_t vertices;
    void (*check)(std::size_t, DwgVersion);
};
const LongPolyline kLongPolylines[] = {
    {"LwPolyline", 100001, &expect_whole_in<LwPolyline>},
    {"LwPolyline", 300000, &expect_whole_in<LwPolyline>},
    {"Polyline2D", 300000, &expect_whole_in<Polyline2D>},
};

class LongPolylines : public ::testing::TestWithParam<std::tuple<LongPolyline, DwgVersion>> {};

TEST_P(LongPolylines, ComeBackWithEveryVertex) {
    const auto& [polyline, target] = GetParam();
    polyline.check(polyline.vertices, target);
}

std::string long_polyline_name(const ::testing::TestParamInfo<std::tuple<LongPolyline, DwgVersion>>& info) {
    const LongPolyline& polyline = std::get<0>(info.param);
    return std::string(polyline.kind) + "_" + std::to_string(polyline.vertices) + "_" +
           std::string(display_dwg_version(std::get<1>(info.param)));
}

INSTANTIATE_TEST_SUITE_P(ConversionRoundTrip, LongPolylines,
                         ::testing::Combine(::testing::ValuesIn(kLongPolylines), ::testing::ValuesIn(kTargets)),
                         long_polyline_name);

}  // namespace
