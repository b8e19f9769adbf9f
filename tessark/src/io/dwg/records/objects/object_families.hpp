#pragma once
// The families of class-named objects: the named, associative,
// evaluation-graph and context-data objects. Each family is one table of
// rows {class name, variant alternative, fields, first version} (see
// family_table.hpp); a class-numbered object record whose class no object
// row names is tried against the tables (`class_route_readers`) and read by
// the row that names its class.
//
// The context-data family's value is the model's kind (its members in
// io/dwg/records/objects/context_data.cpp), the named family's likewise (its
// members in io/dwg/records/objects/named/), the evaluation-graph family's
// likewise (its members in io/dwg/records/objects/eval_graph_objects.cpp).
// The associative family's value is the object's body (its members in
// io/dwg/records/objects/assoc_objects.cpp). A member's descriptor gives its model an
// alternative in the family's value and one line in the family's table.
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "document/unicode_upper.hpp"
#include "io/dwg/records/family_table.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

// What a member's fields see while reading: the record's arguments, and
// whether what was read is what its writer gives back (a field that finds
// otherwise clears `exact`, and the record is then kept as it is).
struct ObjectFamilyReading {
    ObjectReadArgs& args;
    bool exact = true;
};

// A family of objects: its model, the variant of its members and how a
// read member becomes an object of the model.
template <class M, class V = std::variant<std::monostate>>
struct ObjectFamily {
    using Model = M;
    using Value = V;
    using ReadEnv = ObjectFamilyReading;
    using WriteEnv = ObjectWriter;
};

using NamedObjectFamily = ObjectFamily<NamedObject, NamedObjectKind>;
using AssocObjectFamily = ObjectFamily<AssocObject, AssocBody>;
using EvalGraphObjectFamily = ObjectFamily<EvalGraphObject, EvalGraphKind>;
using ObjectContextDataFamily = ObjectFamily<ObjectContextData, ContextDataKind>;

std::span<const FamilyRow<NamedObjectFamily>> named_object_rows();
std::span<const FamilyRow<AssocObjectFamily>> assoc_object_rows();
std::span<const FamilyRow<EvalGraphObjectFamily>> eval_graph_object_rows();
std::span<const FamilyRow<ObjectContextDataFamily>> object_context_data_rows();

// The routes of the four families (`class_route_readers` tries the
// associative one first): each reads a record whose class is a row of its table, and
// declines (none) any other.
std::optional<NonGraphicalObject> read_named_object(ObjectReadArgs& a);
std::optional<NonGraphicalObject> read_assoc_object(ObjectReadArgs& a);
std::optional<NonGraphicalObject> read_eval_graph_object(ObjectReadArgs& a);
std::optional<NonGraphicalObject> read_object_context_data(ObjectReadArgs& a);

// The upper-cased program class name of an object record's class; empty
// when the record is not class-numbered or its class is unknown.
std::string record_program_class_name(const ObjectReadArgs& a);

// Reads the rest of a class-named object record by the row of `rows` that
// names its class (its DXF name, else its program class name): the member's
// value and its row, or none when no row reads the class or the record is
// not read exactly by the row's fields.
template <class Family>
std::optional<std::pair<const FamilyRow<Family>*, typename Family::Value>> read_family_member(
    std::span<const FamilyRow<Family>> rows, ObjectReadArgs& a) {
    if (rows.empty()) return std::nullopt;
    const FamilyRow<Family>* row = family_row_for_name(rows, a.dxf_name);
    if (!row) row = family_row_for_name(rows, record_program_class_name(a));
    if (!row || !row->read) return std::nullopt;
    ObjectFamilyReading reading{a};
    typename Family::Value value;
    row->read(a.c, reading, value);
    if (!reading.exact || !record_read_exactly(a.c)) return std::nullopt;
    return std::pair{row, std::move(value)};
}

}  // namespace tessark
