#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "entities/box.hpp"
#include "entities/kinds/table_entity.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind TableContent: the content of a table (columns, rows, cells,
// merged ranges, the table's cell style), held as a table record whose
// content fields are those of the table entity, so that both are read,
// compared and written by the same code. The grid starts empty.
struct TableContent {
    static constexpr ObjectKind kKind = ObjectKind::TableContent;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    Box<TableEntity> table{new_table_cell_grid(0, 0)};
    bool operator==(const TableContent&) const = default;
};

}  // namespace tessark
