/*
 * Reads, writes and visits table styles, cell styles and content formats through templates that
 * list each record's fields once and branch on the codec only where the directions differ. Named
 * cell styles hold their borders as a plain list; the anonymous cell style of table content
 * spreads them over four side members and a list of extras, and remembers the stored order when it
 * is unusual. A table style takes one of two layouts by version, and its first row style and table
 * cell style are converted into each other to bridge them. The public bodies at the end only pick
 * the template for their type.
 */
#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/objects/table_styles.hpp"

#include <bit>

#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

namespace {


// One entry for each of the edge flags 1, 2, 4, 8, 16 and 32.
constexpr std::size_t kMaxNamedBorders = 6;
constexpr std::size_t kMaxCellStyles = 64;

template <class C, class V>
void border_type_bl(C& c, V& type) {
    std::int32_t raw = type;
    c.bl(raw);
    // Only 2 survives as itself: a stored 0 or 7 reads as 1.
    if constexpr (C::kReading) type = raw == 2 ? 2 : 1;
}

// Shared by named cell styles, anonymous cell styles and cell contents, so a change in field order
// here changes all three records.
template <class C, class F>
void content_format_fields(C& c, F& f) {
    c.bl(f.property_override_flags);
    c.bl(f.property_flags);
    c.bl(f.value_data_type);
    c.bl(f.value_unit_type);
    c.t(f.value_format_string);
    c.bd(f.rotation);
    c.bd(f.block_scale);
    c.bl(f.alignment);
    full_cmc(c, f.content_color);
    c.h(f.text_style, 5, kNamesKeptRecord);
    c.bd(f.text_height);
}

template <class C, class B>
void named_border_fields(C& c, B& b) {
    c.bl(b.edge_flags);
    // An entry without edges ends after this word, in both directions.
    if (b.edge_flags == 0) return;
    c.bl(b.property_overrides);
    border_type_bl(c, b.border_type);
    full_cmc(c, b.color);
    lineweight_bl(c, b.line_weight);
    c.h(b.line_type, 5, kNamesKeptRecord);
    flag_bl(c, b.visible, true);
    c.bd(b.double_line_spacing);
}

template <class C, class S>
void named_cell_style_fields(C& c, S& s) {
    c.bl(s.style_type);
    c.bs(s.data_flags);
    if (s.data_flags != 0) {
        c.bl(s.property_override_flags);
        c.bl(s.merge_flags);
        full_cmc(c, s.background_color);
        c.bl(s.content_layout);
        content_format_fields(c, s.content_format);
        c.bs(s.margin_override_flags);
        // Any nonzero word brings the six margins here, while the anonymous form tests bit 0
        // alone: flags of 2 are followed by margins in this form and by none in that one.
        if (s.margin_override_flags != 0) {
            c.bd(s.margin_vertical);
            c.bd(s.margin_horizontal);
            c.bd(s.margin_bottom);
            c.bd(s.margin_right);
            c.bd(s.spacing_horizontal);
            c.bd(s.spacing_vertical);
        }
        // An entry can be as short as its edge word, so 2 bits is the least a stored count is
        // checked against. When writing, the size is cut to six before the count goes out, so the
        // count and the entries that follow agree.
        const std::size_t n = capped<C>(c.count_bl(std::min(s.borders.size(), kMaxNamedBorders), 2), kMaxNamedBorders);
        c.items(s.borders, n, [&](auto& b) { named_border_fields(c, b); });
    }
    c.bl(s.style_id);
    c.bl(s.style_class);
    c.t(s.name);
}

// --- the anonymous cell style of table content ------------------------------

constexpr std::size_t kMaxCellBorders = 100000;

// Reading and writing both use this test to decide whether border fields follow an edge word, so
// the two must share it. Values such as 0, 3 or 64 are no single edge.
bool is_single_edge(std::uint32_t edge) {
    return edge == 1 || edge == 2 || edge == 4 || edge == 8 || edge == 16 || edge == 32;
}

// The low byte counts only from 2 to 5, and anything else is type 1: 0x10003 gives 3, while 0 and
// 9 both give 1.
std::uint8_t style_type_of_word(std::uint32_t word) {
    const std::uint32_t b = word & 0xFFu;
    return b >= 2 && b <= 5 ? static_cast<std::uint8_t>(b) : 1;
}

// The edge word is not part of these fields: the caller handles it first, because some entries
// consist of that word alone.
template <class C, class B>
void cell_border_fields(C& c, B& b) {
    c.bl(b.property_overrides);
    border_type_bl(c, b.border_type);
    full_cmc(c, b.color);
    lineweight_bl(c, b.line_weight);
    c.h(b.line_type, 5, kNamesKeptRecord);
    flag_bl(c, b.visible);
    c.bd(b.double_line_spacing);
}

// The edge flags in the order a style's borders are written when nothing
// else is known: the four sides its edge mask names, then the extra ones.
std::vector<std::uint32_t> canonical_border_order(const CellStyle& s) {
    std::vector<std::uint32_t> order;
    for (std::uint32_t edge : {1u, 2u, 4u, 8u})
        if (s.edge_mask & edge) order.push_back(edge);
    // Extras keep the order they are held in, which the writer relies on when it matches them by
    // position.
    for (const auto& [edge, b] : s.extra_borders) order.push_back(edge);
    return order;
}

// The stored order, while it still names the borders the style holds.
std::vector<std::uint32_t> border_order_for_writing(const CellStyle& s) {
    // An empty order means the canonical one, as read_cell_borders leaves it. Otherwise the sides
    // are compared as a mask, the extras as a sequence, and words that are no single edge are
    // passed over so they do not spoil the match. With the order 4, 1, 16 the sides give 5; if the
    // model then drops edge 4 from its mask, 5 no longer equals 1 and the canonical order is used.
    if (s.border_order.empty()) return canonical_border_order(s);
    std::uint32_t sides = 0;
    std::vector<std::uint32_t> extras;
    for (std::uint32_t edge : s.border_order) {
        if (edge == 16 || edge == 32) extras.push_back(edge);
        else if (is_single_edge(edge)) sides |= edge;
    }
    std::vector<std::uint32_t> held;
    for (const auto& [edge, b] : s.extra_borders) held.push_back(edge);
    // Only the low four bits are compared, since reading also sets 16 and 32 in the mask and those
    // edges are checked through the extras.
    if (sides != (s.edge_mask & 0xFu) || extras != held) return canonical_border_order(s);
    return s.border_order;
}

// Null stands for an edge without a side member, which callers take as one of the extra borders.
CellBorder* side_border(CellStyle& s, std::uint32_t edge) {
    switch (edge) {
        case 1: return &s.border_top;
        case 2: return &s.border_right;
        case 4: return &s.border_bottom;
        case 8: return &s.border_left;
        default: return nullptr;
    }
}
const CellBorder* side_border(const CellStyle& s, std::uint32_t edge) {
    // The cast only lets both overloads share one switch; nothing is modified and the result is
    // const again.
    return side_border(const_cast<CellStyle&>(s), edge);
}

void read_cell_borders(RecordReadCodec& c, CellStyle& s) {
    const std::size_t n = std::min(c.count_bl(0, 2), kMaxCellBorders);
    std::vector<std::uint32_t> order;
    order.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t edge = 0;
        c.bl(edge);
        // Recorded before the test below, so that a bare word still has its place when the order
        // is written again.
        order.push_back(edge);
        // An entry whose flag is no single edge is that flag alone.
        if (!is_single_edge(edge)) continue;
        s.edge_mask |= edge;
        CellBorder b;
        cell_border_fields(c, b);
        // A side met twice keeps its last entry, whereas a repeated 16 or 32 is appended each
        // time.
        if (CellBorder* side = side_border(s, edge))
            *side = b;
        else
            s.extra_borders.emplace_back(edge, b);
    }
    // Only an unusual order is kept: 1, 2, 4, 8, 16 leaves border_order empty, while 2, 1 is
    // stored. A word such as 3 never appears in the canonical order, so its presence also keeps
    // the stored one.
    if (order != canonical_border_order(s)) s.border_order = std::move(order);
}

