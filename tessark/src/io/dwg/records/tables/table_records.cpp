/*
 * Converts symbol table entries (layers, text styles, line types, block headers, views, viewports,
 * dimension styles, application ids) between plain record structs and the document's own types; no
 * bits are read or written here. The `_entry` functions turn a record into a document object and
 * the `_record` functions go the other way, so a packing or default changed on one side has to be
 * matched on the other. The two `_reading_start` functions give the values a record holds before
 * its fields are filled. No state is kept between calls: version and text encoding come in through
 * the `RecordContext`.
 */
#include "io/dwg/records/tables/table_records.hpp"

#include <algorithm>
#include <cmath>

#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"
#include "platform/encoding.hpp"

namespace tessark {

// ---------------------------------------------------------------------------
// LAYER

Layer layer_entry(const LayerRecord& r) {
    // `has_flags_word` picks one of two sources for the states: the packed word or the separate
    // booleans. The record's line type handle is not copied into the entry here.
    Layer l;
    l.name = r.name;
    l.xref_dependent = r.flags.xref_dependent;
    l.color = r.color;
    l.xref_block = r.xref_block;
    if (r.has_flags_word) {
        l.frozen = (r.flags_word & 1) != 0;
        l.off = (r.flags_word & 2) != 0;
        l.frozen_in_new_viewports = (r.flags_word & 4) != 0;
        l.locked = (r.flags_word & 8) != 0;
        l.plotted = (r.flags_word & 16) != 0;
        // Bits 5 to 9 hold an index into the line weights, not a weight. A word of 944 is 29 * 32
        // + 16: index 29, plotted, with the four lower states clear.
        l.line_weight = lineweight_from_dwg_index(static_cast<std::uint8_t>((r.flags_word >> 5) & 0x1F));
        l.plot_style = r.plot_style;
    } else {
        // Layers of files before AC1015 carry neither weight nor plot flag:
        // they are plotted with the default weight, as a new layer is.
        l.frozen = r.frozen;
        l.off = r.off;
        l.frozen_in_new_viewports = r.frozen_in_new_viewports;
        l.locked = r.locked;
        l.plotted = true;
        l.line_weight = LineWeight::default_weight();
    }
    l.material = r.material;
    return l;
}

// The line type and material are taken from the handle parameters, not from the layer, so
// `layer.material` has no effect on what is written.
LayerRecord layer_record(const Layer& layer, Handle line_type, Handle material, const RecordContext& ctx) {
    LayerRecord r;
    r.name = layer.name;
    r.flags = xref_flags(layer.xref_dependent);
    r.has_flags_word = ctx.r2000_plus();
    // Packs the layout that `layer_entry` unpacks; the booleans count as 0 or 1. Index 5 on a
    // locked, plotted layer gives 160 + 8 + 16 = 184. The sum works as a bit field only while the
    // terms cannot overlap, so a new flag needs a bit of its own.
    r.flags_word = static_cast<std::uint16_t>(lineweight_to_dwg_index(layer.line_weight) * 32 + layer.frozen +
                                              layer.off * 2 + layer.frozen_in_new_viewports * 4 + layer.locked * 8 +
                                              layer.plotted * 16);
    // The separate booleans are filled for every version as well, so the record holds the same
    // states in both forms.
    r.frozen = layer.frozen;
    r.off = layer.off;
    r.frozen_in_new_viewports = layer.frozen_in_new_viewports;
    r.locked = layer.locked;
    r.color = layer.color;
    r.xref_block = layer.xref_block;
    r.plot_style = layer.plot_style;
    r.material = material;
    r.line_type = line_type;
    return r;
}

// ---------------------------------------------------------------------------
// STYLE

TextStyle text_style_entry(const TextStyleRecord& r) {
    TextStyle s;
    s.name = r.name;
    s.is_shape_file = r.is_shape_file;
    s.is_vertical = r.is_vertical;
    // The flag alone is not enough: a style counts as dependent only when the record also names an
    // xref block.
    s.xref_dependent = r.flags.xref_dependent && r.xref_block != 0;
    s.fixed_height = r.fixed_height;
    s.width_factor = r.width_factor;
    s.oblique_angle = r.oblique_angle;
    // Bit 2 is backwards and bit 4 is upside down, so a value of 6 sets both. Other bits are not
    // kept in the entry.
    s.backwards = (r.generation & 2) != 0;
    s.upside_down = (r.generation & 4) != 0;
    s.last_height = r.last_height;
    s.font_file = r.font_file;
    s.big_font_file = r.big_font_file;
    return s;
}

TextStyleRecord text_style_record(const TextStyle& s) {
    TextStyleRecord r;
    r.name = s.name;
    r.flags = xref_flags(false);
    r.is_shape_file = s.is_shape_file;
    r.is_vertical = s.is_vertical;
    r.fixed_height = s.fixed_height;
    r.width_factor = s.width_factor;
    r.oblique_angle = s.oblique_angle;
    // The generation flags are written back, so that backwards and
    // upside-down styles stay so.
    r.generation = static_cast<std::uint8_t>(s.backwards * 2 + s.upside_down * 4);
    // A last height of zero or less is replaced by 2.5, so such a value does not survive writing
    // and reading back.
    r.last_height = s.last_height > 0.0 ? s.last_height : 2.5;
    r.font_file = s.font_file;
    r.big_font_file = s.big_font_file;
    r.xref_block = 0;
    return r;
}

// ---------------------------------------------------------------------------
// LTYPE

namespace {

// Tolerance within which a dash's placement values count as their neutral ones.
constexpr double kTiny = 1e-12;

// Reads the zero-terminated text that starts at byte offset `code` of the line type's text area.
// The code is stored signed but used unsigned, so -1 means offset 65535 and falls under the limits
// below.
std::string text_at(const std::vector<std::uint8_t>& area, std::int16_t code, const RecordContext& ctx) {
    const auto raw = static_cast<std::uint16_t>(code);
    if (!ctx.r2007_plus()) {
        // Offsets past the 256-byte area are drawn back to its last byte, which `line_type_record`
        // keeps zero, so they read as an empty text. The next line covers areas that are shorter
        // or empty.
        const std::size_t start = std::min<std::size_t>(raw, 255);
        if (start >= area.size()) return {};
        std::size_t end = start;
        while (end < area.size() && area[end] != 0) ++end;
        return decode_text_bytes(ctx.encoding, std::span(area.data() + start, end - start));
    }
    // 510 is the offset of the last two-byte unit in a 512-byte area. The offset counts bytes here
    // too, not characters.
    if (raw > 510) return {};
    std::u16string units;
    // Testing `p + 1` keeps both bytes of a unit inside the area, also when its size is odd or the
    // offset lies past its end.
    for (std::size_t p = raw; p + 1 < area.size(); p += 2) {
        const auto u = static_cast<char16_t>(area[p] | (area[p + 1] << 8));
        if (u == 0) break;
        units.push_back(u);
    }
    return platform::utf16_to_utf8(units);
}

// The terminator is part of the result, so its size is the full room the text takes. "AB" becomes
// six bytes from R2007 on: 41 00 42 00 00 00, low byte first.
std::vector<std::uint8_t> encode_dash_text(const std::string& text, const RecordContext& ctx) {
    std::vector<std::uint8_t> out;
    if (ctx.r2007_plus()) {
        for (char16_t u : platform::utf8_to_utf16(text)) {
            out.push_back(static_cast<std::uint8_t>(u & 0xFF));
            out.push_back(static_cast<std::uint8_t>(u >> 8));
        }
        out.push_back(0);
        out.push_back(0);
    } else {
        out = platform::encode(ctx.encoding, text, platform::Unencodable::UnicodeEscape);
        out.push_back(0);
    }
    return out;
}

}  // namespace

// Before R2007 the area has 256 bytes even without texts; from R2007 on it has 512 bytes if a dash
// has the text bit, else none. The dashes' flags must therefore be set before this is called.
std::size_t line_type_text_area_size(const RecordContext& ctx, const std::vector<LineTypeDashRecord>& dashes) {
    if (!ctx.r2007_plus()) return 256;
    for (const auto& d : dashes)
        if (d.shape_flag & 2) return 512;
    return 0;
}

LineType line_type_entry(const LineTypeRecord& r, const RecordContext& ctx) {
    LineType t;
    t.name = r.name;
    t.description = r.description;
    t.pattern_length = r.pattern_length;
    // The entry gets 'A' whatever alignment the record holds.
    t.alignment = 'A';
    t.xref_dependent = r.flags.xref_dependent;
    for (const auto& d : r.dashes) {
        LineTypeElement e;
        e.length = d.length;
        e.offset_x = d.offset_x;
        e.offset_y = d.offset_y;
        e.scale = d.scale;
        e.rotation = d.rotation;
        e.style = d.style;
        e.rotation_absolute = (d.shape_flag & 1) != 0;
        // The text bit is tested first, so a flag of 6 (2 + 4) is read as a text. Without it any
        // other non-zero flag, even 1 alone, makes a shape.
        if (d.shape_flag & 2) {
            e.kind = LineTypeElement::Kind::Text;
            e.text = text_at(r.text_area, d.shape_code, ctx);
        } else if (d.shape_flag != 0) {
            e.kind = LineTypeElement::Kind::Shape;
            e.shape_number = d.shape_code;
        } else if (std::abs(d.offset_x) <= kTiny && std::abs(d.offset_y) <= kTiny && std::abs(d.scale - 1) <= kTiny &&
                   std::abs(d.rotation) <= kTiny && d.style == 0 && d.shape_code == 0) {
            // With a zero flag, an element is a plain dash only if its placement, style and code
            // are all neutral. Otherwise, say with an x offset of 0.5, it becomes a shape, because
            // writing a dash drops those values.
            e.kind = LineTypeElement::Kind::Dash;
        } else {
            e.kind = LineTypeElement::Kind::Shape;
            e.shape_number = d.shape_code;
        }
        t.elements.push_back(std::move(e));
    }
    return t;
}

// Works in two passes: the first makes one dash per element and sets its flag, the second places
// the texts. The area's size depends on the flags, so the passes cannot be merged as they stand.
LineTypeRecord line_type_record(const LineType& type, const RecordContext& ctx) {
    LineTypeRecord r;
    r.name = type.name;
    r.flags = xref_flags(false);
    r.description = type.description;
    r.pattern_length = type.pattern_length;
    r.alignment = 'A';
    // One count byte: the elements beyond 255 cannot be written.
    const std::size_t n = std::min<std::size_t>(type.elements.size(), 255);
    for (std::size_t i = 0; i < n; ++i) {
        const LineTypeElement& e = type.elements[i];
        LineTypeDashRecord d;
        d.length = e.length;
        d.style = e.kind == LineTypeElement::Kind::Dash ? 0 : e.style;
        if (e.kind != LineTypeElement::Kind::Dash) {
            d.offset_x = e.offset_x;
            d.offset_y = e.offset_y;
            d.scale = e.scale;
            d.rotation = e.rotation;
        }
        if (e.kind == LineTypeElement::Kind::Shape) {
            d.shape_code = e.shape_number;
            // Gives 4 or 5 for a shape and 2 or 3 for a text; the low bit marks an absolute
            // rotation, as `line_type_entry` reads it.
            d.shape_flag = static_cast<std::int16_t>(4 + e.rotation_absolute);
        } else if (e.kind == LineTypeElement::Kind::Text) {
            d.shape_flag = static_cast<std::int16_t>(2 + e.rotation_absolute);
        }
        r.dashes.push_back(d);
    }
    const std::size_t size = line_type_text_area_size(ctx, r.dashes);
    r.text_area.assign(size, 0);
    // Size 0 means that no dash has the text bit, so there is no code to fill in. Leaving here
    // also keeps the subtraction below from wrapping around.
    if (size == 0) return r;
    // A text that does not fit points to the last unit of the area, which is
    // always zero (every placed text ends with its terminator inside the area).
    const std::size_t unit = ctx.r2007_plus() ? 2 : 1;
    // This is 510 or 255, the highest offsets that `text_at` reads from.
    const auto empty_code = static_cast<std::int16_t>(size - unit);
    // For these two versions byte 0 stays zero and the first text starts at offset 1. There "AB"
    // takes bytes 1 to 3 and the next text starts at 4.
    std::size_t offset = (ctx.version == DwgVersion::AC1012 || ctx.version == DwgVersion::AC1014) ? 1 : 0;
    for (std::size_t i = 0; i < n; ++i) {
        const LineTypeElement& e = type.elements[i];
        if (e.kind != LineTypeElement::Kind::Text) continue;
        // The first pass pushed exactly one dash per element, so index `i` names the same item in
        // both lists.
        LineTypeDashRecord& d = r.dashes[i];
        if (e.text.empty()) {
            d.shape_code = empty_code;
            continue;
        }
        const std::vector<std::uint8_t> bytes = encode_dash_text(e.text, ctx);
        // A text that does not fit leaves `offset` alone, so a shorter one after it can still be
        // placed. At offset 250 of 256 a ten-byte text is passed over, but a following four-byte
        // one goes in at 250.
        if (offset + bytes.size() > size) {
            d.shape_code = empty_code;
            continue;
        }
        std::copy(bytes.begin(), bytes.end(), r.text_area.begin() + static_cast<std::ptrdiff_t>(offset));
        d.shape_code = static_cast<std::int16_t>(offset);
        offset += bytes.size();
    }
    return r;
}

// ---------------------------------------------------------------------------
// BLOCK_HEADER

BlockRecord block_record_entry(const BlockHeaderRecord& r) {
    BlockRecord b;
    b.name = r.name;
    b.anonymous = r.anonymous;
    b.has_attributes = r.has_attributes;
    b.is_xref = r.is_xref;
    b.is_xref_overlaid = r.is_xref_overlaid;
    b.base_point = r.base_point;
    b.xref_path = r.xref_path;
    b.insert_count_bytes = r.insert_count_bytes;
    b.description = r.description;
    b.preview_data = r.preview_data;
    // Records without block data get fixed values: units 0, explodable, scaling 0. Any non-zero
    // scaling is reduced to 1.
    b.insert_units = r.has_block_data ? r.insert_units : 0;
    b.explodable = r.has_block_data ? r.explodable : true;
    b.block_scaling = r.has_block_data && r.block_scaling != 0 ? 1 : 0;
    b.block_entity_handle = r.block_entity;
    b.end_block_handle = r.end_block_entity;
    b.insert_handles = r.insert_handles;
    b.layout_handle = r.layout;
    return b;
}

BlockHeaderRecord block_header_record(const BlockRecord& b, std::vector<Handle> owned, Vector3 base_point) {
    BlockHeaderRecord r;
    r.name = b.name;
    r.flags = xref_flags(false);
    r.anonymous = b.anonymous;
    r.has_attributes = b.has_attributes;
    r.is_xref = b.is_xref;
    r.is_xref_overlaid = b.is_xref_overlaid;
    r.loaded = false;
    // Only blocks that are neither an xref nor an overlay get an owned list; for the others
    // `owned` is dropped.
    const bool listed = !b.is_xref && !b.is_xref_overlaid;
    if (listed) {
        r.has_owned_list = true;
        // The first and last handles have to be taken before `owned` is moved from below. An empty
        // block gets null handles.
        r.first_entity = owned.empty() ? 0 : owned.front();
        r.last_entity = owned.empty() ? 0 : owned.back();
        r.owned = std::move(owned);
    }
    // The base point written is the parameter, not `b.base_point`.
    r.base_point = base_point;
    r.xref_path = b.xref_path;
    r.description = b.description;
    r.preview_data = b.preview_data;
    r.has_block_data = true;
    r.insert_units = b.insert_units;
    r.explodable = b.explodable;
    r.block_scaling = b.block_scaling;
    r.block_entity = b.block_entity_handle;
    r.end_block_entity = b.end_block_handle;
    r.insert_handles = b.insert_handles;
    // One non-zero count byte per insert handle, whatever the stored run
    // holds, so that the handles that follow are read back as written.
    r.insert_count_bytes.resize(r.insert_handles.size());
    for (std::size_t i = 0; i < r.insert_handles.size(); ++i) {
        // Stored counts {2, 0} with three handles become {2, 1, 1}; counts beyond the number of
        // handles are cut off.
        const std::uint8_t stored = i < b.insert_count_bytes.size() ? b.insert_count_bytes[i] : 0;
        r.insert_count_bytes[i] = stored != 0 ? stored : 1;
    }
    r.layout = b.layout_handle;
    return r;
}

// ---------------------------------------------------------------------------
// VIEW

View view_entry(View v) {
    // Modes from 7 up fall back to 0, so the entry never carries a value above 6.
    if (v.render_mode >= 7) v.render_mode = 0;
    return v;
}

// ---------------------------------------------------------------------------
// VPORT

VPortRecord vport_reading_start() {
    VPortRecord r;
    r.port = VPort{};
    // Replaces the corner that a new `VPort` starts with, so a corner that is not filled in stays
    // at the origin.
    r.port.upper_right = {0, 0};
    return r;
}

VPort vport_entry(const VPortRecord& r) {
    VPort p = r.port;
    // The record holds height times ratio: height 10 and ratio 1.5 are stored as 15 and read back
    // as 15 / 10. A height of practically zero would make the division meaningless, so the ratio
    // is then 1.
    p.aspect_ratio = std::abs(p.view_height) > 1e-10 ? r.aspect_value / p.view_height : 1.0;
    if (p.render_mode >= 7) p.render_mode = 0;
    return p;
}

VPortRecord vport_record(const VPort& port) {
    VPortRecord r;
    r.port = port;
    r.aspect_value = port.view_height * port.aspect_ratio;
    return r;
}

// ---------------------------------------------------------------------------
// DIMSTYLE

DimStyleRecord dim_style_reading_start(const RecordContext& ctx) {
    // Begins with a new style's defaults, then overrides those that would be wrong for a field the
    // record does not supply. A field added to `DimStyle` keeps its new-style default unless it is
    // listed here.
    DimStyleRecord r;
    DimStyle& s = r.style;
    s = DimStyle{};
    s.DIMFXL = 0.0;
    s.DIMJOGANG = 0.0;
    s.DIMTFILL = 0;
    s.DIMARCSYM = 0;
    s.DIMFXLON = false;
    s.DIMLTYPE = s.DIMLTEX1 = s.DIMLTEX2 = 0;
    s.DIMTXTDIRECTION = false;
    s.DIMALTMZF = s.DIMMZF = 0.0;
    s.DIMALTMZS.clear();
    s.DIMMZS.clear();
    s.DIMUNIT = 2;
    s.DIMFIT = 0;
    s.DIMBLK_name.clear();
    s.DIMBLK1_name.clear();
    s.DIMBLK2_name.clear();
    r.tfillclr = Color::by_block();
    // These get starting values only for versions before R2000; from R2000 on they keep the
    // defaults of `DimStyle` until they are filled.
    if (!ctx.r2000_plus()) {
        s.DIMALTRND = 0.0;
        s.DIMAZIN = 0;
        s.DIMADEC = 0;
        s.DIMFRAC = 0;
        s.DIMLUNIT = 2;
        s.DIMDSEP = 46;
        s.DIMTMOVE = 0;
        s.DIMATFIT = 3;
        s.DIMLWD = 0;
        s.DIMLWE = 0;
        s.DIMLDRBLK = s.DIMBLK = s.DIMBLK1 = s.DIMBLK2 = 0;
    }
    return r;
}

namespace {

// The colour number of a colour, and the colour itself when it is a true colour.
void store_colour(const Color& c, std::int16_t& number, std::optional<Color>& full) {
    if (c.is_rgb()) {
        // A true colour is kept whole in `full`, and the number holds only its nearest index, for
        // users that know numbers alone.
        number = nearest_color_index(c.v0, c.v1, c.v2);
        full = c;
    } else {
        number = static_cast<std::int16_t>(c.colour_number());
        // Clears a colour left over from the copied style, which would otherwise win over the
        // number on writing.
        full.reset();
    }
}

Color colour_to_write(std::int16_t number, const std::optional<Color>& full) {
    // The full colour takes precedence, so code that changes only a style's number must also clear
    // its `_color` partner for the change to be written.
    return full ? *full : color_from_index(number);
}

}  // namespace

DimStyle dim_style_entry(const DimStyleRecord& r) {
    DimStyle s = r.style;
    store_colour(r.clrd, s.DIMCLRD, s.DIMCLRD_color);
    store_colour(r.clre, s.DIMCLRE, s.DIMCLRE_color);
    store_colour(r.clrt, s.DIMCLRT, s.DIMCLRT_color);
    store_colour(r.tfillclr, s.DIMTFILLCLR, s.DIMTFILLCLR_color);
    s.annotative = false;
    return s;
}

DimStyleRecord dim_style_record(const DimStyle& style, const RecordContext& ctx) {
    DimStyleRecord r;
    r.style = style;
    r.clrd = colour_to_write(style.DIMCLRD, style.DIMCLRD_color);
    r.clre = colour_to_write(style.DIMCLRE, style.DIMCLRE_color);
    r.clrt = colour_to_write(style.DIMCLRT, style.DIMCLRT_color);
    r.tfillclr = colour_to_write(style.DIMTFILLCLR, style.DIMTFILLCLR_color);
    // The limits are 5 and 90 degrees in radians. An angle of 0, the value reading starts from, is
    // written as 0.0872665; for older versions it stays as it is.
    if (ctx.r2007_plus()) r.style.DIMJOGANG = std::clamp(style.DIMJOGANG, 0.0872665, 1.5708);
    r.reserved_bit = false;
    return r;
}

// ---------------------------------------------------------------------------
// APPID

std::string sanitize_app_id_name(std::string_view name) {
    std::string out;
    std::size_t i = 0;
    while (i < name.size()) {
        std::size_t len = 1;
        char32_t cp = static_cast<unsigned char>(name[i]);
        char32_t decoded = 0;
        // A byte that starts no valid sequence is handled alone, under its own value: a stray 0x85
        // is dropped below as a control code, while 0xE9 is kept.
        if (const std::size_t n = platform::read_utf8_sequence(name, i, decoded); n != 0) {
            len = n;
            cp = decoded;
        }
        const bool drop = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x22 || cp == 0x2A || cp == 0x2C ||
                          cp == 0x2F || (cp >= 0x3A && cp <= 0x3F) || cp == 0x5C || cp == 0x60 || cp == 0x7C;
        if (!drop) out.append(name.substr(i, len));
        i += len;
    }
    return out;
}

AppIdRecord app_id_record(const AppId& app) {
    AppIdRecord r;
    r.name = sanitize_app_id_name(app.name);
    r.flags = xref_flags(false);
    return r;
}

}  // namespace tessark
