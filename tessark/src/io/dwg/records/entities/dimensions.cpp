/*
 * Moves dimensions between records and the model through one shared field description, turning
 * style and block handles into names on reading and back into handles on writing.
 */
#include "io/dwg/records/entities/dimensions.hpp"

#include <utility>

#include "io/dwg/records/entities/dimension_bodies.hpp"
#include "io/dwg/records/entities/entity_names.hpp"
#include "io/dwg/records/entities/owned_records.hpp"

namespace tessark {

void read_dimension_record(EntityReadArgs& a, Dimension::Kind kind) {
    Dimension d;
    d.kind = std::move(kind);
    DimensionHandles handles;
    std::visit(
        [&](auto& k) {
            k.common = std::move(a.common);
            dimension_body_fields(a.c, k, handles);
        },
        d.kind);
    DimensionData& data = d.data();
    // The field pass above fills `handles`, so names can be looked up only after it.
    data.style_name = name_or(lookups_of(a).dimension_style_names, handles.style, "Standard");
    // An unlisted block handle 31 becomes "*U31"; a null one gives an empty name.
    data.block_name = lookup_block_name(lookups_of(a), handles.block);
    box_entity(a.out, EntityType(std::move(d)));
}

void DimensionOrdinateDescriptor::write(ObjectWriter& w, const EntityRow&, std::uint16_t code, const Dimension& d) {
    DimensionHandles handles;
    // Both handles are resolved before the field pass that takes them; a missing name gives 0.
    handles.style = handle_by_name(w.doc().dim_styles, d.data().style_name);
    handles.block = handle_by_name(w.doc().block_records, d.data().block_name);
    std::visit(
        [&](const auto& k) { write_body(w, code, k.common, [&](auto& c) { dimension_body_fields(c, k, handles); }); },
        d.kind);
}

}  // namespace tessark
