#pragma once
// Indexes, layer filters, the embedded VBA project, data links and data
// tables, and the document-level objects of add-on programs.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "compound_file/compound_file.hpp"
#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/kept_value.hpp"

namespace tessark {

// The entities of a block by the box they lie in. Its handles are stored in
// the record's data, not among its references.
struct SpatialIndex {
    std::int32_t timestamp_1 = 0;
    std::int32_t timestamp_2 = 0;
    std::array<double, 6> extents{};
    std::vector<Handle> handles;
    // The reference codes of the handles as read, when any is not 5.
    KeptValue<std::vector<std::uint8_t>> handle_codes;
    // The bytes stored after the handles, kept as read (none when made anew).
    KeptValue<std::vector<std::uint8_t>> trailing_bytes;
    bool operator==(const SpatialIndex&) const = default;
};

struct LayerFilter {
    std::vector<std::string> names;
    bool operator==(const LayerFilter&) const = default;
};

struct PartialViewingEntry {
    std::array<double, 6> extents{};
    Handle handle = 0;
    bool operator==(const PartialViewingEntry&) const = default;
};

struct PartialViewingIndex {
    bool flag = false;  // stored only when there are entries
    std::vector<PartialViewingEntry> entries;
    bool operator==(const PartialViewingIndex&) const = default;
};

// The drawing's VBA project: a compound file.
struct VbaProject {
    CompoundFile project;
    // The bytes the project was read from; written again while `project`
    // is still what they hold.
    KeptValue<std::vector<std::uint8_t>> source_bytes;
    bool operator==(const VbaProject&) const = default;
};

struct TvDeviceProperties {
    std::int32_t class_version = 0;
    std::int16_t value_1 = 0;
    std::int32_t value_2 = 0;
    std::array<std::uint64_t, 3> longs{};
    std::int32_t value_3 = 0;
    double double_1 = 0.0;
    double double_2 = 0.0;
    bool operator==(const TvDeviceProperties&) const = default;
};

struct ContextDataItem {
    Handle handle = 0;
    std::string name;
    bool operator==(const ContextDataItem&) const = default;
};

struct ContextDataEntry {
    Handle handle = 0;
    std::vector<ContextDataItem> items;
    bool operator==(const ContextDataEntry&) const = default;
};

struct ContextDataManager {
    Handle handle = 0;
    std::vector<ContextDataEntry> entries;
    bool operator==(const ContextDataManager&) const = default;
};

// The kinds of value a data table's column holds; each cell of the column
// holds one value of that kind.
enum class DataTableValue : std::int32_t { Integer = 1, Real = 2, Text = 3, Reference = 6 };

// One cell: a whole number or a real in `number`, a text, or a reference.
struct DataTableCell {
    double number = 0.0;
    std::string text;
    Handle handle = 0;
    bool operator==(const DataTableCell&) const = default;
};

struct DataTableColumn {
    std::int32_t type = 0;  // a `DataTableValue`
    std::string name;
    // One cell per row; a column holding fewer is written with empty cells
    // up to the table's row count.
    std::vector<DataTableCell> cells;
    bool operator==(const DataTableColumn&) const = default;
};

struct DataTable {
    std::int16_t flags = 0;
    // The rows every column has, as stored (0 or less: none).
    std::int32_t row_count = 0;
    std::string name;
    std::vector<DataTableColumn> columns;
    bool operator==(const DataTable&) const = default;
};

struct DataLinkCustomData {
    Handle handle = 0;
    std::string name;
    bool operator==(const DataLinkCustomData&) const = default;
};

struct DataLink {
    std::string data_adapter;
    std::string description;
    std::string tooltip;
    std::string connection_string;
    std::int32_t option = 0;
    std::int32_t update_option = 0;
    std::int32_t flags = 0;
    std::array<std::int16_t, 8> update_time{};
    std::int32_t update_status = 0;
    std::string update_message;
    std::vector<DataLinkCustomData> custom_data;
    Handle last_handle = 0;
    bool operator==(const DataLink&) const = default;
};

// Read and written by the associative objects' reader and writer.
struct PersistentSubentityManager {
    bool operator==(const PersistentSubentityManager&) const = default;
};

// The document objects of a mechanical add-on. Every record seen leads its
// data, and each text of the command history, with a byte of 1; values
// whose meaning is not known are kept as read.
struct CommandHistoryText {
    std::uint8_t lead = 1;
    std::string text;
    bool operator==(const CommandHistoryText&) const = default;
};

// One command and the messages it gave.
struct CommandHistoryEntry {
    CommandHistoryText command;
    std::vector<CommandHistoryText> messages;
    bool operator==(const CommandHistoryEntry&) const = default;
};

// The commands, oldest first; the list runs to the end of the record's data.
struct CommandHistory {
    std::int16_t class_version = 0;
    std::vector<CommandHistoryEntry> entries;
    bool operator==(const CommandHistory&) const = default;
};

// An object the scope owns, with the byte stored beside it.
struct ScopeEntry {
    Handle object = 0;
    std::uint8_t value = 0;
    bool operator==(const ScopeEntry&) const = default;
};

// The scope: eleven bytes after its lead byte, two numbers, the objects it
// owns, and numbers to the end of the record's data.
struct Scope {
    std::int16_t class_version = 0;
    std::uint8_t lead = 1;
    std::array<std::uint8_t, 11> header{};
    std::int32_t value_1 = 0;
    std::int32_t value_2 = 0;
    std::vector<ScopeEntry> members;
    std::vector<std::int32_t> trailing;
    template <class F>
    void for_each_handle(F&& f) {
        for (ScopeEntry& m : members) f(m.object);
    }
    bool operator==(const Scope&) const = default;
};

// The state manager: a byte after its lead byte, then four numbers.
struct StateManager {
    std::int16_t class_version = 0;
    std::uint8_t lead = 1;
    std::uint8_t state = 0;
    std::array<std::int32_t, 4> values{};
    bool operator==(const StateManager&) const = default;
};

// Only its version is understood: the record read is copied whole into a
// file of its own version, other targets get the version alone.
struct DocumentOptions {
    std::int16_t class_version = 0;
    std::vector<std::uint8_t> source_bytes;
    std::uint64_t handle_stream_bits = 0;
    std::uint8_t source_version = 255;  // a DwgVersion; 255 none
    bool operator==(const DocumentOptions&) const = default;
};

}  // namespace tessark
