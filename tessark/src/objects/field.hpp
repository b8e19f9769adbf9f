#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"
#include <vector>
#include <optional>

namespace tessark {

// Object kind Field: a field (a computed text value).
struct Field {
    static constexpr ObjectKind kKind = ObjectKind::Field;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    std::vector<Handle> child_fields;
    std::vector<Handle> objects;
    std::vector<std::optional<Handle>> value_handles;
    bool operator==(const Field&) const = default;
};

}  // namespace tessark
