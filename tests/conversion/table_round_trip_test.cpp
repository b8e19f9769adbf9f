// Tables converted to every target and read back: the cells' texts and
// values, the merges and the cell overrides survive, whether the target
// stores the older cell grid (up to AC1021) or the table content (from
// AC1024), and whichever form the table was read in.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include "../builder/builder_support.hpp"
#include "classes/class_collection.hpp"
#include "conversion_support.hpp"
#include "document/document.hpp"
#include "entities/entity.hpp"

using namespace tessark;
using namespace builder_test;
using conversion_test::kTargets;
using conversion_test::write_bytes;

namespace {

bool content_form(DwgVersion v) { return v >= DwgVersion::AC1024; }

// What both forms of a cell carry: its text (the display text of its
// first value, else the value's text), whether it holds a block, and its
// override mask with the values the older form can say.
struct CellView {
    std::string text;
    bool block = false;
    std::optional<std::uint32_t> override_mask;
    std::uint32_t alignment = 0;
    double text_height = 0.0;
    std::array<bool, 4> visible{};
    bool operator==(const CellView&) const = default;
};

struct TableView {
    std::size_t columns = 0;
    std::vector<std::vector<CellView>> cells;
    std::vector<MergedRange> merges;
    std::vector<double> widths, heights;
    bool operator==(const TableView&) const = default;
};

std::string text_of(const TableCell& c) {
    for (const CellContent& k : c.contents)
        if (k.content_type == 1) return k.value.value_string.empty() ? k.value.text : k.value.value_string;
    return {};
}

// The merges a table says, as ranges: its merged ranges, else those its
// cells' merged sizes give.
std::vector<MergedRange> merges_of(const TableEntity& t) {
    if (!t.merged_ranges.empty()) return t.merged_ranges;
    std::vector<MergedRange> out;
    for (std::size_t i = 0; i < t.rows.size(); ++i)
        for (std::size_t j = 0; j < t.rows[i].cells.size(); ++j) {
            const TableCell& c = t.rows[i].cells[j];
            if (c.merged_width <= 1 && c.merged_height <= 1) continue;
            const auto r = static_cast<std::int64_t>(i), k = static_cast<std::int64_t>(j);
            out.push_back({r, k, r + c.merged_height - 1, k + c.merged_width - 1});
        }
    return out;
}

TableView view_of(const TableEntity& t) {
    TableView v;
    v.columns = t.columns.size();
    for (const TableColumn& c : t.columns) v.widths.push_back(c.width);
    for (const TableRow& r : t.rows) {
        v.heights.push_back(r.height);
        auto& row = v.cells.emplace_back();
        for (const TableCell& c : r.cells) {
            CellView& x = row.emplace_back();
            x.text = text_of(c);
            for (const CellContent& k : c.contents) x.block = x.block || k.content_type == 4;
            if (c.cell_style && c.cell_style->style_type == 1) {
                const CellStyle& s = *c.cell_style;
                const std::uint32_t m = s.property_override_flags;
                x.override_mask = m;
                if (m & 0x1) x.alignment = s.content_format.alignment;
                if (m & 0x20) x.text_height = s.content_format.text_height;
                x.visible = {(m & 0x400) && s.border_top.visible, (m & 0x800) && s.border_right.visible,
                             (m & 0x1000) && s.border_bottom.visible, (m & 0x2000) && s.border_left.visible};
            }
        }
    }
    v.merges = merges_of(t);
    return v;
}

// The view as text, for failure messages.
std::string text_of(const TableView& v) {
    std::string s = std::to_string(v.columns) + " columns;";
    for (const auto& row : v.cells) {
        s += "\n ";
        for (const CellView& c : row) {
            s += " [" + c.text + (c.block ? " block" : "");
            if (c.override_mask)
                s += " mask " + std::to_string(*c.override_mask) + " align " + std::to_string(c.alignment) +
                     " height " + std::to_string(c.text_height) + " top " + (c.visible[0] ? "shown" : "hidden");
            s += "]";
        }
    }
    s += "\n merges:";
    for (const MergedRange& m : v.merges)
        s += " (" + std::to_string(m.top_row) + "," + std::to_string(m.left_column) + "," +
             std::to_string(m.bottom_row) + "," + std::to_string(m.right_column) + ")";
    return s;
}

std::map<Handle, TableEntity> tables_of(const Document& doc) {
    std::map<Handle, TableEntity> out;
    for (const SharedEntity& e : doc.entities)
        if (const auto* t = e->get_if<TableEntity>()) out.emplace(t->common.handle, *t);
    return out;
}

std::size_t kept_tables(const Document& doc) {
    std::size_t n = 0;
    for (const SharedEntity& e : doc.entities)
        if (const auto* u = e->get_if<UnknownEntity>(); u && u->name == "ACAD_TABLE") ++n;
    return n;
}

// The values a table keeps within one form: the whole cells but for what
// the other version of the same form says differently (the older grid
// stores a text before AC1021 and a typed value in AC1021).
void expect_same_in_form(const TableEntity& got, const TableEntity& want, DwgVersion from, DwgVersion to,
                         const std::string& where) {
    if (content_form(from) != content_form(to)) return;
    if (!content_form(to) && (from == DwgVersion::AC1021) != (to == DwgVersion::AC1021)) return;
    ASSERT_EQ(got.rows.size(), want.rows.size()) << where;
    for (std::size_t i = 0; i < got.rows.size(); ++i) {
        ASSERT_EQ(got.rows[i].cells.size(), want.rows[i].cells.size()) << where;
        for (std::size_t j = 0; j < got.rows[i].cells.size(); ++j)
            EXPECT_TRUE(got.rows[i].cells[j] == want.rows[i].cells[j]) << where << " cell " << i << "," << j;
    }
    EXPECT_EQ(got.table_overrides, want.table_overrides) << where;
    EXPECT_EQ(got.border_visibility_overrides, want.border_visibility_overrides) << where;
    EXPECT_EQ(got.border_line_weight_overrides, want.border_line_weight_overrides) << where;
    EXPECT_EQ(got.break_row_ranges, want.break_row_ranges) << where;
}

void expect_survives(Document& doc, const std::string& name, std::map<std::string, std::size_t>& seen) {
    const auto before = tables_of(doc);
    const DwgVersion from = doc.version;  // writing sets the document's version to the target's
    seen[name] += before.size();
    EXPECT_EQ(kept_tables(doc), 0u) << name;
    for (DwgVersion v : kTargets) {
        SCOPED_TRACE(name + " -> " + std::string(display_dwg_version(v)));
        auto back = read_bytes(write_bytes(doc, v));
        ASSERT_TRUE(back.has_value()) << back.error().to_string();
        const auto after = tables_of(back->document);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(kept_tables(back->document), 0u);
        for (const auto& [h, t] : before) {
            const auto it = after.find(h);
            if (it == after.end()) {
                ADD_FAILURE() << "table " << h << " lost";
                continue;
            }
            EXPECT_TRUE(view_of(it->second) == view_of(t))
                << "table " << h << "\nread back: " << text_of(view_of(it->second)) << "\nwritten:   " << text_of(view_of(t));
            expect_same_in_form(it->second, t, from, v, "table " + std::to_string(h));
        }
    }
}

TEST(TableConversion, FixtureTablesSurviveEveryTarget) {
    std::map<std::string, std::size_t> seen;
    for (const std::string& name : fixture_names()) {
        auto source = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(source.has_value()) << name;
        Document doc = std::move(source->document);
        if (tables_of(doc).empty() && kept_tables(doc) == 0) continue;
        expect_survives(doc, name, seen);
    }
    std::size_t total = 0;
    for (const auto& [name, n] : seen) {
        std::printf("%s: %zu tables\n", name.c_str(), n);
        total += n;
    }
    EXPECT_GE(total, 10u);
}

// A hand-built table (a text cell with an override, a merge over two
// columns, a block cell) written into every target from both forms.
TEST(TableConversion, HandBuiltTableSurvivesBothForms) {
    for (const DwgVersion source : {DwgVersion::AC1018, DwgVersion::AC1027}) {
        Document doc = new_document();
        doc.version = source;
        ClassRecord k = new_class_record("ACAD_TABLE", "AcDbTable");
        k.is_entity = true;
        k.item_class_id = 498;
        add_or_update_class(doc.classes, k);
        TableEntity t = new_table_cell_grid(2, 3);
        t.insertion_point = {5, 6, 0};
        for (auto& r : t.rows)
            for (auto& c : r.cells) {
                if (source < DwgVersion::AC1024) c.raw_cell_type.stored = 1;
                CellContent& x = c.contents.emplace_back();
                x.content_type = 1;
                x.value.data_type = x.value.raw_data_type = CadValue::kString;
            }
        t.rows[0].cells[0].contents[0].value.text = t.rows[0].cells[0].contents[0].value.value_string = "Title";
        t.rows[1].cells[2].contents[0].value.text = t.rows[1].cells[2].contents[0].value.value_string = "42";
        CellStyle& s = t.rows[1].cells[2].cell_style.emplace();
        s.property_override_flags = 0x21 | 0x400;
        s.content_format.alignment = 5;
        s.content_format.text_height = 0.3;
        s.border_top.visible = true;
        if (source < DwgVersion::AC1024) {
            t.rows[0].cells[0].merged_width = 2;
        } else {
            t.merged_ranges.push_back({0, 0, 0, 1});
        }
        ASSERT_TRUE(add_entity(doc, EntityType(t)).has_value());
        // Read once in its own form, so that it holds what that form stores.
        auto own = read_bytes(write_bytes(doc, source));
        ASSERT_TRUE(own.has_value()) << own.error().to_string();
        ASSERT_EQ(tables_of(own->document).size(), 1u);
        EXPECT_EQ(view_of(tables_of(own->document).begin()->second).merges,
                  (std::vector<MergedRange>{{0, 0, 0, 1}}));
        std::map<std::string, std::size_t> seen;
        expect_survives(own->document, "hand-built " + std::string(display_dwg_version(source)), seen);
    }
}

}  // namespace
