#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// The 16-bit codes of a multileader style record as stored, each kept only
// where the style's field cannot give it back (a value outside the field's
// range, which reading maps into it), so that a style read from a file is
// written with the codes it was read with.
struct MultiLeaderStyleRawCodes {
    std::optional<std::int16_t> version;  // the record's version word (2 unless kept)
    std::optional<std::int16_t> content_type, draw_multileader_order, draw_leader_order, leader_line_type;
    std::optional<std::int16_t> text_left_attachment, text_right_attachment, text_angle_type, text_alignment_type;
    std::optional<std::int16_t> block_connection_type, attachment_direction, text_top_attachment,
        text_bottom_attachment;
    bool operator==(const MultiLeaderStyleRawCodes&) const = default;
};

// A multileader style. Handles are 0 for none. The defaults are those of the
// "Standard" style of a new drawing.
struct MultiLeaderStyle {
    static constexpr ObjectKind kKind = ObjectKind::MultiLeaderStyle;
    std::int16_t content_type = 2;
    bool draw_multileader_order = false;
    bool draw_leader_order = false;
    std::int32_t max_leader_points = 2;
    double first_segment_angle = 0.0;
    double second_segment_angle = 0.0;
    std::int16_t leader_line_type = 1;
    Color leader_line_color = Color::by_block();
    Handle leader_line_type_handle = 0;
    std::int32_t leader_line_weight = -2;  // a line-weight number: -2 by block
    bool landing_enabled = true;
    double landing_gap = 0.09;
    bool dogleg_enabled = true;
    double landing_distance = 0.36;  // dogleg length
    std::string description;
    Handle arrow_handle = 0;
    double arrow_size = 0.18;
    std::string default_text;
    Handle text_style_handle = 0;
    std::int16_t text_left_attachment = 1;
    std::int16_t text_right_attachment = 1;
    std::int16_t text_angle_type = 1;
    std::int16_t text_alignment_type = 0;
    Color text_color = Color::by_block();
    double text_height = 0.18;
    bool text_frame_enabled = false;
    bool always_align_text_left = false;
    double align_space = 0.0;
    Handle block_content_handle = 0;
    Color block_content_color = Color::by_block();
    Vector3 block_content_scale{1.0, 1.0, 1.0};
    bool block_scale_enabled = false;
    double block_rotation = 0.0;
    bool block_rotation_enabled = false;
    bool block_connection_type = false;
    double scale_factor = 1.0;
    bool property_changed = false;
    bool annotative = false;
    double break_size = 0.125;
    bool attachment_direction = false;
    std::int16_t text_top_attachment = 0;
    std::int16_t text_bottom_attachment = 4;
    bool text_extended_to_extents = false;
    MultiLeaderStyleRawCodes raw_codes;
    Handle handle = 0;
    Handle owner_handle = 0;
    bool operator==(const MultiLeaderStyle&) const = default;
};

}  // namespace tessark
