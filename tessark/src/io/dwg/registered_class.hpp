#pragma once
// The registered-class payload: how this library carries an object or
// entity of a class that no DWG version can hold natively inside the data
// of a proxy record, and finds it again on reading.
//
// Byte layout (little-endian; a text is a 32-bit byte length and that many
// bytes of UTF-8):
//   26 bytes  "VANTRELA-REGISTERED-CLASS" and a zero byte
//    1 byte   payload version, 1
//   text      the class's DXF name
//   text      the implementing class name
//    1 byte   data flag (1: data taken from a bit stream, 0: whole bytes)
//    4 bytes  number of valid data bits
//    4 bytes  number of data bytes, then the bytes
//    4 bytes  number of values (at most 1,000,000)
//   per value: text name, 32-bit code, kind byte 0 to 8, the value by kind
// The payload ends exactly after its last value.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "entities/binary_chunks.hpp"
#include "objects/typed_value.hpp"

namespace tessark {

inline constexpr std::string_view kRegisteredClassMarker{"VANTRELA-REGISTERED-CLASS\0", 26};

// What a payload holds.
struct RegisteredClass {
    std::string dxf_name;
    std::string class_name;
    std::vector<RegisteredClassItem> values;
    BinaryChunks data;
    bool operator==(const RegisteredClass&) const = default;
};

// The payload that proxy data (the joined chunks) holds, or none when the
// data is anything else or any part of it does not check out.
std::optional<RegisteredClass> find_registered_class(const BinaryChunks& proxy_data);

// The payload bytes as proxy data: whole bytes, flag 0. Lengths and counts
// beyond 32 bits are cut to 0xFFFFFFFF.
BinaryChunks write_registered_class_payload(std::string_view dxf_name, std::string_view class_name,
                                            std::span<const RegisteredClassItem> values, const BinaryChunks& data);

}  // namespace tessark