void write_cell_borders(RecordWriteCodec& c, const CellStyle& s) {
    const std::vector<std::uint32_t> order = border_order_for_writing(s);
    c.count_bl(order.size(), 0);
    // Counts the inner edges written so far: the first 16 or 32 in the order takes the first extra
    // border, the next one the second. This holds because the chosen order lists the extras in the
    // sequence they are held.
    std::size_t extra = 0;
    for (std::uint32_t edge : order) {
        c.bl(edge);
        if (!is_single_edge(edge)) continue;
        if (const CellBorder* side = side_border(s, edge)) {
            cell_border_fields(c, *side);
        } else {
            const CellBorder none;
            // A single edge must be followed by its fields, so default ones stand in if no extra
            // is left.
            cell_border_fields(c, extra < s.extra_borders.size() ? s.extra_borders[extra++].second : none);
        }
    }
}

// A table format: absent when its type word and data flags are 0, only its
// type when the data flags alone are 0; the style type from the
// low byte of its word, the background filled unless it is by block, the
// margins present when bit 0 of their flags is set.
template <class C, class S>
void table_cell_style_fields(C& c, S& s) {
    std::uint32_t type_word = 0;
    std::uint16_t data_flags = 0;
    if constexpr (!C::kReading) {
        if (s) {
            // The raw word is repeated only while it still maps to the model's type. Read as
            // 0x10003, type 3 is written as 0x10003 again; once the type is set to 4, plain 4 is
            // written.
            type_word = s->raw_style_type && style_type_of_word(*s->raw_style_type) == s->style_type
                            ? *s->raw_style_type
                            : s->style_type;
            data_flags = s->raw_data_flags.value_or(1);
        }
    }
    // Both words are present even for an absent style, which is written as two zeros.
    c.bl(type_word);
    c.bs(data_flags);
    if constexpr (C::kReading) {
        // A format without data is absent; one whose type word is set keeps
        // that word, as a style whose stored data flags are 0.
        if (data_flags == 0 && type_word == 0) {
            s.reset();
            return;
        }
        s.emplace();
        s->style_type = style_type_of_word(type_word);
        // A type word of 0 with data flags set becomes type 1 and keeps 0 here, so writing gives
        // back 0 and not 1.
        if (type_word != s->style_type) s->raw_style_type = type_word;
        if (data_flags != 1) s->raw_data_flags = data_flags;
    }
    // This also catches an absent style on writing, whose data flags stayed 0, so the dereference
    // below has a value.
    if (data_flags == 0) return;
    auto& k = *s;
    c.bl(k.property_override_flags);
    c.bl(k.merge_flags);
    full_cmc(c, k.background_color);
    // Derived on reading only, as the record stores just the colour.
    if constexpr (C::kReading) k.background_fill = !(k.background_color == Color::by_block());
    c.bl(k.content_layout);
    content_format_fields(c, k.content_format);
    c.bs(k.margin_override_flags);
    if (k.margin_override_flags & 1u) {
        c.bd(k.margin_vertical);
        c.bd(k.margin_horizontal);
        c.bd(k.margin_bottom);
        c.bd(k.margin_right);
        c.bd(k.spacing_horizontal);
        c.bd(k.spacing_vertical);
    }
    // Borders need separate routines because reading sorts the entries into members and writing
    // has to rebuild their order.
    if constexpr (C::kReading)
        read_cell_borders(c, k);
    else
        write_cell_borders(c, k);
}

