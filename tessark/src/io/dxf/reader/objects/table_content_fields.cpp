// The nested table blocks: one reader per block shape, each a code table
// over the block's pairs beside the marker words that open and close the
// blocks inside it.
#include "io/dxf/reader/objects/table_content_fields.hpp"

#include <array>
#include <span>
#include <string_view>

#include "io/dxf/reader/loop/record_codes.hpp"
#include "io/dxf/reader/loop/record_loop.hpp"

namespace tessark {

namespace table_blocks {

// --- value rules -------------------------------------------------------------

// An integer field: the value when it is a 32-bit integer, else 0.
template <typename I>
bool int_or_zero(const DxfPair& p, I& field) {
    // Writing the 0 matters: a bad value replaces what the field held before instead of leaving
    // it. With an unsigned field a negative value keeps its bit pattern, so -1 becomes 0xFFFFFFFF.
    field = static_cast<I>(p.value.as_i32().value_or(0));
    return true;
}
// A real field: the value when it is a real, else 0.
inline bool real_or_zero(const DxfPair& p, double& field) {
    field = p.value.as_double().value_or(0.0);
    return true;
}
inline bool real_if_real(const DxfPair& p, double& field) { return take_real(p, field); }
inline bool block_color(const DxfPair& p, Color& field) {
    field = table_block_color(p);
    return true;
}
inline bool text_of(const DxfPair& p, std::string& field) { return field = p.text, true; }
// A handle that is 0 when the text is no handle; 0 means none.
inline bool handle_or_zero(const DxfPair& p, Handle& field) {
    field = parse_hex_handle(p.text);
    return true;
}
inline bool handle_unless_zero(const DxfPair& p, std::optional<Handle>& field) {
    const Handle h = parse_hex_handle(p.text);
    // Zero and text that is no handle both clear the field, so a later empty handle undoes an
    // earlier real one.
    if (h != 0) field = h;
    else field.reset();
    return true;
}

// A marker word: the whole value text, exactly.
inline bool is_word(const DxfPair& p, std::int32_t code, std::string_view word) {
    return p.code == code && p.text == word;
}

// The pairs of one block: `step` handles each and says whether the block
// ended; a code-0 pair (pushed back) or the end of the stream end it too.
template <typename Step>
Status read_block(DxfPairReader& reader, Step&& step) {
    // Since the code-0 pair is pushed back, each enclosing block meets it in turn and ends as
    // well. A block cut short inside a cell therefore unwinds through content, cell and row
    // without an error, and each level keeps what it had read.
    for (;;) {
        auto next = next_record_pair(reader);
        if (!next) return fail(next.error());
        // The end of the stream counts as a normal end, not as a failure.
        if (!*next) return {};
        // The step may itself read a nested block from the same reader. That block consumes its
        // own end word, so the next pair fetched here belongs to this block again.
        Result<bool> done = step(**next);
        if (!done) return fail(done.error());
        if (*done) return {};
    }
}

template <typename S>
bool by_rows(std::span<const CodeRow<S>> rows, const DxfPair& p, S& s) {
    // The result says whether a row took the pair. The block readers here ignore it, so codes
    // without a row are skipped.
    return take_by_table(rows, p, s, {}, false);
}

// --- cell values -----------------------------------------------------------------

bool value_text(const DxfPair& p, CadValue& v) { return v.text += p.text, true; }
bool value_string(const DxfPair& p, CadValue& v) {
    // The test needs the raw word, because known_value_unit_type turns 12, which is no power of
    // two, into 0. It sees only a 94 already read, so the order of 94 and 302 matters.
    if (v.raw_unit_type != 12) v.value_string = p.text;
    return true;
}
// Codes 310 to 319 all come here, and each pair's bytes go after those of the pairs before it.
bool value_bytes(const DxfPair& p, CadValue& v) { return append_hex_bytes(v.date_bytes, p.text), true; }
bool value_long(const DxfPair& p, CadValue& v) {
    const auto i = p.value.as_i32();
    // A double holds every 32-bit integer exactly. Code 140 writes the same member, so the later
    // of the two pairs wins.
    v.number = i ? static_cast<double>(*i) : 0.0;
    return true;
}
bool value_handle(const DxfPair& p, CadValue& v) {
    const Handle h = parse_hex_handle(p.text);
    if (h != 0) v.handle = h;
    else v.handle.reset();
    return true;
}
bool value_data_type(const DxfPair& p, CadValue& v) {
    const std::int32_t w = p.value.as_i32().value_or(0);
    // The word is kept as read beside its checked form: a 6 gives raw_data_type 6 and data_type 0,
    // so an unknown word is not lost.
    v.raw_data_type = static_cast<std::uint32_t>(w);
    v.data_type = known_value_data_type(w);
    return true;
}
bool value_unit_type(const DxfPair& p, CadValue& v) {
    const std::int32_t w = p.value.as_i32().value_or(0);
    v.raw_unit_type = static_cast<std::uint32_t>(w);
    v.unit_type = known_value_unit_type(w);
    return true;
}
bool value_x(const DxfPair& p, CadValue& v) { return real_or_zero(p, v.point.x); }
bool value_y(const DxfPair& p, CadValue& v) { return real_or_zero(p, v.point.y); }
bool value_z(const DxfPair& p, CadValue& v) { return real_or_zero(p, v.point.z); }

using VR = Rows<CadValue>;
constexpr CodeRow<CadValue> kValueCodes[] = {
    VR::with(330, value_handle),
    VR::with(1, value_text),
    VR::with(2, value_text),
    VR::at<&CadValue::format_string, text_of>(300),
    VR::with(302, value_string),
    VR::with(310, value_bytes), VR::with(311, value_bytes), VR::with(312, value_bytes), VR::with(313, value_bytes),
    VR::with(314, value_bytes), VR::with(315, value_bytes), VR::with(316, value_bytes), VR::with(317, value_bytes),
    VR::with(318, value_bytes), VR::with(319, value_bytes),
    VR::at<&CadValue::number, real_or_zero>(140),
    VR::with(91, value_long),
    VR::with(11, value_x),
    VR::with(21, value_y),
    VR::with(31, value_z),
    VR::with(94, value_unit_type),
    VR::with(90, value_data_type),
    VR::at<&CadValue::flags, int_or_zero<std::uint32_t>>(93),
    VR::at<&CadValue::data_size, int_or_zero<std::int32_t>>(92),
};

// --- content formats --------------------------------------------------------------

bool format_block_scale(const DxfPair& p, double& field) {
    // The fallback is 1 and not 0, because a scale of 0 would shrink the block to nothing.
    field = p.value.as_double().value_or(1.0);
    return true;
}
bool format_text_height(const DxfPair& p, double& field) {
    // A height that is no real becomes 0.18, where the general rule would give 0.
    field = p.value.as_double().value_or(0.18);
    return true;
}

using FR = Rows<ContentFormat>;
constexpr CodeRow<ContentFormat> kContentFormatCodes[] = {
    FR::at<&ContentFormat::rotation, real_or_zero>(40),
    FR::at<&ContentFormat::content_color, block_color>(62),
    FR::at<&ContentFormat::property_override_flags, int_or_zero<std::uint32_t>>(90),
    FR::at<&ContentFormat::property_flags, int_or_zero<std::uint32_t>>(91),
    FR::at<&ContentFormat::value_data_type, int_or_zero<std::uint32_t>>(92),
    FR::at<&ContentFormat::value_unit_type, int_or_zero<std::uint32_t>>(93),
    FR::at<&ContentFormat::alignment, int_or_zero<std::uint32_t>>(94),
    FR::at<&ContentFormat::block_scale, format_block_scale>(140),
    FR::at<&ContentFormat::text_height, format_text_height>(144),
    FR::at<&ContentFormat::value_format_string, text_of>(300),
    FR::at<&ContentFormat::text_style_name, text_of>(7),
    FR::at<&ContentFormat::text_style, handle_or_zero>(340),
};

// --- borders -------------------------------------------------------------------------

bool border_line_style(const DxfPair& p, std::int16_t& field) {
    const auto i = p.value.as_i32();
    // Only the low 16 bits decide: 0x00010002 gives 2, while 3, 0 or a missing integer gives 1.
    field = i && (static_cast<std::uint32_t>(*i) & 0xFFFFu) == 2 ? 2 : 1;
    return true;
}
bool border_line_weight(const DxfPair& p, LineWeight& field) {
    // The cast restores the sign of the low 16 bits: -3 masks to 65533 and becomes -3 again. A
    // value that is no integer goes in as -1.
    const std::int32_t v = p.value.as_i32().value_or(-1);
    field = lineweight_from_number(static_cast<std::int16_t>(v & 0xFFFF));
    return true;
}
bool border_visible(const DxfPair& p, bool& field) {
    // The sense is inverted: 0 makes the border visible and any other integer hides it. Without an
    // integer, the visibility the border started with stays.
    if (const auto i = p.value.as_int()) field = *i == 0;
    return true;
}

using BR = Rows<CellBorder>;
constexpr CodeRow<CellBorder> kBorderCodes[] = {
    BR::at<&CellBorder::double_line_spacing, real_or_zero>(40),
    BR::at<&CellBorder::color, block_color>(62),
    BR::at<&CellBorder::property_overrides, int_or_zero<std::uint32_t>>(90),
    BR::at<&CellBorder::border_type, border_line_style>(91),
    BR::at<&CellBorder::line_weight, border_line_weight>(92),
    BR::at<&CellBorder::visible, border_visible>(93),
    BR::at<&CellBorder::line_type, handle_or_zero>(340),
};

// --- cell styles -------------------------------------------------------------------

struct CellStyleRead {
    CellStyle style;
    // It stays in force until the next 95, so a border block without a 95 of its own uses the edge
    // of the one before.
    std::uint32_t edge = 0;  // the edge flags in force for the next border block
    bool has_data = false;
};

bool style_background(const DxfPair& p, CellStyleRead& s) {
    s.style.background_color = table_block_color(p);
    // The fill has no pair of its own: it follows from the kind of colour the 62 gave, so both
    // must be set together.
    s.style.background_fill = s.style.background_color.tag == Color::Tag::ByLayer || s.style.background_color.is_index();
    return true;
}
bool style_type(const DxfPair& p, CellStyleRead& s) {
    // Only the low byte holds the type: 0x103 gives 3, while 6 is out of range and becomes 1, as
    // does a missing value.
    const std::uint32_t low = static_cast<std::uint32_t>(p.value.as_i32().value_or(1)) & 0xFFu;
    s.style.style_type = low >= 2 && low <= 5 ? static_cast<std::uint8_t>(low) : 1;
    return true;
}
bool style_edge(const DxfPair& p, CellStyleRead& s) {
    s.edge = static_cast<std::uint32_t>(p.value.as_i32().value_or(0));
    return true;
}
bool style_has_data(const DxfPair& p, CellStyleRead& s) {
    // The flag is only noted here; read_cell_style judges it once the block has been read, so the
    // 170 may stand anywhere in it.
    const auto i = p.value.as_i16();
    s.has_data = i && *i != 0;
    return true;
}
bool style_margin_flags(const DxfPair& p, CellStyleRead& s) {
    s.style.margin_override_flags = static_cast<std::uint16_t>(p.value.as_i16().value_or(0));
    return true;
}
bool style_overrides(const DxfPair& p, CellStyleRead& s) { return int_or_zero(p, s.style.property_override_flags); }
bool style_merge(const DxfPair& p, CellStyleRead& s) { return int_or_zero(p, s.style.merge_flags); }
bool style_layout(const DxfPair& p, CellStyleRead& s) { return int_or_zero(p, s.style.content_layout); }

using SR = Rows<CellStyleRead>;
constexpr CodeRow<CellStyleRead> kCellStyleCodes[] = {
    SR::with(62, style_background),   SR::with(90, style_type),          SR::with(91, style_overrides),
    SR::with(92, style_merge),        SR::with(93, style_layout),        SR::with(95, style_edge),
    SR::with(170, style_has_data),    SR::with(171, style_margin_flags),
};

// Matches a single edge bit exactly. A combination such as 3 (top and right), an unknown bit or 0
// gives null, and read_border then files the border among the extras.
CellBorder* side_of_edge(CellStyle& s, std::uint32_t edge) {
    switch (edge) {
        case 1: return &s.border_top;
        case 2: return &s.border_right;
        case 4: return &s.border_bottom;
        case 8: return &s.border_left;
        default: return nullptr;
    }
}

Status read_margins(DxfPairReader& reader, CellStyle& s) {
    // The margins have no codes of their own: they come as successive 40 pairs, and the position
    // alone says which is meant, so the order of this array is part of the format. The third 40,
    // for instance, is the bottom margin.
    std::array<double*, 6> fields{&s.margin_vertical,  &s.margin_horizontal,  &s.margin_bottom,
                                  &s.margin_right,     &s.spacing_horizontal, &s.spacing_vertical};
    std::size_t next = 0;
    return read_block(reader, [&](const DxfPair& p) -> Result<bool> {
        if (is_word(p, 309, "CELLMARGIN_END")) return true;
        // A value that is no real still uses up its place as 0, so the ones after it do not shift.
        // Pairs past the sixth are ignored.
        if (p.code == 40 && next < fields.size()) *fields[next++] = p.value.as_double().value_or(0.0);
        return false;
    });
}

Status read_border(DxfPairReader& reader, CellStyleRead& s) {
    // Starting from the default grid format gives sensible values to the codes the block leaves
    // out.
    CellBorder b = new_grid_format();
    auto st = read_block(reader, [&](const DxfPair& p) -> Result<bool> {
        if (is_word(p, 309, "GRIDFORMAT_END")) return true;
        by_rows<CellBorder>(kBorderCodes, p, b);
        return false;
    });
    if (!st) return st;
    // The mask gathers the edges of all border blocks: blocks for 1 and 8 leave 9. A border with
    // no single side is stored with its edge value, so none is lost. An error above returns before
    // either is touched.
    s.style.edge_mask |= s.edge;
    if (CellBorder* side = side_of_edge(s.style, s.edge)) *side = b;
    else s.style.extra_borders.emplace_back(s.edge, b);
    return {};
}

// --- cells and contents -------------------------------------------------------------

struct ContentRead {
    CellContent content;
    bool in_content = false, in_format = false;
    bool attribute_open = false;
    // A position rather than a pointer, since adding an attribute may move the list's storage.
    std::size_t attribute = 0;
};

bool content_kind(const DxfPair& p, ContentRead& k) {
    // Only the low byte names the kind: 0x104 gives 4, and a 3 gives 0. content_handle depends on
    // the result, so the 90 must come before the 340.
    const std::uint32_t low = static_cast<std::uint32_t>(p.value.as_i32().value_or(0)) & 0xFFu;
    k.content.content_type = low == 1 || low == 2 || low == 4 ? static_cast<std::uint8_t>(low) : 0;
    return true;
}
bool content_attribute(const DxfPair& p, ContentRead& k) {
    auto& list = k.content.attributes;
    // A 330 opens an attribute with empty text and its own place in the list as index: the third
    // one gets 2 until a 92 says otherwise.
    list.push_back(CellAttribute{{}, parse_hex_handle(p.text), static_cast<std::int32_t>(list.size())});
    k.attribute = list.size() - 1;
    k.attribute_open = true;
    return true;
}
bool content_attribute_text(const DxfPair& p, ContentRead& k) {
    if (k.attribute_open) k.content.attributes[k.attribute].text = p.text;
    else k.attribute_open = false;
    return true;
}
bool content_attribute_index(const DxfPair& p, ContentRead& k) {
    if (k.attribute_open)
        if (const auto i = p.value.as_i32()) k.content.attributes[k.attribute].index = *i;
    // The index closes the attribute even when it is no integer; a 301 or 92 after it has no
    // effect until the next 330.
    k.attribute_open = false;
    return true;
}
bool content_handle(const DxfPair& p, ContentRead& k) {
    // The same code means a field or a block depending on the content type read before it. With
    // another type the handle is taken and dropped.
    if (k.content.content_type == 2) handle_unless_zero(p, k.content.field_handle);
    else if (k.content.content_type == 4) handle_unless_zero(p, k.content.block_handle);
    return true;
}

using KR = Rows<ContentRead>;
constexpr CodeRow<ContentRead> kContentCodes[] = {
    KR::with(90, content_kind),           KR::with(330, content_attribute), KR::with(301, content_attribute_text),
    KR::with(92, content_attribute_index), KR::with(340, content_handle),
};

struct CellRead {
    TableCell cell;
    // The two flags say which part of the cell is being read. They are needed because codes such
    // as 90, 91 and 92 mean different things in each.
    bool in_linked = false, in_formatted = false, first_91_seen = false;
};

CellGeometry* last_geometry(CellRead& c) { return c.cell.geometry.empty() ? nullptr : &c.cell.geometry.back(); }

bool linked_has_data(const DxfPair& p, CellRead& c) {
    const auto i = p.value.as_i32();
    // This opens the gate for 93, 94, 96 and 340: they are stored only after a 92 that is not 0,
    // so the 92 must come first.
    c.cell.has_linked_data = i && *i != 0;
    return true;
}
template <auto M>
bool linked_count(const DxfPair& p, CellRead& c) {
    if (c.cell.has_linked_data) int_or_zero(p, c.cell.*M);
    return true;
}
bool linked_handle(const DxfPair& p, CellRead& c) {
    if (c.cell.has_linked_data) handle_unless_zero(p, c.cell.data_link);
    return true;
}
bool linked_state(const DxfPair& p, CellRead& c) { return int_or_zero(p, c.cell.flags); }
bool linked_custom(const DxfPair& p, CellRead& c) { return int_or_zero(p, c.cell.custom_data); }
bool linked_tooltip(const DxfPair& p, CellRead& c) { return text_of(p, c.cell.tooltip); }

using CR = Rows<CellRead>;
constexpr CodeRow<CellRead> kCellLinkedCodes[] = {
    CR::with(90, linked_state),
    CR::with(91, linked_custom),
    CR::with(92, linked_has_data),
    CR::with(93, linked_count<&TableCell::data_link_rows>),
    CR::with(94, linked_count<&TableCell::data_link_columns>),
    CR::with(96, linked_count<&TableCell::data_link_extra>),
    CR::with(300, linked_tooltip),
    CR::with(340, linked_handle),
};

bool geometry_start(const DxfPair& p, CellRead& c) {
    CellGeometry& g = c.cell.geometry.emplace_back();
    // A 10 begins a new geometry record and is also its first x. The other geometry codes go to
    // the record last begun, so the 10 must lead each group.
    g.offset_top_left.x = p.value.as_double().value_or(0.0);
    return true;
}
// A field of the last geometry record; nothing before the first.
template <auto Part, auto Field>
bool geometry_real(const DxfPair& p, CellRead& c) {
    if (CellGeometry* g = last_geometry(c)) real_or_zero(p, (g->*Part).*Field);
    return true;
}
template <auto Field>
bool geometry_size(const DxfPair& p, CellRead& c) {
    if (CellGeometry* g = last_geometry(c)) real_or_zero(p, g->*Field);
    return true;
}
bool geometry_flags(const DxfPair& p, CellRead& c) {
    if (CellGeometry* g = last_geometry(c)) int_or_zero(p, g->flags);
    return true;
}
bool formatted_91(const DxfPair& p, CellRead& c) {
    // The first 91 of the formatted part only sets the mark and its value is dropped; the flags
    // are taken from the second. For 91 = 5 and then 91 = 2, geometry_flags is 2.
    if (!c.first_91_seen) c.first_91_seen = true;
    else int_or_zero(p, c.cell.geometry_flags);
    return true;
}
// The announced geometry count is no size: the records are counted as
// they come (see the finish of the cell).
bool formatted_92(const DxfPair&, CellRead&) { return true; }
bool formatted_style_id(const DxfPair& p, CellRead& c) { return int_or_zero(p, c.cell.style_id); }
bool formatted_40(const DxfPair& p, CellRead& c) { return real_or_zero(p, c.cell.width_with_gap); }
bool formatted_41(const DxfPair& p, CellRead& c) { return real_or_zero(p, c.cell.height_with_gap); }
bool formatted_handle(const DxfPair& p, CellRead& c) { return handle_unless_zero(p, c.cell.geometry_handle); }

constexpr CodeRow<CellRead> kCellFormattedCodes[] = {
    CR::with(10, geometry_start),
    CR::with(20, geometry_real<&CellGeometry::offset_top_left, &Vector3::y>),
    CR::with(30, geometry_real<&CellGeometry::offset_top_left, &Vector3::z>),
    CR::with(11, geometry_real<&CellGeometry::offset_center, &Vector3::x>),
    CR::with(21, geometry_real<&CellGeometry::offset_center, &Vector3::y>),
    CR::with(31, geometry_real<&CellGeometry::offset_center, &Vector3::z>),
    CR::with(43, geometry_size<&CellGeometry::content_width>),
    CR::with(44, geometry_size<&CellGeometry::content_height>),
    CR::with(45, geometry_size<&CellGeometry::width>),
    CR::with(46, geometry_size<&CellGeometry::height>),
    CR::with(95, geometry_flags),
    CR::with(40, formatted_40),
    CR::with(41, formatted_41),
    CR::with(90, formatted_style_id),
    CR::with(91, formatted_91),
    CR::with(92, formatted_92),
    CR::with(330, formatted_handle),
};

// --- columns and rows ----------------------------------------------------------------

// The shape columns and rows share: the words of their two parts and the
// member the formatted part's 40 sets.
struct LineShape {
    std::string_view linked_begin, linked_end, formatted_begin, formatted_end;
};
constexpr LineShape kColumnShape{"LINKEDTABLEDATACOLUMN_BEGIN", "LINKEDTABLEDATACOLUMN_END", "TABLECOLUMN_BEGIN",
                                 "TABLECOLUMN_END"};
constexpr LineShape kRowShape{"LINKEDTABLEDATAROW_BEGIN", "LINKEDTABLEDATAROW_END", "TABLEROW_BEGIN",
                              "TABLEROW_END"};

// One column or row: `linked` takes the linked part's own pairs (a row's
// cells, a column's name) and may read from the stream.
template <typename Line, typename Linked>
Result<Line> read_table_line(DxfPairReader& reader, Line line, const LineShape& shape, double Line::*size,
                             Linked&& linked) {
    // These follow the begin and end words, and the same code is read differently under each: a 90
    // is the style id in the formatted part, but goes to `linked` in the linked one.
    bool in_linked = false, in_formatted = false;
    auto st = read_block(reader, [&](const DxfPair& p) -> Result<bool> {
        // Tested before the part flags, so a style is taken wherever it stands in the line.
        if (is_word(p, 1, "TABLEFORMAT_BEGIN")) {
            auto s = read_cell_style(reader);
            if (!s) return fail(s.error());
            line.style = std::move(*s);
            return false;
        }
        if (is_word(p, 1, shape.linked_begin)) return in_linked = true, false;
        if (is_word(p, 1, shape.formatted_begin)) return in_formatted = true, false;
        if (is_word(p, 309, shape.linked_end)) return in_linked = false, false;
        // Only the end of the formatted part ends the line. The linked part's end word just closes
        // that part, so the formatted one can follow it.
        if (is_word(p, 309, shape.formatted_end)) return true;
        if (in_linked) {
            if (p.code == 91) return int_or_zero(p, line.custom_data_flags), false;
            if (is_word(p, 301, "CUSTOMDATA")) {
                auto m = read_data_map(reader);
                if (!m) return fail(m.error());
                line.custom_data = std::move(*m);
                return false;
            }
            // Just a failure counts here; the bool it returns is ignored. The pairs handled above,
            // 91 and the custom data, do not reach it.
            auto took = linked(p, line);
            if (!took) return fail(took.error());
            return false;
        }
        if (in_formatted) {
            if (p.code == 40) take_real(p, line.*size);
            else if (p.code == 90) int_or_zero(p, line.cell_style_id);
        }
        return false;
    });
    if (!st) return fail(st.error());
    return line;
}

}  // namespace table_blocks


// A value that is no 16-bit integer is treated as colour number 0.
Color table_block_color(const DxfPair& p) { return color_from_index(p.value.as_i16().value_or(0)); }

std::uint32_t known_value_data_type(std::int32_t word) {
    using namespace table_blocks;
    const auto w = static_cast<std::uint32_t>(word);
    // A known type is a single bit from 1 to 512, and w & (w - 1) clears the lowest set bit: 4 & 3
    // is 0, so 4 is kept, while 6 & 5 is 4, so 6 gives 0. Negative words and 1024 give 0 too.
    return word > 0 && w <= 512 && (w & (w - 1)) == 0 ? w : 0;
}

std::uint32_t known_value_unit_type(std::int32_t word) {
    using namespace table_blocks;
    const auto w = static_cast<std::uint32_t>(word);
    // The same single-bit test as for data types, with 32 as the highest unit.
    return word > 0 && w <= 32 && (w & (w - 1)) == 0 ? w : 0;
}

Result<CadValue> read_cell_value(DxfPairReader& reader) {
    using namespace table_blocks;
    CadValue v;
    auto st = read_block(reader, [&](const DxfPair& p) -> Result<bool> {
        if (p.code == 304) return true;
        // Files that leave out the 304 end the value with the end word of
        // the block around it: no value code is 309, so the pair goes back
        // to that block.
        if (p.code == 309) {
            // Without this push back the enclosing block would miss its own end word and read on
            // into pairs that belong to what follows.
            reader.push_back(p);
            return true;
        }
        by_rows<CadValue>(kValueCodes, p, v);
        return false;
    });
    if (!st) return fail(st.error());
    return v;
}

Result<std::vector<CustomItem>> read_data_map(DxfPairReader& reader) {
    using namespace table_blocks;
    std::vector<CustomItem> items;
    std::string key;
    auto st = read_block(reader, [&](const DxfPair& p) -> Result<bool> {
        if (is_word(p, 309, "DATAMAP_END")) return true;
        if (p.code == 300) {
            key = p.text;
        } else if (is_word(p, 301, "DATAMAP_VALUE")) {
            auto v = read_cell_value(reader);
            if (!v) return fail(v.error());
            // A key names one value.
            items.push_back(CustomItem{std::move(key), std::move(*v)});
            key.clear();
        }
        return false;
    });
    if (!st) return fail(st.error());
    return items;
}

Result<ContentFormat> read_content_format(DxfPairReader& reader) {
    using namespace table_blocks;
    ContentFormat f;
    auto st = read_block(reader, [&](const DxfPair& p) -> Result<bool> {
        if (is_word(p, 309, "CONTENTFORMAT_END")) return true;
        by_rows<ContentFormat>(kContentFormatCodes, p, f);
        return false;
    });
    if (!st) return fail(st.error());
    return f;
}

Result<std::optional<CellStyle>> read_cell_style(DxfPairReader& reader) {
    using namespace table_blocks;
    CellStyleRead s;
    auto st = read_block(reader, [&](const DxfPair& p) -> Result<bool> {
        if (is_word(p, 309, "TABLEFORMAT_END")) return true;
        if (is_word(p, 300, "CONTENTFORMAT")) {
            auto f = read_content_format(reader);
            if (!f) return fail(f.error());
            // A second format block replaces the first one whole; the two are not merged.
            s.style.content_format = std::move(*f);
            return false;
        }
        if (is_word(p, 301, "MARGIN")) {
            if (auto m = read_margins(reader, s.style); !m) return fail(m.error());
            return false;
        }
        if (is_word(p, 302, "GRIDFORMAT")) {
            if (auto b = read_border(reader, s); !b) return fail(b.error());
            return false;
        }
        by_rows<CellStyleRead>(kCellStyleCodes, p, s);
        return false;
    });
    if (!st) return fail(st.error());
    // A style without the data flag counts as absent, whatever its other pairs said. The block is
    // still read through its end word first, so the stream stands in the right place for the
    // caller.
    if (!s.has_data) return std::optional<CellStyle>{};
    return std::optional<CellStyle>(std::move(s.style));
}

Result<CellContent> read_cell_content(DxfPairReader& reader) {
    using namespace table_blocks;
    ContentRead k;
    auto st = read_block(reader, [&](const DxfPair& p) -> Result<bool> {
        if (is_word(p, 1, "CELLCONTENT_BEGIN")) return k.in_content = true, false;
        if (is_word(p, 1, "FORMATTEDCELLCONTENT_BEGIN")) return k.in_format = true, false;
        // Leaves only the inner part. The block goes on to the format part, whose end word is the
        // one that ends it.
        if (is_word(p, 309, "CELLCONTENT_END")) return k.in_content = false, false;
        if (is_word(p, 309, "FORMATTEDCELLCONTENT_END")) return true;
        if (k.in_content) {
            if (is_word(p, 300, "VALUE")) {
                auto v = read_cell_value(reader);
                if (!v) return fail(v.error());
                k.content.value = std::move(*v);
                return false;
            }
            // Attributes, kind and handle are looked up only inside the content part, so the same
            // codes outside it are ignored.
            by_rows<ContentRead>(kContentCodes, p, k);
            return false;
        }
        if (k.in_format && is_word(p, 300, "CONTENTFORMAT")) {
            auto f = read_content_format(reader);
            if (!f) return fail(f.error());
            k.content.format = std::move(*f);
        }
        return false;
    });
    if (!st) return fail(st.error());
    // The move is written out because a member of a local is not moved on return by itself, and
    // the content may hold long lists.
    return std::move(k.content);
}

Result<TableCell> read_table_cell(DxfPairReader& reader) {
    using namespace table_blocks;
    CellRead c;
    auto st = read_block(reader, [&](const DxfPair& p) -> Result<bool> {
        if (is_word(p, 1, "TABLECELL_BEGIN")) return c.in_formatted = true, false;
        if (is_word(p, 1, "LINKEDTABLEDATACELL_BEGIN")) return c.in_linked = true, false;
        if (is_word(p, 309, "LINKEDTABLEDATACELL_END")) return c.in_linked = false, false;
        if (is_word(p, 309, "TABLECELL_END")) return true;
        // Tested before the part flags, so the style is taken from either part. A style without
        // data comes back empty and clears an earlier one.
        if (is_word(p, 1, "TABLEFORMAT_BEGIN")) {
            auto s = read_cell_style(reader);
            if (!s) return fail(s.error());
            c.cell.cell_style = std::move(*s);
            return false;
        }
        if (c.in_linked) {
            if (is_word(p, 301, "CUSTOMDATA")) {
                auto m = read_data_map(reader);
                if (!m) return fail(m.error());
                c.cell.custom_items = std::move(*m);
            } else if (is_word(p, 302, "CONTENT")) {
                auto k = read_cell_content(reader);
                if (!k) return fail(k.error());
                // Contents are appended in file order, and the pairing with the geometry records
                // below relies on that order.
                c.cell.contents.push_back(std::move(*k));
            } else {
                by_rows<CellRead>(kCellLinkedCodes, p, c);
            }
            return false;
        }
        if (c.in_formatted) by_rows<CellRead>(kCellFormattedCodes, p, c);
        return false;
    });
    if (!st) return fail(st.error());
    TableCell& cell = c.cell;
    // The count kept is the number of records read: a count the records
    // contradict would make a writer announce records it does not hold.
    cell.geometry_count = static_cast<std::uint32_t>(std::min<std::size_t>(cell.geometry.size(), 0x7FFFFFFF));
    // Kept beside the full list; a cell without geometry leaves the member at its starting value.
    if (!cell.geometry.empty()) cell.first_geometry = cell.geometry.front();
    // Contents and geometry come in different parts of the cell, so they can be paired only once
    // it has been read. They match by position: with three records and two contents, the first two
    // records are copied and the third stays in the list alone.
    for (std::size_t i = 0; i < cell.geometry.size() && i < cell.contents.size(); ++i)
        cell.contents[i].geometry = cell.geometry[i];
    // The cell type is derived from the contents and not read: 1 by default, also for a cell
    // without contents, and 2 as soon as one content has type 4.
    cell.cell_type = 1;
    for (const CellContent& k : cell.contents)
        if (k.content_type == 4) cell.cell_type = 2;
    return std::move(cell);
}

Result<TableColumn> read_table_column(DxfPairReader& reader) {
    using namespace table_blocks;
    return read_table_line(reader, TableColumn{}, kColumnShape, &TableColumn::width,
                           [](const DxfPair& p, TableColumn& col) -> Result<bool> {
                               // Reached only for pairs of the linked part, so a 300 elsewhere in
                               // the column is not mistaken for the name.
                               if (p.code == 300) col.name = p.text;
                               return true;
                           });
}

Result<TableRow> read_table_row(DxfPairReader& reader) {
    using namespace table_blocks;
    return read_table_line(reader, TableRow{}, kRowShape, &TableRow::height,
                           [&reader](const DxfPair& p, TableRow& row) -> Result<bool> {
                               if (!is_word(p, 300, "CELL")) return true;
                               // The cell is read from the same stream up to its own end word, so
                               // the row goes on with the next pair after it. Cells are numbered
                               // by nothing but their order here.
                               auto cell = read_table_cell(reader);
                               if (!cell) return fail(cell.error());
                               row.cells.push_back(std::move(*cell));
                               return true;
                           });
}

}  // namespace tessark
