#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"
#include <vector>

namespace tessark {

// Object kind FieldList: the list of a drawing's fields.
struct FieldList {
    static constexpr ObjectKind kKind = ObjectKind::FieldList;
    Handle handle = 0;
    Handle owner_handle = 0;
    std::vector<Handle> fields;
    bool operator==(const FieldList&) const = default;
};

}  // namespace tessark
