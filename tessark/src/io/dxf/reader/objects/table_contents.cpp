// Table content objects: the grid of a table with its columns, rows,
// cells, table format, merged ranges and field links, read through the
// table block readers.
#include <cstdint>
#include <sstream>
#include <string_view>

#include "document/notifications.hpp"
#include "io/dxf/reader/objects/object_readers.hpp"
#include "io/dxf/reader/objects/table_content_fields.hpp"
#include "objects/table_content.hpp"

namespace tessark {

namespace table_content_object {

// The same code means different things under different subclass markers: 90 announces columns
// under the linked table marker but merged ranges under the formatted one, so the marker in force
// picks which function takes a pair.
constexpr std::string_view kLinkedData = "AcDbLinkedData";
constexpr std::string_view kLinkedTableData = "AcDbLinkedTableData";
constexpr std::string_view kFormattedTableData = "AcDbFormattedTableData";
constexpr std::string_view kTableContent = "AcDbTableContent";

// A count of the object: a 32-bit integer above 0, else 0.
std::uint64_t count_of(const DxfPair& p) {
    // A value that is no 32-bit integer, a negative one and zero all give 0, so the cast to
    // unsigned never wraps. The merged range corners go through here too: a row of -2 is read as
    // row 0.
    const auto i = p.value.as_i32();
    return i && *i > 0 ? static_cast<std::uint64_t>(*i) : 0;
}

// What must be remembered between pairs while one object is read. It holds a reference into the
// object under construction, so it must not outlive that object.
struct TableContentRead {
    explicit TableContentRead(TableEntity& table) : t(table) {}
    TableEntity& t;
    // The counts of the linked part are judged against what was read
    // before them: a row count only after all announced columns, a field
    // count only after all announced rows.
    std::uint64_t column_count = 0, row_count = 0;
    bool column_count_seen = false, row_count_seen = false;
    // Field handles still to be accepted; at 0 further handles are skipped.
    std::uint64_t fields_to_take = 0;
    std::uint64_t ranges_to_take = 0;
    // True from the code 91 that starts a range until the code 94 that stores it. Codes 92 and 93
    // count only in between.
    bool range_open = false;
    MergedRange range;
};

Result<bool> take_linked_table_code(DxfPairReader& reader, const DxfPair& p, TableContentRead& s) {
    TableEntity& t = s.t;
    switch (p.code) {
        case 90:
            // The first count stands; a repeated 90 changes nothing.
            if (!s.column_count_seen) s.column_count = count_of(p), s.column_count_seen = true;
            return true;
        case 91:
            // With 90/3 and only two columns read, a 91/5 is ignored and the row count stays
            // unseen. The field count then fails its own test as well, and the handles that follow
            // are not taken.
            if (!s.row_count_seen && s.column_count_seen && t.columns.size() == s.column_count)
                s.row_count = count_of(p), s.row_count_seen = true;
            return true;
        case 92:
            if (s.row_count_seen && t.rows.size() == s.row_count) s.fields_to_take = count_of(p);
            return true;
        case 300:
            if (p.text == "COLUMN") {
                // The block reader consumes pairs up to the end of the column, so codes 90 or 91
                // inside it never reach this switch as table counts.
                auto col = read_table_column(reader);
                if (!col) return fail(col.error());
                t.columns.push_back(std::move(*col));
            }
            return true;
        case 301:
            if (p.text == "ROW") {
                auto row = read_table_row(reader);
                if (!row) return fail(row.error());
                t.rows.push_back(std::move(*row));
            }
            return true;
        case 330:
        case 340:
        case 360:
            if (s.fields_to_take == 0) return true;
            // A zero handle is not stored but still uses up one of the announced places, so later
            // handles outside the list are not pulled in to fill the gap.
            if (const Handle h = parse_hex_handle(p.text); h != 0) t.field_references.push_back(h);
            --s.fields_to_take;
            return true;
        default: return true;
    }
}

Result<bool> take_formatted_table_code(DxfPairReader& reader, const DxfPair& p, TableContentRead& s) {
    switch (p.code) {
        case 1:
            if (p.text == "TABLEFORMAT_BEGIN") {
                auto style = read_cell_style(reader);
                if (!style) return fail(style.error());
                // A block that holds no style yields none, which also clears a style read earlier.
                s.t.table_cell_style = std::move(*style);
            }
            return true;
        case 90: s.ranges_to_take = count_of(p); return true;
        case 91:
            // Inside an open range a second 91 only replaces the top row. Outside one it opens a
            // range, provided the count from code 90 is not used up.
            if (s.range_open) {
                s.range.top_row = static_cast<std::int64_t>(count_of(p));
            } else if (s.ranges_to_take > 0) {
                s.range = MergedRange{static_cast<std::int64_t>(count_of(p)), 0, 0, 0};
                s.range_open = true;
            }
            return true;
        case 92:
            if (s.range_open) s.range.left_column = static_cast<std::int64_t>(count_of(p));
            return true;
        case 93:
            if (s.range_open) s.range.bottom_row = static_cast<std::int64_t>(count_of(p));
            return true;
        case 94:
            if (s.range_open) {
                s.range.right_column = static_cast<std::int64_t>(count_of(p));
                s.t.merged_ranges.push_back(s.range);
                // A code 90 in the middle of a range may have reset the count to 0; without the
                // test the unsigned value would wrap and let in ranges without limit.
                if (s.ranges_to_take > 0) --s.ranges_to_take;
                s.range_open = false;
            }
            return true;
        default: return true;
    }
}

std::string handle_text(Handle h) {
    std::ostringstream s;
    s << "0x" << std::hex << std::uppercase << h;
    return s.str();
}

// Merged ranges name cells by row and column: one that reaches past the
// table's rows or columns names cells that do not exist, and is dropped
// with a notice so that no writer meets it.
void drop_ranges_outside(TableEntity& t, Handle handle, NotificationList& notes) {
    std::vector<MergedRange> kept;
    std::uint64_t dropped = 0;
    for (const MergedRange& m : t.merged_ranges) {
        // Rows and columns count from 0, so with 4 rows a bottom row of 3 stays and 4 is dropped.
        // A negative bottom or right corner becomes a huge unsigned number and fails too. A table
        // without rows or columns keeps no range.
        const bool inside = m.top_row >= 0 && m.left_column >= 0 &&
                            static_cast<std::uint64_t>(m.bottom_row) < t.rows.size() &&
                            static_cast<std::uint64_t>(m.right_column) < t.columns.size() &&
                            static_cast<std::uint64_t>(m.top_row) < t.rows.size() &&
                            static_cast<std::uint64_t>(m.left_column) < t.columns.size();
        if (inside) kept.push_back(m);
        else ++dropped;
    }
    // When nothing was dropped the list stays as it was and no notice is given.
    if (dropped == 0) return;
    t.merged_ranges = std::move(kept);
    push_notification(notes, NotificationKind::Info,
                      "Table content " + handle_text(handle) + ": " + std::to_string(dropped) +
                          " merged cell range(s) outside its " + std::to_string(t.rows.size()) + " rows and " +
                          std::to_string(t.columns.size()) + " columns dropped");
}

}  // namespace table_content_object

Result<NonGraphicalObject> read_table_content_object(DxfObjectCall& call) {
    using namespace table_content_object;
    TableContent object;
    TableContentRead s{*object.table};
    // Returning false leaves a pair to the record loop; true marks it as dealt with, even where
    // the value was of no use.
    auto st = read_object_record(call.reader, call.state, [&](const DxfPair& p) -> Result<bool> {
        // The handle, the extended data and the owner before the first
        // subclass are the loop's.
        if (p.code == 5 || p.code == 100 || p.code == 1001) return false;
        const std::string_view marker = call.state.marker;
        if (marker.empty()) return false;
        if (marker == kLinkedData) {
            if (p.code == 1) s.t.name = p.text;
            else if (p.code == 300) s.t.description = p.text;
            return true;
        }
        // The reader is passed along because a block opened by this pair is read from the same
        // stream before the loop goes on.
        if (marker == kLinkedTableData) return take_linked_table_code(call.reader, p, s);
        if (marker == kFormattedTableData) return take_formatted_table_code(call.reader, p, s);
        if (marker == kTableContent && p.code == 340) {
            // Handle 0 means no style, so it clears the field instead of storing a handle that
            // names nothing.
            const Handle h = parse_hex_handle(p.text);
            if (h != 0) s.t.table_style_handle = h;
            else s.t.table_style_handle.reset();
        }
        return true;
    });
    if (!st) return fail(st.error());
    // This has to wait for the end of the record, when all rows and columns are known, and must
    // come before the object is moved out.
    drop_ranges_outside(s.t, call.state.handle.value_or(0), call.doc.notifications);
    return NonGraphicalObject(std::move(object));
}

std::span<const DxfKindReader> table_content_readers() {
    // Static storage keeps the array alive behind the returned span.
    static constexpr DxfKindReader kReaders[] = {{ObjectKind::TableContent, read_table_content_object}};
    return kReaders;
}

}  // namespace tessark
