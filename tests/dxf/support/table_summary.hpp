#pragma once
// A table's grid as one comparable text: its shape, sizes and the text each
// cell shows, so that tables read from DXF and DWG, or written and read
// back, can be compared.
#include <sstream>
#include <string>
#include <vector>

#include "document/document.hpp"
#include "entities/kinds/table_entity.hpp"
#include "objects/table_content.hpp"

namespace dxf_test {

// The text a cell shows: its first content's display text, else its text.
inline std::string cell_shown_text(const tessark::TableCell& c) {
    if (c.contents.empty()) return {};
    const tessark::CadValue& v = c.contents.front().value;
    return v.value_string.empty() ? v.text : v.value_string;
}

inline std::string table_grid(const tessark::TableEntity& t) {
    std::ostringstream s;
    s << t.columns.size() << " x " << t.rows.size() << " widths";
    for (const auto& c : t.columns) s << ' ' << c.width;
    s << " heights";
    for (const auto& r : t.rows) s << ' ' << r.height;
    for (const auto& r : t.rows) {
        s << " |";
        for (const auto& c : r.cells) s << ' ' << '"' << cell_shown_text(c) << '"';
    }
    return s.str();
}

// The table content objects of a document, by handle.
inline std::vector<std::pair<tessark::Handle, const tessark::TableContent*>> table_contents(
    const tessark::Document& doc) {
    std::vector<std::pair<tessark::Handle, const tessark::TableContent*>> out;
    for (const auto& [h, o] : doc.objects)
        if (const auto* t = std::get_if<tessark::TableContent>(&o.value)) out.emplace_back(h, t);
    return out;
}

inline std::vector<const tessark::TableEntity*> table_entities(const tessark::Document& doc) {
    std::vector<const tessark::TableEntity*> out;
    for (const auto& e : doc.entities)
        if (const auto* t = e->get_if<tessark::TableEntity>()) out.push_back(t);
    return out;
}

}  // namespace dxf_test
