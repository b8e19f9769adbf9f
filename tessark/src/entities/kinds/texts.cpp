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
