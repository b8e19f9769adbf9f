#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"
#include <vector>
#include "objects/typed_value.hpp"

namespace tessark {

// Object kind XRecord: an extended record of typed group values.
struct XRecord {
    static constexpr ObjectKind kKind = ObjectKind::XRecord;
    std::string name;
    std::vector<GroupPair> items;          // group code and typed value, in stored order
    std::vector<Handle> trailing_handles;  // the handle list after the items
    SourceRecord source;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    bool operator==(const XRecord&) const = default;
};

}  // namespace tessark
