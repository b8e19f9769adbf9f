#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind TableContent: the content of a table (cells, rows, columns).
struct TableContent {
    static constexpr ObjectKind kKind = ObjectKind::TableContent;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    bool operator==(const TableContent&) const = default;
};

}  // namespace tessark
