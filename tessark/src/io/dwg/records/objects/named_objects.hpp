#pragma once
// The class-named objects (object kind NamedObject): one family whose
// members are the kinds of `NamedObjectKind`. Each family file under
// named/ holds its members' descriptions (`*_fields.hpp`) and its rows; the
// table of the family is their rows joined, in the order below.
//
// Reading: the class route (`read_named_object`, object_families.hpp) and
// the fixed type 81, "VBA_PROJECT" (`read_vba_project_record`). Writing:
// the kind's row, under the class the record was read under.
#include <span>
#include <string_view>

#include "io/dwg/records/objects/object_families.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

using NamedObjectRow = FamilyRow<NamedObjectFamily>;

// The rows of the family files.
std::span<const NamedObjectRow> view_representation_rows();
std::span<const NamedObjectRow> point_cloud_definition_rows();
std::span<const NamedObjectRow> section_view_rows();
std::span<const NamedObjectRow> render_setting_rows();
std::span<const NamedObjectRow> sun_and_path_rows();
std::span<const NamedObjectRow> data_object_rows();

// The row that writes a named object's kind; none for a kind without one.
const NamedObjectRow* named_object_row_of(const NamedObject& o);

// The class a named object is written under: the class it was read under
// when the output has it, else its row's class.
std::string_view named_object_class_name(const ObjectWriter& w, const NamedObject& o);

// A record of the fixed type 81: the VBA project of AC1015 and later files;
// none (nothing read) before AC1015.
std::optional<NonGraphicalObject> read_vba_project_record(ObjectReadArgs& a);

// Whether the target takes the object: its kind has a row, the target is
// not older than the row's first version (or is the source version) and
// the output numbers the class.
bool named_object_writable(const ObjectWriter& w, const NonGraphicalObject& o);
void write_named_object(ObjectWriter& w, const NonGraphicalObject& o);
// The references of the object: its common data and its kind's fields.
void visit_named_object(RecordHandleCodec& c, NonGraphicalObject& o);

}  // namespace tessark
