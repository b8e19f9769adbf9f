/*
 * Converts texts, multi-line texts and attributes between the entity model and the field structs
 * of the DWG records. On reading, style handles become names through the caller's map; on writing,
 * the caller passes the handles in. Texts and attributes share one placement step, which also
 * derives the data flags. An attribute may carry an embedded multi-line text, which goes through
 * the same conversion as a free-standing one when written.
 */
#include "io/dwg/records/entities/text_bodies.hpp"

#include <cmath>
#include <numbers>

#include "document/geometry_helpers.hpp"
#include "entities/text_alignment.hpp"

namespace tessark {

namespace {

// A handle the map lacks, 0 included unless it is mapped, gives "Standard", so the entity still
// gets a style name.
std::string style_name_of(const TextStyleNames& styles, Handle h) {
    const auto it = styles.find(h);
    return it != styles.end() ? it->second : std::string("Standard");
}

// Counts lines rather than breaks: an empty string gives 1 and "a\Pb" gives 2. The bound is
// written as i + 1 < size because size - 1 would wrap round on an empty string.
std::uint16_t count_paragraph_breaks(const std::string& s) {
    std::uint16_t n = 1;
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '\\' && s[i + 1] == 'P') ++n;
    return n;
}

// The text part of an attribute or a text from the entity's placement.
TextFields placement_fields(const Vector3& insertion, const std::optional<Vector3>& alignment, const Vector3& normal,
                            double thickness, double oblique, double rotation, double height, double width_factor,
                            const std::string& value, std::uint16_t generation, std::uint8_t halign,
                            std::uint8_t valign, Handle style) {
    TextFields f;
    f.insertion = {insertion.x, insertion.y};
    // The insertion's z serves both points: the alignment keeps only x and y, and reading gives it
    // this elevation again.
    f.elevation = insertion.z;
    if (alignment) f.alignment = {alignment->x, alignment->y};
    f.extrusion = normal;
    f.thickness = thickness;
    f.oblique_angle = oblique;
    f.rotation = rotation;
    f.height = height;
    f.width_factor = width_factor;
    f.value = value;
    f.generation = generation;
    f.horizontal_alignment = halign;
    f.vertical_alignment = valign;
    f.style_handle = style;
    // The flags are computed from the other fields, so this has to come after they are all set.
    f.data_flags = text_data_flags(f);
    return f;
}

}  // namespace

// A set bit says that the field holds its default, which is 0 except for the width factor, where
// it is 1. The comparisons are exact, so a rotation of 1e-12 still counts as a value. A text with
// defaults everywhere but a rotation of 0.5 gives 0xF7, that is 0xFF without 0x08.
std::uint8_t text_data_flags(const TextFields& f) {
    std::uint8_t flags = 0;
    if (f.elevation == 0.0) flags |= 0x01;
    if (f.alignment.x == 0.0 && f.alignment.y == 0.0) flags |= 0x02;
    if (f.oblique_angle == 0.0) flags |= 0x04;
    if (f.rotation == 0.0) flags |= 0x08;
    if (f.width_factor == 1.0) flags |= 0x10;
    if (f.generation == 0) flags |= 0x20;
    if (f.horizontal_alignment == 0) flags |= 0x40;
    if (f.vertical_alignment == 0) flags |= 0x80;
    return flags;
}

Text text_from_fields(TextFields f, const EntityCommon& common, const TextStyleNames& styles) {
    Text t = new_text();
    t.common = common;
    t.value = std::move(f.value);
    t.style_name = style_name_of(styles, f.style_handle);
    t.insertion_point = {f.insertion.x, f.insertion.y, f.elevation};
    // The alignment point has a meaning only when one of the alignments is not 0; otherwise it is
    // not taken from the fields, whatever they hold.
    if (f.horizontal_alignment != 0 || f.vertical_alignment != 0)
        t.alignment_point = Vector3{f.alignment.x, f.alignment.y, f.elevation};
    t.text_height = f.height;
    t.rotation = f.rotation;
    t.width_factor = f.width_factor;
    t.oblique_angle = f.oblique_angle;
    t.normal = f.extrusion;
    t.thickness = f.thickness;
    t.generation_flags = f.generation;
    t.horizontal_alignment = narrow_horizontal_alignment(f.horizontal_alignment);
    t.vertical_alignment = narrow_vertical_alignment(f.vertical_alignment);
    return t;
}

