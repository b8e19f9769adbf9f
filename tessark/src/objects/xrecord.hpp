#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind XRecord: an extended record of typed group values.
struct XRecord {
    static constexpr ObjectKind kKind = ObjectKind::XRecord;
    std::string name;
    SourceRecord source;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    bool operator==(const XRecord&) const = default;
};

}  // namespace tessark
