#pragma once
// Names and handles of the entries an entity record refers to: a record
// holds handles, the entity kinds hold names.
#include <string>
#include <string_view>

#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/sections/object_writer.hpp"

namespace tessark {

// The lookups of the read, or empty ones.
const RecordLookups& lookups_of(const EntityReadArgs& a);

// The name filed under a handle, or `fallback`.
std::string name_or(const HandleMap<std::string>& names, Handle h, std::string_view fallback);

// The name of a block record handle: the lookups' name, else "*U" and the
// handle in decimal; empty for a null handle.
std::string lookup_block_name(const RecordLookups& lookups, Handle handle);

// The upper-case DXF name of the class the record is numbered by; empty
// when it has none.
std::string record_class_dxf_name(const EntityReadArgs& a);

// The handle of a table entry by name; 0 for an empty or missing name.
template <class Table>
Handle handle_by_name(const Table& table, std::string_view name) {
    if (name.empty()) return 0;
    const auto* entry = table.get(name);
    return entry ? entry->handle : 0;
}

inline Handle text_style_handle(const ObjectWriter& w, std::string_view name) {
    return handle_by_name(w.doc().text_styles, name);
}

}  // namespace tessark
