#pragma once
// The table content: name and description, columns, rows with their cells,
// field references, the table's cell style, merged ranges and the table
// style. The TABLECONTENT object stores it alone; a table entity from AC1024
// stores it inside its own record. Both describe it by these fields.
//
// Every count is bounded by the bits the record has left, each item taking
// at least the main-stream bits of its fixed fields, before anything is
// allocated or read; a count cut that way shows in `count_was_bounded`, and
// the caller then keeps the record as it is. Nested counts are bounded by
// what is left when they are read, so their product is bounded too.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "entities/kinds/table_entity.hpp"
#include "io/dwg/records/codec/kept_steps.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/cad_value_fields.hpp"
#include "io/dwg/records/objects/table_styles.hpp"

namespace tessark {

namespace table_content_detail {

// The fewest main-stream bits of one item of each list (texts and handles
// lie in their own streams from AC1021 and are not counted).
inline constexpr unsigned kCellStyleBits = 2 + 2;              // type word and data flags
inline constexpr unsigned kItemBits = 2;                       // the value's type word at least
inline constexpr unsigned kColumnBits = 2 + 2 + kCellStyleBits + 2 + 2;
inline constexpr unsigned kRowBits = 2 + 2 + 2 + kCellStyleBits + 2 + 2;
inline constexpr unsigned kCellBits = 2 + 2 + 2 + 2 + 2 + kCellStyleBits + 2 + 2;
inline constexpr unsigned kContentBits = 2 + 2 + 2;            // kind, attribute count, format flag
inline constexpr unsigned kAttributeBits = 2;                  // its index
inline constexpr unsigned kMergedRangeBits = 4 * 2;
inline constexpr unsigned kGeometryBits = 10 * 2 + 2;

// A handle that is present when it is not 0.
template <class C, class V>
void handle_if_set(C& c, V& v, std::uint8_t code) {
    c.h(v, code);
    if constexpr (C::kReading) {
        if (v && *v == 0) v.reset();
    }
}

// (Not yet walked by the handle-visiting codec: the bodies of cell styles
// and content formats are written for the two stream codecs only.)
template <class C, class S>
void style_fields(C& c, S& s) {
    if constexpr (visits_handles<C>)
        return;
    else if constexpr (C::kReading)
        read_body(c, s);
    else
        write_body(c, s);
}

template <class C, class V>
void custom_items(C& c, V& items) {
    const std::size_t n = c.count_bl(items.size(), kItemBits);
    c.items(items, n, [&](auto& item) {
        c.t(item.key);
        cad_value_fields(c, item.value, true);
    });
}

// Whether a content format differs from the one a record leaves out (a
// text style name is no part of the record).
inline bool format_is_stored(const ContentFormat& f) {
    ContentFormat stored = f;
    stored.text_style_name.clear();
    return !(stored == ContentFormat{});
}

template <class C, class A>
void attribute_fields(C& c, A& a) {
    c.h(a.attdef_handle, 5);
    c.t(a.text);
    c.bl(a.index);
}

// A content kind word: 1 a value, 2 a field, 4 a block; any other word is
// kind 0 and carries nothing of its own.
constexpr std::uint8_t content_type_of_word(std::int32_t word) {
    return word == 1 || word == 2 || word == 4 ? static_cast<std::uint8_t>(word) : 0;
}

template <class C, class K>
void content_fields(C& c, K& k) {
    mapped_code<std::int32_t>(c, k.content_type, k.raw_content_type, content_type_of_word,
                              [&](std::int32_t& word) { c.bl(word); });
    switch (k.content_type) {
        case 1: cad_value_fields(c, k.value, true); break;
        case 2: handle_if_set(c, k.field_handle, 5); break;
        case 4: handle_if_set(c, k.block_handle, 5); break;
        default: break;
    }
    const std::size_t n = c.count_bl(k.attributes.size(), kAttributeBits);
    c.items(k.attributes, n, [&](auto& a) { attribute_fields(c, a); });
    // The has-format word as stored while it still says whether a format
    // follows; else whether the format differs from the one left out.
    std::int16_t flag = 0;
    if constexpr (!C::kReading) {
        const std::int16_t computed = format_is_stored(k.format) ? 1 : 0;
        const auto& stored = k.raw_format_flag.stored;
        flag = stored && (*stored != 0 || computed == 0) ? *stored : computed;
    }
    c.bs(flag);
    if (flag != 0) {
        if constexpr (C::kReading)
            read_body(c, k.format);
        else if constexpr (!visits_handles<C>)
            write_body(c, k.format);
    }
    if constexpr (C::kReading) {
        if (flag != (format_is_stored(k.format) ? 1 : 0)) k.raw_format_flag.stored = flag;
    }
}

template <class C, class G>
void geometry_entry(C& c, G& g) {
    c.bd3(g.offset_top_left);
    c.bd3(g.offset_center);
    c.bd(g.content_width);
    c.bd(g.content_height);
    c.bd(g.width);
    c.bd(g.height);
    c.bl(g.flags);
}

// The geometry entries a cell is written with: its own list; else those of
// its contents, in content order; else its first geometry.
inline std::vector<CellGeometry> geometry_for_writing(const TableCell& cell) {
    if (!cell.geometry.empty()) return cell.geometry;
    std::vector<CellGeometry> out;
    for (const CellContent& k : cell.contents)
        if (k.geometry) out.push_back(*k.geometry);
    if (out.empty() && cell.first_geometry) out.push_back(*cell.first_geometry);
    return out;
}

inline bool has_geometry(const TableCell& cell, std::size_t entries) {
    return entries != 0 || cell.geometry_flags != 0 || cell.width_with_gap != 0.0 || cell.height_with_gap != 0.0 ||
           (cell.geometry_handle && *cell.geometry_handle != 0);
}

// The geometry marker: written as stored while it still says whether
// geometry follows, else 1 exactly when the cell has some.
template <class C, class K>
void cell_geometry(C& c, K& cell) {
    std::vector<CellGeometry> written;
    std::int32_t marker = 0;
    if constexpr (!C::kReading) {
        written = geometry_for_writing(cell);
        const std::int32_t computed = has_geometry(cell, written.size()) ? 1 : 0;
        const auto& stored = cell.raw_geometry_marker.stored;
        marker = stored && (*stored != 0 || computed == 0) ? *stored : computed;
    }
    c.bl(marker);
    if (marker != 0) {
        c.bl(cell.geometry_flags);
        c.bd(cell.width_with_gap);
        c.bd(cell.height_with_gap);
        handle_if_set(c, cell.geometry_handle, 4);
        if constexpr (C::kReading) {
            const std::size_t n = c.count_bl(0, kGeometryBits);
            c.items(cell.geometry, n, [&](auto& g) { geometry_entry(c, g); });
            cell.geometry_count = static_cast<std::uint32_t>(n);
            for (std::size_t i = 0; i < n && i < cell.contents.size(); ++i)
                cell.contents[i].geometry = cell.geometry[i];
            if (n != 0) cell.first_geometry = cell.geometry.front();
        } else {
            const std::size_t n = c.count_bl(written.size(), kGeometryBits);
            c.items(written, n, [&](const auto& g) { geometry_entry(c, g); });
        }
    }
    if constexpr (C::kReading) {
        if (marker != (has_geometry(cell, cell.geometry.size()) ? 1 : 0)) cell.raw_geometry_marker.stored = marker;
    }
}

template <class C, class K>
void cell_fields(C& c, K& cell) {
    c.bl(cell.flags);
    c.t(cell.tooltip);
    c.bl(cell.custom_data);
    custom_items(c, cell.custom_items);
    // The link fields follow a marker of exactly 1; another marker is kept
    // as read and written again without them.
    mapped_code<std::int32_t>(c, cell.has_linked_data, cell.raw_linked_data_marker,
                              [](std::int32_t m) { return m == 1; }, [&](std::int32_t& m) { c.bl(m); });
    if (cell.has_linked_data) {
        handle_if_set(c, cell.data_link, 5);
        c.bl(cell.data_link_rows);
        c.bl(cell.data_link_columns);
        c.bl(cell.data_link_extra);
    }
    const std::size_t n = c.count_bl(cell.contents.size(), kContentBits);
    c.items(cell.contents, n, [&](auto& k) { content_fields(c, k); });
    style_fields(c, cell.cell_style);
    c.bl(cell.style_id);
    cell_geometry(c, cell);
}

template <class C, class K>
void column_fields(C& c, K& col) {
    c.t(col.name);
    c.bl(col.custom_data_flags);
    custom_items(c, col.custom_data);
    style_fields(c, col.style);
    c.bl(col.cell_style_id);
    c.bd(col.width);
}

template <class C, class R>
void row_fields(C& c, R& row) {
    const std::size_t n = c.count_bl(row.cells.size(), kCellBits);
    c.items(row.cells, n, [&](auto& cell) { cell_fields(c, cell); });
    c.bl(row.custom_data_flags);
    custom_items(c, row.custom_data);
    style_fields(c, row.style);
    c.bl(row.cell_style_id);
    c.bd(row.height);
}

// A merged range's bounds; one stored below 0 is 0.
template <class C, class M>
void merged_range_fields(C& c, M& m) {
    for (auto* v : {&m.top_row, &m.left_column, &m.bottom_row, &m.right_column}) {
        std::int32_t raw = 0;
        if constexpr (!C::kReading) raw = static_cast<std::int32_t>(*v);
        c.bl(raw);
        if constexpr (C::kReading) *v = raw < 0 ? 0 : raw;
    }
}

}  // namespace table_content_detail

template <class C, class T>
void table_content_fields(C& c, T& t) {
    using namespace table_content_detail;
    c.t(t.name);
    c.t(t.description);
    const std::size_t columns = c.count_bl(t.columns.size(), kColumnBits);
    c.items(t.columns, columns, [&](auto& col) { column_fields(c, col); });
    const std::size_t rows = c.count_bl(t.rows.size(), kRowBits);
    c.items(t.rows, rows, [&](auto& row) { row_fields(c, row); });
    auto&& refs = c.live(t.field_references);
    const std::size_t n = c.count_bl_handles(refs.size());
    c.items(refs, n, [&](auto& h) { c.h(h, 5); });
    style_fields(c, t.table_cell_style);
    const std::size_t ranges = c.count_bl(t.merged_ranges.size(), kMergedRangeBits);
    c.items(t.merged_ranges, ranges, [&](auto& m) { merged_range_fields(c, m); });
    handle_if_set(c, t.table_style_handle, 5);
}

}  // namespace tessark
