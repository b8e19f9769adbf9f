// Table styles (TABLESTYLE records with the cell styles they hold), and the
// text styles that DXF cell formats name: a content format that gives a
// style name (code 7) and no style handle takes the handle of the text style
// of that name, once the tables are read and the handles settled.
#include "entities/entity_type.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/objects/object_readers.hpp"

namespace tessark {

namespace dxf_cell_text_styles {
namespace {

// The handle of the text style a name gives (names compared as the table's
// keys are, without regard to case); 0 when none has it.
Handle text_style_named(const Document& doc, std::string_view name) {
    // An empty name is never looked up, so it cannot match a table entry.
    const TextStyle* style = name.empty() ? nullptr : doc.text_styles.get(name);
    return style ? style->handle : 0;
}

// A handle already present wins over the name, which is then not consulted.
bool names_unresolved(const ContentFormat& f) { return f.text_style == 0 && !f.text_style_name.empty(); }

void resolve(const Document& doc, ContentFormat& f) {
    // A name that no text style has leaves the handle at 0, so the format still counts as
    // unresolved.
    if (names_unresolved(f)) f.text_style = text_style_named(doc, f.text_style_name);
}

void resolve(const Document& doc, std::optional<CellStyle>& s) {
    if (s) resolve(doc, s->content_format);
}

// Whether a table holds a style name without its handle.
bool table_unresolved(const TableEntity& t) {
    // Works on any optional style; an absent one has nothing to resolve.
    const auto style = [](const std::optional<CellStyle>& s) { return s && names_unresolved(s->content_format); };
    if (style(t.table_cell_style)) return true;
    // The overrides keep names and handles in two parallel lists, so they are pending only while
    // the handle list is empty and the name list is not.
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

// Visits the same places as table_unresolved. A new place that can hold a style name must be added
// to both, or tables whose only open name sits there are skipped.
void resolve_table(const Document& doc, TableEntity& t) {
    resolve(doc, t.table_cell_style);
    // Each name adds one entry, 0 when unknown, so that handle i keeps belonging to name i. Names
    // A, B, C with B unknown give A's handle, 0, C's handle.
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
        // Testing first keeps tables with nothing to resolve from being copied below.
        if (!table || !table_unresolved(*table)) continue;
        // The entity may be shared with other holders, who must not see the change: the slot gets
        // its own copy before anything is written.
        if (slot.use_count() > 1) slot = std::make_shared<EntityType>(*slot);
        // Fetched again because the pointer above may still refer to the shared entity that the
        // slot has just let go.
        resolve_table(doc, *slot->get_if<TableEntity>());
    }
    for (auto& [handle, object] : doc.objects) {
        if (TableContent* content = object.get_if<TableContent>()) {
            if (table_unresolved(*content->table)) resolve_table(doc, *content->table);
        } else if (TableStyle* style = object.get_if<TableStyle>()) {
            // Only the cell styles are handled here; the row styles of a table style get their
            // handles in read_table_style, at code 7.
            if (style->table_cell_style) resolve(doc, style->table_cell_style->content_format);
            for (auto& [id, cell_style] : style->cell_styles) resolve(doc, cell_style.content_format);
        } else if (StubObject* stub = object.get_if<StubObject>()) {
            for (NamedCellStyle& cell_style : stub->cell_styles) resolve(doc, cell_style.content_format);
        }
    }
}

namespace dxf_table_styles {
namespace {

using CoreResult = Result<NonGraphicalObject>;

// Maps an offset within a run of six border codes to its border. The runs starting at 64, 274, 284
// and 422 share this order, so 276, 286, 66 and 424 all mean the bottom border. Callers check the
// code range first, which is why they use the result without a null test.
RowBorder* row_border(RowStyle& r, int at) {
    switch (at) {
        case 0: return &r.border_top;
        case 1: return &r.border_inside_horizontal;
        case 2: return &r.border_bottom;
        case 3: return &r.border_left;
        case 4: return &r.border_inside_vertical;
        case 5: return &r.border_right;
        default: return nullptr;
    }
}

CoreResult read_table_style(DxfObjectCall& call) {
    // Starting from the defaults means that a value the record does not give keeps its default.
    TableStyle s = default_table_style("Standard");
    std::array<RowStyle*, 3> rows{&s.first_row_style, &s.second_row_style, &s.third_row_style};
    std::size_t row_count = 0;  // the row styles begun by a code 7
    bool description_seen = false;
    const Document& doc = call.doc;
    auto st = read_object_record(call.reader, call.state, [&](const DxfPair& p) -> Result<bool> {
        // The row style opened by the latest code 7, or null before the first. It is worked out
        // anew for each pair, so the pairs after a code 7 go to the new row.
        RowStyle* r = row_count == 0 ? nullptr : rows[row_count - 1];
        const int c = p.code;
        // These codes belong to the style as a whole and are taken whether or not a row is open.
        // Code 7 has to be among them, since it opens the first row.
        switch (c) {
            case 3:
                s.description = p.text;
                description_seen = true;
                return true;
            case 280:
                // Code 280 has two meanings, told apart by position: before the description it is
                // the version, after it the title flag. In 280/0, 3/"Plan", 280/1 the version is 0
                // and the 1 goes to the title flag. The range test keeps the narrowing to 8 bits
                // from changing the number.
                if (!description_seen) {
                    if (const auto v = p.value.as_i16(); v && *v >= 0 && *v <= 255)
                        s.style_version = static_cast<std::uint8_t>(*v);
                } else {
                    take_bool(p, s.title_suppressed);
                }
                return true;
            case 281: take_bool(p, s.header_suppressed); return true;
            case 70:
                // Only 1 means bottom up; any other 16-bit value turns it off.
                if (const auto v = p.value.as_i16()) s.flow_bottom_up = *v == 1;
                return true;
            case 71: take_i16(p, s.style_flags); return true;
            case 40: take_real(p, s.horizontal_margin); return true;
            case 41: take_real(p, s.vertical_margin); return true;
            case 7:
                // A fourth row style is none: its values go to the third.
                if (row_count < rows.size()) {
                    // The row starts from an empty RowStyle, not from the default style's row, so
                    // nothing of that default row remains once its code 7 has come.
                    RowStyle fresh;
                    fresh.text_style_name = p.text;
                    if (const TextStyle* ts = doc.text_styles.get(p.text)) fresh.text_style = ts->handle;
                    *rows[row_count++] = std::move(fresh);
                }
                return true;
            default: break;
        }
        // Before the first code 7 there is no row to write to, so row codes go back to the record
        // loop.
        if (!r) return false;
        switch (c) {
            case 1: r->format_string = p.text; return true;
            case 140: take_real(p, r->text_height); return true;
            case 170:
                // Alignments run from 1 to 9; any other number, such as 0 or 12, becomes 5.
                if (const auto v = p.value.as_i16()) r->alignment = *v >= 1 && *v <= 9 ? *v : 5;
                return true;
            case 62: take_color_number(p, r->text_color); return true;
            case 63: take_color_number(p, r->fill_color); return true;
            case 420:
            case 421:
                // Replaces the whole colour, including one that 62 or 63 set before.
                if (const auto v = p.value.as_i32()) (c == 420 ? r->text_color : r->fill_color) = true_color(*v);
                return true;
            case 283: take_bool(p, r->fill_flag); return true;
            case 90: take_i32(p, r->value_data_type); return true;
            case 91: take_i32(p, r->value_unit_type); return true;
            default: break;
        }
        // The comma discards the helper's result and returns true: the pair counts as taken even
        // if its value was not usable.
        if (c >= 274 && c <= 279) return take_line_weight(p, row_border(*r, c - 274)->line_weight), true;
        if (c >= 284 && c <= 289) {
            // The border's invisibility flag, as the DWG record stores it:
            // not 0 hides the border.
            if (const auto v = p.value.as_int()) row_border(*r, c - 284)->visible = *v == 0;
            return true;
        }
        if (c >= 64 && c <= 69) return take_color_number(p, row_border(*r, c - 64)->color), true;
        if (c >= 422 && c <= 427) {
            if (const auto v = p.value.as_i32()) row_border(*r, c - 422)->color = true_color(*v);
            return true;
        }
        // Codes not known here, such as the object's handle, are left to the record loop.
        return false;
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(s));
}

constexpr DxfKindReader kTableStyleReaders[] = {
    {ObjectKind::TableStyle, read_table_style},
};

}  // namespace
}  // namespace dxf_table_styles

std::span<const DxfKindReader> table_style_readers() { return dxf_table_styles::kTableStyleReaders; }

}  // namespace tessark
