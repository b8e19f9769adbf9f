#pragma once
// The extended entities (entity kind 46): the class-numbered entity kinds
// held under one kind with an inner value. The inner kinds stored under a
// class of their own are one family table (`named_entity_rows`): its rows
// give the class an inner kind is read and written under, its fields and
// its first version. OLEFRAME (type 43) and the proxy entity (type 498) are
// entity rows of their own; a few inner kinds are kept as their source
// record and copied back into their own version.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "io/dwg/records/family_table.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

// What an inner kind's fields see while reading: the record's arguments,
// and whether what was read is what its writer gives back (a field that
// finds otherwise clears `exact`, and the record is then kept as it is).
struct NamedEntityReading {
    EntityReadArgs& args;
    bool exact = true;
};

struct ExtendedEntityFamily {
    using Value = ExtendedEntityData::Value;
    using ReadEnv = NamedEntityReading;
    using WriteEnv = ObjectWriter;
};

using NamedEntityRow = FamilyRow<ExtendedEntityFamily>;

// The inner kinds stored under a class name, one row each (the block
// parameter and grip entities one row per class).
std::span<const NamedEntityRow> named_entity_rows();

// The row that reads a class-numbered entity record: by the upper-cased DXF
// name of the record's class, else by its upper-cased program class name.
const NamedEntityRow* named_entity_row_for_class(std::string_view upper_dxf_name, std::string_view upper_class_name);

// Reads a class-numbered entity record whose class is a row of the table,
// or one of the wrapped classes of other applications (by program class
// name), into an extended entity. False, with nothing added, when no row reads the
// class or the record is not read exactly by the row's fields; the caller
// then keeps the record as it is.
bool read_named_entity_record(EntityReadArgs& a);

// The type code an extended entity is written under for the writer's
// target, or none when the target cannot take it (its class is missing from
// the drawing, the target is older than its inner kind, its inner kind has
// no record of its own, or its body cannot be built).
std::optional<std::uint16_t> named_entity_type_code(const ObjectWriter& w, const ExtendedEntity& e);

// Writes the whole record of an extended entity by its inner kind; writes
// nothing when `named_entity_type_code` gives none.
void write_named_entity(ObjectWriter& w, const ExtendedEntity& e);
// The references of an extended entity's inner kind as `write_named_entity`
// stores them (a proxy entity's are the proxy's own).
void visit_named_entity(RecordHandleCodec& c, ExtendedEntity& e);

// OLEFRAME (type 43) read into an extended entity.
void read_ole_frame(EntityReadArgs& a);

// The OLEFRAME row: read into an extended entity, which is written by its
// inner kind.
struct OleFrameDescriptor {
    static constexpr std::uint16_t type_code = 43;
    static constexpr std::string_view name = "OLEFRAME";
    static constexpr EntityKind kind = EntityKind::ExtendedEntity;
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static constexpr EntityReadFn read = read_ole_frame;
};

}  // namespace tessark
