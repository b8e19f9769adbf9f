#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/handle.hpp"
#include "document/kept_value.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind FieldList: the list of a drawing's fields.
struct FieldList {
    static constexpr ObjectKind kKind = ObjectKind::FieldList;
    Handle handle = 0;
    Handle owner_handle = 0;
    std::vector<Handle> fields;
    bool list_flag = false;
    KeptValue<std::int32_t> stored_count;  // a negative count as stored (it means none)
    bool operator==(const FieldList&) const = default;
};

}  // namespace tessark
