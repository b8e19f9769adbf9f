// The table content objects of converted drawings: an old-grid drawing
// (AC1015, AC1018) and a DXF drawing written into the targets that store
// them apart carry the class rows that real AC1021+ drawings give the table
// classes, and every table content reads back as it was written.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../builder/builder_support.hpp"
#include "classes/class_collection.hpp"
#include "conversion_support.hpp"
#include "document/document.hpp"
#include "io/dxf/reader/section_reader.hpp"

using namespace tessark;
using namespace builder_test;
using conversion_test::write_bytes;

namespace {

const std::vector<std::string> kTableClasses = {"TABLECONTENT", "TABLEGEOMETRY", "CELLSTYLEMAP"};

// What a reader goes by in a class row (the number and the instance count
// are the file's own).
struct ClassRow {
    std::string dxf_name, class_name, app_name;
    std::uint16_t proxy_flags = 0;
    std::uint16_t item_class_id = 0;
    bool is_entity = false;
    bool operator==(const ClassRow&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ClassRow& r) {
    return os << r.dxf_name << " " << r.class_name << " '" << r.app_name << "' flags " << r.proxy_flags << " id "
              << r.item_class_id << (r.is_entity ? " entity" : "");
}

std::map<std::string, ClassRow> table_class_rows(const Document& doc) {
    std::map<std::string, ClassRow> out;
    for (const std::string& name : kTableClasses)
        if (const ClassRecord* c = find_class(doc.classes, name))
            out[name] = {c->dxf_name, c->class_name, c->app_name, c->proxy_flags, c->item_class_id, c->is_entity};
    return out;
}

std::map<Handle, TableEntity> contents_of(const Document& doc) {
    std::map<Handle, TableEntity> out;
    for (const auto& [h, o] : doc.objects)
        if (const auto* t = o.get_if<TableContent>()) out.emplace(h, *t->table);
    return out;
}

Document read_dwg_fixture(const std::string& name) {
    auto r = read_bytes(file_bytes(dwg_fixture(name)));
    EXPECT_TRUE(r.has_value()) << name;
    return r ? std::move(r->document) : new_document();
}

// The rows of the real drawings, all of one form from AC1021 on.
const std::map<std::string, ClassRow>& real_rows() {
    static const std::map<std::string, ClassRow> rows = [] {
        const auto a = table_class_rows(read_dwg_fixture("ac1021_example.dwg"));
        for (const char* other : {"ac1024_example.dwg", "ac1027_example.dwg", "ac1032_example.dwg"}) {
            const auto b = table_class_rows(read_dwg_fixture(other));
            for (const auto& [name, row] : b) {
                if (!a.contains(name)) continue;
                EXPECT_EQ(row, a.at(name)) << other;
            }
        }
        return a;
    }();
    return rows;
}

void expect_real_form(Document& doc, const std::string& what, const std::vector<DwgVersion>& targets) {
    ASSERT_TRUE(real_rows().contains("TABLECONTENT"));
    const auto before = contents_of(doc);
    ASSERT_FALSE(before.empty()) << what;
    for (const DwgVersion v : targets) {
        SCOPED_TRACE(what + " -> " + std::string(display_dwg_version(v)));
        auto back = read_bytes(write_bytes(doc, v));
        ASSERT_TRUE(back.has_value()) << back.error().to_string();
        const auto rows = table_class_rows(back->document);
        for (const auto& [name, row] : real_rows()) {
            ASSERT_TRUE(rows.contains(name)) << name;
            EXPECT_EQ(rows.at(name), row);
        }
        const auto after = contents_of(back->document);
        EXPECT_EQ(after.size(), before.size());
        // Written again from what was read, every record reads back the same.
        auto again = read_bytes(write_bytes(back->document, v));
        ASSERT_TRUE(again.has_value()) << again.error().to_string();
        const auto third = contents_of(again->document);
        for (const auto& [h, t] : after) {
            ASSERT_TRUE(third.contains(h)) << "table content " << h << " lost";
            EXPECT_EQ(third.at(h), t) << "table content " << h;
        }
    }
}

TEST(TableContentClass, OldGridDrawingsWriteTheRealRows) {
    for (const char* name : {"ac1015_example.dwg", "ac1018_example.dwg"}) {
        Document doc = read_dwg_fixture(name);
        expect_real_form(doc, name, {DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1027});
    }
}

TEST(TableContentClass, DxfDrawingWritesTheRealRows) {
    auto dxf = read_dxf_file(fixtures_dir() + "/dxf/ac1027_acad_table.dxf");
    ASSERT_TRUE(dxf.has_value()) << dxf.error().to_string();
    expect_real_form(*dxf, "ac1027_acad_table.dxf", {DwgVersion::AC1021, DwgVersion::AC1027});
}

}  // namespace