TextFields text_to_fields(const Text& t, Handle style_handle) {
    return placement_fields(t.insertion_point, t.alignment_point, t.normal, t.thickness, t.oblique_angle, t.rotation,
                            t.text_height, t.width_factor, t.value, t.generation_flags, t.horizontal_alignment,
                            t.vertical_alignment, style_handle);
}

MText mtext_from_fields(const MTextFields& f, const EntityCommon& common, const TextStyleNames& styles) {
    MText m = build_mtext(f.text, common, styles);
    // The rotation is the direction's angle in the plane of the normal, so
    // that texts in other planes keep their direction when written again.
    const OcsFrame frame = arbitrary_axis_frame(f.text.normal);
    // In the frame of the normal, x and y lie in the text's plane. When both are 0 the direction
    // runs along the normal and has no angle, so the rotation set by build_mtext stays.
    const Vector3 local = frame.to_ocs(f.text.x_axis_direction);
    if (local.x != 0.0 || local.y != 0.0) m.rotation = std::atan2(local.y, local.x);
    return m;
}

// Picks between the two places where the model keeps a direction. The stored vector is returned
// unchanged, with its length, while its angle agrees with the rotation; once the rotation has been
// edited, the rotation wins and a new unit vector is built from it. With the normal (0, 0, 1), a
// stored (2, 0, 0) and rotation 0 give (2, 0, 0), while rotation pi/2 gives (0, 1, 0) up to
// rounding.
Vector3 mtext_direction_for_writing(const MText& m) {
    const OcsFrame frame = arbitrary_axis_frame(m.normal);
    if (m.x_axis_direction) {
        const Vector3 local = frame.to_ocs(*m.x_axis_direction);
        if (local.x != 0.0 || local.y != 0.0) {
            const double angle = std::atan2(local.y, local.x);
            // The remainder makes angles a full turn apart equal: an angle of pi and a rotation of
            // -pi differ by 2 pi, which becomes 0. A plain difference would discard the stored
            // vector here.
            double diff = std::remainder(angle - m.rotation, 2.0 * std::numbers::pi);
            if (std::fabs(diff) <= 1e-9) return *m.x_axis_direction;
        }
    }
    return frame.ax * std::cos(m.rotation) + frame.ay * std::sin(m.rotation);
}

MTextFields mtext_to_fields(const MText& m, Handle style_handle) {
    MTextFields f;
    // A reference into f, so the assignments below fill the struct that is returned.
    DecodedMText& t = f.text;
    t.contents = m.contents;
    t.insertion_point = m.insertion_point;
    t.normal = m.normal;
    t.x_axis_direction = mtext_direction_for_writing(m);
    t.rect_width = m.reference_width;
    // A height of 0 stands for a text without a defined height.
    t.rect_height = m.defined_height.value_or(0.0);
    t.text_height = m.text_height;
    t.extents_width = m.extents_width;
    t.extents_height = m.extents_height;
    t.attachment = m.attachment_point;
    t.drawing_direction = m.drawing_direction;
    t.style_handle = style_handle;
    t.line_spacing_style = m.line_spacing_style;
    t.line_spacing_factor = m.line_spacing_factor;
    t.background_flags = m.background_flags;
    t.background_scale = m.background_scale;
    t.background_color = m.background_color;
    t.background_transparency = m.background_transparency;
    t.is_annotative = m.is_annotative;
    t.column_type = m.column_type;
    t.column_count = m.column_count;
    t.column_width = m.column_width;
    t.column_gutter = m.column_gutter;
    t.column_flow_reversed = m.column_flow_reversed;
    t.column_auto_height = m.column_auto_height;
    t.column_heights = m.column_heights;
    t.frame_copy = m.frame_copy;
    t.embedded_header = m.embedded_header;
    return f;
}

