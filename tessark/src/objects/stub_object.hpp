#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "document/handle.hpp"
#include "document/kept_value.hpp"
#include "objects/cell_style.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

struct BreakDataEntry {
    std::int16_t value_1 = 0;
    bool flag = false;
    std::int32_t value_2 = 0;
    std::int16_t value_3 = 0;
    std::int32_t value_4 = 0;
    std::array<double, 6> doubles{};
    std::int16_t value_5 = 0;
    bool operator==(const BreakDataEntry&) const = default;
};

struct LayerIndexEntry {
    std::int32_t value = 0;
    std::string name;
    Handle handle = 0;
    bool operator==(const LayerIndexEntry&) const = default;
};

struct TableGeometryContent {
    std::array<double, 10> doubles{};
    std::int32_t value = 0;
    bool operator==(const TableGeometryContent&) const = default;
};

struct TableGeometryCell {
    std::int32_t flags = 0;
    double double_1 = 0.0, double_2 = 0.0;
    Handle handle = 0;
    std::vector<TableGeometryContent> contents;
    KeptValue<std::int32_t> stored_content_count;  // a count below zero as read (no contents)
    bool operator==(const TableGeometryCell&) const = default;
};

// The thirteen light object kinds, in this order: break-point reference,
// break data, cell-style map, data-store record and schema, type 75, id
// buffer, index, layer index, long transaction, object pointer, partial
// viewing filter, table geometry.
enum class StubKind : std::uint8_t {
    BreakPointRef = 0,
    BreakData,
    CellStyleMap,
    DataStoreRecord,
    DataStoreSchema,
    Type75,
    IdBuffer,
    Index,
    LayerIndex,
    LongTransaction,
    ObjectPointer,
    PartialViewingFilter,
    TableGeometry,
};

// Object kind StubObject: an object whose record carries little of its own.
struct StubObject {
    static constexpr ObjectKind kKind = ObjectKind::StubObject;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    StubKind kind = StubKind::BreakPointRef;
    // The fields of the kinds that carry some; each kind uses its own.
    std::int16_t value = 0;                // break data
    std::uint8_t byte_value = 0;           // id buffer
    std::int32_t value_1 = 0, value_2 = 0; // index, layer index and table geometry: the two words
    std::vector<BreakDataEntry> break_entries;
    Handle handle_1 = 0, handle_2 = 0;     // break data
    std::vector<NamedCellStyle> cell_styles;
    std::vector<Handle> handles;           // id buffer
    std::vector<LayerIndexEntry> layer_entries;
    std::vector<TableGeometryCell> cells;
    bool operator==(const StubObject&) const = default;
};

}  // namespace tessark
