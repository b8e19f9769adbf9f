#pragma once
// The references of a record, found by running its kind's description with
// the handle-visiting codec (codec/handle_codec.hpp): renumbering and any
// other rewrite of references take them from here, so that a field added
// to a description is walked with no further list to keep.
#include "document/record_handle_walk.hpp"
#include "entities/entity_type.hpp"
#include "objects/non_graphical_object.hpp"

namespace tessark {

// The references of an entity's kind-specific fields, each once, in the
// order its description first names them (a field that some versions
// store and others not is visited too), then those that only a DXF file
// gives the model (kept pairs and values), which no description stores.
void for_each_entity_reference(EntityType& entity, HandleVisitor visit);
// The references of an object, each once: its description's, then those
// that only a DXF file gives the model.
void for_each_object_reference(NonGraphicalObject& object, HandleVisitor visit);

// The references that only a DXF file gives a record, which no description
// stores (kept group pairs, a registered class's named values, handles a
// kind keeps beside its fields): the last part of the walks above, for a
// writer that puts such values into a record of its own making.
void for_each_dxf_only_reference(EntityType& entity, HandleVisitor visit);
void for_each_dxf_only_reference(NonGraphicalObject& object, HandleVisitor visit);

// The two walks for the document operations that take them.
const RecordHandleWalk& record_handle_walk();

}  // namespace tessark
