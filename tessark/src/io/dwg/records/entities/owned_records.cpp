/*
 * Builds the plain common data given to records added for an owner, and uses it to write the
 * SEQEND record that ends the owner's chain.
 */
#include "io/dwg/records/entities/owned_records.hpp"

#include "io/dwg/records/entities/entity_descriptor.hpp"
#include "io/dwg/records/entities/simple_entities.hpp"

namespace tessark {

EntityCommon child_common(const EntityCommon& parent, Handle handle, Handle owner) {
    EntityCommon c;
    c.handle = handle;
    c.owner_handle = owner;
    c.layer = parent.layer;
    c.color = parent.color;
    c.line_type = "ByLayer";
    c.line_type_scale = 1.0;
    c.line_weight = LineWeight::by_layer();
    c.entity_mode = std::uint8_t{0};
    return c;
}

void write_seqend(ObjectWriter& w, Handle seqend, Handle owner, const EntityCommon& parent) {
    // The SEQEND is not linked to the records before it, so links left by the chain are cleared
    // first.
    w.previous_entity.reset();
    w.next_entity.reset();
    write_common_entity_data(w, stored_code_of<SeqendDescriptor>(), child_common(parent, seqend, owner));
    finish_object_record(w, seqend);
}

}  // namespace tessark
