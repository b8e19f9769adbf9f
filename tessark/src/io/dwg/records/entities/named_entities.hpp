#pragma once
// The extended entities (entity kind 46): the class-numbered entity kinds
// held under one kind with an inner value. Each inner kind is written under
// its own type code, with the common entity data and its body; a few are
// kept as their source record and copied back into their own version.
#include <cstdint>
#include <optional>

#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

// The type code an extended entity is written under for the writer's
// target, or none when the target cannot take it (its class is missing from
// the drawing, its inner kind has no record of its own, or its body cannot
// be built).
std::optional<std::uint16_t> named_entity_type_code(const ObjectWriter& w, const ExtendedEntity& e);

// Writes the whole record of an extended entity by its inner kind; writes
// nothing when `named_entity_type_code` gives none.
void write_named_entity(ObjectWriter& w, const ExtendedEntity& e);

// OLEFRAME (type 43) read into an extended entity.
void read_ole_frame(EntityReadArgs& a);

}  // namespace tessark