void attribute_from_fields(AttributeFields f, AttributeData& a, std::string& value, const EntityCommon& common,
                           const TextStyleNames& styles) {
    a.common = common;
    a.tag = std::move(f.tag);
    a.style_name = style_name_of(styles, f.text.style_handle);
    a.insertion_point = {f.text.insertion.x, f.text.insertion.y, f.text.elevation};
    // As for a text, the point counts only when an alignment is not 0. Zeros are stored otherwise,
    // so writing the attribute again sets data flag 0x02.
    if (f.text.horizontal_alignment != 0 || f.text.vertical_alignment != 0)
        a.alignment_point = {f.text.alignment.x, f.text.alignment.y, f.text.elevation};
    else
        a.alignment_point = {0, 0, 0};
    a.text_height = f.text.height;
    a.rotation = f.text.rotation;
    a.width_factor = f.text.width_factor;
    a.oblique_angle = f.text.oblique_angle;
    a.normal = f.text.extrusion;
    a.generation_flags = f.text.generation;
    a.horizontal_alignment = narrow_horizontal_alignment(f.text.horizontal_alignment);
    a.vertical_alignment = narrow_vertical_alignment(f.text.vertical_alignment);
    // Each flag is one bit, so 0x09 gives an invisible, preset attribute; attribute_to_fields puts
    // the same bits together again.
    a.flags.invisible_flag = (f.flags & 0x01) != 0;
    a.flags.constant = (f.flags & 0x02) != 0;
    a.flags.verify = (f.flags & 0x04) != 0;
    a.flags.preset = (f.flags & 0x08) != 0;
    a.flags.flag_16 = (f.flags & 0x10) != 0;
    a.flags.flag_128 = f.flags > 127;
    a.field_length = f.field_length;
    a.lock_position = f.lock_position;
    a.multiline_kind = (f.attribute_type == 2 || f.attribute_type == 4) ? f.attribute_type : 0;
    a.is_multiline = f.attribute_type >= 2;
    // The order matters from here on: the plain value comes first, a non-empty embedded text
    // replaces it, and the lines are counted last, on the value that was kept. An embedded text
    // with empty contents leaves the plain value in place.
    value = std::move(f.text.value);
    if (f.embedded) {
        if (!f.embedded->text.contents.empty()) value = f.embedded->text.contents;
        a.multiline_text = build_attribute_mtext(styles, f.embedded->text);
    }
    a.line_count = count_paragraph_breaks(value);
}

AttributeFields attribute_to_fields(const AttributeData& a, const std::string& value, Handle style_handle,
                                    Handle embedded_style_handle, DwgVersion target) {
    AttributeFields f;
    // An attribute has no thickness: the file holds 0 whatever the entity says.
    f.text = placement_fields(a.insertion_point, a.alignment_point, a.normal, 0.0, a.oblique_angle, a.rotation,
                              a.text_height, a.width_factor, value, a.generation_flags, a.horizontal_alignment,
                              a.vertical_alignment, style_handle);
    f.tag = a.tag;
    f.field_length = a.field_length;
    f.flags = static_cast<std::uint8_t>((a.flags.invisible_flag ? 0x01 : 0) | (a.flags.constant ? 0x02 : 0) |
                                        (a.flags.verify ? 0x04 : 0) | (a.flags.preset ? 0x08 : 0) |
                                        (a.flags.flag_16 ? 0x10 : 0) | (a.flags.flag_128 ? 0x80 : 0));
    f.lock_position = a.lock_position;
    // Type 1 is the single-line form. Targets before AC1032 keep it even for a multi-line
    // attribute, whose text then goes out only as the plain value.
    f.attribute_type = 1;
    if (target >= DwgVersion::AC1032 && (a.multiline_text || a.is_multiline)) {
        // A kind of 4 is written as it was read; 2, or 0 for an attribute without a kept kind, is
        // written as 2.
        f.attribute_type = a.multiline_kind >= 3 ? a.multiline_kind : 2;
        MTextFields embedded;
        if (a.multiline_text) {
            embedded = mtext_to_fields(*a.multiline_text, embedded_style_handle);
        } else {
            // A multi-line attribute without its text: one made from the attribute.
            MText m = new_mtext();
            // Only the content, place, normal, rotation and height come from the attribute; the
            // rest stays as new_mtext sets it. The direction follows from the rotation in
            // mtext_to_fields.
            m.contents = value;
            m.insertion_point = a.insertion_point;
            m.normal = a.normal;
            m.rotation = a.rotation;
            m.text_height = a.text_height;
            embedded = mtext_to_fields(m, embedded_style_handle);
        }
        f.embedded = std::move(embedded);
    }
    return f;
}

AttributeFields attribute_definition_to_fields(const AttributeDefinition& d, Handle style_handle,
                                               Handle embedded_style_handle, DwgVersion target) {
    // The default value takes the place of an attribute's value; the prompt is the one field a
    // definition adds.
    AttributeFields f = attribute_to_fields(d, d.default_value, style_handle, embedded_style_handle, target);
    f.prompt = d.prompt;
    return f;
}

}  // namespace tessark
