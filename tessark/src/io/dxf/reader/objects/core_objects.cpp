// The remaining core objects of the OBJECTS section: styles, fields,
// geographic data, annotation context data, stubs, line-style objects,
// proxies and wrapped objects.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "document/unicode_upper.hpp"
#include "io/dxf/reader/objects/core_object_readers.hpp"
#include "io/dxf/reader/loop/object_records.hpp"

namespace tessark {

// The file's own names, apart from those of the other readers.
namespace dxf_core_objects {
namespace {

using CoreResult = Result<NonGraphicalObject>;

// --- multileader styles ---------------------------------------------------------

// A colour word of a multileader style: a word with a colour-method byte
// (the form real files write) by that method, else its low 16 bits as a
// colour number.
Color mleader_style_color(std::int32_t word) {
    // Unsigned, so the shift brings in no sign bits: a word with the top byte 0xC3 is negative as
    // an int32, yet gives the method 0xC3.
    const auto w = static_cast<std::uint32_t>(word);
    const std::uint32_t method = w >> 24;
    if (method >= 0xC0 && method <= 0xC8) return color_from_raw_value(w);
    // The cast through 16 signed bits keeps negative numbers: 0xFFFF becomes -1.
    return color_from_index(static_cast<std::int16_t>(w & 0xFFFF));
}

// A 16-bit code mapped into its field's range; the value as read is kept
// when the mapping changed it, so that writing back gives it again.
template <typename Map>
void take_mapped_code(const DxfPair& p, std::int16_t& field, std::optional<std::int16_t>& raw, Map map) {
    // A value that is not a 16-bit integer leaves both the field and the raw code as they were.
    const auto v = p.value.as_i16();
    if (!v) return;
    field = map(*v);
    // With the content type mapping, 7 gives field 2 and raw 7. A later 1 gives field 1 and clears
    // raw, so an old code does not outlive the value it belonged to.
    if (field != *v) raw = *v;
    else raw.reset();
}

// Only 1 sets the flag. A value such as 5 reads as false but is kept in raw, while 0 and 1 need no
// raw value.
void take_mapped_flag(const DxfPair& p, bool& field, std::optional<std::int16_t>& raw) {
    const auto v = p.value.as_i16();
    if (!v) return;
    field = *v == 1;
    if (*v != 0 && *v != 1) raw = *v;
    else raw.reset();
}

// 0 to 10 stay as they are and the rest become 1, so 12 gives 1. Shared by the left, right, top
// and bottom attachments.
std::int16_t mleader_attachment(std::int16_t v) { return v >= 0 && v < 11 ? v : 1; }
// 0 and 2 stay and the rest become 1. It serves the leader line type and the text angle type,
// which have the same range.
std::int16_t mleader_line_type(std::int16_t v) { return v == 0 || v == 2 ? v : 1; }

bool take_style_handle(const DxfPair& p, Handle& field) { return take_handle(p, field); }

// Each code has one fixed field, so the order of the pairs is free and a repeated code overwrites
// the earlier value. Codes not listed return false and are left to the loop; fields without a pair
// keep their defaults.
CoreResult read_mleader_style(DxfObjectCall& call) {
    MultiLeaderStyle s;
    auto& raw = s.raw_codes;
    auto st = read_object_record(call.reader, call.state, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 170:
                // 0 to 3 are kept and any other content type becomes 2, with the code as read
                // going to raw.
                take_mapped_code(p, s.content_type, raw.content_type,
                                 [](std::int16_t v) -> std::int16_t { return v >= 0 && v < 4 ? v : 2; });
                return true;
            case 171: take_mapped_flag(p, s.draw_multileader_order, raw.draw_multileader_order); return true;
            case 172: take_mapped_flag(p, s.draw_leader_order, raw.draw_leader_order); return true;
            case 90: take_i32(p, s.max_leader_points); return true;
            case 40: take_real(p, s.first_segment_angle); return true;
            case 41: take_real(p, s.second_segment_angle); return true;
            case 173: take_mapped_code(p, s.leader_line_type, raw.leader_line_type, mleader_line_type); return true;
            case 91:
            case 93:
            case 94:
                // The nested conditional yields a reference to one of three colour fields, so all
                // three codes share one conversion; an unreadable word changes none of them.
                if (const auto v = p.value.as_i32())
                    (p.code == 91 ? s.leader_line_color : p.code == 93 ? s.text_color : s.block_content_color) =
                        mleader_style_color(*v);
                return true;
            case 340: take_style_handle(p, s.leader_line_type_handle); return true;
            case 341: take_style_handle(p, s.arrow_handle); return true;
            case 342: take_style_handle(p, s.text_style_handle); return true;
            case 343: take_style_handle(p, s.block_content_handle); return true;
            case 92:
                // The low 16 bits are read as signed, so a negative weight survives: -2 is
                // 0xFFFFFFFE, masked to 0xFFFE, which is -2 again.
                if (const auto v = p.value.as_i32()) s.leader_line_weight = static_cast<std::int16_t>(*v & 0xFFFF);
                return true;
            case 290: take_bool(p, s.landing_enabled); return true;
            case 42: take_real(p, s.landing_gap); return true;
            case 291: take_bool(p, s.dogleg_enabled); return true;
            case 43: take_real(p, s.landing_distance); return true;
            case 3: s.description = p.text; return true;
            case 44: take_real(p, s.arrow_size); return true;
            // Both codes fill the same text, and the later one in the file wins.
            case 300:
            case 304: s.default_text = p.text; return true;
            case 174:
                take_mapped_code(p, s.text_left_attachment, raw.text_left_attachment, mleader_attachment);
                return true;
            case 178:
                take_mapped_code(p, s.text_right_attachment, raw.text_right_attachment, mleader_attachment);
                return true;
            case 175: take_mapped_code(p, s.text_angle_type, raw.text_angle_type, mleader_line_type); return true;
            case 176:
                // 1 and 2 are kept; anything else is 0.
                take_mapped_code(p, s.text_alignment_type, raw.text_alignment_type,
                                 [](std::int16_t v) -> std::int16_t { return v == 1 || v == 2 ? v : 0; });
                return true;
            case 45: take_real(p, s.text_height); return true;
            case 292: take_bool(p, s.text_frame_enabled); return true;
            case 297: take_bool(p, s.always_align_text_left); return true;
            case 46: take_real(p, s.align_space); return true;
            // The scale's axes are not consecutive codes: x is 47, y is 49 and z is 140.
            case 47: take_real(p, s.block_content_scale.x); return true;
            case 49: take_real(p, s.block_content_scale.y); return true;
            case 140: take_real(p, s.block_content_scale.z); return true;
            case 293: take_bool(p, s.block_scale_enabled); return true;
            case 141: take_real(p, s.block_rotation); return true;
            case 294: take_bool(p, s.block_rotation_enabled); return true;
            case 177: take_mapped_flag(p, s.block_connection_type, raw.block_connection_type); return true;
            case 142: take_real(p, s.scale_factor); return true;
            case 295: take_bool(p, s.property_changed); return true;
            case 296: take_bool(p, s.annotative); return true;
            case 143: take_real(p, s.break_size); return true;
            case 271: take_mapped_flag(p, s.attachment_direction, raw.attachment_direction); return true;
            case 272:
                take_mapped_code(p, s.text_bottom_attachment, raw.text_bottom_attachment, mleader_attachment);
                return true;
            case 273:
                take_mapped_code(p, s.text_top_attachment, raw.text_top_attachment, mleader_attachment);
                return true;
            case 298: take_bool(p, s.text_extended_to_extents); return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(s));
}

// --- table styles -----------------------------------------------------------------

RowBorder* row_border(RowStyle& r, int at) {
    // The order 0 to 5 is that of the border codes, so one offset serves all four ranges: 276 -
    // 274, 286 - 284, 66 - 64 and 424 - 422 are all 2, the bottom border. Callers dereference the
    // result without a test, so they must keep the offset within 0 to 5.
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

// A code 7 opens the next row style, and the row codes after it go to that row. Codes in the first
// switch belong to the whole style wherever they stand, so they are tried before the row codes.
CoreResult read_table_style(DxfObjectCall& call) {
    // Starting from the default style gives a value to each field the record leaves out.
    TableStyle s = default_table_style("Standard");
    // The pointers lead into s, so s may be moved only once the reading is over.
    std::array<RowStyle*, 3> rows{&s.first_row_style, &s.second_row_style, &s.third_row_style};
    std::size_t row_count = 0;  // the row styles begun by a code 7
    bool description_seen = false;
    const Document& doc = call.doc;
    auto st = read_object_record(call.reader, call.state, [&](const DxfPair& p) -> Result<bool> {
        // Null until the first code 7, afterwards the row opened last.
        RowStyle* r = row_count == 0 ? nullptr : rows[row_count - 1];
        const int c = p.code;
        switch (c) {
            case 3:
                s.description = p.text;
                description_seen = true;
                return true;
            case 280:
                // Code 280 has two meanings, told apart by the description: 280 = 0, 3 =
                // "Standard", 280 = 1 gives version 0 and a suppressed title. A version outside 0
                // to 255 is ignored.
                if (!description_seen) {
                    if (const auto v = p.value.as_i16(); v && *v >= 0 && *v <= 255)
                        s.style_version = static_cast<std::uint8_t>(*v);
                } else {
                    take_bool(p, s.title_suppressed);
                }
                return true;
            case 281: take_bool(p, s.header_suppressed); return true;
            case 70:
                if (const auto v = p.value.as_i16()) s.flow_bottom_up = *v == 1;
                return true;
            case 71: take_i16(p, s.style_flags); return true;
            case 40: take_real(p, s.horizontal_margin); return true;
            case 41: take_real(p, s.vertical_margin); return true;
            case 7:
                // A fourth row style is none: its values go to the third.
                if (row_count < rows.size()) {
                    // A fresh row replaces the default one entirely, so nothing of the default
                    // style's row shows through in a row the file gives.
                    RowStyle fresh;
                    fresh.text_style_name = p.text;
                    // The handle is set only when the document already holds a text style of that
                    // name; the name is kept either way.
                    if (const TextStyle* ts = doc.text_styles.get(p.text)) fresh.text_style = ts->handle;
                    *rows[row_count++] = std::move(fresh);
                }
                return true;
            default: break;
        }
        // Before the first row is open, the row codes are not claimed and go to the loop.
        if (!r) return false;
        switch (c) {
            case 1: r->format_string = p.text; return true;
            case 140: take_real(p, r->text_height); return true;
            case 170:
                // Alignments outside 1 to 9 become 5; an unreadable value leaves the row's
                // alignment alone.
                if (const auto v = p.value.as_i16()) r->alignment = *v >= 1 && *v <= 9 ? *v : 5;
                return true;
            case 62: take_color_number(p, r->text_color); return true;
            case 63: take_color_number(p, r->fill_color); return true;
            case 420:
            case 421:
                // A true colour overwrites the colour number taken from 62 or 63, so of the two
                // the one that comes later in the file counts.
                if (const auto v = p.value.as_i32()) (c == 420 ? r->text_color : r->fill_color) = true_color(*v);
                return true;
            case 283: take_bool(p, r->fill_flag); return true;
            case 90: take_i32(p, r->value_data_type); return true;
            case 91: take_i32(p, r->value_unit_type); return true;
            default: break;
        }
        // The comma operator claims the pair whether or not its value could be read. The range
        // test keeps the offset within 0 to 5, so row_border gives no null here.
        if (c >= 274 && c <= 279) return take_line_weight(p, row_border(*r, c - 274)->line_weight), true;
        if (c >= 284 && c <= 289) {
            // The border's invisibility flag, as the DWG record stores it:
            // not 0 hides the border.
            if (const auto v = p.value.as_int()) row_border(*r, c - 284)->visible = *v == 0;
            return true;
        }
        // The border colours start at 64, right after the text colour 62 and fill colour 63
        // handled above.
        if (c >= 64 && c <= 69) return take_color_number(p, row_border(*r, c - 64)->color), true;
        if (c >= 422 && c <= 427) {
            // Sets the same field as 64 to 69, so again the later pair wins.
            if (const auto v = p.value.as_i32()) row_border(*r, c - 422)->color = true_color(*v);
            return true;
        }
        return false;
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(s));
}

// --- stubs and the cell style map ---------------------------------------------------

// The most entries one list of a stub keeps.
constexpr std::size_t kStubListLimit = 100000;

// For stub values that must be set even when the pair is unreadable: the field becomes 0 and does
// not keep an earlier value.
double real_or_0(const DxfPair& p) { return p.value.as_double().value_or(0.0); }
std::int32_t int_or_0(const DxfPair& p) { return p.value.as_i32().value_or(0); }

// A Julian date as its day and the milliseconds into that day.
void split_julian_date(double v, std::int32_t& day, std::int32_t& ms) {
    // Converting a double outside the range of int32 is undefined, so the value is clamped before
    // the cast. NaN needs its own test because std::clamp lets it through.
    const auto clamp32 = [](double d) -> std::int32_t {
        if (std::isnan(d)) return 0;
        return static_cast<std::int32_t>(std::clamp(d, -2147483648.0, 2147483647.0));
    };
    if (std::isnan(v)) {
        day = ms = 0;
        return;
    }
    // floor keeps the fraction from 0 up to 1 for negative dates too. 2451545.25 gives day 2451545
    // and 0.25 * 86400000 = 21600000 ms; -0.25 gives day -1 and 64800000 ms.
    const double whole = std::floor(v);
    day = clamp32(whole);
    ms = clamp32(std::nearbyint((v - whole) * 86400000.0));
}

// A cell style of a cell style map, from the anonymous form its table
// format block gives.
void fill_named_cell_style(NamedCellStyle& to, const CellStyle& from) {
    // Identifier, class and name are not touched: they come from the identity block, which
    // read_stub reads into the same entry.
    to.style_type = from.style_type;
    to.data_flags = 1;
    to.property_override_flags = from.property_override_flags;
    to.merge_flags = from.merge_flags;
    to.background_color = from.background_color;
    to.content_layout = from.content_layout;
    to.content_format = from.content_format;
    to.margin_override_flags = from.margin_override_flags;
    to.margin_vertical = from.margin_vertical;
    to.margin_horizontal = from.margin_horizontal;
    to.margin_bottom = from.margin_bottom;
    to.margin_right = from.margin_right;
    to.spacing_horizontal = from.spacing_horizontal;
    to.spacing_vertical = from.spacing_vertical;
    // A second table format block for the same style replaces the borders and does not add to
    // them.
    to.borders.clear();
    const auto add = [&](std::uint32_t edge, const CellBorder& b) {
        // At most six borders are kept. The four sides are added first, so the extra borders are
        // the ones that drop out.
        if (to.borders.size() >= 6) return;
        NamedBorder n;
        n.edge_flags = edge;
        n.property_overrides = b.property_overrides;
        n.border_type = b.border_type;
        n.color = b.color;
        n.line_weight = b.line_weight;
        n.line_type = b.line_type;
        n.visible = b.visible;
        n.double_line_spacing = b.double_line_spacing;
        to.borders.push_back(n);
    };
    // Each side is one bit of the edge mask: 1 top, 2 right, 4 bottom, 8 left. A mask of 5 adds
    // the top and the bottom border, in that order.
    const std::array<std::pair<std::uint32_t, const CellBorder*>, 4> sides{
        {{1, &from.border_top}, {2, &from.border_right}, {4, &from.border_bottom}, {8, &from.border_left}}};
    for (const auto& [edge, b] : sides)
        if (from.edge_mask & edge) add(edge, *b);
    for (const auto& [edge, b] : from.extra_borders) add(edge, b);
}

// One callback serves all stub kinds. The locals above it carry state from pair to pair, as a
// pair's meaning often depends on those before it. Kinds without a case of their own keep only
// their kind, and their pairs go to the loop, apart from code 1.
CoreResult read_stub(DxfObjectCall& call, StubKind kind) {
    StubObject o;
    o.kind = kind;
    std::string marker_1;  // the current block marker (code 1)
    std::optional<std::string> pending_layer;
    std::int32_t pending_count = 0;
    bool first_90_seen = false;
    DxfPairReader& reader = call.reader;
    RecordState& state = call.state;
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        const int c = p.code;
        // A view into the loop's state, fetched again for each pair because the marker changes
        // during the record.
        const std::string_view marker = state.marker;
        if (c == 330 && !state.owner) return false;  // the owner: the loop's
        // The cell style map is left out because its code 1 opens blocks that must be handled in
        // its own case.
        if (c == 1 && kind != StubKind::CellStyleMap) {
            marker_1 = p.text;
            return true;
        }
        switch (kind) {
            case StubKind::BreakData:
                // Each such subclass marker begins an entry. This relies on state.marker already
                // naming the new subclass when the callback sees the 100 pair, which is then
                // returned to the loop unclaimed.
                if (c == 100 && marker == "AcDbBreakPointRef" && o.break_entries.size() < kStubListLimit)
                    o.break_entries.emplace_back();
                if (c == 330 || c == 331) return take_handle(p, o.handle_1), true;
                if (c == 70 && marker == "AcDbBreakData") return take_i16(p, o.value), true;
                if (marker == "AcDbBreakPointRef" && !o.break_entries.empty()) {
                    BreakDataEntry& e = o.break_entries.back();
                    // Accepts 10, 20, 30 and 11, 21, 31. The tens digit gives the axis and the
                    // units digit the point, so 21 is axis 1 of point 1 and goes to doubles[1 * 3
                    // + 1], which is doubles[4].
                    if (c >= 10 && c <= 31 && c % 10 <= 1) {
                        const int axis = c / 10 - 1, point = c % 10;
                        e.doubles[static_cast<std::size_t>(point * 3 + axis)] = real_or_0(p);
                        return true;
                    }
                    if (c == 71) return e.value_2 = int_or_0(p), true;
                    if (c == 91) return e.value_4 = int_or_0(p), true;
                    if (c == 72) return e.value_3 = p.value.as_i16().value_or(0), true;
                }
                return false;
            case StubKind::IdBuffer:
                // The owner's 330 was returned to the loop above, so each 330 seen here is an
                // entry of the buffer, kept in file order with any duplicates.
                if (c == 330) {
                    if (o.handles.size() < kStubListLimit) o.handles.push_back(parse_hex_handle(p.text));
                    return true;
                }
                return false;
            case StubKind::Index:
            case StubKind::LayerIndex:
                if (c == 40) {
                    // value_1 receives the day and value_2 the milliseconds; an unreadable date
                    // leaves both unchanged.
                    if (const auto v = p.value.as_double()) split_julian_date(*v, o.value_1, o.value_2);
                    return true;
                }
                if (kind != StubKind::LayerIndex) return false;
                // The name waits here until a 360 completes its entry.
                if (c == 8) return pending_layer = p.text, true;
                // The handle closes the entry, joining it with the waiting name and count. A 360
                // under another marker is left to the loop.
                if (c == 360 && marker == "AcDbLayerIndex") {
                    if (o.layer_entries.size() < kStubListLimit)
                        o.layer_entries.push_back({pending_count, pending_layer.value_or(""), parse_hex_handle(p.text)});
                    // Both are cleared, so that the next entry cannot inherit a name or count.
                    pending_layer.reset();
                    pending_count = 0;
                    return true;
                }
                // The first 90 is skipped as no entry's count. A later one belongs to the waiting
                // name, or to the last entry when none waits, so a count may stand before or after
                // its 360: 90 = 2, 8 = "A", 360, 90 = 5 gives entry A the value 5.
                if (c == 90) {
                    if (!first_90_seen) first_90_seen = true;
                    else if (pending_layer) pending_count = int_or_0(p);
                    else if (!o.layer_entries.empty()) o.layer_entries.back().value = int_or_0(p);
                    return true;
                }
                return false;
            case StubKind::TableGeometry: {
                if (c == 90) return o.value_1 = int_or_0(p), true;
                if (c == 91) return o.value_2 = int_or_0(p), true;
                // Code 93 opens a cell and gives its flags; 40, 41, 330 and the contents that
                // follow go to that cell.
                if (c == 93) {
                    if (o.cells.size() < kStubListLimit) {
                        o.cells.emplace_back();
                        o.cells.back().flags = int_or_0(p);
                    }
                    return true;
                }
                if (o.cells.empty()) return false;
                // Looked up anew for each pair, since adding a cell can move the vector's elements
                // and leave an older reference dangling.
                TableGeometryCell& cell = o.cells.back();
                if (c == 40) return cell.double_1 = real_or_0(p), true;
                if (c == 41) return cell.double_2 = real_or_0(p), true;
                if (c == 330) return cell.handle = parse_hex_handle(p.text), true;
                // Code 10 opens a content and is also its first number, doubles[0].
                if (c == 10) {
                    if (cell.contents.size() < kStubListLimit) {
                        cell.contents.emplace_back();
                        cell.contents.back().doubles[0] = real_or_0(p);
                    }
                    return true;
                }
                if (cell.contents.empty()) return false;
                TableGeometryContent& g = cell.contents.back();
                // The codes 20, 30, 11, 21, 31 and 43 to 46 fill doubles[1] to doubles[9] in that
                // order.
                switch (c) {
                    case 20: g.doubles[1] = real_or_0(p); return true;
                    case 30: g.doubles[2] = real_or_0(p); return true;
                    case 11: g.doubles[3] = real_or_0(p); return true;
                    case 21: g.doubles[4] = real_or_0(p); return true;
                    case 31: g.doubles[5] = real_or_0(p); return true;
                    case 43: g.doubles[6] = real_or_0(p); return true;
                    case 44: g.doubles[7] = real_or_0(p); return true;
                    case 45: g.doubles[8] = real_or_0(p); return true;
                    case 46: g.doubles[9] = real_or_0(p); return true;
                    case 95: g.value = int_or_0(p); return true;
                    default: return false;
                }
            }
            case StubKind::CellStyleMap: {
                // Each style: 300 "CELLSTYLE", its table format block and
                // its identity block.
                if (c == 300 && p.text == "CELLSTYLE" && marker_1.empty()) {
                    // The test for an empty marker_1 matters because 300 is also the code of the
                    // name inside the identity block: a style that is itself named "CELLSTYLE"
                    // must not open another entry.
                    if (o.cell_styles.size() < kStubListLimit) o.cell_styles.emplace_back();
                    return true;
                }
                if (c == 1) {
                    marker_1 = p.text;
                    if (marker_1 == "TABLEFORMAT_BEGIN") {
                        // Reads the block from the same pair reader, so its pairs do not come
                        // through this callback. That is why marker_1 is cleared right after it.
                        auto style = read_cell_style(reader);
                        if (!style) return fail(style.error());
                        // The block may give no style, and then the entry keeps its defaults; an
                        // error fails the whole record.
                        if (*style && !o.cell_styles.empty()) fill_named_cell_style(o.cell_styles.back(), **style);
                        marker_1.clear();
                    }
                    return true;
                }
                // Code 309 closes a block. Without the reset the next "CELLSTYLE" would not be
                // seen as the start of a style.
                if (c == 309) return marker_1.clear(), true;
                // Only the identity block holds the values below, and they need an open entry to
                // go to.
                if (marker_1 != "CELLSTYLE_BEGIN" || o.cell_styles.empty()) return false;
                NamedCellStyle& s = o.cell_styles.back();
                if (c == 90) return take_i32(p, s.style_id), true;
                if (c == 91) return take_i32(p, s.style_class), true;
                if (c == 300) return s.name = p.text, true;
                return false;
            }
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(o));
}

// The reader table holds functions that take the call alone, so the kind is bound as a template
// argument.
template <StubKind K>
CoreResult read_stub_of(DxfObjectCall& call) {
    return read_stub(call, K);
}

// --- fields and field lists -----------------------------------------------------------

// The most entries a count of a field or field list builds.
constexpr std::size_t kFieldCountLimit = 20000;

// Text that is no integer, or is negative, counts as 0, so no list is built. The cap is applied in
// 64 bits before the conversion: "50000" gives 20000.
std::size_t field_count(std::string_view text) {
    const auto v = parse_integer_text(trim_unicode_space(text));
    if (!v || *v < 0) return 0;
    return static_cast<std::size_t>(std::min<std::int64_t>(*v, kFieldCountLimit));
}

std::int32_t field_integer(std::string_view text) {
    const auto v = parse_integer_text(trim_unicode_space(text));
    // A number outside 32 bits gives 0 and is not clamped, so "3000000000" reads as 0. Callers
    // that need an unsigned word cast the result, which keeps the bits of a negative number.
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<std::int32_t>(*v);
}

double field_double(std::string_view text) { return parse_real_text(trim_unicode_space(text)).value_or(0.0); }

// The pairs of a field in file order, walked with a position.
struct FieldPairs {
    // Holds copies of the texts. scan returns pointers into this vector, so it must not grow once
    // the walk has begun.
    std::vector<std::pair<std::int32_t, std::string>> pairs;
    std::size_t at = 0;

    // Tests without moving, and is false at the end. text() does no such check, so call it only
    // after is() has returned true.
    bool is(std::int32_t code) const { return at < pairs.size() && pairs[at].first == code; }
    const std::string& text() const { return pairs[at].second; }
    // Passes over pairs up to one of the code, which it consumes too; at
    // the end when none follows.
    const std::string* scan(std::int32_t code) {
        // Pairs passed over cannot be reached again. If the code is missing, the position runs to
        // the end and every later test or scan finds nothing, so scan suits only codes that are
        // expected to follow.
        while (at < pairs.size()) {
            const auto& p = pairs[at++];
            if (p.first == code) return &p.second;
        }
        return nullptr;
    }
};

bool is_single_bit_of(std::uint32_t v, std::uint32_t highest) {
    // v & (v - 1) clears the lowest set bit: 64 & 63 is 0, so 64 passes, while 65 & 64 is 64 and
    // fails. Zero is excluded because it would pass that test as well.
    return v != 0 && (v & (v - 1)) == 0 && v <= highest;
}

// Reads one value and leaves the position just after it, where read_field goes on with the next
// part. Optional pairs are tested with is(), so that a missing one does not make the walk skip
// pairs of the next part.
CadValue read_field_value(FieldPairs& f, DwgVersion version) {
    CadValue value;
    bool payload = true;
    const bool r2007 = version >= DwgVersion::AC1021;
    if (r2007 && f.is(93)) {
        value.flags = static_cast<std::uint32_t>(field_integer(f.text()));
        ++f.at;
        // With either of the two low flag bits set the value has no payload pair, and scanning for
        // one would use up pairs that belong to what follows.
        payload = (value.flags & 3u) == 0;
    }
    const std::string* type = f.scan(90);
    if (!type) return value;
    const auto raw = parse_integer_text(trim_unicode_space(*type));
    // A type that is unreadable or does not fit 32 unsigned bits becomes 0. The raw word drives
    // the switch below, while data_type holds it only when it is a single bit up to 512.
    value.raw_data_type = raw && *raw >= 0 && *raw <= 0xFFFFFFFF ? static_cast<std::uint32_t>(*raw) : 0;
    value.data_type = is_single_bit_of(value.raw_data_type, 512) ? value.raw_data_type : 0;
    if (payload) {
        switch (value.raw_data_type) {
            case 0:
            case 1:
                if (const auto* t = f.scan(91)) value.number = field_integer(*t);
                break;
            case 2:
                if (const auto* t = f.scan(140)) value.number = field_double(*t);
                break;
            case 4:
            case 512:
                if (const auto* t = f.scan(1)) value.text = *t;
                break;
            case 8:
                if (const auto* t = f.scan(92)) value.data_size = field_integer(*t);
                // The bytes may be split over several 310 pairs, which are joined in file order.
                while (f.is(310)) {
                    append_hex_bytes(value.date_bytes, trim_unicode_space(f.text()));
                    ++f.at;
                }
                break;
            case 16:
            case 32:
                if (const auto* t = f.scan(92)) value.data_size = field_integer(*t);
                if (const auto* t = f.scan(11)) {
                    value.point.x = field_double(*t);
                    // The comma keeps the step forward under the same condition as the assignment,
                    // so the position moves only when the y value is there.
                    if (f.is(21)) value.point.y = field_double(f.text()), ++f.at;
                    if (value.raw_data_type == 32 && f.is(31)) value.point.z = field_double(f.text()), ++f.at;
                }
                break;
            case 64:
                if (const auto* t = f.scan(330)) value.handle = parse_hex_handle(*t);
                break;
            default: break;
        }
    }
    // Unit type, format string and value string are read from AC1021 on; for earlier versions the
    // value ends here.
    if (!r2007) return value;
    if (f.is(94)) {
        value.raw_unit_type = static_cast<std::uint32_t>(field_integer(f.text()));
        value.unit_type = is_single_bit_of(value.raw_unit_type, 32) ? value.raw_unit_type : 0;
        ++f.at;
    }
    if (f.is(300)) value.format_string = f.text(), ++f.at;
    // For unit type 12 a 302 is left unread. The raw word must be tested, because 12 has two bits
    // set and so leaves unit_type at 0.
    if (value.raw_unit_type != 12 && f.is(302)) value.value_string = f.text(), ++f.at;
    return value;
}

// The pairs are collected first and then walked, because the meaning of a code depends on its
// place: 90 is the number of child fields and later a data type, 93 a value's flags and later the
// number of child data items.
CoreResult read_field(DxfObjectCall& call) {
    Field out;
    FieldPairs f;
    RecordState& state = call.state;
    auto st = read_object_record(call.reader, state, [&](const DxfPair& p) -> Result<bool> {
        // Code 5 goes to the loop as the record's handle; subclass markers are claimed but not
        // stored, so they cannot interrupt the walk.
        if (p.code == 5 || p.code == 100) return p.code == 100;
        // Only the owner goes to the loop. A later 330 can be the handle a field value holds, so
        // it is kept.
        if (p.code == 330 && !state.owner) return false;
        if (p.code == 1001) return false;  // the extended data: the loop's
        if (f.pairs.size() < kUnknownRecordPairLimit) f.pairs.emplace_back(p.code, p.text);
        return true;
    });
    if (!st) return fail(st.error());
    const DwgVersion version = call.doc.version;
    if (f.scan(1)) {
        // scan has already moved past the pair, so the text found is the one before the position.
        out.evaluator_id = f.pairs[f.at - 1].second;
    }
    while (f.is(2) || f.is(3)) out.field_code += f.text(), ++f.at;
    // A format string at this place is read only up to AC1018; from AC1021 on, read_field_value
    // reads one from code 300.
    if (version <= DwgVersion::AC1018 && f.is(4)) out.format_string = f.text(), ++f.at;
    if (const auto* t = f.scan(90)) {
        // The count and the code both limit the list: a count of 3 followed by two 360 pairs gives
        // two children, and the walk goes on at the next pair.
        const std::size_t n = field_count(*t);
        while (out.child_fields.size() < n && f.is(360)) out.child_fields.push_back(parse_hex_handle(f.text())), ++f.at;
    }
    if (const auto* t = f.scan(97)) {
        const std::size_t n = field_count(*t);
        while (out.objects.size() < n && f.is(331)) out.objects.push_back(parse_hex_handle(f.text())), ++f.at;
    }
    // Gives 0 when the code is missing. As scan only moves forward, the calls below must stay in
    // the file's order: 91, 92, 94, 95, 96.
    const auto scan_int = [&](std::int32_t code) -> std::int32_t {
        const auto* t = f.scan(code);
        return t ? field_integer(*t) : 0;
    };
    out.evaluation_options = static_cast<std::uint32_t>(scan_int(91));
    out.filing_options = static_cast<std::uint32_t>(scan_int(92));
    out.field_state = static_cast<std::uint32_t>(scan_int(94));
    out.evaluation_status = static_cast<std::uint32_t>(scan_int(95));
    out.error_code = scan_int(96);
    if (const auto* t = f.scan(300)) out.error_message = *t;
    out.value = read_field_value(f, version);
    // The value's own flags, also a 93, have been consumed by read_field_value, so a 93 here is
    // the number of child data items.
    if (f.is(93)) {
        const std::size_t n = field_count(f.text());
        ++f.at;
        // The second condition ends the loop when the pairs run out; without it a large count
        // would add empty items up to the limit.
        for (std::size_t i = 0; i < n && f.at < f.pairs.size(); ++i) {
            CustomItem item;
            if (const auto* t = f.scan(6)) item.key = *t;
            item.value = read_field_value(f, version);
            out.child_data.push_back(std::move(item));
        }
    }
    if (f.is(301)) out.value_string = f.text(), ++f.at;
    if (f.is(98)) out.value_string_length = field_integer(f.text());
    return NonGraphicalObject(std::move(out));
}

CoreResult read_field_list(DxfObjectCall& call) {
    FieldList l;
    std::size_t count = 0;
    RecordState& state = call.state;
    auto st = read_object_record(call.reader, state, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            // Must come before the handles: until it is read the count is 0, and a handle is
            // claimed but not added.
            case 90: count = field_count(p.text); return true;
            case 290: l.list_flag = field_integer(p.text) != 0; return true;
            case 330:
                if (!state.owner) return false;
                // Handles beyond the count are passed over, so a count of 2 followed by three
                // handles keeps the first two.
                if (l.fields.size() < count) l.fields.push_back(parse_hex_handle(p.text));
                return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(l));
}

// --- image reactors and underlay definitions -------------------------------------------

CoreResult read_image_definition_reactor(DxfObjectCall& call) {
    ImageDefinitionReactor r;
    auto st = read_object_record(call.reader, call.state, [&](const DxfPair& p) -> Result<bool> {
        // The class version is the one value taken here; the other pairs are left to the loop.
        if (p.code == 90) return take_i32(p, r.class_version), true;
        return false;
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(r));
}

// One reader for the three underlay formats. The reader table binds 0 to PDF, 1 to DWF and 2 to
// DGN, and the number is stored as the definition's kind.
template <std::uint8_t Kind>
CoreResult read_underlay_definition(DxfObjectCall& call) {
    UnderlayDefinition d;
    d.kind = Kind;
    auto st = read_object_record(call.reader, call.state, [&](const DxfPair& p) -> Result<bool> {
        if (p.code == 1) return d.file_path = p.text, true;
        if (p.code == 2) return d.name = p.text, true;
        return false;
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(d));
}

// --- dispatch ---------------------------------------------------------------------------

struct CoreReaderEntry {
    // A view of a string literal, which lives as long as the program.
    std::string_view name;
    DxfObjectReaderFn read;
};

// The record names with a reader, compared exactly in their case.
constexpr CoreReaderEntry kCoreReaders[] = {
    {"MLEADERSTYLE", read_mleader_style},
    {"TABLESTYLE", read_table_style},
    {"FIELD", read_field},
    {"ACDBFIELD", read_field},
    {"FIELDLIST", read_field_list},
    {"ACDBFIELDLIST", read_field_list},
    {"IMAGEDEF_REACTOR", read_image_definition_reactor},
    {"PDFDEFINITION", read_underlay_definition<0>},
    {"DWFDEFINITION", read_underlay_definition<1>},
    {"DGNDEFINITION", read_underlay_definition<2>},
    {"BREAKPOINTREF", read_stub_of<StubKind::BreakPointRef>},
    {"BREAKDATA", read_stub_of<StubKind::BreakData>},
    {"CELLSTYLEMAP", read_stub_of<StubKind::CellStyleMap>},
    {"ACDSRECORD", read_stub_of<StubKind::DataStoreRecord>},
    {"ACDSSCHEMA", read_stub_of<StubKind::DataStoreSchema>},
    {"DUMMY", read_stub_of<StubKind::Type75>},
    {"IDBUFFER", read_stub_of<StubKind::IdBuffer>},
    {"INDEX", read_stub_of<StubKind::Index>},
    {"LAYER_INDEX", read_stub_of<StubKind::LayerIndex>},
    {"LONG_TRANSACTION", read_stub_of<StubKind::LongTransaction>},
    {"OBJECT_PTR", read_stub_of<StubKind::ObjectPointer>},
    {"PARTIAL_VIEWING_FILTER", read_stub_of<StubKind::PartialViewingFilter>},
    {"TABLEGEOMETRY", read_stub_of<StubKind::TableGeometry>},
};

}  // namespace
}  // namespace dxf_core_objects

// Tries the table first, then the lookups of the other files in turn, so a name in the table takes
// precedence. The last lookup's answer is returned as it is, and is nullptr when no reader holds
// the name.
DxfObjectReaderFn core_object_reader_of(std::string_view name) {
    using namespace dxf_core_objects;
    for (const CoreReaderEntry& e : kCoreReaders)
        if (e.name == name) return e.read;
    if (const DxfObjectReaderFn read = line_style_or_wrapped_reader_of(name)) return read;
    if (const DxfObjectReaderFn read = geo_object_reader_of(name)) return read;
    return context_data_reader_of(name);
}

}  // namespace tessark
