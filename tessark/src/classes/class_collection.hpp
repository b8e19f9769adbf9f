#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ordered_map.hpp"

namespace tessark {

// One class of class-numbered records.
struct ClassRecord {
    std::string dxf_name;    // e.g. "ACAD_TABLE"
    std::string class_name;  // e.g. "AcDbTable"
    std::string app_name = "ObjectDBX Classes";
    std::uint32_t instance_count = 0;
    std::uint32_t dwg_version = 0;
    std::uint32_t maintenance_version = 0;
    std::uint32_t unknown1 = 0;
    std::uint32_t unknown2 = 0;
    std::uint16_t proxy_flags = 0;
    std::int16_t class_number = 0;      // below 500: numbered when added
    std::uint16_t item_class_id = 499;  // 498 entity class, 499 object class
    bool was_a_zombie = false;
    bool is_entity = false;
    bool operator==(const ClassRecord&) const = default;
};

// The drawing's classes, keyed by class number, in the order first added.
// Every record is kept, also when several share a DXF name (real files hold
// distinct classes of one name); a lookup by name finds the latest record of
// that name (ASCII letters compared case-insensitively).
//
// Records are reached read-only through iteration; `find_number` gives
// mutable access for the fields other than the name and the number.
//
// Copies share their records until one of them is changed: every new
// document starts from the same few hundred default classes, and a copy per
// document would cost more than the rest of it. A change (and a non-const
// lookup that finds a record) gives the collection records of its own first;
// a record reached through a non-const call is therefore valid until the
// collection is next copied or changed.
class ClassCollection {
public:
    using Entries = platform::OrderedMap<std::int16_t, ClassRecord>;
    using const_iterator = Entries::const_iterator;

    const_iterator begin() const { return held().entries.begin(); }
    const_iterator end() const { return held().entries.end(); }
    std::size_t size() const { return state_ ? state_->entries.size() : 0; }
    bool empty() const { return size() == 0; }
    void reserve(std::size_t count);

    // Adds the record under its number as it stands; a record of a number
    // already held replaces that one in its place.
    ClassRecord& insert(ClassRecord record);

    const ClassRecord* find_number(std::int16_t number) const { return held().entries.get(number); }
    ClassRecord* find_number(std::int16_t number);
    const ClassRecord* find_name(std::string_view dxf_name) const;
    ClassRecord* find_name(std::string_view dxf_name);

    // The largest class number held, compared as signed 16-bit values; 0 when empty.
    std::int16_t largest_number() const { return state_ ? state_->largest : 0; }

    bool operator==(const ClassCollection& other) const;

private:
    struct State {
        Entries entries;
        platform::HashMap<std::string, std::int16_t> names;  // upper-cased DXF name -> latest number
        std::int16_t largest = 0;
    };
    // The records, shared by copies; null when empty.
    std::shared_ptr<State> state_;

    const State& held() const;
    // The records, made this collection's own (copied when shared).
    State& own();
};

ClassRecord new_class_record(std::string dxf_name, std::string class_name);

// A known name takes over only the new record's instance count; a new one is
// appended. Its number stays when it is 500 or above and free; otherwise it
// takes the next number after the largest held (at least 500), so that the
// numbers stay without gaps.
void add_or_update_class(ClassCollection& classes, ClassRecord record);

// The latest class of a DXF name (ASCII letters folded), or null.
const ClassRecord* find_class(const ClassCollection& classes, std::string_view dxf_name);

// The class of a class number, or null.
const ClassRecord* find_class_by_number(const ClassCollection& classes, std::int16_t number);

// The spelling in which class and record names are compared.
std::string canonical_class_name(std::string_view name);

// The DXF name of a named-object kind (0 to 50; 0 and unknown kinds have none).
std::string_view named_object_dxf_name(std::uint8_t kind);

// The 260 classes of a new drawing, skipping names already present.
void add_default_classes(ClassCollection& classes);

}  // namespace tessark
