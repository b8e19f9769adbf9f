#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind UnknownObject: an object that no reader understands, kept with its bytes.
struct UnknownObject {
    static constexpr ObjectKind kKind = ObjectKind::UnknownObject;
    std::string name;  // the class's DXF name, or "DWG_OBJ_" and the type number
    SourceRecord source;
    // A record read from DXF: its pairs (group code, value text) but the
    // handle and owner, in file order; none when it had no other pair.
    std::optional<std::vector<std::pair<std::int32_t, std::string>>> dxf_pairs;
    Handle handle = 0;
    Handle owner_handle = 0;
    bool operator==(const UnknownObject&) const = default;
};

}  // namespace tessark
