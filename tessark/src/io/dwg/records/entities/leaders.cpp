/*
 * Converts a leader's dimension style between the record's handle and the model's name, and fills
 * in a multiline's missing style before writing.
 */
#include "io/dwg/records/entities/leaders.hpp"

#include "io/dwg/records/entities/entity_descriptor.hpp"
#include "io/dwg/records/entities/entity_names.hpp"
#include "io/dwg/records/entities/kept_when_bounded.hpp"

namespace tessark {

void LeaderDescriptor::read(EntityReadArgs& a) {
    Handle style = 0;
    read_entity_unless_bounded(a, new_leader(), [&](RecordReadCodec& c, Leader& k) {
        leader_fields(c, k, style);
        // Must follow `leader_fields`, which reads the style handle last; until then `style` is
        // still 0.
        k.dimension_style_name = name_or(lookups_of(a).dimension_style_names, style, "Standard");
    });
}

void LeaderDescriptor::write(ObjectWriter& w, const EntityRow&, std::uint16_t code, const Leader& l) {
    const Handle style = handle_by_name(w.doc().dim_styles, l.dimension_style_name);
    write_entity_fields(w, code, l, [&](RecordWriteCodec& c, const Leader& k) { leader_fields(c, k, style); });
}

void MLineDescriptor::before_write(MLine& m, const ObjectWriter& w) {
    // An empty handle and a stored 0 both count as missing.
    if (!m.style_handle || *m.style_handle == 0) m.style_handle = w.doc().header.cmlstyle_handle;
}

}  // namespace tessark
