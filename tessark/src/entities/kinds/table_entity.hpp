#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 34: a table.
struct TableEntity {
    static constexpr EntityKind kKind = EntityKind::TableEntity;
    static constexpr std::string_view kName = "ACAD_TABLE";
    EntityCommon common;
    bool operator==(const TableEntity&) const = default;
};

}  // namespace tessark
