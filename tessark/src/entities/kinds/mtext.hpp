#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/kept_value.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"
#include "platform/ordered_map.hpp"

namespace tessark {

// The copy of the text frame that an AC1032 multi-line text with columns
// stores before its column data, as a DWG record held it.
struct MTextFrameCopy {
    std::int16_t version = 4;
    bool is_default = true;
    Handle application = 0;
    std::int32_t attachment = 0;
    Vector3 x_axis_direction;
    Vector3 insertion_point;
    double width = 0.0;
    double height = 0.0;
    double first_extra = 0.0;
    double second_extra = 0.0;
    bool operator==(const MTextFrameCopy&) const = default;
};

// The reduced entity header of the multi-line text inside an AC1032
// attribute record, as a DWG record held it.
struct EmbeddedTextHeader {
    std::uint8_t entity_mode = 0;
    Handle owner = 0;  // entity mode 0 only
    std::int32_t reactor_count = 0;
    bool first_bit = true;
    bool second_bit = false;
    std::int16_t color = 256;
    double line_type_scale = 1.0;
    std::uint8_t line_type_flags = 0;
    std::uint8_t plot_style_flags = 0;
    std::uint8_t material_flags = 0;
    std::uint8_t shadow_flags = 0;
    bool first_flag = false;
    bool second_flag = false;
    bool third_flag = false;
    std::int16_t invisibility = 0;
    std::uint8_t line_weight = 29;
    Handle layer = 0;
    bool operator==(const EmbeddedTextHeader&) const = default;
};

// Entity kind 10: paragraph text laid out in a reference rectangle at a WCS
// insertion point.
struct MText {
    static constexpr EntityKind kKind = EntityKind::MText;
    static constexpr std::string_view kName = "MTEXT";
    EntityCommon common;
    std::string contents;  // with its formatting codes; "\P" separates paragraphs
    std::string style_name = "Standard";
    Vector3 insertion_point;  // WCS
    Vector3 normal{0, 0, 1};
    std::optional<Vector3> x_axis_direction;  // as a DWG record gives it
    double rotation = 0.0;
    double text_height = 1.0;
    double reference_width = 10.0;
    std::optional<double> defined_height;
    std::uint8_t attachment_point = 1;
    std::uint8_t drawing_direction = 1;
    std::uint16_t line_spacing_style = 1;
    double line_spacing_factor = 1.0;
    double extents_width = 0.0;
    double extents_height = 0.0;
    std::int32_t background_flags = 0;
    double background_scale = 1.5;
    Color background_color = Color::by_layer();
    std::int32_t background_transparency = 0;
    bool is_annotative = false;
    std::uint16_t column_type = 0;
    std::int32_t column_count = 0;
    bool column_flow_reversed = false;
    bool column_auto_height = false;
    double column_width = 0.0;
    double column_gutter = 0.0;
    std::vector<double> column_heights;
    KeptValue<MTextFrameCopy> frame_copy;  // as read; none: restated from the text
    KeptValue<EmbeddedTextHeader> embedded_header;  // inside an attribute: as read

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);  // mtext_transform_core; mirror is the same
    bool operator==(const MText&) const = default;
};

MText new_mtext();

// An MTEXT record as the DWG record reader decodes it; the multiline-text
// constructors below build their values from it.
struct DecodedMText {
    std::string contents;
    Vector3 insertion_point;
    Vector3 normal{0, 0, 1};
    Vector3 x_axis_direction{1, 0, 0};
    double rect_width = 0.0;
    double rect_height = 0.0;  // 0 in versions that store none
    double text_height = 0.0;
    double extents_width = 0.0;
    double extents_height = 0.0;
    std::uint16_t attachment = 0;         // as stored
    std::uint16_t drawing_direction = 0;  // as stored
    Handle style_handle = 0;
    std::uint16_t line_spacing_style = 0;
    double line_spacing_factor = 1.0;
    std::int32_t background_flags = 0;
    double background_scale = 1.5;
    Color background_color = Color::by_layer();
    std::int32_t background_transparency = 0;
    bool is_annotative = false;
    std::uint16_t column_type = 0;
    std::int32_t column_count = 0;
    double column_width = 0.0;
    double column_gutter = 0.0;
    bool column_flow_reversed = false;
    bool column_auto_height = false;
    std::vector<double> column_heights;
    KeptValue<MTextFrameCopy> frame_copy;
    KeptValue<EmbeddedTextHeader> embedded_header;
    bool operator==(const DecodedMText&) const = default;
};

// Text-style record handles to style names, as the DWG record reader keeps them.
using TextStyleNames = platform::HashMap<Handle, std::string>;

// An MTEXT from a decoded record with the given common data: the attachment
// is kept when it lies in 2..9 (else 1), the drawing direction when it is 3
// or 5 (else 1), the line spacing style when it is 2 (else 1); the rotation
// follows the X-axis direction; the style name is looked up by handle
// ("Standard" when unknown).
MText build_mtext(const DecodedMText& record, const EntityCommon& common, const TextStyleNames& styles);
// The same with fresh default common data, for the text that another entity
// carries (an extended entity kind, a multi-line attribute).
MText build_embedded_mtext(const TextStyleNames& styles, const DecodedMText& record);
MText build_attribute_mtext(const TextStyleNames& styles, const DecodedMText& record);

}  // namespace tessark
