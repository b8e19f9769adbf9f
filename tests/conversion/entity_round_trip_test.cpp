// Every fixture drawing converted to each target version and read back: the
// entities keep their kinds, counts and geometry.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "../builder/builder_support.hpp"
#include "conversion_support.hpp"
#include "entity_geometry.hpp"
#include "entities/entity.hpp"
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

// Entities by handle with the kinds of the planar families, for comparing.
std::map<Handle, const EntityType*> planar_entities(const Document& doc) {
    std::map<Handle, const EntityType*> out;
    for (const SharedEntity& e : doc.entities) {
        switch (e->kind()) {
            case EntityKind::Text: case EntityKind::MText: case EntityKind::AttributeDefinition:
            case EntityKind::Insert: case EntityKind::Polyline2D: case EntityKind::Polyline3D:
            case EntityKind::LwPolyline: case EntityKind::Spline: case EntityKind::Helix:
            case EntityKind::Dimension: case EntityKind::Hatch: case EntityKind::PolyfaceMesh:
            case EntityKind::PolygonMesh:
                out[entity_common(*e).handle] = e.get();
                break;
            default: break;
        }
    }
    return out;
}

TEST(ConversionRoundTrip, PlanarEntitiesKeepKindsCountsAndGeometry) {
    std::size_t checked = 0;
    for (const std::string& name : fixture_names()) {
        auto source = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(source.has_value()) << name;
        Document doc = std::move(source->document);
        const auto before = planar_entities(doc);
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(name + " -> " + std::string(display_dwg_version(v)));
            const auto bytes = write_bytes(doc, v);
            auto back = read_bytes(bytes);
            ASSERT_TRUE(back.has_value()) << back.error().to_string();
            const auto after = planar_entities(back->document);
            std::map<std::string, int> lost;
            for (const auto& [h, e] : before) {
                const auto it = after.find(h);
                if (it == after.end()) {
                    ++lost[kind_name(*e)];
                    continue;
                }
                EXPECT_EQ(kind_name(*it->second), kind_name(*e)) << "handle " << h;
                EXPECT_EQ(geometry_of(*it->second), geometry_of(*e)) << kind_name(*e) << " handle " << h;
            }
            for (const auto& [kind, n] : lost) ADD_FAILURE() << n << " " << kind << " lost";
            checked += before.size();
        }
    }
    // The fixtures hold hundreds of these entities; none may be skipped unseen.
    EXPECT_GT(checked, 1000u);
    std::printf("entities compared: %zu\n", checked);
}

}  // namespace
