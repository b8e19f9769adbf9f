/*
 * Turns INSERT, MINSERT and view-representation records into Insert models and back, with one
 * field list serving reading, writing and the handle visit. The model keeps a block name and whole
 * attributes where the record keeps handles, so an InsertLinks carries the handles between the
 * two. Reading resolves the block handle to a name; writing looks the name up, settles the
 * attribute and SEQEND handles, writes the insert's body and then the records it owns.
 */
#include "io/dwg/records/entities/inserts.hpp"

#include <utility>

#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/entities/entity_descriptor.hpp"
#include "io/dwg/records/entities/entity_names.hpp"
#include "io/dwg/records/entities/insert_bodies.hpp"
#include "io/dwg/records/entities/owned_records.hpp"
#include "io/dwg/records/entities/texts.hpp"

namespace tessark {

namespace {

void read_insert_form(EntityReadArgs& a, InsertForm form) {
    Insert in = new_insert("", {});
    InsertLinks links;
    const bool minsert = form == InsertForm::MultipleInsert;
    // A view reference arrives through the INSERT row, so only the record's class name tells it
    // apart. Its extra handle has to be read, or the handles after it would be taken from the
    // wrong place.
    const bool view = !minsert && record_class_dxf_name(a) == ViewReferenceDescriptor::class_name;
    insert_fields(a.c, in, links, minsert, view);
    in.block_name = lookup_block_name(lookups_of(a), links.block);
    if (view) in.view_representation_handle = links.view_representation;
    if (links.seqend != 0) in.seqend_handle = links.seqend;
    in.common = std::move(a.common);
    box_entity(a.out, EntityType(std::move(in)));
}

}  // namespace

std::uint8_t InsertDescriptor::form_of(const Insert& in) {
    // The view handle wins over the counts: an insert with that handle and 3 columns is still a
    // ViewReference.
    if (in.view_representation_handle) return static_cast<std::uint8_t>(InsertForm::ViewReference);
    return static_cast<std::uint8_t>(is_multiple_insert(in) ? InsertForm::MultipleInsert : InsertForm::Insert);
}

void InsertDescriptor::read(EntityReadArgs& a) { read_insert_form(a, InsertForm::Insert); }
void MultipleInsertDescriptor::read(EntityReadArgs& a) { read_insert_form(a, InsertForm::MultipleInsert); }

void InsertDescriptor::visit(RecordHandleCodec& c, Insert& in) {
    const bool view = in.view_representation_handle.has_value();
    InsertLinks links;
    links.view_representation = in.view_representation_handle.value_or(0);
    // The block, attributes and SEQEND are kept records the writer names
    // by name and by the attributes' own handles: not references the model
    // holds.
    links.has_attributes = !in.attributes.empty();
    insert_fields(c, in, links, is_multiple_insert(in), view);
    // Stored back only for a view reference, so that a plain insert does not gain a handle of 0
    // and change its form.
    if (view) in.view_representation_handle = links.view_representation;
}

void InsertDescriptor::write(ObjectWriter& w, const EntityRow& row, std::uint16_t code, const Insert& in) {
    const auto form = static_cast<InsertForm>(row.form);
    const bool view = form == InsertForm::ViewReference;
    InsertLinks links;
    links.block = handle_by_name(w.doc().block_records, in.block_name);
    links.view_representation = in.view_representation_handle.value_or(0);
    links.has_attributes = !in.attributes.empty();
    // Settled before the body is written, because the body names these handles and the attribute
    // records below must carry the same ones.
    for (const Attribute& a : in.attributes) links.attributes.push_back(settled(w, a.common.handle));
    if (links.has_attributes) links.seqend = settled(w, in.seqend_handle.value_or(0));
    write_body(w, code, in.common,
               [&](auto& c) { insert_fields(c, in, links, form != InsertForm::Insert, view); });
    if (!links.has_attributes) return;
    const std::uint16_t attribute_code = stored_code_of<AttributeDescriptor>();
    // The index i also fits in.attributes, since links.attributes was filled from it in the same
    // order.
    write_owned_chain(w, in.common, links.attributes, links.seqend, [&](std::size_t i, Handle h) {
        const Attribute& a = in.attributes[i];
        if (a.common.xdictionary && *a.common.xdictionary != 0) w.owner_overrides[*a.common.xdictionary] = h;
        const AttributeFields f = attribute_fields_for(w, a);
        write_record(w, attribute_code, h, in.common.handle, a.common, [&](auto& c) { attribute_fields(c, f, false); });
    });
}

}  // namespace tessark
