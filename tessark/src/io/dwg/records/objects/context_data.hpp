#pragma once
// The annotation-scale context data objects: one family of kinds, each
// stored under a class of its own (rows in context_data.cpp, fields in
// context_data_fields.hpp). Reading is the family's class route
// (`read_object_context_data`, object_families.hpp); writing is the row of
// the `ObjectContextData` kind in objects/object_rows.cpp.
#include <string_view>

#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

// The class a context is written under: that of its kind (for a dimension
// context, of its dimension class); empty for a kind without a row.
std::string_view context_data_class_name(const ObjectContextData& o);

// Whether the target takes the context: its kind has a row and the
// drawing has the row's class to number it by.
bool object_context_data_writable(const ObjectWriter& w, const NonGraphicalObject& o);
void write_object_context_data(ObjectWriter& w, const NonGraphicalObject& o);
// The references of a context: its common data, its scale and its kind's
// fields.
void visit_object_context_data(RecordHandleCodec& c, NonGraphicalObject& o);

}  // namespace tessark