template <class C, class B>
void row_border_fields(C& c, B& b) {
    lineweight_bs(c, b.line_weight);
    flag_bit(c, b.visible, true);
    full_cmc(c, b.color);
}

template <class C, class R>
void row_style_fields(C& c, R& r) {
    c.h(r.text_style, 5, kNamesKeptRecord);
    c.bd(r.text_height);
    std::int16_t alignment = r.alignment;
    c.bs(alignment);
    // Values outside 1 to 9 become 5 on reading, so 0 and 10 both give 5.
    if constexpr (C::kReading) r.alignment = alignment >= 1 && alignment <= 9 ? alignment : 5;
    full_cmc(c, r.text_color);
    full_cmc(c, r.fill_color);
    c.b(r.fill_flag);
    // This list is the stored order, which is not the ascending edge order cell styles use.
    for (auto* b : {&r.border_top, &r.border_inside_horizontal, &r.border_bottom, &r.border_left,
                    &r.border_inside_vertical, &r.border_right})
        row_border_fields(c, *b);
    // Other families end the row style with its borders, and reading then leaves these three
    // members at the default style's values.
    if (c.ctx().family == FormatFamily::AC21) {
        c.bl(r.value_data_type);
        c.bl(r.value_unit_type);
        c.t(r.format_string);
    }
}

