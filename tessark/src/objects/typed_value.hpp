#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"

namespace tessark {

// A handle held as a typed group value (kept apart from plain integers so
// that handle fix-ups find exactly the values that are handles).
struct HandleValue {
    Handle value = 0;
    bool operator==(const HandleValue&) const = default;
};

// The value of one group pair kept with its type: text, real, 16-, 32- and
// 64-bit integers, boolean, handle, binary data or a point.
using GroupValue = std::variant<std::string, double, std::int16_t, std::int32_t, std::int64_t, bool, HandleValue,
                                std::vector<std::uint8_t>, Vector3>;

struct GroupPair {
    std::int32_t code = 0;
    GroupValue value;
    bool operator==(const GroupPair&) const = default;
};

// One named value of an object of a registered class, as the class's own
// data carries it. The alternative's index is the value's kind number
// (0 text, 1 boolean, 2 8-bit, 3 16-bit, 4 32-bit, 5 64-bit integer, 6 real,
// 7 handle, 8 bytes), so the kind never disagrees with the value held.
using RegisteredValue = std::variant<std::string, bool, std::uint8_t, std::int16_t, std::int32_t, std::int64_t, double,
                                     HandleValue, std::vector<std::uint8_t>>;

struct RegisteredClassItem {
    std::string name;
    std::int32_t code = 0;
    RegisteredValue value;
    bool operator==(const RegisteredClassItem&) const = default;
};

// A reference from proxy or wrapped data to another record.
struct ObjectReference {
    Handle handle = 0;
    std::uint8_t reference_kind = 0;  // soft/hard owner or pointer, as the record gives it
    bool operator==(const ObjectReference&) const = default;
};

}  // namespace tessark
