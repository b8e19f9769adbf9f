// The table entity (ACAD_TABLE, TABLE) in its flat DXF form: the table's
// own codes, then one run of pairs per cell, each opened by a 171 pair.
// The rows, columns and cells are put together once the record is read.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "io/dxf/reader/loop/kind_records.hpp"
#include "io/dxf/reader/objects/table_content_fields.hpp"

namespace tessark {

namespace table_entity_dxf {

// The subclass marker under which 92, 160 and 310 carry the entity's graphics. Under other markers
// 92 is a column count, a cell's flags or a value's size, and 310 is value data, so the marker
// decides where the pair goes.
constexpr std::string_view kEntityMarker = "AcDbEntity";

// A count: a 32-bit integer, 0 when it is not above 0.
std::uint64_t count_of(const DxfPair& p) {
    // An unreadable value counts as 0 too, and the early test for above 0 keeps a negative from
    // turning into a huge unsigned number: -5 gives 0, 7 gives 7.
    const auto i = p.value.as_i32();
    return i && *i > 0 ? static_cast<std::uint64_t>(*i) : 0;
}

// A value that does not read as a number leaves the field as it was, so an empty optional still
// means "not given" rather than 0.
void take_real_into(std::optional<double>& field, const DxfPair& p) {
    if (const auto d = p.value.as_double()) field = *d;
}

// Counts the set bits among the three that start at bit first. With flags 0x1800 and first 11 the
// shift leaves 0b011, so the result is 2; bits outside the three are masked off.
std::size_t bits_set(std::uint32_t flags, unsigned first) {
    return static_cast<std::size_t>(std::popcount((flags >> first) & 0x7u));
}

// The cell being read with the state of its run.
struct CellRun {
    TableCell cell;
    // Kept apart from the cell because both 91 and 177 set it, possibly before the cell has a
    // style; finish_cell moves it onto the style.
    std::uint32_t override_flags = 0;
    bool value_open = false;
    bool attribute_open = false;
    // Index into the attributes of the current content; it has a meaning only while attribute_open
    // is set.
    std::size_t attribute = 0;

