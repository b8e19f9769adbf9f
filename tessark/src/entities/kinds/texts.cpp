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
    return ocs_text_box(insertion_point, value.size(), text_height, width_factor, normal, rotation, oblique_angle);
}

void Text::translate(const Vector3& d) {
    const Vector3 o = wcs_to_ocs_vector(normal, d);
    insertion_point = insertion_point + o;
    if (alignment_point) *alignment_point = *alignment_point + o;
}

void Text::transform(const Matrix4& m) {
    transform_text_placement(m, map_normal(m, normal), normal, insertion_point,
                             alignment_point ? &*alignment_point : nullptr, text_height,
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
    m.frame_copy = r.frame_copy;
    m.embedded_header = r.embedded_header;
    m.reference_width = r.rect_width;
    if (r.rect_height != 0.0) m.defined_height = r.rect_height;  // a NaN counts as not 0
    m.x_axis_direction = r.x_axis_direction;
    // The angle of the X-axis direction in the plane of the normal.
    const OcsFrame f = arbitrary_axis_frame(r.normal);
    m.rotation = std::atan2(f.ay.dot(r.x_axis_direction), f.ax.dot(r.x_axis_direction));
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
    // The text rectangle hangs from the insertion point as the attachment
    // point says (1 top left ... 9 bottom right), its X axis at `rotation`
    // in the plane of the normal. Width: the reference width, or an estimate
    // from the contents when the text is not wrapped; height: the defined
    // height, or two text heights per paragraph.
    std::size_t paragraphs = 1;
    for (std::size_t at = contents.find("\\P"); at != std::string::npos; at = contents.find("\\P", at + 2))
        ++paragraphs;
    const double w = reference_width != 0.0 ? reference_width : estimated_text_width(contents.size(), text_height);
    const double h = defined_height ? *defined_height : 2.0 * text_height * static_cast<double>(paragraphs);
    const std::uint8_t a = (attachment_point >= 1 && attachment_point <= 9) ? attachment_point : 1;
    const int column = (a - 1) % 3, row = (a - 1) / 3;  // 0 left/top, 1 centre/middle, 2 right/bottom
    const double x0 = -0.5 * column * w;
    const double y0 = row == 0 ? -h : (row == 1 ? -0.5 * h : 0.0);
    const OcsFrame f = arbitrary_axis_frame(normal);
    const double c = std::cos(rotation), s = std::sin(rotation);
    const bool world = normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0;
    const Vector3 x_dir = world ? Vector3{c, s, 0.0} : f.ax * c + f.ay * s;
    const Vector3 y_dir = world ? Vector3{-s, c, 0.0} : f.ay * c - f.ax * s;
    return planar_rectangle_box(insertion_point, x_dir, y_dir, x0, x0 + w, y0, y0 + h);
}

// A moved text no longer has the frame copy its record stored: the writer
// restates it.
void MText::translate(const Vector3& d) {
    insertion_point = insertion_point + d;
    frame_copy.stored.reset();
}

void MText::transform(const Matrix4& m) {
    frame_copy.stored.reset();
    insertion_point = map_point(m, insertion_point);
    const double f = x_axis_scale(m);
    text_height *= f;
    reference_width *= f;
    if (defined_height) *defined_height *= f;
    // The rotation is the angle of the text's X axis in the plane of its
    // normal, mapped like that of the single-line texts; an X-axis
    // direction that a record gave is mapped with it, so that writing the
    // text back gives the turned direction.
    const Vector3 new_normal = map_normal(m, normal);
    rotation = map_ocs_angle(m, ocs_rebase(normal, new_normal), rotation);
    normal = new_normal;
    if (x_axis_direction) x_axis_direction = normalize_vector(map_direction(m, *x_axis_direction));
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
    return ocs_text_box(insertion_point, text.size(), text_height, width_factor, normal, rotation, oblique_angle);
}

void AttributeData::translate(const Vector3& d) {
    const Vector3 o = wcs_to_ocs_vector(normal, d);
    insertion_point = insertion_point + o;
    alignment_point = alignment_point + o;
}

void AttributeData::transform(const Matrix4& m) {
    // An attribute lies in the plane of its insert, whose normal follows the
    // inverse transpose.
    transform_text_placement(m, transform_normal(m, normal), normal, insertion_point, &alignment_point, text_height,
                             rotation);
}

Tolerance new_tolerance() { return Tolerance{}; }

BoundingBox Tolerance::bounding_box() const {
    // The frame rectangle along the X-axis direction, in the plane of the
    // normal: from a tenth of the estimated width behind the insertion point
    // to the estimated width ahead of it, half the lines' height to each side.
    std::size_t lines = 1;
    const std::string_view t = text;
    for (std::size_t at = t.find("^J"); at != std::string_view::npos; at = t.find("^J", at + 2)) ++lines;
    const double h = text_height;
    const double g = estimated_text_width(text.size(), h);
    const double half = static_cast<double>(lines) * h * 0.5;
    Vector3 x_dir = normalize_vector(x_axis_direction);
    if (!(x_dir.dot(x_dir) > 0.0)) x_dir = {1, 0, 0};
    Vector3 y_dir = normalize_vector(normalize_vector(normal).cross(x_dir));
    if (!(y_dir.dot(y_dir) > 0.0)) y_dir = normalize_vector(Vector3{0, 0, 1}.cross(x_dir));
    if (!(y_dir.dot(y_dir) > 0.0)) y_dir = {0, 1, 0};
    return planar_rectangle_box(insertion_point, x_dir, y_dir, -0.1 * g, g, -half, half);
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
    return ocs_box_to_wcs(BoundingBox::from_corners({p.x - a, p.y - b, p.z}, {p.x + a, p.y + b, p.z + thickness}),
                          normal);
}

void Shape::translate(const Vector3& d) { insertion_point = insertion_point + wcs_to_ocs_vector(normal, d); }

void Shape::transform(const Matrix4& m) {
    transform_text_placement(m, map_normal(m, normal), normal, insertion_point, nullptr, size, rotation);
}

void Shape::mirror(const Matrix4& m) {
    transform(m);
    width_factor = -width_factor;
    oblique_angle = -oblique_angle;
}

}  // namespace tessark
