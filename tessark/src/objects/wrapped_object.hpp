#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"
#include <vector>
#include "objects/typed_value.hpp"

namespace tessark {

// Object kind WrappedObject: an object of a foreign class kept with its bytes.
struct WrappedObject {
    static constexpr ObjectKind kKind = ObjectKind::WrappedObject;
    std::string dxf_name;
    std::string class_name;
    SourceRecord source;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    std::vector<GroupPair> kept_pairs;
    std::vector<Handle> handles;
    bool operator==(const WrappedObject&) const = default;
};

}  // namespace tessark
