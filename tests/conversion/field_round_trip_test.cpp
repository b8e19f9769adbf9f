// The fields and field lists of every fixture drawing converted to each
// target and read back: each comes back with what the target can hold of
// it, and its references name records of the output.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "../builder/builder_support.hpp"
#include "conversion_support.hpp"
#include "io/dwg/dwg_writer.hpp"

using namespace tessark;
using namespace builder_test;
using conversion_test::kTargets;
using conversion_test::write_bytes;

namespace {

bool unicode_form(DwgVersion v) { return v >= DwgVersion::AC1021; }

// A value as a target holds it: before AC1021 no flags, unit, format or
// value text, and a general value becomes a text value; a value read before
// AC1021 has no general type to give. The stored words are the record's,
// not the value's.
CadValue held(CadValue v, DwgVersion target) {
    // expect_held puts both the source and the read-back value through this, so what an older
    // target drops is blanked on both sides and the rest still has to match. A general value from
    // the source becomes a text value and so equals the text value read back.
    if (!unicode_form(target)) {
        v.flags = 0;
        v.unit_type = 0;
        v.format_string.clear();
        v.value_string.clear();
        if (v.data_type == CadValue::kGeneral) v.data_type = CadValue::kString;
    }
    // Comes after the blanking: before AC1021 a unit of 2 is first set to 0 and then copied, where
    // the other order would leave 2 in the raw word.
    v.raw_data_type = v.data_type;
    v.raw_unit_type = v.unit_type;
    return v;
}

// Drops null handles and those the output holds neither as object nor as entity; order and
// duplicates stay, so the result can be compared with a list directly.
std::vector<Handle> present_only(const std::vector<Handle>& v, const Document& got) {
    std::vector<Handle> out;
    for (const Handle h : v)
        if (h != 0 && (got.objects.contains(h) || got.entity_index.contains(h))) out.push_back(h);
    return out;
}

void expect_held(const Field& in, const Field& out, const Document& got, DwgVersion target) {
    EXPECT_EQ(out.evaluator_id, in.evaluator_id);
    EXPECT_EQ(out.field_code, in.field_code);
    // The field's own format runs opposite to the one inside its value: it is expected empty from
    // AC1021 on and unchanged before, while held clears the value's format before AC1021.
    EXPECT_EQ(out.format_string, unicode_form(target) ? "" : in.format_string);
    EXPECT_EQ(out.evaluation_options, in.evaluation_options);
    EXPECT_EQ(out.filing_options, in.filing_options);
    EXPECT_EQ(out.field_state, in.field_state);
    EXPECT_EQ(out.evaluation_status, in.evaluation_status);
    EXPECT_EQ(out.error_code, in.error_code);
    EXPECT_EQ(out.error_message, in.error_message);
    EXPECT_EQ(held(out.value, target), held(in.value, target));
    EXPECT_EQ(out.value_string, in.value_string);
    EXPECT_EQ(out.value_string_length, in.value_string_length);
    // Stops here on a size mismatch, since the loop indexes both lists by the source's size. The
    // assertion leaves just this function; the calling test goes on.
    ASSERT_EQ(out.child_data.size(), in.child_data.size());
    for (std::size_t i = 0; i < in.child_data.size(); ++i) {
        EXPECT_EQ(out.child_data[i].key, in.child_data[i].key);
        EXPECT_EQ(held(out.child_data[i].value, target), held(in.child_data[i].value, target));
    }
    EXPECT_EQ(out.child_fields, present_only(in.child_fields, got));
    EXPECT_EQ(out.objects, present_only(in.objects, got));
    // When the comparisons above fail, these tell whether the output holds a null or dangling
    // handle or has merely lost or reordered one.
    EXPECT_EQ(present_only(out.child_fields, got), out.child_fields);
    EXPECT_EQ(present_only(out.objects, got), out.objects);
}

}  // namespace

TEST(FieldConversion, FieldsAndFieldListsReachEveryTarget) {
    // Fields and lists that independent readers count in these drawings.
    const std::map<std::string, std::pair<std::size_t, std::size_t>> known = {
        {"ac1015_ts1_allentities_acad2000.dwg", {4, 1}},
        {"ac1021_sheet_xrefs_autodesk.dwg", {102, 1}},
    };
    std::size_t checked = 0;
    for (const std::string& name : fixture_names()) {
        auto source = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(source.has_value()) << name;
        Document doc = std::move(source->document);
        std::size_t fields = 0, lists = 0;
        for (const auto& [h, o] : doc.objects) {
            fields += o.is<Field>();
            lists += o.is<FieldList>();
        }
        if (const auto k = known.find(name); k != known.end()) {
            ++checked;
            EXPECT_EQ(fields, k->second.first) << name;
            EXPECT_EQ(lists, k->second.second) << name;
        }
        // Comes after the count check, so a known drawing whose fields all vanish in reading still
        // fails.
        if (fields + lists == 0) continue;
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(name + " -> " + std::string(display_dwg_version(v)));
            auto back = read_bytes(write_bytes(doc, v));
            ASSERT_TRUE(back.has_value()) << back.error().to_string();
            const Document& got = back->document;
            for (const auto& [h, o] : doc.objects) {
                if (const auto* f = o.get_if<Field>()) {
                    // The source handle is the key, so a record that came back under another
                    // handle counts as lost.
                    const auto it = got.objects.find(h);
                    ASSERT_TRUE(it != got.objects.end() && it->second.is<Field>()) << "field " << h << " lost";
                    SCOPED_TRACE("field " + std::to_string(h));
                    expect_held(*f, *it->second.get_if<Field>(), got, v);
                } else if (const auto* l = o.get_if<FieldList>()) {
                    const auto it = got.objects.find(h);
                    ASSERT_TRUE(it != got.objects.end() && it->second.is<FieldList>()) << "field list " << h;
                    const FieldList& gl = *it->second.get_if<FieldList>();
                    EXPECT_EQ(gl.list_flag, l->list_flag);
                    EXPECT_EQ(gl.fields, present_only(l->fields, got));
                    // present_only forgives a missing field, this does not: of 4 source fields
                    // with one absent from the output, a list of 3 passes the check above and
                    // fails here.
                    EXPECT_EQ(gl.fields.size(), l->fields.size()) << "fields of the list lost";
                }
            }
        }
    }
    // Fails if a known drawing is gone from the fixtures, which would otherwise leave its counts
    // unchecked without notice.
    EXPECT_EQ(checked, known.size());
}
