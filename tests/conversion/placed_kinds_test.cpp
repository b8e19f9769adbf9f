// Raster images, wipeouts, subdivision meshes, underlays and drawing views of
// every fixture drawing converted to each target and read back: none is
// lost, each space holds as many as the independent counts give, and each
// keeps every value it was read with.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "../builder/builder_support.hpp"
#include "conversion_support.hpp"
#include "entities/entity.hpp"
#include "io/dwg/records/record_dispatch.hpp"

using namespace tessark;
using namespace builder_test;
using conversion_test::kTargets;
using conversion_test::write_bytes;

namespace {

bool is_placed_kind(const EntityType& e) {
    return e.is<RasterImage>() || e.is<Wipeout>() || e.is<Mesh>() || e.is<Underlay>() || e.is<DrawingView>();
}

// The kind's name; for a record kept unknown, "UnknownEntity" and its class.
std::string placed_name(const EntityType& e) {
    if (e.is<UnknownEntity>()) return record_kind_label(e);
    return std::string(as_entity(e).object_name());
}

constexpr const char* kNames[] = {"IMAGE", "WIPEOUT", "MESH", "PDFUNDERLAY", "DWFUNDERLAY", "DGNUNDERLAY",
                                  "DRAWINGVIEW"};

bool is_placed_name(const std::string& n) {
    for (const char* k : kNames)
        if (n == k || n == "UnknownEntity " + std::string(k)) return true;
    return false;
}

// The entities of these kinds listed by model space ("model") or by the
// paper-space layouts ("paper"), by name.
std::map<std::string, long> space_counts(const Document& doc, bool paper) {
    std::map<std::string, long> out;
    for (const auto& [key, b] : doc.block_records.entries) {
        const bool is_paper = key.starts_with("*PAPER_SPACE");
        if (paper ? !is_paper : key != "*MODEL_SPACE") continue;
        for (Handle h : b.entities)
            if (const EntityType* e = get_entity(doc, h); e && is_placed_name(placed_name(*e))) ++out[placed_name(*e)];
    }
    return out;
}

std::map<std::string, long> expected_space_counts(const std::string& file, const char* scope) {
    static const auto expected = expected_counts();
    std::map<std::string, long> out;
    for (const char* name : kNames)
        if (const auto it = expected.find({file, scope, name}); it != expected.end() && it->second != 0)
            out[name] = it->second;
    return out;
}

}  // namespace

TEST(PlacedKindsConversion, KeptInEveryTargetWithTheirValues) {
    std::size_t compared = 0;
    std::map<std::string, long> read;
    for (const std::string& name : fixture_names()) {
        auto source = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(source.has_value()) << name;
        Document doc = std::move(source->document);
        std::map<Handle, const EntityType*> before;
        for (const SharedEntity& e : doc.entities) {
            EXPECT_FALSE(e->is<UnknownEntity>() && is_placed_name(placed_name(*e))) << name << " " << placed_name(*e);
            if (is_placed_kind(*e)) {
                before[entity_common(*e).handle] = e.get();
                ++read[name + " " + placed_name(*e)];
            }
        }
        for (const auto& [scope, paper] : {std::pair{"model", false}, std::pair{"paper", true}})
            EXPECT_EQ(space_counts(doc, paper), expected_space_counts(name, scope)) << name << " " << scope;
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(name + " -> " + std::string(display_dwg_version(v)));
            const auto bytes = write_bytes(doc, v);
            auto back = read_bytes(bytes);
            ASSERT_TRUE(back.has_value()) << back.error().to_string();
            const Document& out = back->document;
            for (const auto& [scope, paper] : {std::pair{"model", false}, std::pair{"paper", true}})
                EXPECT_EQ(space_counts(out, paper), expected_space_counts(name, scope)) << scope;
            for (const auto& [h, e] : before) {
                const EntityType* got = get_entity(out, h);
                if (!got) {
                    ADD_FAILURE() << placed_name(*e) << " " << h << " lost";
                    continue;
                }
                EntityType expected = *e;
                entity_common_mut(expected) = entity_common(*got);
                EXPECT_TRUE(expected == *got) << placed_name(*e) << " " << h << " changed";
                EXPECT_EQ(entity_common(*got).layer, entity_common(*e).layer);
                ++compared;
            }
        }
    }
    for (const auto& [what, n] : read) std::printf("%s %ld\n", what.c_str(), n);
    // IMAGE 5 in one drawing, WIPEOUT 2 in each of the eight example drawings, five targets.
    EXPECT_GE(compared, 5u * (5 + 2 * 8));
}
