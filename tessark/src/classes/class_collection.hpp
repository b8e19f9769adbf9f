#pragma once
#include <cstdint>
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

// The drawing's classes keyed by the DXF name with ASCII letters upper-cased,
// in the order first added.
using ClassCollection = platform::OrderedMap<std::string, ClassRecord>;

ClassRecord new_class_record(std::string dxf_name, std::string class_name);

// A known name takes over only the new record's instance count; a new one is
// appended, numbered 500 + the collection's size when its number is below 500.
void add_or_update_class(ClassCollection& classes, ClassRecord record);

const ClassRecord* find_class(const ClassCollection& classes, std::string_view dxf_name);

// The spelling in which class and record names are compared.
std::string canonical_class_name(std::string_view name);

// The DXF name of a named-object kind (0 to 50; 0 and unknown kinds have none).
std::string_view named_object_dxf_name(std::uint8_t kind);

// The 260 classes of a new drawing, skipping names already present.
void add_default_classes(ClassCollection& classes);

}  // namespace tessark
