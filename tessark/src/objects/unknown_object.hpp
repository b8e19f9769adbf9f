#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind UnknownObject: an object that no reader understands, kept with its bytes.
struct UnknownObject {
    static constexpr ObjectKind kKind = ObjectKind::UnknownObject;
    std::string name;  // the class's DXF name, or "DWG_OBJ_" and the type number
    SourceRecord source;
    Handle handle = 0;
    Handle owner_handle = 0;
    bool operator==(const UnknownObject&) const = default;
};

}  // namespace tessark
