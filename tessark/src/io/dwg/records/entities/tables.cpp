/*
 * Fills in, just before a table is written, what the target form needs and the table does not yet
 * hold. before_write settles the block handle, then the target's family picks one of two
 * preparations, which change the model in place. Both tell a table's origin by the kind words that
 * the cell grid reader stores in its cells.
 */
#include "io/dwg/records/entities/tables.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tessark {

namespace {

// Whether the table was read in the older form: its cells keep the kind
// word read.
bool read_as_cell_grid(const TableEntity& t) {
    for (const TableRow& r : t.rows)
        for (const TableCell& c : r.cells)
            if (c.raw_cell_type.stored) return true;
    return false;
}

// Both ends are inclusive, so columns 2 to 4 span 3; a reversed range counts as 1.
std::uint32_t span_of(std::int64_t first, std::int64_t last) {
    return last >= first ? static_cast<std::uint32_t>(std::min<std::int64_t>(last - first + 1, 0x7FFFFFFF)) : 1;
}

}  // namespace

void prepare_table_for_cell_grid(TableEntity& t) {
    const std::size_t columns = t.columns.size();
    // Done even for a table read as a grid: the column count is written once and rows carry no
    // count of their own, so a row of another length would shift what follows.
    for (TableRow& r : t.rows) r.cells.resize(columns);
    if (read_as_cell_grid(t)) return;
    for (const MergedRange& m : t.merged_ranges) {
        if (m.top_row < 0 || m.left_column < 0 || static_cast<std::size_t>(m.top_row) >= t.rows.size() ||
            static_cast<std::size_t>(m.left_column) >= columns)
            continue;
        TableCell& c = t.rows[static_cast<std::size_t>(m.top_row)].cells[static_cast<std::size_t>(m.left_column)];
        c.merged_width = span_of(m.left_column, m.right_column);
        c.merged_height = span_of(m.top_row, m.bottom_row);
    }
    for (TableRow& r : t.rows) {
        for (TableCell& c : r.cells) {
            for (const CellContent& k : c.contents) {
                if (k.content_type == 4) {
                    c.cell_type = 2;
                    if (!c.cell_handle && k.block_handle && *k.block_handle != 0) c.cell_handle = k.block_handle;
                    c.block_scale = k.format.block_scale;
                    break;
                }
            }
            // A text cell's handle names its field object; one already there is kept.
            if (c.cell_type != 2 && !c.cell_handle && !c.contents.empty() && c.contents.front().field_handle &&
                *c.contents.front().field_handle != 0)
                c.cell_handle = c.contents.front().field_handle;
        }
    }
}

void prepare_table_for_content(TableEntity& t) {
    if (!read_as_cell_grid(t)) return;
    // A cell override names its borders by its mask; the content's cell
    // style stores the borders its edge mask names.
    for (TableRow& r : t.rows)
        for (TableCell& c : r.cells) {
            if (!c.cell_style) continue;
            const std::uint32_t m = c.cell_style->property_override_flags;
            // Sides run top, right, bottom, left, and either the colour or the line-weight bit
            // marks one: mask 0x800 is side 1 and sets edge bit 0x2.
            for (unsigned side = 0; side < 4; ++side)
                if (m & ((0x40u | 0x400u) << side)) c.cell_style->edge_mask |= 1u << side;
        }
    if (!t.merged_ranges.empty()) return;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const auto& cells = t.rows[i].cells;
        for (std::size_t j = 0; j < cells.size(); ++j) {
            const TableCell& c = cells[j];
            if (c.merged_width <= 1 && c.merged_height <= 1) continue;
            const auto top = static_cast<std::int64_t>(i), left = static_cast<std::int64_t>(j);
            // Ends are inclusive and a size of 0 counts as 1: a cell at row 1, column 2 with width
            // 3 and height 0 gives rows 1 to 1, columns 2 to 4.
            t.merged_ranges.push_back({top, left, top + std::max<std::int64_t>(c.merged_height, 1) - 1,
                                       left + std::max<std::int64_t>(c.merged_width, 1) - 1});
        }
    }
}

void TableEntityDescriptor::before_write(TableEntity& t, const ObjectWriter& w) {
    if (!t.block_record_handle || *t.block_record_handle == 0) {
        const BlockRecord* b = t.block_name.empty() ? nullptr : w.doc().block_records.get(t.block_name);
        if (b) t.block_record_handle = b->handle;
    }
    if (w.family <= FormatFamily::AC21)
        prepare_table_for_cell_grid(t);
    else
        prepare_table_for_content(t);
}

}  // namespace tessark
