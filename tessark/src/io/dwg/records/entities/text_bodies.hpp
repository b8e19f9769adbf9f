#pragma once
// The bodies of TEXT, ATTRIB, ATTDEF and MTEXT records, and the multi-line
// text that an AC1032 attribute carries inside its own record. Each body is
// one field list over a record codec, used for reading and for writing; the
// raw field records keep what the file stores (flags bytes, style handles),
// and the conversions to and from the entity kinds stand beside them.
#include <cstdint>
#include <optional>
#include <string>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "entities/kinds/attribute.hpp"
#include "entities/kinds/attribute_definition.hpp"
#include "entities/kinds/mtext.hpp"
#include "entities/kinds/text.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

// The text part that TEXT, ATTRIB and ATTDEF share.
struct TextFields {
    std::uint8_t data_flags = 0;  // from AC1015: which of the optional members are left out
    std::string value;
    Vector2 insertion;
    double elevation = 0.0;
    Vector2 alignment;
    Vector3 extrusion{0, 0, 1};
    double thickness = 0.0;
    double oblique_angle = 0.0;
    double rotation = 0.0;
    double height = 0.0;
    double width_factor = 1.0;
    std::uint16_t generation = 0;
    std::uint16_t horizontal_alignment = 0;  // as stored
    std::uint16_t vertical_alignment = 0;    // as stored
    Handle style_handle = 0;
    bool operator==(const TextFields&) const = default;
};

// The data-flags byte that leaves out the members holding their defaults.
std::uint8_t text_data_flags(const TextFields& f);

template <class C, class F>
void text_common_fields(C& c, F& f) {
    if (c.ctx().family == FormatFamily::AC12) {
        c.bd(f.elevation);
        c.rd2(f.insertion);
        c.rd2(f.alignment);
        c.bd3(f.extrusion);
        c.bd(f.thickness);
        c.bd(f.oblique_angle);
        c.bd(f.rotation);
        c.bd(f.height);
        c.bd(f.width_factor);
        c.t(f.value);
        c.bs(f.generation);
        c.bs(f.horizontal_alignment);
        c.bs(f.vertical_alignment);
        return;
    }
    c.rc(f.data_flags);
    const std::uint8_t flags = f.data_flags;
    if (!(flags & 0x01)) c.rd(f.elevation);
    c.rd2(f.insertion);
    if (!(flags & 0x02)) {
        c.dd(f.alignment.x, f.insertion.x);
        c.dd(f.alignment.y, f.insertion.y);
    }
    c.be(f.extrusion);
    c.bt(f.thickness);
    if (!(flags & 0x04)) c.rd(f.oblique_angle);
    if (!(flags & 0x08)) c.rd(f.rotation);
    c.rd(f.height);
    if (!(flags & 0x10)) c.rd(f.width_factor);
    c.t(f.value);
    if (!(flags & 0x20)) c.bs(f.generation);
    if (!(flags & 0x40)) c.bs(f.horizontal_alignment);
    if (!(flags & 0x80)) c.bs(f.vertical_alignment);
}

// TEXT: the text part and the style.
template <class C, class F>
void text_fields(C& c, F& f) {
    text_common_fields(c, f);
    c.h(f.style_handle, 5);
}

// The multi-line text record; also the embedded form inside attributes.
struct MTextFields {
    DecodedMText text;
    bool unnamed_bit = false;
    // The embedded form's reduced entity header, kept so that it reads back.
    std::uint8_t embedded_entity_mode = 0;
    std::int16_t embedded_color = 256;
    double embedded_line_type_scale = 1.0;
    std::uint8_t embedded_shadow_flags = 0;
    std::int16_t embedded_invisibility = 0;
    std::uint8_t embedded_line_weight = 29;
    Handle embedded_layer = 0;
    bool operator==(const MTextFields&) const = default;
};

