#pragma once
#include <cstdint>
#include <string>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"
#include <vector>
#include "entities/binary_chunks.hpp"
#include "objects/typed_value.hpp"

namespace tessark {

// Object kind ProxyObject: a proxy object.
struct ProxyObject {
    static constexpr ObjectKind kKind = ObjectKind::ProxyObject;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    std::vector<ObjectReference> object_references;  // of its proxy data
    std::uint32_t class_id = 0;
    std::string proxy_text;  // the class name the record names (from AC1018)
    std::uint32_t version = 0;
    std::uint32_t maintenance_version = 0;
    bool from_dxf = false;
    BinaryChunks data;         // the proxy data bits
    BinaryChunks string_data;  // the string-stream bits
    bool operator==(const ProxyObject&) const = default;
};

}  // namespace tessark
