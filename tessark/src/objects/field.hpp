#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/handle.hpp"
#include "document/kept_value.hpp"
#include "entities/kinds/cad_value.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind Field: a field (a computed text value) with its evaluator,
// its code, its cached value and its child fields.
struct Field {
    static constexpr ObjectKind kKind = ObjectKind::Field;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    std::string evaluator_id;
    std::string field_code;
    std::string format_string;  // stored before AC1021 only
    std::vector<Handle> child_fields;
    std::vector<Handle> objects;
    std::uint32_t evaluation_options = 0;
    std::uint32_t filing_options = 0;
    std::uint32_t field_state = 0;
    std::uint32_t evaluation_status = 0;
    std::int32_t error_code = 0;
    std::string error_message;
    CadValue value;
    std::string value_string;
    std::int32_t value_string_length = 0;
    std::vector<CustomItem> child_data;  // key and value of each child's data
    // A negative child or object count as stored (it means none).
    KeptValue<std::int32_t> stored_child_count;
    KeptValue<std::int32_t> stored_object_count;
    bool operator==(const Field&) const = default;
};

}  // namespace tessark
