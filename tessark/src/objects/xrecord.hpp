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
    // The kind of each trailing handle's reference: 1 soft owner, 2 hard
    // owner, 3 soft pointer, 4 hard pointer, 0 any other.
    std::vector<std::uint8_t> trailing_kinds;
    // The item bytes as the record held them (group codes and values).
    std::vector<std::uint8_t> data;
    bool parse_complete = true;     // every data byte belonged to a whole item
    bool references_kept = false;   // the trailing handles are written as they stand
    bool changed = false;           // the items were changed since `data` was read
    std::uint8_t cloning_flag = 0;  // 0 to 5
    SourceRecord source;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    bool operator==(const XRecord&) const = default;
};

}  // namespace tessark