    // Adds a content only when the cell has none, so the codes of one run all write to the same
    // content. Calling it has that side effect, which is why 300 and 302 test for an empty list
    // first.
    CellContent& content() {
        if (cell.contents.empty()) cell.contents.emplace_back();
        return cell.contents.back();
    }
    CellStyle& style() {
        if (!cell.cell_style) cell.cell_style.emplace();
        return *cell.cell_style;
    }
    // Value data are taken while the value's flags have neither bit 0 nor
    // bit 1 set.
    bool value_data_allowed() { return (content().value.flags & 0x3u) == 0; }
};

// --- the plain fields of a cell run ------------------------------------------------

bool run_edge_flags(const DxfPair& p, CellRun& r) {
    // Keeps the low byte alone: 0x0102 becomes 0x02. An unreadable value leaves the flags as they
    // were.
    if (const auto i = p.value.as_i16()) r.cell.edge_flags = static_cast<std::uint8_t>(*i & 0xFF);
    return true;
}
bool run_merged(const DxfPair& p, CellRun& r) { return take_i16(p, r.cell.merged_value), true; }
bool run_autofit(const DxfPair& p, CellRun& r) { return take_flag16(p, r.cell.autofit), true; }
bool run_column_span(const DxfPair& p, CellRun& r) { return take_i16(p, r.cell.merged_width), true; }
bool run_row_span(const DxfPair& p, CellRun& r) { return take_i16(p, r.cell.merged_height), true; }
bool run_overrides(const DxfPair& p, CellRun& r) { return take_i16(p, r.override_flags), true; }
bool run_virtual_edge(const DxfPair& p, CellRun& r) { return take_i16(p, r.cell.virtual_edge_flags), true; }
bool run_attribute_end(const DxfPair&, CellRun& r) { return r.attribute_open = false, true; }
bool run_block_scale(const DxfPair& p, CellRun& r) { return take_real(p, r.cell.block_scale), true; }
bool run_rotation(const DxfPair& p, CellRun& r) { return take_real(p, r.cell.rotation), true; }

// The style codes: each creates the cell's style on first use.
bool run_text_style(const DxfPair& p, CellRun& r) { return r.style().content_format.text_style_name = p.text, true; }
// The member pointer picks the field, so one function serves any colour of the style. The
// readability test comes before style() so that a bad pair does not leave an empty style behind,
// which finish_cell would treat as a real one.
template <auto M>
bool run_style_color(const DxfPair& p, CellRun& r) {
    if (p.value.as_i16()) r.style().*M = table_block_color(p);
    return true;
}
bool run_content_color(const DxfPair& p, CellRun& r) {
    if (p.value.as_i16()) r.style().content_format.content_color = table_block_color(p);
    return true;
}
template <auto Side>
bool run_border_color(const DxfPair& p, CellRun& r) {
    if (p.value.as_i16()) (r.style().*Side).color = table_block_color(p);
    return true;
}
template <auto Side>
bool run_border_weight(const DxfPair& p, CellRun& r) {
    // Goes through lineweight_from_number, unlike the table level's weight overrides, which keep
    // the number as a plain 16-bit value.
    if (const auto i = p.value.as_i16()) (r.style().*Side).line_weight = lineweight_from_number(*i);
    return true;
}
// A cell's border override stores 0 for a visible border.
template <auto Side>
bool run_border_visible(const DxfPair& p, CellRun& r) {
    if (const auto i = p.value.as_int()) (r.style().*Side).visible = *i == 0;
    return true;
}
bool run_fill(const DxfPair& p, CellRun& r) {
    if (const auto i = p.value.as_int()) r.style().background_fill = *i != 0;
    return true;
}
bool run_alignment(const DxfPair& p, CellRun& r) {
    if (const auto i = p.value.as_i16()) r.style().content_format.alignment = static_cast<std::uint32_t>(*i);
    return true;
}

using RR = Rows<CellRun>;
// The last digit names the border in all three groups: 9 is top, 5 right, 6 bottom and 8 left, for
// the colours (6x), the weights (27x) and the visibilities (28x). Codes with a second meaning
// inside a value or an attribute are handled in take_cell_code instead.
constexpr CodeRow<CellRun> kCellRunCodes[] = {
    RR::with(172, run_edge_flags),
    RR::with(173, run_merged),
    RR::with(174, run_autofit),
    RR::with(175, run_column_span),
    RR::with(176, run_row_span),
    RR::with(177, run_overrides),
    RR::with(178, run_virtual_edge),
    RR::with(179, run_attribute_end),
    RR::with(144, run_block_scale),
    RR::with(145, run_rotation),
    RR::with(7, run_text_style),
    RR::with(63, run_style_color<&CellStyle::background_color>),
    RR::with(64, run_content_color),
    RR::with(69, run_border_color<&CellStyle::border_top>),
    RR::with(65, run_border_color<&CellStyle::border_right>),
    RR::with(66, run_border_color<&CellStyle::border_bottom>),
    RR::with(68, run_border_color<&CellStyle::border_left>),
    RR::with(279, run_border_weight<&CellStyle::border_top>),
    RR::with(275, run_border_weight<&CellStyle::border_right>),
    RR::with(276, run_border_weight<&CellStyle::border_bottom>),
    RR::with(278, run_border_weight<&CellStyle::border_left>),
    RR::with(289, run_border_visible<&CellStyle::border_top>),
    RR::with(285, run_border_visible<&CellStyle::border_right>),
    RR::with(286, run_border_visible<&CellStyle::border_bottom>),
    RR::with(288, run_border_visible<&CellStyle::border_left>),
    RR::with(283, run_fill),
    RR::with(170, run_alignment),
};

// --- the value and content codes of a cell run --------------------------------------

void append_text(CellRun& r, const DxfPair& p, bool always) {
    CellContent& k = r.content();
    k.content_type = 1;
    if (!always && r.value_open && !r.value_data_allowed()) return;
    k.value.text += p.text;
    // Text implies a string only when no type was given; a type set earlier by a 90 pair stays.
    if (k.value.data_type == 0) k.value.data_type = k.value.raw_data_type = CadValue::kString;
}

// The codes an open value takes; false for the others.
bool take_value_code(const DxfPair& p, CellRun& r) {
    switch (p.code) {
        case 90:
            if (const auto i = p.value.as_i32()) {
                CadValue& v = r.content().value;
                // Both forms are kept: the number as read, and the type it maps to. The unit type
                // below follows the same pattern.
                v.raw_data_type = static_cast<std::uint32_t>(*i);
                v.data_type = known_value_data_type(*i);
            }
            return true;
        case 94:
            if (const auto i = p.value.as_i32()) {
                CadValue& v = r.content().value;
                v.raw_unit_type = static_cast<std::uint32_t>(*i);
                v.unit_type = known_value_unit_type(*i);
            }
            return true;
        case 93:
            if (const auto i = p.value.as_i32()) r.content().value.flags = static_cast<std::uint32_t>(*i);
            return true;
        case 92:
            if (const auto i = p.value.as_i32()) r.content().value.data_size = *i;
            return true;
        case 91:
            // 91 and 140 write the same number field, one from an integer and one from a real, so
            // the later pair wins.
            if (const auto i = p.value.as_i32())
                if (r.value_data_allowed()) r.content().value.number = static_cast<double>(*i);
            return true;
        case 140:
            if (const auto d = p.value.as_double())
                if (r.value_data_allowed()) r.content().value.number = *d;
            return true;
        case 11:
        case 21:
        case 31:
            if (const auto d = p.value.as_double()) {
                if (r.value_data_allowed()) {
                    Vector3& pt = r.content().value.point;
                    (p.code == 11 ? pt.x : p.code == 21 ? pt.y : pt.z) = *d;
                }
            }
            return true;
        case 302:
            // The raw unit type is tested when the string arrives, so a 94 pair must come before
            // the 302 it is meant to affect.
            if (!r.cell.contents.empty() && r.content().value.raw_unit_type != 12)
                r.content().value.value_string = p.text;
            return true;
        case 310:
            // Bytes are added to those already there, so data split over several 310 pairs ends up
            // as one run in record order.
            if (r.value_data_allowed()) append_hex_bytes(r.content().value.date_bytes, p.text);
            return true;
        case 330:
            r.content();
            if (const auto h = try_parse_hex_handle(p.text)) r.content().value.handle = *h;
            return true;
        default: return false;
    }
}

// Every code of a cell run but those the table level always takes.
void take_cell_code(const DxfPair& p, CellRun& r) {
    // The open value has first claim on a pair. 140 is the value's number while it is open and the
    // text height once 304 has closed it; 91 and 92 change meaning in the same way.
    if (r.value_open && take_value_code(p, r)) return;
    switch (p.code) {
        case 140:
            if (const auto d = p.value.as_double()) r.style().content_format.text_height = *d;
            return;
        case 91:
            take_i32(p, r.override_flags);
            return;
        case 92:
            take_i32(p, r.cell.flags);
            return;
        case 1: append_text(r, p, false); return;
        case 2: append_text(r, p, true); return;
        case 301: {
            CellContent& k = r.content();
            k.content_type = 1;
            // Starts from a fresh value so nothing of an earlier one in this run shows through. It
            // also drops text already gathered from 1 or 2 pairs, since that text is stored in the
            // value.
            k.value = CadValue{};
            r.value_open = true;
            return;
        }
        case 304: r.value_open = false; return;
        case 300:
            if (!r.cell.contents.empty()) {
                CellContent& k = r.content();
                // An open attribute gets the text; otherwise 300 is the value's format string. The
                // attribute is closed afterwards in either case, so a second 300 goes to the
                // format string.
                if (r.attribute_open) {
                    if (r.attribute < k.attributes.size()) k.attributes[r.attribute].text = p.text;
                } else {
                    k.value.format_string = p.text;
                }
            }
            r.attribute_open = false;
            return;
        case 331: {
            CellContent& k = r.content();
            if (const auto h = try_parse_hex_handle(p.text)) {
                // The size is read before the push, so the attributes are numbered from 0 in the
                // order read: the first gets 0, the second 1.
                k.attributes.push_back(CellAttribute{{}, *h, static_cast<std::int32_t>(k.attributes.size())});
                r.attribute = k.attributes.size() - 1;
                r.attribute_open = true;
            }
            return;
        }
        case 340: {
            CellContent& k = r.content();
            if (const auto h = try_parse_hex_handle(p.text)) {
                // A zero handle means no block: it clears the field, yet the content still becomes
                // a block content. finish_cell then finds no handle to copy.
                if (*h != 0) k.block_handle = *h;
                else k.block_handle.reset();
                k.content_type = 4;
            }
            return;
        }
        case 344: {
            CellContent& k = r.content();
            if (const auto h = try_parse_hex_handle(p.text)) {
                if (*h != 0) k.field_handle = *h;
                else k.field_handle.reset();
                k.content_type = 2;
            }
            return;
        }
        default: take_by_table<CellRun>(kCellRunCodes, p, r, {}, false); return;
    }
}

// A finished run as the cell of the older form keeps it: the override
// flags on its style, and the block or field handle of its content.
TableCell finish_cell(CellRun&& r) {
    TableCell cell = std::move(r.cell);
    // Non-zero flags need a style to sit on, so one is made for them. A cell with neither style
    // nor flags stays without a style.
    if (cell.cell_style || r.override_flags != 0) {
        if (!cell.cell_style) cell.cell_style.emplace();
        cell.cell_style->property_override_flags = r.override_flags;
    }
    // The handle is copied only where it matches the content's final type, so a block handle left
    // behind by a later switch to a field is not used.
    for (const CellContent& k : cell.contents) {
        if (k.content_type == 4 && k.block_handle) cell.cell_handle = k.block_handle;
        if (k.content_type == 2 && k.field_handle) cell.cell_handle = k.field_handle;
    }
    return cell;
}

// --- the table level ----------------------------------------------------------------

struct TableRead {
    TableEntity e = new_table_cell_grid(0, 0);
    PointAccumulator insertion, direction, normal;
    std::vector<double> heights, widths;
    std::uint64_t row_count = 0, column_count = 0;
    std::int64_t graphics_count = 0;
    bool graphics_seen = false;
    std::vector<std::uint8_t> graphics;
    std::vector<TableCell> cells;
    std::optional<CellRun> run;
};

void start_cell(TableRead& s, const DxfPair& p) {
    // The previous run must be stored first, because emplace below destroys it. No pair closes a
    // cell; the next 171 or the end of the record does.
    if (s.run) s.cells.push_back(finish_cell(std::move(*s.run)));
    CellRun& r = s.run.emplace();
    const std::int16_t kind = p.value.as_i16().value_or(1);
    // Any kind but 2 is read as 1, while the number itself is kept: a 171 of 3 gives type 1 with 3
    // stored. An unreadable kind counts as 1.
    r.cell.cell_type = kind == 2 ? 2 : 1;
    r.cell.raw_cell_type.stored = kind;
}

// The colour of 63 and 64: a table override list while it wants entries,
// else the border colour overrides.
void override_color(TableRead& s, const DxfPair& p, unsigned first_bit, std::vector<Color> TableOverrides::*list) {
    const auto i = p.value.as_i16();
    if (!i) return;
    const Color c = color_from_index(*i);
    // The flags say how many entries the list expects. With 0x1800 and first bit 11 that is two,
    // so the first two 63 pairs go to the fill colours and a third falls through to the border
    // colours.
    if (auto& o = s.e.table_overrides; o && ((*o).*list).size() < bits_set(o->override_flags, first_bit)) {
        ((*o).*list).push_back(c);
        return;
    }
    if (s.e.border_color_overrides) s.e.border_color_overrides->values.push_back(c);
}

template <typename T>
void border_overrides(std::optional<BorderOverrides<T>>& list, bool& has, const DxfPair& p) {
    const auto i = p.value.as_i32();
    if (!i) return;
    // A non-zero flag word starts an empty list and drops the values gathered so far; zero removes
    // the list. Values are accepted only while a list exists, so 94, 95 and 96 must come before
    // theirs.
    has = *i != 0;
    if (*i == 0) list.reset();
    else list = BorderOverrides<T>{static_cast<std::uint32_t>(*i), {}};
}

// The table level's codes; false for those the loop and the common codes
// take.
bool take_table_code(TableRead& s, const DxfPair& p) {
    TableEntity& e = s.e;
    auto& o = e.table_overrides;
    switch (p.code) {
        case 2: e.block_name = p.text; return true;
        case 7:
            if (o) o->row_text_style_names.push_back(p.text);
            return true;
        case 40:
            if (o) take_real_into(o->horizontal_cell_margin, p);
            return true;
        case 41:
            if (o) take_real_into(o->vertical_cell_margin, p);
            return true;
        case 63: override_color(s, p, 11, &TableOverrides::row_fill_colors); return true;
        case 64: override_color(s, p, 5, &TableOverrides::row_text_colors); return true;
        case 65:
        // These share the list that 63 and 64 fall back to, and the code itself is not stored, so
        // the order in the record is the only thing that tells the borders apart.
        case 66:
        case 68:
        case 69:
            if (const auto i = p.value.as_i16(); i && e.border_color_overrides)
                e.border_color_overrides->values.push_back(color_from_index(*i));
            return true;
        case 67: return true;
        case 70:
            if (const auto i = p.value.as_i16(); i && o) o->flow_direction = static_cast<std::uint16_t>(*i);
            return true;
        case 90: take_i32(p, e.table_value_flag); return true;
        case 91: s.row_count = count_of(p); return true;
        case 92: s.column_count = count_of(p); return true;
        case 93:
            if (const auto i = p.value.as_i32()) {
                e.has_table_overrides = *i != 0;
                if (*i == 0) o.reset();
                else {
                    o.emplace();
                    o->override_flags = static_cast<std::uint32_t>(*i);
                }
            }
            return true;
        case 94: border_overrides(e.border_color_overrides, e.has_border_color_overrides, p); return true;
        case 95: border_overrides(e.border_line_weight_overrides, e.has_border_line_weight_overrides, p); return true;
        case 96: border_overrides(e.border_visibility_overrides, e.has_border_visibility_overrides, p); return true;
        case 140:
            if (const auto d = p.value.as_double(); d && o) o->row_text_heights.push_back(*d);
            return true;
        case 170:
            if (const auto i = p.value.as_i16(); i && o) o->row_alignments.push_back(static_cast<std::uint16_t>(*i));
            return true;
        case 274: case 275: case 276: case 277: case 278: case 279:
            if (const auto i = p.value.as_i16(); i && e.border_line_weight_overrides)
                e.border_line_weight_overrides->values.push_back(static_cast<std::uint16_t>(*i));
            return true;
        case 280:
            // The meaning depends on order: before a non-zero 93 it is the data version, after it
            // the suppressed-title flag.
            if (o) {
                if (const auto i = p.value.as_int()) o->title_suppressed = *i != 0;
            } else if (const auto i = p.value.as_i16()) {
                e.data_version = static_cast<std::uint16_t>(*i);
            }
            return true;
        case 281:
            if (const auto i = p.value.as_int(); i && o) o->header_suppressed = *i != 0;
            return true;
        case 283:
            if (const auto i = p.value.as_int(); i && o) o->row_fill_none.push_back(*i != 0);
            return true;
        case 284: case 285: case 286: case 287: case 288: case 289:
            if (const auto i = p.value.as_int(); i && e.border_visibility_overrides)
                e.border_visibility_overrides->values.push_back(*i != 0 ? 1 : 0);
            return true;
        case 343: take_optional_handle(p, e.block_record_handle); return true;
        case 1: case 144: case 145: case 172: case 173: case 174: case 175: case 176: case 177: case 178:
        case 179: case 300: case 301: case 302: case 304: case 331: case 340: case 344:
            return true;  // cell codes outside a cell
        default: return false;
    }
}

// The codes the table level takes in every state; false for the others.
bool take_always_code(TableRead& s, const DxfPair& p, std::string_view marker) {
    switch (p.code) {
        case 10: case 20: case 30: add_coordinate(s.insertion, p); return true;
        case 210: case 220: case 230: add_coordinate(s.normal, p); return true;
        case 11: case 21: case 31:
            // In an open value 11, 21 and 31 are its point; anywhere else they are the table's
            // horizontal direction.
            if (s.run && s.run->value_open) return false;
            add_coordinate(s.direction, p);
            return true;
        case 92: case 160:
            if (marker != kEntityMarker) return false;
            // Clamped at 0, also when unreadable, because the count is later converted to an
            // unsigned size.
            s.graphics_count = std::max<std::int64_t>(p.value.as_int().value_or(0), 0);
            return true;
        case 310:
            if (marker != kEntityMarker) return false;
            s.graphics_seen = true;
            append_hex_bytes(s.graphics, p.text);
            return true;
        case 141:
            if (const auto d = p.value.as_double()) s.heights.push_back(*d);
            return true;
        case 142:
            if (const auto d = p.value.as_double()) s.widths.push_back(*d);
            return true;
        case 171: start_cell(s, p); return true;
        case 342: take_optional_handle(p, s.e.table_style_handle); return true;
        default: return false;
    }
}

// Rows, columns and cells from what the record gave. Rows come from the
// heights given and, past them, from the cells given, up to the row count:
// the count alone makes no row.
void assemble(TableRead& s) {
    TableEntity& e = s.e;
    // The last cell has no following 171 to close it, so it is stored here.
    if (s.run) s.cells.push_back(finish_cell(std::move(*s.run)));
    s.run.reset();
    for (double w : s.widths) {
        TableColumn& c = e.columns.emplace_back();
        c.width = w;
    }
    // Without a column count the number of widths decides how cells split into rows. Widths alone
    // create column entries: a count of 4 with two widths gives two columns but rows of four
    // cells.
    const std::uint64_t columns = s.column_count != 0 ? s.column_count : e.columns.size();
    std::uint64_t rows = s.heights.size();
    if (columns != 0 && s.row_count > rows) {
        // Rounds up so a partly filled row counts. With 2 heights, a row count of 5, 3 columns and
        // 10 cells this is 4, so the table gets 4 rows, the last two with height 0. A huge row
        // count therefore cannot force a huge allocation.
        const std::uint64_t rows_of_cells = (s.cells.size() + columns - 1) / columns;
        rows = std::max<std::uint64_t>(rows, std::min<std::uint64_t>(s.row_count, rows_of_cells));
    }
    for (std::uint64_t i = 0; i < rows; ++i) {
        TableRow& r = e.rows.emplace_back();
        r.height = i < s.heights.size() ? s.heights[i] : 0.0;
    }
    if (e.rows.empty()) return;
    for (std::size_t i = 0; i < s.cells.size(); ++i) {
        // Cells are stored row by row: with 3 columns, cell 9 goes to row 3. Without any column
        // number they all go to row 0. Cells past the last row are dropped.
        const std::uint64_t row = columns != 0 ? i / columns : 0;
        if (row < e.rows.size()) e.rows[row].cells.push_back(std::move(s.cells[i]));
    }
}

}  // namespace table_entity_dxf


EntityResult read_table_record(DxfPairReader& r) {
    using namespace table_entity_dxf;
    TableRead s;
    RecordState state;
    const RecordLoopOptions options{};
    auto st = read_record(
        r, options, state,
        [&](const DxfPair& p) -> Result<bool> {
            // Declined up front because take_cell_code accepts whatever it is given: once a cell
            // is open, a marker, layer or extended data pair would otherwise vanish into it.
            if (p.code == 100 || p.code == 8 || p.code == 1001) return false;
            // state.marker is read anew for each pair, since the read loop shares state with this
            // function.
            if (take_always_code(s, p, state.marker)) return true;
            if (s.run) {
                take_cell_code(p, *s.run);
                return true;
            }
            return take_table_code(s, p);
        },
        [&](const DxfPair& p) { return take_entity_common_code(r, p, s.e.common, options); });
    apply_record_state(std::move(state), s.e.common);
    if (!st) return fail(st.error());
    // Must follow the error check and come before the entity is moved out, as it builds the rows
    // and columns in place inside s.e.
    assemble(s);
    TableEntity& e = s.e;
    // A point with no coordinates in the record falls back to the value the entity already holds.
    e.insertion_point = s.insertion.point_or(e.insertion_point);
    e.horizontal_direction = s.direction.point_or(e.horizontal_direction);
    e.normal = s.normal.point_or(e.normal);
    if (s.graphics_count > 0 || s.graphics_seen) {
        if (static_cast<std::uint64_t>(s.graphics_count) <= s.graphics.size())
            s.graphics.resize(static_cast<std::size_t>(s.graphics_count));
        e.common.set_graphics(std::move(s.graphics));
    }
    return std::optional<EntityType>(EntityType(std::move(e)));
}

}  // namespace tessark
