// Visual styles and materials reach the AC1015 and AC1018 outputs of
// drawings of later versions, in the form real files of those versions hold
// them: the same records under their names, their dictionaries in the named
// object dictionary, their classes declared, every reference resolving.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "../builder/builder_support.hpp"
#include "dxf/support/dxf_fixtures.hpp"
#include "conversion_support.hpp"
#include "objects/non_graphical_object.hpp"
#include "support/reference_check.hpp"

using namespace tessark;
using conversion_test::write_bytes;

namespace {

constexpr DwgVersion kOldTargets[] = {DwgVersion::AC1015, DwgVersion::AC1018};

// handle -> name of every visual style (its description) and material.
std::map<Handle, std::string> render_records(const Document& d) {
    std::map<Handle, std::string> out;
    for (const auto& [h, o] : d.objects) {
        if (const auto* s = o.get_if<VisualStyle>()) out[h] = "style " + s->description;
        if (const auto* m = o.get_if<Material>()) out[h] = "material " + m->name;
    }
    return out;
}

const Dictionary* root_entry(const Document& d, const std::string& key) {
    const auto root = d.objects.find(d.header.named_objects_dictionary_handle);
    if (root == d.objects.end() || !root->second.is<Dictionary>()) return nullptr;
    for (const DictionaryEntry& e : root->second.get_if<Dictionary>()->entries)
        if (e.name == key) {
            const auto it = d.objects.find(e.handle);
            return it == d.objects.end() ? nullptr : it->second.get_if<Dictionary>();
        }
    return nullptr;
}

void expect_kept_in_old_targets(Document doc, const std::string& name) {
    const auto in = render_records(doc);
    ASSERT_FALSE(in.empty()) << name;
    const Dictionary* styles_in = root_entry(doc, "ACAD_VISUALSTYLE");
    const Dictionary* materials_in = root_entry(doc, "ACAD_MATERIAL");
    ASSERT_NE(styles_in, nullptr) << name;
    ASSERT_NE(materials_in, nullptr) << name;
    const auto styles_entries = styles_in->entries;
    const auto materials_entries = materials_in->entries;
    for (const DwgVersion v : kOldTargets) {
        SCOPED_TRACE(name + " -> " + std::string(display_dwg_version(v)));
        auto back = builder_test::read_bytes(write_bytes(doc, v));
        ASSERT_TRUE(back.has_value()) << back.error().to_string();
        const Document& got = back->document;
        EXPECT_EQ(render_records(got), in);
        const Dictionary* styles = root_entry(got, "ACAD_VISUALSTYLE");
        const Dictionary* materials = root_entry(got, "ACAD_MATERIAL");
        ASSERT_NE(styles, nullptr);
        ASSERT_NE(materials, nullptr);
        EXPECT_EQ(styles->entries, styles_entries);
        EXPECT_EQ(materials->entries, materials_entries);
        if (v == DwgVersion::AC1018) EXPECT_EQ(got.header.material_dictionary_handle, materials->handle);
        // Their classes are declared, as in real files of the version.
        for (const char* cls : {"VISUALSTYLE", "MATERIAL"}) {
            const ClassRecord* c = find_class(got.classes, cls);
            ASSERT_NE(c, nullptr) << cls;
            EXPECT_EQ(c->item_class_id, 499) << cls;
        }
        const test_support::ReferenceCheck check = test_support::check_references(*back);
        EXPECT_TRUE(check.ok()) << check.summary();
    }
}

std::map<std::string, std::vector<VisualStyleProperty>> styles_by_name(const Document& d) {
    std::map<std::string, std::vector<VisualStyleProperty>> out;
    for (const auto& [h, o] : d.objects)
        if (const auto* s = o.get_if<VisualStyle>()) out[s->description] = s->properties;
    return out;
}

}  // namespace

TEST(VisualStylesAndMaterials, LaterDrawingsKeepThemInAc1015AndAc1018) {
    for (const char* name : {"ac1021_example.dwg", "ac1024_example.dwg", "ac1027_example.dwg", "ac1032_example.dwg"}) {
        auto source = builder_test::read_bytes(builder_test::file_bytes(builder_test::dwg_fixture(name)));
        ASSERT_TRUE(source.has_value()) << name;
        expect_kept_in_old_targets(std::move(source->document), name);
    }
}

TEST(VisualStylesAndMaterials, DxfDrawingsKeepThemInAc1015AndAc1018) {
    auto dxf = dxf_test::read_fixture("ac1032_example.dxf");
    ASSERT_TRUE(dxf.has_value()) << dxf.error().to_string();
    expect_kept_in_old_targets(std::move(*dxf), "ac1032_example.dxf");
}

// The same drawing saved by the CAD program as AC1018 and as AC1032: the
// AC1032 styles written as AC1018 give the real AC1018 file's fixed values,
// the signs of opacity and specular level included. The one value the list
// form has no place for (the last real, which real files of one drawing
// hold as 0 or 1 by the version that saved it) is left out.
TEST(VisualStylesAndMaterials, ListStylesWrittenAsAc1018MatchTheRealAc1018File) {
    auto real = builder_test::read_bytes(builder_test::file_bytes(builder_test::dwg_fixture("ac1018_example.dwg")));
    auto later = builder_test::read_bytes(builder_test::file_bytes(builder_test::dwg_fixture("ac1032_example.dwg")));
    ASSERT_TRUE(real.has_value());
    ASSERT_TRUE(later.has_value());
    auto back = builder_test::read_bytes(write_bytes(later->document, DwgVersion::AC1018));
    ASSERT_TRUE(back.has_value());
    const auto want = styles_by_name(real->document);
    const auto got = styles_by_name(back->document);
    ASSERT_EQ(want.size(), 24u);
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [name, values] : want) {
        SCOPED_TRACE(name);
        const auto it = got.find(name);
        ASSERT_NE(it, got.end());
        ASSERT_EQ(it->second.size(), 24u);
        for (std::size_t i = 0; i < 23; ++i) EXPECT_EQ(it->second[i], values[i]) << "value " << i;
    }
}
