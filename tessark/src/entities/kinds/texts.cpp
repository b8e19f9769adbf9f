#include <cmath>
#include <string_view>
#include <utility>

#include "entities/kinds/attribute.hpp"
#include "entities/kinds/attribute_definition.hpp"
#include "entities/kinds/mtext.hpp"
#include "entities/kinds/shape.hpp"
#include "entities/kinds/text.hpp"
#include "entities/kinds/tolerance.hpp"
#include "entities/transform_helpers.hpp"

namespace tessark {

Text new_text() { return Text{}; }

BoundingBox Text::bounding_box() const {
    return ocs_text_box(insertion_point, value.size(), text_height, width_factor, normal);
}

void Text::translate(const Vector3& d) {
    const Vector3 o = wcs_to_ocs_vector(normal, d);
    insertion_point = insertion_point + o;
    if (alignment_point) *alignment_point = *alignment_point + o;
}

void Text::transform(const Matrix4& m) {
    transform_text_placement(m, normal, insertion_point, alignment_point ? &*alignment_point : nullptr, text_height,
                             rotation);
}

void Text::mirror(const Matrix4& m) {
    transform(m);
    oblique_angle = -oblique_angle;
}

MText new_mtext() { return MText{}; }

MText build_mtext(const DecodedMText& r, const EntityCommon& common, const TextStyleNames& styles) {
    MText m;
    m.common = common;
    m.contents = r.contents;
    m.insertion_point = r.insertion_point;
    m.normal = r.normal;
    m.text_height = r.text_height;
    m.extents_width = r.extents_width;
    m.extents_height = r.extents_height;
    m.line_spacing_factor = r.line_spacing_factor;
    m.background_flags = r.background_flags;
    m.background_scale = r.background_scale;
    m.background_color = r.background_color;
    m.background_transparency = r.background_transparency;
    m.is_annotative = r.is_annotative;
    m.column_type = r.column_type;
    m.column_count = r.column_count;
    m.column_width = r.column_width;
    m.column_gutter = r.column_gutter;
    m.column_flow_reversed = r.column_flow_reversed;
    m.column_auto_height = r.column_auto_height;
    m.column_heights = r.column_heights;
    m.reference_width = r.rect_width;
    if (r.rect_height != 0.0) m.defined_height = r.rect_height;  // a NaN counts as not 0
    m.x_axis_direction = r.x_axis_direction;
    m.rotation = std::atan2(r.x_axis_direction.y, r.x_axis_direction.x);
    m.attachment_point = (r.attachment >= 2 && r.attachment <= 9) ? static_cast<std::uint8_t>(r.attachment) : 1;
    m.drawing_direction = (r.drawing_direction == 3 || r.drawing_direction == 5)
                              ? static_cast<std::uint8_t>(r.drawing_direction)
                              : 1;
    m.line_spacing_style = r.line_spacing_style == 2 ? 2 : 1;
    const auto style = styles.find(r.style_handle);
    m.style_name = style != styles.end() ? style->second : "Standard";
    return m;
}

MText build_embedded_mtext(const TextStyleNames& styles, const DecodedMText& record) {
    return build_mtext(record, EntityCommon{}, styles);
}

MText build_attribute_mtext(const TextStyleNames& styles, const DecodedMText& record) {
    return build_mtext(record, EntityCommon{}, styles);
}

BoundingBox MText::bounding_box() const {
    const double h = defined_height ? *defined_height : 2.0 * text_height;
    return {insertion_point.x,
            insertion_point.y,
            insertion_point.z,
            insertion_point.x + reference_width,
            insertion_point.y + h,
            insertion_point.z};
}

void MText::translate(const Vector3& d) { insertion_point = insertion_point + d; }

void MText::transform(const Matrix4& m) {
    insertion_point = map_point(m, insertion_point);
    const double f = x_axis_scale(m);
    text_height *= f;
    reference_width *= f;
    if (defined_height) *defined_height *= f;
    normal = map_normal(m, normal);
    rotation = map_baseline_angle(m, rotation);
}

Attribute new_attribute(std::string tag, std::string value) {
    Attribute a;
    a.tag = std::move(tag);
    a.value = std::move(value);
    return a;
}

AttributeDefinition new_attribute_definition(std::string tag, std::string prompt, std::string default_value) {
    AttributeDefinition a;
    a.tag = std::move(tag);
    a.prompt = std::move(prompt);
    a.default_value = std::move(default_value);
    return a;
}

BoundingBox AttributeData::text_box(const std::string& text) const {
    return ocs_text_box(insertion_point, text.size(), text_height, width_factor, normal);
}

void AttributeData::translate(const Vector3& d) {
    const Vector3 o = wcs_to_ocs_vector(normal, d);
    insertion_point = insertion_point + o;
    alignment_point = alignment_point + o;
}

void AttributeData::transform(const Matrix4& m) {
    transform_text_placement(m, normal, insertion_point, &alignment_point, text_height, rotation);
}

Tolerance new_tolerance() { return Tolerance{}; }

BoundingBox Tolerance::bounding_box() const {
    std::size_t lines = 1;
    const std::string_view t = text;
    for (std::size_t at = t.find("^J"); at != std::string_view::npos; at = t.find("^J", at + 2)) ++lines;
    const double h = text_height;
    const double g = estimated_text_width(text.size(), h);
    const double half = static_cast<double>(lines) * h * 0.5;
    const Vector3& p = insertion_point;
    return {p.x - 0.1 * g, p.y - half, p.z, p.x + g, p.y + half, p.z};
}

void Tolerance::translate(const Vector3& d) { translate_location(insertion_point, d); }

void Tolerance::transform(const Matrix4& m) {
    insertion_point = map_point(m, insertion_point);
    x_axis_direction = map_normal(m, x_axis_direction);
    normal = map_normal(m, normal);
    const double f = x_axis_scale(m);
    text_height *= f;
    dimension_gap *= f;
}

Shape new_shape() { return Shape{}; }

BoundingBox Shape::bounding_box() const {
    const double a = (size * width_factor) * 0.5;
    const double b = size * 0.5;
    const Vector3& p = insertion_point;
    return ocs_box_to_wcs({p.x - a, p.y - b, p.z, p.x + a, p.y + b, p.z + thickness}, normal);
}

void Shape::translate(const Vector3& d) { insertion_point = insertion_point + wcs_to_ocs_vector(normal, d); }

void Shape::transform(const Matrix4& m) {
    transform_text_placement(m, normal, insertion_point, nullptr, size, rotation);
}

void Shape::mirror(const Matrix4& m) {
    transform(m);
    width_factor = -width_factor;
    oblique_angle = -oblique_angle;
}

}  // namespace tessark
