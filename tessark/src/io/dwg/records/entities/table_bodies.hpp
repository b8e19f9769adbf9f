#pragma once
// The body of a table entity (ACAD_TABLE), described once for both
// directions. A table is a block reference (the anonymous block that draws
// it) followed by its data: up to AC1021 the older cell grid with its cell,
// table and border overrides; from AC1024 the table content followed by
// the break data. The framing (type code, common data, close) is the
// caller's.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "entities/kinds/insert.hpp"
#include "entities/kinds/table_entity.hpp"
#include "io/dwg/records/codec/kept_steps.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/entities/insert_bodies.hpp"
#include "io/dwg/records/objects/cad_value_fields.hpp"
#include "io/dwg/records/objects/table_content_fields.hpp"

namespace tessark {

namespace table_detail {

// The fewest main-stream bits of the older form's items: a column or row
// size is one BD; a cell its kind BS, edge byte, two flags, two BL, the BD
// rotation and the override flag, and from AC1021 its value header and the
// three words of an empty value; an attribute its index BS; a break height
// four BD and a BL; a break row range three BD and two BL.
inline constexpr unsigned kSizeBits = 2;
inline constexpr unsigned kCellBits = 2 + 8 + 1 + 1 + 2 + 2 + 2 + 1;
inline constexpr unsigned kCellValueBits = 2 + 2 + 2 + 2;
inline constexpr unsigned kAttributeBits = 2;
inline constexpr unsigned kBreakHeightBits = 4 * 2 + 2;
inline constexpr unsigned kBreakRowBits = 3 * 2 + 2 * 2;

// The bits a row of `columns` cells takes at least, held to what an
// unsigned can say (a record never has that many bits left).
inline unsigned row_bits(std::size_t columns, bool with_value) {
    const std::uint64_t cell = kCellBits + (with_value ? kCellValueBits : 0);
    const std::uint64_t bits = kSizeBits + cell * columns;
    return static_cast<unsigned>(std::min<std::uint64_t>(bits, std::numeric_limits<unsigned>::max()));
}

// A handle that the model holds only when it is not 0.
template <class C, class V>
void handle_unless_null(C& c, V& v, std::uint8_t code, ReferenceTarget target = ReferenceTarget::Object) {
    if constexpr (C::kReading) {
        Handle h = 0;
        c.h(h, code, target);
        if (h != 0)
            v = h;
        else
            v.reset();
    } else {
        c.h(v, code, target);
    }
}

// --- the block-reference head ------------------------------------------------

// Read exactly as an insert body; the table keeps what the insert holds
// besides the placement, so that the record is written back as stored.
template <class C, class K>
void reference_head(C& c, K& t) {
    Insert head;
    InsertLinks links;
    if constexpr (!C::kReading) {
        head.insertion_point = t.insertion_point;
        head.x_scale = t.reference_scale.x;
        head.y_scale = t.reference_scale.y;
        head.z_scale = t.reference_scale.z;
        head.rotation = t.reference_rotation;
        head.normal = t.normal;
        links.block = t.block_record_handle.value_or(0);
        links.has_attributes = t.has_attributes;
        links.attributes = t.attribute_handles;
        links.seqend = t.attributes_seqend;
    }
    insert_fields(c, head, links, false, false);
    // The visiting codec visited the links: they go back into the model.
    if constexpr (C::kReading || C::kVisiting) {
        t.insertion_point = head.insertion_point;
        t.reference_scale = {head.x_scale, head.y_scale, head.z_scale};
        t.reference_rotation = head.rotation;
        t.normal = head.normal;
        if (links.block != 0)
            t.block_record_handle = links.block;
        else
            t.block_record_handle.reset();
        t.has_attributes = links.has_attributes;
        t.attribute_handles = std::move(links.attributes);
        t.attributes_seqend = links.seqend;
    }
}

// --- the older form: cells -----------------------------------------------------

constexpr std::uint8_t cell_type_of_kind(std::int16_t kind) { return kind == 2 ? 2 : 1; }

// The first content of a kind, if any.
template <class Cell>
auto* first_content_of(Cell& cell, std::uint8_t kind) {
    for (auto& k : cell.contents)
        if (k.content_type == kind) return &k;
    return static_cast<decltype(&cell.contents.front())>(nullptr);
}

// The kind word a cell is written with: 2 for a block cell; a text cell 1
// when it has a handle or a content, else 0. The word read is written again
// while it still says the cell's type.
inline std::int16_t cell_kind_word(const TableCell& cell) {
    if (cell.raw_cell_type.stored && cell_type_of_kind(*cell.raw_cell_type.stored) == cell.cell_type)
        return *cell.raw_cell_type.stored;
    if (cell.cell_type == 2) return 2;
    return cell.cell_handle || !cell.contents.empty() ? 1 : 0;
}

// The text a text cell stores before AC1021: the first content's display
// text, else its text value.
inline const std::string& cell_text(const TableCell& cell) {
    static const std::string kNone;
    if (cell.contents.empty()) return kNone;
    const CadValue& v = cell.contents.front().value;
    return v.value_string.empty() ? v.text : v.value_string;
}

// A cell override's border line: under its line-weight bit the line weight
// and the visibility word (0 visible).
template <class C, class B, class V>
void override_border_line(C& c, std::uint32_t mask, std::uint32_t bit, B& border, V& raw) {
    if (!(mask & bit)) return;
    lineweight_bs(c, border.line_weight);
    std::int16_t word = 0;
    if constexpr (!C::kReading) {
        word = border.visible ? 0 : 1;
        if (raw.stored && (*raw.stored == 0) == border.visible) word = *raw.stored;
    }
    c.bs(word);
    if constexpr (C::kReading) {
        border.visible = word == 0;
        if (word != 0 && word != 1)
            raw.stored = word;
        else
            raw.stored.reset();
    }
}

// The cell's override: its mask and edge byte, then the values the mask
// names, into a cell style of type 1.
template <class C, class Cell>
void cell_override(C& c, Cell& cell) {
    bool present = cell.cell_style.has_value();
    c.b(present);
    if (!present) return;
    if constexpr (C::kReading) {
        CellStyle& s = cell.cell_style.emplace();
        s.style_type = 1;
    }
    auto& s = *cell.cell_style;
    c.bl(s.property_override_flags);
    rc_as(c, cell.virtual_edge_flags);
    const std::uint32_t mask = s.property_override_flags;
    if (mask & 0x1) {
        std::int16_t alignment = static_cast<std::int16_t>(s.content_format.alignment);
        c.bs(alignment);
        if constexpr (C::kReading) s.content_format.alignment = static_cast<std::uint32_t>(alignment);
    }
    if (mask & 0x2) flag_bit(c, s.background_fill, true);
    if (mask & 0x4) c.cmc(s.background_color);
    if (mask & 0x8) c.cmc(s.content_format.content_color);
    if (mask & 0x10) c.h(s.content_format.text_style, 5, kNamesKeptRecord);
    if (mask & 0x20) c.bd(s.content_format.text_height);
    auto& raw = cell.raw_border_visibility;
    if (mask & 0x40) c.cmc(s.border_top.color);
    override_border_line(c, mask, 0x400, s.border_top, raw[0]);
    if (mask & 0x80) c.cmc(s.border_right.color);
    override_border_line(c, mask, 0x800, s.border_right, raw[1]);
    if (mask & 0x100) c.cmc(s.border_bottom.color);
    override_border_line(c, mask, 0x1000, s.border_bottom, raw[2]);
    if (mask & 0x200) c.cmc(s.border_left.color);
    override_border_line(c, mask, 0x2000, s.border_left, raw[3]);
}

// A block cell's block: its scale, then the attribute flag and attributes
// of its first block content.
template <class C, class Cell>
void block_cell(C& c, Cell& cell) {
    c.bd(cell.block_scale);
    if constexpr (C::kReading) {
        CellContent& k = cell.contents.emplace_back();
        k.content_type = 4;
        k.block_handle = cell.cell_handle;
        bool flag = false;
        c.b(flag);
        if (!flag) return;
        cell.raw_attribute_flag.stored = true;
        const std::size_t n = c.count_bs(0, kAttributeBits + (c.ctx().r2007_plus() ? 0 : 2));
        c.items(k.attributes, n, [&](CellAttribute& a) {
            c.h(a.attdef_handle, 4, kNamesKeptRecord);
            std::int16_t index = 0;
            c.bs(index);
            a.index = index;
            c.t(a.text);
        });
        if (!k.attributes.empty()) cell.raw_attribute_flag.stored.reset();
    } else {
        const CellContent* k = first_content_of(cell, 4);
        const bool has = k && (!k->attributes.empty() || (cell.raw_attribute_flag.stored && *cell.raw_attribute_flag.stored));
        c.b(has);
        if (!has) return;
        c.count_bs(k->attributes.size(), 0);
        for (auto& a : k->attributes) {
            c.h(a.attdef_handle, 4, kNamesKeptRecord);
            const auto index = static_cast<std::int16_t>(a.index);
            c.bs(index);
            c.t(a.text);
        }
    }
}

// One cell of the older form.
template <class C, class Cell>
void cell_fields(C& c, Cell& cell) {
    std::int16_t kind = 0;
    if constexpr (!C::kReading) kind = cell_kind_word(cell);
    c.bs(kind);
    if constexpr (C::kReading) {
        cell.cell_type = cell_type_of_kind(kind);
        cell.raw_cell_type.stored = kind;
    }
    c.rc(cell.edge_flags);
    bool merged = cell.merged_value != 0;
    c.b(merged);
    if constexpr (C::kReading) cell.merged_value = merged ? 1 : 0;
    c.b(cell.autofit);
    c.bl(cell.merged_width);
    c.bl(cell.merged_height);
    c.bd(cell.rotation);
    // A block cell names its block record; a text cell its field object.
    handle_unless_null(c, cell.cell_handle, 5, cell.cell_type == 2 ? kNamesKeptRecord : ReferenceTarget::Object);
    if (cell.cell_type == 2) {
        block_cell(c, cell);
    } else if (!cell.cell_handle && !c.ctx().r2007_plus()) {
        if constexpr (C::kReading) {
            CellContent& k = cell.contents.emplace_back();
            k.content_type = 1;
            k.value.data_type = k.value.raw_data_type = CadValue::kString;
            c.t(k.value.text);
            k.value.value_string = k.value.text;
        } else {
            c.t(cell_text(cell));
        }
    }
    cell_override(c, cell);
    if (c.ctx().family != FormatFamily::AC21) return;
    c.bl(cell.value_header);
    if constexpr (C::kReading) {
        CellContent& k = cell.contents.emplace_back();
        k.content_type = 1;
        cad_value_fields(c, k.value, true);
    } else {
        static const CadValue kEmpty;
        const CellContent* k = first_content_of(cell, 1);
        if (!k && !cell.contents.empty()) k = &cell.contents.front();
        cad_value_fields(c, k ? k->value : kEmpty, true);
    }
}

// --- the older form: table and border overrides ---------------------------------

// One value per set bit of a group, from the group's list in order; a
// missing value is written as `missing`.
template <class C, class List, class Missing, class Step>
void grouped(C& /*codec*/, std::uint32_t mask, unsigned first_bit, List& list, const Missing& missing, Step&& step) {
    std::size_t next = 0;
    for (unsigned bit = first_bit; bit < first_bit + 3; ++bit) {
        if (!(mask & (1u << bit))) continue;
        if constexpr (C::kReading) {
            typename std::remove_cvref_t<List>::value_type v{};
            step(v);
            list.push_back(std::move(v));
        } else {
            typename std::remove_cvref_t<List>::value_type v = next < list.size() ? list[next] : missing;
            step(v);
        }
        ++next;
    }
}

template <class C, class O>
void table_override_fields(C& c, O& o) {
    c.bl(o.override_flags);
    const std::uint32_t g = o.override_flags;
    auto flag = [&](auto& opt) {
        bool v = opt.value_or(false);
        c.b(v);
        if constexpr (C::kReading) opt = v;
    };
    if (g & 0x1) flag(o.title_suppressed);
    if (g & 0x2) flag(o.header_suppressed);
    if (g & 0x4) {
        std::uint16_t v = o.flow_direction.value_or(0);
        c.bs(v);
        if constexpr (C::kReading) o.flow_direction = v;
    }
    auto real = [&](auto& opt) {
        double v = opt.value_or(0.0);
        c.bd(v);
        if constexpr (C::kReading) opt = v;
    };
    if (g & 0x8) real(o.horizontal_cell_margin);
    if (g & 0x10) real(o.vertical_cell_margin);
    grouped(c, g, 5, o.row_text_colors, Color::by_block(), [&](Color& v) { c.cmc(v); });
    grouped(c, g, 8, o.row_fill_none, false, [&](auto& v) {
        bool b = v;
        c.b(b);
        if constexpr (C::kReading) v = b;
    });
    grouped(c, g, 11, o.row_fill_colors, Color::by_block(), [&](Color& v) { c.cmc(v); });
    grouped(c, g, 14, o.row_alignments, std::uint16_t{0}, [&](std::uint16_t& v) { c.bs(v); });
    grouped(c, g, 17, o.row_text_styles, Handle{0}, [&](auto& v) { c.h(v, 5, kNamesKeptRecord); });
    grouped(c, g, 20, o.row_text_heights, 0.0, [&](double& v) { c.bd(v); });
}

// A border override list: its flag, then when set its mask and one value
// per set bit 0 to 17 (`missing` once the list is exhausted).
template <class C, class O, class T, class Step>
void border_overrides(C& c, O& opt, const T& missing, Step&& step) {
    bool present = opt.has_value();
    c.b(present);
    if (!present) return;
    if constexpr (C::kReading) opt.emplace();
    auto& o = *opt;
    c.bl(o.flags);
    std::size_t next = 0;
    for (unsigned bit = 0; bit < 18; ++bit) {
        if (!(o.flags & (1u << bit))) continue;
        if constexpr (C::kReading) {
            T v{};
            step(v);
            o.values.push_back(v);
        } else {
            T v = next < o.values.size() ? o.values[next] : missing;
            step(v);
        }
        ++next;
    }
}

template <class C, class K>
void cell_grid_fields(C& c, K& t) {
    std::int16_t table_flags = static_cast<std::int16_t>(t.table_value_flag);
    c.bs(table_flags);
    if constexpr (C::kReading) t.table_value_flag = static_cast<std::uint32_t>(static_cast<std::int32_t>(table_flags));
    c.bd3(t.horizontal_direction);
    const bool with_value = c.ctx().family == FormatFamily::AC21;
    const std::size_t columns = c.count_bl(t.columns.size(), kSizeBits);
    const std::size_t rows = c.count_bl(t.rows.size(), row_bits(columns, with_value));
    c.items(t.columns, columns, [&](auto& col) { c.bd(col.width); });
    c.items(t.rows, rows, [&](auto& row) { c.bd(row.height); });
    handle_unless_null(c, t.table_style_handle, 5);
    for (auto& row : t.rows) {
        if constexpr (C::kReading) row.cells.resize(columns);
        for (auto& cell : row.cells) cell_fields(c, cell);
    }
    bool has_overrides = t.table_overrides.has_value();
    c.b(has_overrides);
    if constexpr (C::kReading) t.has_table_overrides = has_overrides;
    if (has_overrides) {
        if constexpr (C::kReading) t.table_overrides.emplace();
        table_override_fields(c, *t.table_overrides);
    }
    border_overrides(c, t.border_color_overrides, Color::by_block(), [&](Color& v) { c.cmc(v); });
    border_overrides(c, t.border_line_weight_overrides, std::uint16_t(0xFFFF), [&](std::uint16_t& v) { c.bs(v); });
    border_overrides(c, t.border_visibility_overrides, std::uint16_t{0}, [&](std::uint16_t& v) { c.bs(v); });
    if constexpr (C::kReading) {
        t.has_border_color_overrides = t.border_color_overrides.has_value();
        t.has_border_line_weight_overrides = t.border_line_weight_overrides.has_value();
        t.has_border_visibility_overrides = t.border_visibility_overrides.has_value();
    }
}

// --- from AC1024: the table content and the break data ---------------------------

// The break flow direction a stored flow word gives: its low byte 4 or 2,
// else 1.
constexpr std::uint8_t break_flow_of_word(std::int32_t word) {
    const auto low = static_cast<std::uint8_t>(word & 0xFF);
    return low == 4 || low == 2 ? low : 1;
}

// The break marker a table is written with: 1 when it has break options,
// heights or a spacing, else 0; the marker read while it still says whether
// the fields follow.
inline std::int32_t break_marker_word(const TableEntity& t) {
    const std::int32_t computed =
        t.break_option_flags != 0 || !t.break_heights.empty() || t.break_spacing != 0.0 ? 1 : 0;
    if (t.raw_break_marker.stored && (*t.raw_break_marker.stored == 1) == (computed == 1))
        return *t.raw_break_marker.stored;
    return computed;
}

template <class C, class K>
void break_fields(C& c, K& t) {
    std::int32_t marker = 0;
    if constexpr (!C::kReading) marker = break_marker_word(t);
    c.bl(marker);
    if constexpr (C::kReading) t.raw_break_marker.stored = marker;
    if (marker == 1) {
        c.bl(t.break_option_flags);
        mapped_code<std::int32_t>(c, t.break_flow_direction, t.raw_break_flow, break_flow_of_word,
                                  [&](std::int32_t& w) { c.bl(w); });
        c.bd(t.break_spacing);
        c.bl(t.break_words[0]);
        c.bl(t.break_words[1]);
        c.list_bl(t.break_heights, kBreakHeightBits, [&](auto& b) {
            c.bd3(b.position);
            c.bd(b.height);
            c.bl(b.flags);
        });
    }
    c.list_bl(t.break_row_ranges, kBreakRowBits, [&](auto& r) {
        c.bd3(r.position);
        c.bl(r.first_row);
        c.bl(r.last_row);
    });
}

template <class C, class K>
void content_form_fields(C& c, K& t) {
    c.rc(t.leading_byte);
    handle_unless_null(c, t.auxiliary_handle, 4);
    c.bl(t.auxiliary_values[0]);
    if (c.ctx().r2013_plus()) {
        c.bl(t.auxiliary_values[1]);
    } else {
        bool set = t.auxiliary_values[1] != 0;
        c.b(set);
        if constexpr (C::kReading) t.auxiliary_values[1] = set ? 1 : 0;
    }
    table_content_fields(c, t);
    c.bs(t.trailing_word);
    c.bd3(t.horizontal_direction);
    break_fields(c, t);
}

}  // namespace table_detail

// The table entity's body after its common data.
template <class C, class K>
void table_entity_fields(C& c, K& t) {
    table_detail::reference_head(c, t);
    if (c.ctx().family <= FormatFamily::AC21)
        table_detail::cell_grid_fields(c, t);
    else
        table_detail::content_form_fields(c, t);
}

}  // namespace tessark