namespace text_detail {
// Members 1 to 20 of the multi-line text. `embedded` reads the version
// dependent members whatever the version; `full_background` says whether
// background flag 0x10 counts (AC1032).
template <class C, class F>
void mtext_members(C& c, F& f, bool embedded, bool full_background) {
    auto& t = f.text;
    c.bd3(t.insertion_point);
    c.bd3(t.normal);
    c.bd3(t.x_axis_direction);
    c.bd(t.rect_width);
    if (embedded || c.ctx().r2007_plus()) c.bd(t.rect_height);
    c.bd(t.text_height);
    c.bs(t.attachment);
    c.bs(t.drawing_direction);
    c.bd(t.extents_height);
    c.bd(t.extents_width);
    c.t(t.contents);
    c.h(t.style_handle, 5);
    if (embedded || c.ctx().r2000_plus()) {
        c.bs(t.line_spacing_style);
        c.bd(t.line_spacing_factor);
        c.b(f.unnamed_bit);
    }
    if (embedded || c.ctx().r2004_plus()) {
        c.bl(t.background_flags);
        if ((t.background_flags & 0x01) || (full_background && (t.background_flags & 0x10))) {
            c.bd(t.background_scale);
            c.cmc(t.background_color);
            c.bl(t.background_transparency);
        }
    }
    if (!(embedded || c.ctx().version >= DwgVersion::AC1032)) return;
    // The column-data bit: 0 says the text is annotative and has no columns.
    bool has_columns = !t.is_annotative;
    c.b(has_columns);
    if constexpr (C::kReading) t.is_annotative = !has_columns;
    if (!has_columns) return;
    // A copy of the text frame, kept as read; restated from the text when
    // the model holds none.
    MTextFrameCopy restated;
    if constexpr (!C::kReading) {
        restated.attachment = t.attachment;
        restated.x_axis_direction = t.x_axis_direction;
        restated.insertion_point = t.insertion_point;
        restated.width = t.rect_width;
        restated.height = t.rect_height;
    }
    c.kept(t.frame_copy, restated, [&](auto& frame) {
        c.bs(frame.version);
        c.b(frame.is_default);
        c.h(frame.application, 5);
        c.bl(frame.attachment);
        c.bd3(frame.x_axis_direction);
        c.bd3(frame.insertion_point);
        c.bd(frame.width);
        c.bd(frame.height);
        c.bd(frame.first_extra);
        c.bd(frame.second_extra);
    });
    c.bs(t.column_type);
    if (t.column_type == 0) return;
    std::int32_t count = t.column_count;
    if constexpr (!C::kReading) {
        if (t.column_type == 2 && !t.column_auto_height) count = static_cast<std::int32_t>(t.column_heights.size());
    }
    c.bl(count);
    if constexpr (C::kReading) t.column_count = std::clamp(count, 0, 100000);
    c.bd(t.column_width);
    c.bd(t.column_gutter);
    c.b(t.column_auto_height);
    c.b(t.column_flow_reversed);
    if (t.column_type == 2 && !t.column_auto_height) {
        const std::size_t n = c.bounded(static_cast<std::size_t>(std::max(0, count)), 2);
        c.items(t.column_heights, n, [&](auto& h) { c.bd(h); });
    }
}
}  // namespace text_detail

// MTEXT body.
template <class C, class F>
void mtext_fields(C& c, F& f) {
    text_detail::mtext_members(c, f, false, c.ctx().version >= DwgVersion::AC1032);
}

// The multi-line text inside an AC1032 attribute record: a reduced entity
// header, then the members in their AC1032 form.
template <class C, class F>
void embedded_mtext_fields(C& c, F& f, bool full_background) {
    // Kept as read; restated from the members below when the model holds
    // none.
    EmbeddedTextHeader restated;
    if constexpr (!C::kReading) {
        restated.entity_mode = f.embedded_entity_mode;
        restated.color = f.embedded_color;
        restated.line_type_scale = f.embedded_line_type_scale;
        restated.shadow_flags = f.embedded_shadow_flags;
        restated.invisibility = f.embedded_invisibility;
        restated.line_weight = f.embedded_line_weight;
        restated.layer = f.embedded_layer;
    }
    c.kept(f.text.embedded_header, restated, [&](auto& h) {
        c.bb(h.entity_mode);
        if (h.entity_mode == 0) c.h(h.owner, 4);
        c.bl(h.reactor_count);  // the count only: no reactor handles follow
        c.b(h.first_bit);
        c.b(h.second_bit);
        c.bs(h.color);
        c.bd(h.line_type_scale);
        c.bb(h.line_type_flags);
        c.bb(h.plot_style_flags);
        c.bb(h.material_flags);
        c.rc(h.shadow_flags);
        c.b(h.first_flag);
        c.b(h.second_flag);
        c.b(h.third_flag);
        c.bs(h.invisibility);
        c.rc(h.line_weight);
        c.h(h.layer, 5);
    });
    if constexpr (C::kReading) {
        const EmbeddedTextHeader& h = *f.text.embedded_header.stored;
        f.embedded_entity_mode = h.entity_mode;
        f.embedded_color = h.color;
        f.embedded_line_type_scale = h.line_type_scale;
        f.embedded_shadow_flags = h.shadow_flags;
        f.embedded_invisibility = h.invisibility;
        f.embedded_line_weight = h.line_weight;
        f.embedded_layer = h.layer;
    }
    text_detail::mtext_members(c, f, true, full_background);
}

