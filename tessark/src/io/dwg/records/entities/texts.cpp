/*
 * Converts TEXT, ATTRIB, ATTDEF and MTEXT records to and from the entity kinds, with a raw field
 * struct as the step between. A reader fills the struct from the codec, then swaps its style
 * handle for a style name. A writer resolves the name to a handle first, then runs the same field
 * list inside write_body, so changing a list changes both directions.
 */
#include "io/dwg/records/entities/texts.hpp"

#include <string>
#include <utility>

#include "io/dwg/records/entities/entity_names.hpp"
#include "io/dwg/records/entities/owned_records.hpp"

namespace tessark {

void TextDescriptor::read(EntityReadArgs& a) {
    TextFields f;
    text_fields(a.c, f);
    box_entity(a.out, EntityType(text_from_fields(std::move(f), a.common, lookups_of(a).text_style_names)));
}

void TextDescriptor::write(ObjectWriter& w, const EntityRow&, std::uint16_t code, const Text& t) {
    const TextFields f = text_to_fields(t, text_style_handle(w, t.style_name));
    write_body(w, code, t.common, [&](auto& c) { text_fields(c, f); });
}

void AttributeDescriptor::read(EntityReadArgs& a) {
    AttributeFields f;
    attribute_fields(a.c, f, false);
    Attribute at;
    attribute_from_fields(std::move(f), at, at.value, a.common, lookups_of(a).text_style_names);
    // Taken before the move below empties the attribute. The record is filed with this handle
    // instead of being boxed like the other three kinds.
    const Handle owner = filing_owner(at.common);
    a.out.attribute_records.emplace_back(owner, EntityType(std::move(at)));
}

AttributeFields attribute_fields_for(const ObjectWriter& w, const Attribute& a) {
    // Handle 0 stands for an attribute without multi-line text.
    const Handle embedded = a.multiline_text ? text_style_handle(w, a.multiline_text->style_name) : 0;
    return attribute_to_fields(a, a.value, text_style_handle(w, a.style_name), embedded, w.version);
}

void AttributeDescriptor::write(ObjectWriter& w, const EntityRow&, std::uint16_t code, const Attribute& at) {
    const AttributeFields f = attribute_fields_for(w, at);
    write_body(w, code, at.common, [&](auto& c) { attribute_fields(c, f, false); });
}

void AttributeDefinitionDescriptor::read(EntityReadArgs& a) {
    AttributeFields f;
    attribute_fields(a.c, f, true);
    AttributeDefinition d;
    // Copied out first: the conversion consumes f, and it fills only the AttributeData part, which
    // leaves the prompt to be set here.
    std::string prompt = f.prompt;
    attribute_from_fields(std::move(f), d, d.default_value, a.common, lookups_of(a).text_style_names);
    d.prompt = std::move(prompt);
    box_entity(a.out, EntityType(std::move(d)));
}

void AttributeDefinitionDescriptor::write(ObjectWriter& w, const EntityRow&, std::uint16_t code,
                                          const AttributeDefinition& d) {
    const Handle embedded = d.multiline_text ? text_style_handle(w, d.multiline_text->style_name) : 0;
    const AttributeFields f =
        attribute_definition_to_fields(d, text_style_handle(w, d.style_name), embedded, w.version);
    // True adds the prompt, and from AC1024 the definition version, ahead of the style handle;
    // read must pass the same value or the handle is misread.
    write_body(w, code, d.common, [&](auto& c) { attribute_fields(c, f, true); });
}

void MTextDescriptor::read(EntityReadArgs& a) {
    MTextFields f;
    mtext_fields(a.c, f);
    box_entity(a.out, EntityType(mtext_from_fields(f, a.common, lookups_of(a).text_style_names)));
}

void MTextDescriptor::write(ObjectWriter& w, const EntityRow&, std::uint16_t code, const MText& m) {
    const MTextFields f = mtext_to_fields(m, text_style_handle(w, m.style_name));
    write_body(w, code, m.common, [&](auto& c) { mtext_fields(c, f); });
}

}  // namespace tessark