// The first row style as the table's cell style describes it.
void fill_first_row(TableStyle& s) {
    // The table cell style must be set, and already read, before this is called.
    const NamedCellStyle& cs = *s.table_cell_style;
    s.horizontal_margin = cs.margin_horizontal;
    s.vertical_margin = cs.margin_vertical;
    RowStyle& r = s.first_row_style;
    const ContentFormat& f = cs.content_format;
    r.format_string = f.value_format_string;
    r.alignment = f.alignment >= 1 && f.alignment <= 9 ? static_cast<std::int16_t>(f.alignment) : 5;
    r.text_color = f.content_color;
    r.text_style = f.text_style;
    r.text_height = f.text_height;
    r.value_data_type = f.value_data_type;
    r.value_unit_type = f.value_unit_type;
    r.fill_color = cs.background_color;
    r.fill_flag = cs.data_flags != 0;
    for (const NamedBorder& b : cs.borders) {
        RowBorder* to = nullptr;
        // The same edge numbers as in table_cell_style_from_rows. An entry with 0 or several edges
        // combined matches no member and is skipped, and a row border that no entry names keeps
        // what it held.
        switch (b.edge_flags) {
            case 1: to = &r.border_top; break;
            case 16: to = &r.border_inside_horizontal; break;
            case 4: to = &r.border_bottom; break;
            case 8: to = &r.border_left; break;
            case 32: to = &r.border_inside_vertical; break;
            case 2: to = &r.border_right; break;
            default: break;
        }
        if (!to) continue;
        to->double_line_spacing = b.double_line_spacing;
        to->line_weight = b.line_weight;
        to->color = b.color;
        to->property_overrides = b.property_overrides;
        to->border_type = b.border_type;
        to->visible = b.visible;
    }
}

template <class C, class S>
void table_style_fields(C& c, S& s) {
    if (!c.ctx().r2010_plus()) {
        c.t(s.description);
        std::int16_t flow = s.flow_bottom_up ? 1 : 0;
        c.bs(flow);
        // Only 1 means bottom up; a stored 2 reads as false.
        if constexpr (C::kReading) s.flow_bottom_up = flow == 1;
        c.bs(s.style_flags);
        c.bd(s.horizontal_margin);
        c.bd(s.vertical_margin);
        c.b(s.title_suppressed);
        c.b(s.header_suppressed);
        row_style_fields(c, s.first_row_style);
        row_style_fields(c, s.second_row_style);
        row_style_fields(c, s.third_row_style);
        return;
    }
    c.rc(s.style_version);
    c.t(s.description);
    c.bl(s.style_word_1);
    c.bl(s.style_word_2);
    c.h(s.style_handle, 3);
    if constexpr (C::kReading) {
        s.table_cell_style.emplace();
        named_cell_style_fields(c, *s.table_cell_style);
        // Has to follow the read above, since it copies from the cell style just filled.
        fill_first_row(s);
    } else if constexpr (C::kVisiting) {
        // A visit goes through the handles the model itself holds, so no cell style is built from
        // the rows here.
        if (s.table_cell_style) named_cell_style_fields(c, *s.table_cell_style);
    } else {
        // An older table style stands for its cell style by its rows.
        named_cell_style_fields(c, s.table_cell_style ? *s.table_cell_style : table_cell_style_from_rows(s));
    }
    const std::size_t n = capped<C>(c.count_bl(s.cell_styles.size(), 2 + 2), kMaxCellStyles);
    c.items(s.cell_styles, n, [&](auto& entry) {
        c.bl(entry.first);
        named_cell_style_fields(c, entry.second);
    });
}

}  // namespace

