// Every fixture drawing converted to each target version and read back: the
// leaders, multilines, lights, section symbols, cameras and section objects
// keep their counts by kind and their values.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "../builder/builder_support.hpp"
#include "conversion_support.hpp"
#include "entities/entity.hpp"

using namespace tessark;
using namespace builder_test;
using conversion_test::kTargets;
using conversion_test::write_bytes;

namespace {

// The kind name of an entity of the kinds compared here; empty for others.
std::string annotation_kind(const EntityType& e) {
    if (e.is<Leader>()) return "LEADER";
    if (e.is<MLine>()) return "MLINE";
    if (e.is<Light>()) return "LIGHT";
    if (e.is<SectionLine>()) return "SECTIONLINE";
    if (const auto* x = e.get_if<ExtendedEntity>()) {
        if (std::holds_alternative<Camera>(x->data.value)) return "CAMERA";
        if (std::holds_alternative<SectionObject>(x->data.value)) return "SECTIONOBJECT";
    }
    if (const auto* u = e.get_if<UnknownEntity>()) {
        for (const char* name : {"LEADER", "MLINE", "LIGHT", "SECTIONLINE", "CAMERA", "SECTIONOBJECT"})
            if (u->name == name) return std::string("kept ") + name;
        if (u->name == "DWG_TYPE_45") return "kept LEADER";
        if (u->name == "DWG_TYPE_47") return "kept MLINE";
    }
    return {};
}

std::map<Handle, const EntityType*> annotations(const Document& doc) {
    std::map<Handle, const EntityType*> out;
    for (const SharedEntity& e : doc.entities)
        if (!annotation_kind(*e).empty()) out[entity_common(*e).handle] = e.get();
    return out;
}

std::map<std::string, int> counts(const std::map<Handle, const EntityType*>& m) {
    std::map<std::string, int> n;
    for (const auto& [h, e] : m) ++n[annotation_kind(*e)];
    return n;
}

// The entity's own values (without the common data), as the target keeps
// them: from AC1024 a leader holds no text box, and reads the constructor's.
EntityType values_in(const EntityType& e, DwgVersion target) {
    EntityType v = e;
    entity_common_mut(v) = {};
    if (auto* l = v.get_if<Leader>(); l && target >= DwgVersion::AC1024) {
        l->text_height = new_leader().text_height;
        l->text_width = new_leader().text_width;
    }
    return v;
}

TEST(AnnotationConversion, KindsCountsAndValuesSurviveEveryTarget) {
    std::map<std::string, int> seen;
    for (const std::string& name : fixture_names()) {
        auto source = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(source.has_value()) << name;
        Document doc = std::move(source->document);
        const auto before = annotations(doc);
        const auto want = counts(before);
        for (const auto& [kind, n] : want) {
            EXPECT_FALSE(kind.starts_with("kept ")) << name << ": " << n << " " << kind;
            seen[kind] += n;
        }
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(name + " -> " + std::string(display_dwg_version(v)));
            const auto bytes = write_bytes(doc, v);
            auto back = read_bytes(bytes);
            ASSERT_TRUE(back.has_value()) << back.error().to_string();
            const auto after = annotations(back->document);
            EXPECT_EQ(counts(after), want);
            for (const auto& [h, e] : before) {
                const auto it = after.find(h);
                if (it == after.end()) {
                    ADD_FAILURE() << annotation_kind(*e) << " " << h << " lost";
                    continue;
                }
                EXPECT_TRUE(values_in(*it->second, v) == values_in(*e, v))
                    << annotation_kind(*e) << " handle " << h;
                EXPECT_EQ(entity_common(*it->second).layer, entity_common(*e).layer);
            }
        }
    }
    for (const auto& [kind, n] : seen) std::printf("%s: %d\n", kind.c_str(), n);
    EXPECT_EQ(seen["LEADER"], 3);
    EXPECT_GE(seen["MLINE"], 8);
    EXPECT_GE(seen["LIGHT"], 7);
}

}  // namespace