// ATTRIB and ATTDEF bodies.
struct AttributeFields {
    TextFields text;
    std::uint8_t version = 0;         // from AC1024
    std::uint8_t attribute_type = 1;  // AC1032: 1 single line, 2 or more multi-line
    std::optional<MTextFields> embedded;
    std::int16_t annotative_size = 0;
    std::vector<std::uint8_t> annotative_bytes;
    Handle annotative_handle = 0;
    std::int16_t annotative_short = 0;
    std::string tag;
    std::uint16_t field_length = 0;
    std::uint8_t flags = 0;
    bool lock_position = false;
    std::uint8_t definition_version = 0;  // ATTDEF, from AC1024
    std::string prompt;                   // ATTDEF
    bool operator==(const AttributeFields&) const = default;
};

template <class C, class F>
void attribute_fields(C& c, F& f, bool definition) {
    text_common_fields(c, f.text);
    if (c.ctx().r2010_plus()) c.rc(f.version);
    if (c.ctx().version >= DwgVersion::AC1032) {
        c.rc(f.attribute_type);
        if (f.attribute_type >= 2) {
            if constexpr (C::kReading) f.embedded.emplace();
            if (f.embedded) {
                embedded_mtext_fields(c, *f.embedded, true);
            } else {
                MTextFields empty;
                embedded_mtext_fields(c, empty, true);
            }
            c.bs(f.annotative_size);
            if (f.annotative_size > 0) {
                c.bytes(f.annotative_bytes, static_cast<std::size_t>(f.annotative_size));
                c.h(f.annotative_handle, 5);
                c.bs(f.annotative_short);
            }
        }
    }
    c.t(f.tag);
    c.bs(f.field_length);
    c.rc(f.flags);
    if (c.ctx().r2007_plus()) c.b(f.lock_position);
    if (definition) {
        if (c.ctx().r2010_plus()) c.rc(f.definition_version);
        c.t(f.prompt);
    }
    c.h(f.text.style_handle, 5);
}

// --- conversions between the raw fields and the entity kinds ---------------

Text text_from_fields(TextFields f, const EntityCommon& common, const TextStyleNames& styles);
TextFields text_to_fields(const Text& text, Handle style_handle);

MText mtext_from_fields(const MTextFields& f, const EntityCommon& common, const TextStyleNames& styles);
MTextFields mtext_to_fields(const MText& m, Handle style_handle);
// The x-axis direction a multi-line text is written with: the stored one
// while it still agrees with the rotation, else the rotation's direction in
// the plane of the normal.
Vector3 mtext_direction_for_writing(const MText& m);

// `value` is the attribute's value (ATTRIB) or default value (ATTDEF).
void attribute_from_fields(AttributeFields f, AttributeData& a, std::string& value, const EntityCommon& common,
                           const TextStyleNames& styles);
AttributeFields attribute_to_fields(const AttributeData& a, const std::string& value, Handle style_handle,
                                    Handle embedded_style_handle, DwgVersion target);
AttributeFields attribute_definition_to_fields(const AttributeDefinition& d, Handle style_handle,
                                               Handle embedded_style_handle, DwgVersion target);

}  // namespace tessark
