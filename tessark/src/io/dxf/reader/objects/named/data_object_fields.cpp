// The class-named objects of data and references: data links and data
// tables, layer filters, the spatial and partial-viewing indexes, the
// context-data manager, the VBA project, device properties and the add-on
// objects that hold no fields.
#include <cmath>
#include <limits>

#include "compound_file/compound_file.hpp"
#include "io/dxf/reader/objects/named/named_object_takes.hpp"

namespace tessark {

namespace {

// --- Data links and data tables --------------------------------------------------

constexpr std::string_view kDataLinkMarker = "AcDbDataLink";

using LinkRows = BagRows<DataLink>;
// The rows run in table order. Code 304 is used twice by a data link: the row here takes the first
// value as the update message, and the custom data list takes the later ones as item names, so
// this table has to run before that list. Codes 170 to 177 fill slots 0 to 7 of the update time,
// one code to a slot.
constexpr BagRow<DataLink> kDataLinkHead[] = {
    LinkRows::at<&DataLink::data_adapter, bag_text>(kDataLinkMarker, 1),
    LinkRows::at<&DataLink::description, bag_text>(kDataLinkMarker, 300),
    LinkRows::at<&DataLink::tooltip, bag_text>(kDataLinkMarker, 301),
    LinkRows::at<&DataLink::connection_string, bag_text>(kDataLinkMarker, 302),
    LinkRows::at<&DataLink::option, bag_i32>(kDataLinkMarker, 90),
    LinkRows::at<&DataLink::update_option, bag_i32>(kDataLinkMarker, 91),
    LinkRows::at<&DataLink::flags, bag_i32>(kDataLinkMarker, 92),
    LinkRows::with(kDataLinkMarker, 170, bag_slot<&DataLink::update_time, 0, bag_i16, DataLink>),
    LinkRows::with(kDataLinkMarker, 171, bag_slot<&DataLink::update_time, 1, bag_i16, DataLink>),
    LinkRows::with(kDataLinkMarker, 172, bag_slot<&DataLink::update_time, 2, bag_i16, DataLink>),
    LinkRows::with(kDataLinkMarker, 173, bag_slot<&DataLink::update_time, 3, bag_i16, DataLink>),
    LinkRows::with(kDataLinkMarker, 174, bag_slot<&DataLink::update_time, 4, bag_i16, DataLink>),
    LinkRows::with(kDataLinkMarker, 175, bag_slot<&DataLink::update_time, 5, bag_i16, DataLink>),
    LinkRows::with(kDataLinkMarker, 176, bag_slot<&DataLink::update_time, 6, bag_i16, DataLink>),
    LinkRows::with(kDataLinkMarker, 177, bag_slot<&DataLink::update_time, 7, bag_i16, DataLink>),
    LinkRows::at<&DataLink::update_status, bag_i32>(kDataLinkMarker, 93),
    LinkRows::at<&DataLink::update_message, bag_text>(kDataLinkMarker, 304),
};

NamedObjectKind read_data_link(GroupBag& bag) {
    constexpr std::string_view m = kDataLinkMarker;
    DataLink d;
    run_bag_rows(bag, kDataLinkHead, d);
    // The count under 94 is an upper bound. With a count of 3 and two pairs of 330 and 304 left,
    // two items are made and the loop ends. An item is tried while either code still has a value,
    // so the last one may have just a handle or just a name.
    take_counted(bag, m, bag.take_i32(m, 94), kNamedListLimit, {330, 304}, [&] {
        DataLinkCustomData c;
        c.handle = bag.take_handle(m, 330);
        c.name = bag.take_text(m, 304);
        d.custom_data.push_back(std::move(c));
    });
    // Code 360 has a queue of its own, so this take does not depend on how far the list above got.
    d.last_handle = bag.take_handle(m, 360);
    return d;
}

// Data tables are written under either spelling of their marker.
constexpr std::string_view kDataTableMarker = "AcDbDataTable";
constexpr std::string_view kDataTableUpperMarker = "ACDBDATATABLE";
// The codes a reference cell may stand under, in the order they are tried.
constexpr std::int32_t kDataTableReferenceCodes[] = {360, 340, 330, 350};

// One cell of a column of `type`: a whole number (93), a real (40) or a
// reference; a type whose cells are not known takes nothing.
bool take_data_table_cell(GroupBag& bag, std::string_view m, std::int32_t type, DataTableCell& cell) {
    // The type is the raw number from the file. A number that matches no case falls through the
    // switch to the last return and gives no cell.
    switch (static_cast<DataTableValue>(type)) {
        case DataTableValue::Integer:
            // The test comes before the take so that a missing cell is told apart from a cell
            // holding zero: the caller ends the column on false but stores a zero.
            if (!bag.has_group_value(m, 93)) return false;
            cell.number = bag.take_i32(m, 93);
            return true;
        case DataTableValue::Real:
            if (!bag.has_group_value(m, 40)) return false;
            cell.number = bag.take_f64(m, 40);
            return true;
        case DataTableValue::Text: return false;  // no DXF form of a text cell is known
        case DataTableValue::Reference:
            // The first code with a value left wins, whatever the order in the file, because the
            // bag keeps a queue for each code and not the order between codes. With values waiting
            // under both 330 and 360, the one under 360 is taken first.
            for (const std::int32_t code : kDataTableReferenceCodes)
                if (bag.has_group_value(m, code)) return cell.handle = bag.take_handle(m, code), true;
            return false;
    }
    return false;
}

NamedObjectKind read_data_table(GroupBag& bag) {
    // The upper-case marker is chosen only when the usual one has no column count and the
    // upper-case one has. The choice is made once and used for all takes below, so values from the
    // two spellings are never mixed in one table.
    const std::string_view m =
        !bag.has_group_value(kDataTableMarker, 90) && bag.has_group_value(kDataTableUpperMarker, 90)
            ? kDataTableUpperMarker
            : kDataTableMarker;
    DataTable t;
    t.flags = bag.take_i16(m, 70);
    const std::int32_t columns = bag.take_i32(m, 90);
    t.row_count = bag.take_i32(m, 91);
    t.name = bag.take_text(m, 1);
    // The row count bounds the cell loop for each column. It is tested for being below 1 before it
    // becomes unsigned, since a negative count would otherwise turn into a huge one. A count of
    // 250000 is cut to 100000 here, and -4 gives no rows.
    const std::size_t rows = t.row_count < 1 ? 0 : std::min<std::size_t>(t.row_count, kNamedListLimit);
    std::size_t most_cells = 0;
    bool short_column = false;
    // Columns share the cell queues, so each column has to take its own cells before the next one
    // starts. With two rows, two whole-number columns and the values 5, 6, 7, 8 under 93, the
    // first column gets 5 and 6 and the second gets 7 and 8.
    take_counted(bag, m, columns, kNamedListLimit, {92, 2}, [&] {
        DataTableColumn col;
        col.type = bag.take_i32(m, 92);
        col.name = bag.take_text(m, 2);
        // The cells the column's values give, up to the row count.
        for (std::size_t r = 0; r < rows; ++r) {
            DataTableCell cell;
            // The first missing cell ends the column. The cells carry no row number, so a cell's
            // place in the vector is its row, and going on past a gap would shift the later ones.
            if (!take_data_table_cell(bag, m, col.type, cell)) break;
            col.cells.push_back(cell);
        }
        // One short column is enough to have the row count replaced by the length of the longest
        // column. With a count of 5, a column of 5 cells and one of 3, the count stays 5; if the
        // longest column has 3 cells, it becomes 3.
        if (col.cells.size() < rows) short_column = true;
        most_cells = std::max(most_cells, col.cells.size());
        t.columns.push_back(std::move(col));
    });
    // A row count the cells contradict is the number of rows read.
    if (short_column) t.row_count = static_cast<std::int32_t>(most_cells);
    return t;
}

// --- Layer filter and indexes ----------------------------------------------------

NamedObjectKind read_layer_filter(GroupBag& bag) {
    constexpr std::string_view m = "AcDbLayerFilter";
    LayerFilter f;
    // The count is taken as an argument, before the first name. Names stand under code 8 alone, so
    // the list ends at the count or at the last name, whichever comes first.
    take_counted(bag, m, bag.take_i32(m, 90), kNamedListLimit, {8}, [&] { f.names.push_back(bag.take_text(m, 8)); });
    return f;
}

// A double to i32, saturated; NaN gives 0.
std::int32_t saturated_i32(double v) {
    // NaN is tested first because it compares false with both limits below and would reach the
    // cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    // Both limits can be held exactly in a double, so these tests are exact. They have to precede
    // the cast, as converting a double outside the range of the integer type is undefined.
    if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    // The cast drops any fraction towards zero, so callers floor or round first, according to what
    // they need.
    return static_cast<std::int32_t>(v);
}

NamedObjectKind read_spatial_index(GroupBag& bag) {
    constexpr std::string_view m = "AcDbSpatialIndex";
    SpatialIndex s;
    // The time stamp: a day number and the fraction of the day.
    const double x = bag.take_f64("AcDbIndex", 40);
    // Flooring, unlike truncation, keeps the fraction from being negative. A stamp of 2451545.25
    // gives day 2451545 and 21600000 milliseconds, and -0.25 gives day -1 and 64800000. For an
    // infinite stamp the day saturates and the difference is NaN, which becomes 0.
    const double day = std::floor(x);
    s.timestamp_1 = saturated_i32(day);
    s.timestamp_2 = saturated_i32(std::round((x - day) * 86400000.0));
    // These reals share code 40 with the time stamp but stand under another marker, so the two
    // takes draw on different queues.
    for (double& e : s.extents) e = bag.take_f64(m, 40);
    // The first 90 under this marker is the number of handles. It has to be taken before the
    // second 90, which is dropped below; in the other order the list would be bounded by the wrong
    // number.
    take_counted(bag, m, bag.take_i32(m, 90), kNamedListLimit, {330},
                 [&] { s.handles.push_back(bag.take_handle(m, 330)); });
    // The index's own data is made anew by the programs that use it.
    (void)bag.take_i32(m, 90);
    while (bag.has_group_value(m, 310)) (void)bag.take_text(m, 310);
    return s;
}

NamedObjectKind read_partial_viewing_index(GroupBag& bag) {
    constexpr std::string_view m = "OdDbPartialViewingIndex";
    PartialViewingIndex p;
    const std::int32_t n = bag.take_i32(m, 90);
    p.flag = bag.take_i32(m, 290) != 0;
    // An entry is tried while a corner or a handle is left. The corner under 10 fills slots 0 to 2
    // of the extents and the one under 11 fills slots 3 to 5.
    take_counted(bag, m, n, kNamedListLimit, {10, 11, 330}, [&] {
        PartialViewingEntry e;
        take_extents_corner(bag, m, 10, e.extents, 0);
        take_extents_corner(bag, m, 11, e.extents, 3);
        e.handle = bag.take_handle(m, 330);
        p.entries.push_back(e);
    });
    return p;
}

NamedObjectKind read_context_data_manager(GroupBag& bag) {
    constexpr std::string_view m = "AcDbContextDataManager";
    ContextDataManager c;
    // The manager's own handle is the first value under 340 and the entries take the following
    // ones, so this line has to stay ahead of the list.
    c.handle = bag.take_handle(m, 340);
    take_counted(bag, m, bag.take_i32(m, 90), kNamedListLimit, {340, 91, 350, 3}, [&] {
        ContextDataEntry e;
        e.handle = bag.take_handle(m, 340);
        // The inner count decides how the shared item queues are split among entries. With 1 and 2
        // under 91 and three items in the file, the first entry gets one item and the second gets
        // two. An entry whose count is 0 is still kept, with its handle and no items.
        take_counted(bag, m, bag.take_i32(m, 91), kNamedListLimit, {350, 3}, [&] {
            ContextDataItem i;
            i.handle = bag.take_handle(m, 350);
            i.name = bag.take_text(m, 3);
            e.items.push_back(std::move(i));
        });
        c.entries.push_back(std::move(e));
    });
    return c;
}

// --- VBA project -----------------------------------------------------------------

int hex_digit_value(char ch) {
    // Both letter cases are accepted. Zero is a valid digit, so a character that is no digit is
    // reported as -1.
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// The bytes of one binary chunk: its text trimmed, read two digits at a
// time; a pair that is no hexadecimal pair is skipped, a lone last digit
// ignored.
void append_chunk_bytes(std::vector<std::uint8_t>& out, std::string_view text) {
    // Trimming comes before pairing, because a single leading space would shift the pairs and
    // change all bytes of the chunk.
    text = trim_unicode_space(text);
    // Testing i + 1 against the size covers empty text and a lone last digit without subtracting
    // from an unsigned size. The text 4D5A7 gives the bytes 77 and 90 and leaves the 7; 4G5A gives
    // 90 alone.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = hex_digit_value(text[i]), lo = hex_digit_value(text[i + 1]);
        if (hi >= 0 && lo >= 0) out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
}

NamedObjectKind read_vba_project(GroupBag& bag) {
    constexpr std::string_view m = "AcDbVbaProject";
    (void)bag.take_i32(m, 90);
    // The chunks are joined in file order, each decoded on its own, so a lone digit at the end of
    // one is not paired with the start of the next. The length comes from the decoded digits; the
    // number under 90 is taken and not used.
    std::vector<std::uint8_t> bytes;
    while (bag.has_group_value(m, 310)) append_chunk_bytes(bytes, bag.take_text(m, 310));
    VbaProject v;
    // The project has to be read before the next line moves the bytes away, since the vector's
    // contents cannot be relied on after the move.
    v.project = read_compound_file(bytes);
    v.source_bytes.stored = std::move(bytes);
    return v;
}

// --- Device properties -----------------------------------------------------------

using DeviceRows = BagRows<TvDeviceProperties>;
constexpr std::string_view kDeviceMarker = "AcDbTvDeviceProperties";
// No code occurs twice here, so the order of the rows does not affect the result. Codes 160 to 162
// fill slots 0 to 2 as signed decimal text kept with the same bits, so -1 is held as
// 18446744073709551615.
constexpr BagRow<TvDeviceProperties> kTvDevicePropertiesRows[] = {
    DeviceRows::at<&TvDeviceProperties::class_version, bag_i32>(kDeviceMarker, 90),
    DeviceRows::at<&TvDeviceProperties::value_1, bag_i16>(kDeviceMarker, 70),
    DeviceRows::at<&TvDeviceProperties::value_2, bag_i32>(kDeviceMarker, 91),
    DeviceRows::with(kDeviceMarker, 160, bag_slot<&TvDeviceProperties::longs, 0, bag_u64, TvDeviceProperties>),
    DeviceRows::with(kDeviceMarker, 161, bag_slot<&TvDeviceProperties::longs, 1, bag_u64, TvDeviceProperties>),
    DeviceRows::with(kDeviceMarker, 162, bag_slot<&TvDeviceProperties::longs, 2, bag_u64, TvDeviceProperties>),
    DeviceRows::at<&TvDeviceProperties::value_3, bag_i32>(kDeviceMarker, 92),
    DeviceRows::at<&TvDeviceProperties::double_1, bag_f64>(kDeviceMarker, 40),
    DeviceRows::at<&TvDeviceProperties::double_2, bag_f64>(kDeviceMarker, 41),
};

// The add-on objects whose values are not read.
NamedObjectKind read_command_history(GroupBag&) { return CommandHistory{}; }
NamedObjectKind read_scope(GroupBag&) { return Scope{}; }
NamedObjectKind read_state_manager(GroupBag&) { return StateManager{}; }
NamedObjectKind read_document_options(GroupBag&) { return DocumentOptions{}; }

// Each row pairs a kind's place in the NamedObjectKind family, worked out from its type, with the
// function that reads it. The place does not depend on the row's position, so rows may be
// reordered, but type and reader must match: all readers have the same signature, and the compiler
// would accept a wrong pair.
constexpr NamedKindReader kDataKindReaders[] = {
    {named_kind<DataLink>, read_data_link},
    {named_kind<DataTable>, read_data_table},
    {named_kind<LayerFilter>, read_layer_filter},
    {named_kind<SpatialIndex>, read_spatial_index},
    {named_kind<PartialViewingIndex>, read_partial_viewing_index},
    {named_kind<ContextDataManager>, read_context_data_manager},
    {named_kind<VbaProject>, read_vba_project},
    {named_kind<TvDeviceProperties>, read_by_bag_rows<TvDeviceProperties, kTvDevicePropertiesRows>},
    {named_kind<CommandHistory>, read_command_history},
    {named_kind<Scope>, read_scope},
    {named_kind<StateManager>, read_state_manager},
    {named_kind<DocumentOptions>, read_document_options},
};

}  // namespace

// The span refers to a constexpr array at namespace scope, which lives as long as the program, so
// callers may keep it.
std::span<const NamedKindReader> named_data_kind_readers() { return kDataKindReaders; }

}  // namespace tessark
