// Every fixture drawing converted to each target version and read back: the
// leaders, multilines, lights, section symbols, cameras and section objects
// keep their counts by kind and their values.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "../builder/builder_support.hpp"
#include "conversion_support.hpp"
#include "classes/class_collection.hpp"
#include "document/document.hpp"
#include "entities/entity.hpp"
#include "objects/dictionary.hpp"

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
    // The independent counts of every entity record of the drawings.
    const auto expected = expected_counts();
    for (const char* kind : {"LEADER", "MLINE", "LIGHT"}) {
        long total = 0;
        for (const std::string& name : fixture_names())
            if (const auto it = expected.find({name, "records", kind}); it != expected.end()) total += it->second;
        EXPECT_GT(total, 0) << kind;
        EXPECT_EQ(seen[kind], total) << kind;
    }
}

// A new drawing holding one light, with the lighting units photometric
// ("2" in the variable dictionary) or not.
Document drawing_with_light(const Light& light, bool photometric) {
    Document d = new_document();
    ClassRecord c = new_class_record("LIGHT", "AcDbLight");
    c.is_entity = true;
    c.item_class_id = 498;
    add_or_update_class(d.classes, c);
    if (photometric) {
        const Handle root = d.header.named_objects_dictionary_handle;
        DictionaryVariable units;
        units.value = "2";
        units.handle = give_out_handle(d);
        Dictionary variables;
        variables.handle = give_out_handle(d);
        variables.owner_handle = root;
        variables.entries.push_back({"LIGHTINGUNITS", units.handle});
        units.owner_handle = variables.handle;
        d.objects.at(root).get_if<Dictionary>()->entries.push_back({"ACDBVARIABLEDICTIONARY", variables.handle});
        d.objects.insert_or_assign(units.handle, NonGraphicalObject(units));
        d.objects.insert_or_assign(variables.handle, NonGraphicalObject(variables));
    }
    EXPECT_TRUE(add_entity(d, EntityType(light)).has_value());
    return d;
}

// A photometric light (no fixture holds one) written into every target and
// read back by the production reader, which finds the drawing's lighting
// units photometric and reads the photometric part; the same light in a
// drawing that is not photometric is written and read without it.
TEST(AnnotationConversion, PhotometricLightSurvivesEveryTarget) {
    Light l = new_light();
    l.name = "Lamp";
    l.light_type = 3;
    l.position = {1, 2, 3};
    l.target = {1, 2, 0};
    l.shadow_map_size = 256;
    l.shadow_map_softness = 2;
    l.photometric_marker = true;
    l.has_photometric_data = true;
    LightPhotometricData p;
    p.has_web_file = true;
    p.web_file = "lamp.ies";
    p.physical_intensity = 1500;
    p.lamp_color_temperature = 3200;
    p.web_rotation = {0, 0, 90};
    p.web_angles = {1, 2, 3, 4, 5};
    p.glyph_display_type = 1;
    l.photometric_data = p;
    Light plain = l;
    plain.photometric_marker = false;
    plain.has_photometric_data = false;
    plain.photometric_data.reset();
    for (const auto& [light, photometric] : {std::pair{l, true}, std::pair{plain, false}}) {
        Document doc = drawing_with_light(light, photometric);
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(std::string(display_dwg_version(v)) + (photometric ? " photometric" : ""));
            auto back = read_bytes(write_bytes(doc, v));
            ASSERT_TRUE(back.has_value()) << back.error().to_string();
            const Light* got = nullptr;
            for (const SharedEntity& e : back->document.entities)
                if (const auto* x = e->get_if<Light>()) got = x;
            ASSERT_NE(got, nullptr);
            Light a = *got, b = light;
            a.common = b.common = {};
            EXPECT_EQ(a, b);
        }
    }
}

}  // namespace
