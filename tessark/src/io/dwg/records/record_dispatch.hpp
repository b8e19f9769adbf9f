#pragma once
// Dispatch of records by kind, both ways, from one table.
//
// Each row ties a stored type code (and, for class-numbered kinds, the class
// DXF name) to the document kind, its reader, its writer and the test
// whether a target can take a record of it. The reader (`read_object`), the
// writers (`write_entity`, `write_nongraphical_object`) and the "will this
// record be written" test (`is_object_writable`) all read the same rows.
//
// Adding a kind: write its fields once (a `template <class C, class K>
// void xxx_fields(C&, K&)` over the record codec); for an entity, a
// descriptor beside the family's fields and one line in
// entities/entity_rows.cpp; an object kind gets a descriptor beside its
// family's fields and its name in objects/object_rows.cpp,
// which makes its rows. A kind without a row is read as `UnknownEntity` /
// `UnknownObject` and, when it has no write function, never written (and
// never referenced).
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "entities/entity_kind.hpp"
#include "entities/entity_type.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/codec/record_contract.hpp"
#include "io/dwg/sections/object_record_reader.hpp"
#include "io/dwg/sections/object_writer.hpp"
#include "objects/non_graphical_object.hpp"

namespace tessark {

// What one record decode reads besides the record (all shared read-only).
struct RecordReadContext {
    const ObjectSectionContext* section = nullptr;
    const RecordLookups* lookups = nullptr;
    const RecordClassMaps* classes = nullptr;
    bool photometric = false;
};

struct ObjectRow;

struct EntityReadArgs {
    RecordReadCodec& c;
    ObjectReader& reader;
    EntityCommon common;
    DecodeOutput& out;
    const RecordReadContext& context;
    const CatalogEntry& entry;
};

struct ObjectReadArgs {
    RecordReadCodec& c;
    ObjectReader& reader;
    ObjectCommonData common;
    DecodeOutput& out;
    const RecordReadContext& context;
    const CatalogEntry& entry;
    std::string dxf_name;  // the class's DXF name upper-cased; empty for fixed codes without a class
    const ObjectRow* row = nullptr;  // the row whose reader runs (none for the class-route readers)
};

class RecordHandleCodec;

using EntityReadFn = void (*)(EntityReadArgs&);
using EntityWriteFn = void (*)(ObjectWriter&, const EntityType&);
using EntityWritableFn = bool (*)(const ObjectWriter&, const EntityType&);
// None: the reader declines and the record is kept as an UnknownObject.
using ObjectReadFn = std::optional<NonGraphicalObject> (*)(ObjectReadArgs&);
using ObjectWriteFn = void (*)(ObjectWriter&, const NonGraphicalObject&);
using ObjectWritableFn = bool (*)(const ObjectWriter&, const NonGraphicalObject&);
// The kind's description run by the handle-visiting codec over the model.
using EntityVisitFn = void (*)(RecordHandleCodec&, EntityType&);
using ObjectVisitFn = void (*)(RecordHandleCodec&, NonGraphicalObject&);

// One stored form of an entity kind. The rows are made from the kinds'
// descriptors (entities/entity_descriptor.hpp); a kind with several stored
// codes (SOLID/TRACE, INSERT/MINSERT, the dimensions, ...) has one row per
// code, told apart by `form`, and its writer picks the row of the form the
// record takes.
struct EntityRow {
    std::uint16_t type_code = 0;  // fixed code, or the catalogue's code of the class; 0: write-only row
    std::string_view name;        // the record's own name (VERTEX_2D, DIMENSION_LINEAR, ...)
    std::string_view dxf_name;    // what a DXF file calls the entity (VERTEX, DIMENSION, ...)
    std::string_view class_name;  // class-numbered forms: the class DXF name written under; else empty
    // Class-numbered forms without a code of their own (type_code 0): the
    // program class name, exact, that routes a record to this row.
    std::string_view program_class;
    EntityKind kind = EntityKind::UnknownEntity;
    DwgVersion first_version = DwgVersion::AC1012;  // the first version that holds the record
    std::uint8_t form = 0;                          // which stored form of the kind
    EntityReadFn read = nullptr;
    EntityWriteFn write = nullptr;        // the first row of a kind with one writes it
    EntityWritableFn writable = nullptr;  // none: every target takes it
    EntityVisitFn visit = nullptr;        // the writing row's: the references of its fields
};

// One stored form of an object kind. The object rows are generated from the
// kinds' descriptors (beside each family's fields): a kind with several
// stored forms (the underlay definitions, line-style classes, stub kinds) has
// one row per form, consecutive and in the order of `form`.
struct ObjectRow {
    std::uint16_t type_code = 0;  // fixed code or catalogue code; 0: read by class name only
    std::string_view dxf_name;    // the class DXF name (upper case) of class-numbered kinds
    ObjectKind kind = ObjectKind::UnknownObject;
    ObjectReadFn read = nullptr;
    ObjectWriteFn write = nullptr;
    ObjectWritableFn writable = nullptr;
    ObjectVisitFn visit = nullptr;  // the references of its fields (owner and links among them)
    std::uint8_t form = 0;         // the row's place among the rows of its kind
    std::uint16_t fixed_code = 0;  // the code a record of this form stores itself; 0: only its class number
    // Targets before this family number a record that has a fixed code by its
    // class when the drawing has the class (AC12: never).
    FormatFamily class_number_before = FormatFamily::AC12;
    // The first version that takes the kind; a record is also written back
    // into the version it was read from.
    DwgVersion first_version = DwgVersion::AC1012;
};

// The tables (entities/entity_rows.cpp, objects/object_rows.cpp).
std::span<const EntityRow> entity_rows();
std::span<const ObjectRow> object_rows();
// Readers tried in order for class-numbered objects that no row names (the
// families of classes recognised by their names); none: try the next.
std::span<const ObjectReadFn> class_route_readers();

const EntityRow* entity_row_for_code(std::uint16_t type_code);
const EntityRow* entity_writer_row(EntityKind kind);
// The row of a record name (EntityRow::name), or none.
const EntityRow* entity_row_named(std::string_view name);
// The row of one stored form of a kind, or none.
const EntityRow* entity_form_row(EntityKind kind, std::uint8_t form);
// The row that reads records of a class without a code of its own, by the
// class's program name (compared exactly); none for other names.
const EntityRow* entity_row_for_program_class(std::string_view program_class);
// Any row of a stored type code, with or without a reader; none for 0.
const EntityRow* entity_row_of_stored_code(std::uint16_t type_code);
// The type code a record of this row is written under in the writer's
// output: the fixed code, or the output's number of the row's class (none
// when the output has no such class).
std::optional<std::uint16_t> entity_code_in_output(const ObjectWriter& w, const EntityRow& row);
const ObjectRow* object_row_for_code(std::uint16_t type_code);
const ObjectRow* object_row_for_name(std::string_view upper_dxf_name);
const ObjectRow* object_writer_row(ObjectKind kind);
// The row of one stored form of a kind; none when the kind has no such form.
const ObjectRow* object_form_row(ObjectKind kind, std::size_t form);
// The type code an object of this row is written with in this target: its
// fixed code, or the class number of its DXF name in the drawing's classes;
// none when the target cannot number it.
std::optional<std::uint16_t> object_type_code(const ObjectWriter& w, const ObjectRow& row);
// The class number of a DXF name in the drawing's classes (none: no class).
std::optional<std::uint16_t> object_class_number(const ObjectWriter& w, std::string_view dxf_name);

// Whether an ObjectTypeCode names an entity record: a code of an entity row,
// a catalogue code of an entity class, or a class number of an entity class.
bool is_entity_code(std::uint16_t type_code, const RecordClassMaps& classes);

// Decodes one framed record into the batch output; never fails.
void read_object(const RecordReadContext& context, const CatalogEntry& entry, ObjectReader reader, DecodeOutput& out);

// Appends a decoded entity to the batch's entity list.
void box_entity(DecodeOutput& out, EntityType entity);

// Writes the records of one entity / one object (nothing for kinds the
// target cannot take; those are counted in the writer's `not_written`).
void write_entity(ObjectWriter& w, const EntityType& entity);
void write_nongraphical_object(ObjectWriter& w, const NonGraphicalObject& object);
// Whether the target takes this entity / object (the row's test).
bool entity_is_writable(const ObjectWriter& w, const EntityType& entity);
bool object_is_writable(const ObjectWriter& w, const NonGraphicalObject& object);

// The kind of a record as the "not written" counts name it.
std::string record_kind_label(const EntityType& entity);
std::string record_kind_label(const NonGraphicalObject& object);

// The name that a record without a class or a reader is kept under.
std::string class_name_for_type(const RecordClassMaps& classes, std::uint16_t raw_type);

}  // namespace tessark