NamedCellStyle table_cell_style_from_rows(const TableStyle& s) {
    const RowStyle& r = s.first_row_style;
    NamedCellStyle cs;
    cs.style_type = 5;
    // Must not be 0, or named_cell_style_fields would leave out the whole look set below; the
    // margin flags further down guard the margins in the same way.
    cs.data_flags = 1;
    cs.background_color = r.fill_color;
    cs.content_layout = 1;
    cs.content_format.property_override_flags = 0;
    cs.content_format.property_flags = 0;
    cs.content_format.value_data_type = r.value_data_type;
    cs.content_format.value_unit_type = r.value_unit_type;
    cs.content_format.value_format_string = r.format_string;
    cs.content_format.rotation = 0.0;
    cs.content_format.block_scale = 1.0;
    cs.content_format.alignment = static_cast<std::uint32_t>(r.alignment);
    cs.content_format.content_color = r.text_color;
    cs.content_format.text_style = r.text_style;
    cs.content_format.text_height = r.text_height;
    cs.margin_override_flags = 1;
    cs.margin_vertical = s.vertical_margin;
    cs.margin_horizontal = s.horizontal_margin;
    // A table style has one margin for each direction, so bottom repeats the vertical one and
    // right the horizontal one.
    cs.margin_bottom = s.vertical_margin;
    cs.margin_right = s.horizontal_margin;
    // Spacing is three times the margin: a horizontal margin of 0.5 gives 1.5.
    cs.spacing_horizontal = 3 * s.horizontal_margin;
    cs.spacing_vertical = 3 * s.vertical_margin;
    const std::pair<std::uint32_t, const RowBorder*> borders[] = {
        {1, &r.border_top},  {2, &r.border_right},           {4, &r.border_bottom},
        {8, &r.border_left}, {16, &r.border_inside_horizontal}, {32, &r.border_inside_vertical}};
    // Yields exactly six borders, each with a single edge, which just fits the limit on writing.
    for (const auto& [edge, b] : borders) {
        NamedBorder nb;
        nb.edge_flags = edge;
        nb.property_overrides = b->property_overrides;
        nb.border_type = b->border_type;
        nb.color = b->color;
        nb.line_weight = b->line_weight;
        nb.visible = b->visible;
        nb.double_line_spacing = b->double_line_spacing;
        cs.borders.push_back(nb);
    }
    cs.style_id = 4;
    cs.style_class = 2;
    cs.name = "Table";
    return cs;
}

void read_body(RecordReadCodec& c, std::optional<CellStyle>& s) { table_cell_style_fields(c, s); }
void write_body(RecordWriteCodec& c, const std::optional<CellStyle>& s) { table_cell_style_fields(c, s); }
void read_body(RecordReadCodec& c, ContentFormat& f) { content_format_fields(c, f); }
void write_body(RecordWriteCodec& c, const ContentFormat& f) { content_format_fields(c, f); }
void read_body(RecordReadCodec& c, NamedCellStyle& s) { named_cell_style_fields(c, s); }
void write_body(RecordWriteCodec& c, const NamedCellStyle& s) { named_cell_style_fields(c, s); }
void read_body(RecordReadCodec& c, TableStyle& s) {
    // Each version stores only part of the model, so reading starts from a default style: from
    // AC1024 the second and third row styles, for example, stay as set here. It also clears
    // whatever the object held before.
    s = default_table_style("");
    table_style_fields(c, s);
}
void write_body(RecordWriteCodec& c, const TableStyle& s) { table_style_fields(c, s); }
void visit_body(RecordHandleCodec& c, TableStyle& s) { table_style_fields(c, s); }

}  // namespace tessark
