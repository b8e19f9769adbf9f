/*
 * Plain value types for named lists of handles, with or without a default entry, and for single
 * text variables. Equality covers the object's own handle and owner, so two dictionaries with the
 * same entries but different handles compare unequal.
 */
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

struct DictionaryEntry {
    std::string name;
    Handle handle = 0;
    bool operator==(const DictionaryEntry&) const = default;
};

struct Dictionary {
    static constexpr ObjectKind kKind = ObjectKind::Dictionary;
    // Order counts in equality: A, B differs from B, A. A search by name may meet more than one
    // match.
    std::vector<DictionaryEntry> entries;  // in stored order, repeated names included
    std::int16_t cloning_flag = 0;         // duplicate-record cloning flag
    bool hard_owner = false;
    Handle handle = 0;
    Handle owner_handle = 0;
    bool operator==(const Dictionary&) const = default;
};

struct DictionaryWithDefault {
    static constexpr ObjectKind kKind = ObjectKind::DictionaryWithDefault;
    std::vector<DictionaryEntry> entries;
    Handle default_entry = 0;
    std::int16_t cloning_flag = 0;
    bool hard_owner = false;
    Handle handle = 0;
    Handle owner_handle = 0;
    bool operator==(const DictionaryWithDefault&) const = default;
};

// One named variable of the variable dictionary.
struct DictionaryVariable {
    static constexpr ObjectKind kKind = ObjectKind::DictionaryVariable;
    std::string value;
    std::string second_text;
    std::uint16_t schema = 0;
    Handle handle = 0;
    Handle owner_handle = 0;
    bool operator==(const DictionaryVariable&) const = default;
};

// Sets the text alone; schema and both handles stay 0 until the caller fills them.
inline DictionaryVariable new_dictionary_variable(std::string value) {
    DictionaryVariable v;
    v.value = std::move(value);
    return v;
}

}  // namespace tessark
