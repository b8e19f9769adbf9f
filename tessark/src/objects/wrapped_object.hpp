#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"
#include <vector>
#include "entities/binary_chunks.hpp"
#include "objects/typed_value.hpp"

namespace tessark {

// Object kind WrappedObject: an object of a foreign class kept with its
// bytes, or an object of a registered class that a proxy record carried in
// its data (then `values` holds the class's named values, `data` its own
// bits and `object_references` the proxy record's references).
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
    std::vector<RegisteredClassItem> values;
    BinaryChunks data;
    std::vector<ObjectReference> object_references;
    bool operator==(const WrappedObject&) const = default;
};

}  // namespace tessark
