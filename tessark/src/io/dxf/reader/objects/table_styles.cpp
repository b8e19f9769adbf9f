// The text styles that DXF cell formats name: a content format that gives a
// style name (code 7) and no style handle takes the handle of the text style
// of that name, once the tables are read and the handles settled.
#include "entities/entity_type.hpp"
#include "io/dxf/reader/section_reader.hpp"

namespace tessark {

namespace dxf_cell_text_styles {
namespace {

// The handle of the text style a name gives (names compared as the table's
// keys are, without regard to case); 0 when none has it.
Handle text_style_named(const Document& doc, std::string_view name) {
    const TextStyle* style = name.empty() ? nullptr : doc.text_styles.get(name);
    return style ? style->handle : 0;
}

bool names_unresolved(const ContentFormat& f) { return f.text_style == 0 && !f.text_style_name.empty(); }

void resolve(const Document& doc, ContentFormat& f) {
    if (names_unresolved(f)) f.text_style = text_style_named(doc, f.text_style_name);
}

void resolve(const Document& doc, std::optional<CellStyle>& s) {
    if (s) resolve(doc, s->content_format);
}

// Whether a table holds a style name without its handle.
bool table_unresolved(const TableEntity& t) {
    const auto style = [](const std::optional<CellStyle>& s) { return s && names_unresolved(s->content_format); };
    if (style(t.table_cell_style)) return true;
    if (t.table_overrides && t.table_overrides->row_text_styles.empty() &&
        !t.table_overrides->row_text_style_names.empty())
        return true;
    for (const TableColumn& c : t.columns)
        if (style(c.style)) return true;
    for (const TableRow& r : t.rows) {
        if (style(r.style)) return true;
        for (const TableCell& cell : r.cells) {
            if (style(cell.cell_style)) return true;
            for (const CellContent& content : cell.contents)
                if (names_unresolved(content.format)) return true;
        }
    }
    return false;
}

void resolve_table(const Document& doc, TableEntity& t) {
    resolve(doc, t.table_cell_style);
    if (auto& o = t.table_overrides; o && o->row_text_styles.empty())
        for (const std::string& name : o->row_text_style_names) o->row_text_styles.push_back(text_style_named(doc, name));
    for (TableColumn& c : t.columns) resolve(doc, c.style);
    for (TableRow& r : t.rows) {
        resolve(doc, r.style);
        for (TableCell& cell : r.cells) {
            resolve(doc, cell.cell_style);
            for (CellContent& content : cell.contents) resolve(doc, content.format);
        }
    }
}

}  // namespace
}  // namespace dxf_cell_text_styles

void resolve_cell_text_styles(Document& doc) {
    using namespace dxf_cell_text_styles;
    for (SharedEntity& slot : doc.entities) {
        const TableEntity* table = slot->get_if<TableEntity>();
        if (!table || !table_unresolved(*table)) continue;
        if (slot.use_count() > 1) slot = std::make_shared<EntityType>(*slot);
        resolve_table(doc, *slot->get_if<TableEntity>());
    }
    for (auto& [handle, object] : doc.objects) {
        if (TableContent* content = object.get_if<TableContent>()) {
            if (table_unresolved(*content->table)) resolve_table(doc, *content->table);
        } else if (TableStyle* style = object.get_if<TableStyle>()) {
            if (style->table_cell_style) resolve(doc, style->table_cell_style->content_format);
            for (auto& [id, cell_style] : style->cell_styles) resolve(doc, cell_style.content_format);
        } else if (StubObject* stub = object.get_if<StubObject>()) {
            for (NamedCellStyle& cell_style : stub->cell_styles) resolve(doc, cell_style.content_format);
        }
    }
}

}  // namespace tessark
