#pragma once
// The associative objects (object kind AssocObject): one family whose rows
// name each class of the framework, with and without its "ACDB" prefix,
// and the body each class reads (assoc_object_fields.hpp).
//
// Reading: the class route (`read_assoc_object`, object_families.hpp), tried
// before the other families. Writing: the body's row, under the class the
// record was read under when the output has it.
#include <span>
#include <string_view>

#include "io/dwg/records/objects/object_families.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

using AssocObjectRow = FamilyRow<AssocObjectFamily>;

// The row that writes an associative object's body; none for a body
// without one.
const AssocObjectRow* assoc_object_row_of(const AssocObject& o);

// The class an associative object is written under: the class it was read
// under when the output has it, else its row's class (either form of it).
std::string_view assoc_object_class_name(const ObjectWriter& w, const AssocObject& o);

// Whether the target takes the object: its body has a row and the output
// numbers its class.
bool assoc_object_writable(const ObjectWriter& w, const NonGraphicalObject& o);
void write_assoc_object(ObjectWriter& w, const NonGraphicalObject& o);
// The references of the object: its common data and its body's fields.
void visit_assoc_object(RecordHandleCodec& c, NonGraphicalObject& o);

}  // namespace tessark
