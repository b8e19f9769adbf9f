#pragma once
#include <array>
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

namespace tessark {

// A break of a leader root or a leader line.
struct LeaderBreak {
    Vector3 start;
    Vector3 end;
    bool operator==(const LeaderBreak&) const = default;
};

// One break group of a leader line.
struct LeaderBreakInfo {
    std::vector<LeaderBreak> pairs;
    std::int32_t segment_index = 0;
    bool operator==(const LeaderBreakInfo&) const = default;
};

// One leader line of a root. `breaks` and `segment_index` repeat the first
// element of `break_infos`; `break_info_count` is the number of groups.
struct MultiLeaderLine {
    std::optional<Handle> line_type_handle;
    std::optional<Handle> arrowhead_handle;
    std::vector<Vector3> points;
    std::vector<LeaderBreak> breaks;
    std::vector<LeaderBreakInfo> break_infos;
    double arrow_size = 0.0;
    LineWeight line_weight = LineWeight::by_layer();
    Color color = Color::by_layer();
    std::int32_t line_index = 0;
    std::int32_t segment_index = 0;
    std::int32_t break_info_count = 0;
    std::int32_t flags = 0;
    std::uint16_t leader_type = 0;  // 0, 1 or 2
    KeptValue<std::int16_t> stored_leader_type;  // a code read that maps to `leader_type`
    bool operator==(const MultiLeaderLine&) const = default;
};

// One leader root with its lines.
struct MultiLeaderRoot {
    std::vector<LeaderBreak> breaks;
    std::vector<MultiLeaderLine> lines;
    Vector3 last_point;
    Vector3 dogleg_vector;
    double dogleg_length = 0.0;
    std::int32_t branch_index = 0;
    bool attachment_direction = false;
    bool has_last_point = false;
    bool has_dogleg_vector = false;
    KeptValue<std::int16_t> stored_attachment_direction;  // a code read other than 0 or 1
    bool operator==(const MultiLeaderRoot&) const = default;
};

// The 16-bit codes of a context as read where they differ from the mapped
// values the context holds, so that a record written back for its own
// version gives the codes it was read with.
struct MultiLeaderContextCodes {
    KeptValue<std::int16_t> left_attachment, right_attachment, text_align_type, attachment_type;
    KeptValue<std::int16_t> line_spacing_style, text_attachment, flow_direction;
    KeptValue<std::int16_t> top_attachment, bottom_attachment;
    // Stand-alone context object with the compact root count: the bit read
    // after the "two roots" bit, which then says nothing.
    KeptValue<bool> count_tail_bit;
    bool operator==(const MultiLeaderContextCodes&) const = default;
};

// The annotation context of a multi-leader: most of its geometry. The
// stand-alone multi-leader context object holds the same record, which is why
// it carries two fields that an entity never uses.
struct MultiLeaderContext {
    std::optional<Handle> text_style_handle;
    std::optional<Handle> block_content_handle;
    std::vector<MultiLeaderRoot> roots;
    std::string default_text;
    std::vector<double> column_heights;
    double content_scale = 1.0;
    Vector3 content_base_point;
    Vector3 text_normal{0, 0, 1};
    Vector3 text_location;
    Vector3 text_direction{1, 0, 0};
    double text_rotation = 0.0;
    double text_height = 0.18;
    double text_boundary_width = 0.0;
    double text_boundary_height = 0.0;
    double line_spacing_factor = 1.0;
    Vector3 block_normal{0, 0, 1};
    Vector3 block_position;
    Vector3 block_scale{1, 1, 1};
    double block_rotation = 0.0;
    double column_width = 0.0;
    double column_gutter = 0.0;
    double background_scale = 1.5;
    Vector3 plane_origin;
    Vector3 plane_x_axis{1, 0, 0};
    Vector3 plane_y_axis{0, 1, 0};
    double arrowhead_size = 0.18;
    double landing_gap = 0.09;
    std::array<double, 16> block_matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row by row
    Color text_color = Color::by_block();
    Color block_color = Color::by_block();
    Color background_color = Color::by_block();
    std::int32_t background_transparency = 0;
    std::uint16_t line_spacing_style = 1;
    std::uint16_t attachment_type = 0;
    std::uint16_t text_attachment = 2;
    std::uint16_t text_align_type = 0;
    std::uint16_t flow_direction = 1;
    std::uint16_t left_attachment = 2;
    std::uint16_t right_attachment = 2;
    std::uint16_t top_attachment = 9;
    std::uint16_t bottom_attachment = 9;
    std::int16_t column_type = 0;
    bool has_text = false;
    bool auto_height = false;
    bool word_break = true;
    bool text_tail_flag = false;
    bool has_block = false;
    bool column_flow_reversed = false;
    bool background_color_on = false;
    bool background_fill_on = false;
    bool plane_normal_reversed = false;
    bool compact_root_count = false;  // stand-alone context object only
    std::uint8_t object_flags = 0;    // stand-alone context object only (5 bits)
    MultiLeaderContextCodes stored_codes;

    void translate(const Vector3& d);
    // Points through the whole matrix, the text and plane directions as
    // normals; the lengths are left to the owner.
    void transform(const Matrix4& m);
    bool operator==(const MultiLeaderContext&) const = default;
};

// An attribute value of the block content.
struct MultiLeaderAttribute {
    std::optional<Handle> handle;  // the attribute definition
    std::string text;
    double width = 0.0;
    std::int16_t index = 0;
    bool operator==(const MultiLeaderAttribute&) const = default;
};

// A per-leader arrowhead override.
struct ArrowheadOverride {
    std::optional<Handle> handle;
    std::int32_t index = 0;
    bool is_default = false;
    bool operator==(const ArrowheadOverride&) const = default;
};

// The 16-bit codes of a multi-leader record as read where they differ from
// the mapped values the entity holds.
struct MultiLeaderCodes {
    KeptValue<std::int16_t> leader_line_type, content_type, left_attachment, right_attachment;
    KeptValue<std::int16_t> text_angle_type, text_alignment_type, block_connection_type;
    KeptValue<std::int16_t> text_attachment_point, text_attachment_direction, top_attachment, bottom_attachment;
    bool operator==(const MultiLeaderCodes&) const = default;
};

// Entity kind 26: a leader with any number of roots and lines pointing at one
// content (a multiline text or a block reference).
struct MultiLeader {
    static constexpr EntityKind kKind = EntityKind::MultiLeader;
    static constexpr std::string_view kName = "MULTILEADER";
    EntityCommon common;
    std::optional<Handle> leader_style_handle;
    MultiLeaderContext context;
    std::optional<Handle> leader_line_type_handle;
    std::optional<Handle> arrowhead_handle;
    std::optional<Handle> text_style_handle;
    std::optional<Handle> block_content_handle;
    std::vector<MultiLeaderAttribute> attributes;
    std::vector<ArrowheadOverride> arrowheads;
    double dogleg_length = 0.36;
    double arrowhead_size = 0.18;
    double loose_attribute_width = 0.18;
    double block_rotation = 0.0;
    Vector3 block_scale{1, 1, 1};
    double scale_factor = 1.0;
    LineWeight leader_line_weight = LineWeight::by_layer();
    Color leader_line_color = Color::by_block();
    Color text_color = Color::by_block();
    Color block_color = Color::by_block();
    std::int32_t property_override_flags = 0;
    std::uint16_t text_attachment_direction = 0;
    std::uint16_t block_connection_type = 0;
    std::uint16_t leader_line_type = 1;
    std::uint16_t text_attachment_point = 2;
    std::uint16_t text_alignment_type = 0;
    std::uint16_t text_angle_type = 1;
    std::uint16_t content_type = 2;
    std::uint16_t left_attachment = 2;
    std::uint16_t right_attachment = 2;
    std::uint16_t top_attachment = 9;
    std::uint16_t bottom_attachment = 9;
    std::uint16_t version = 2;
    std::uint16_t text_align_in_ipe = 0;
    bool landing_enabled = true;
    bool dogleg_enabled = true;
    bool frame_text = false;
    bool text_direction_negative = false;
    bool annotation_scale_enabled = false;
    bool extend_to_text = false;
    MultiLeaderCodes stored_codes;

    // The content base point and every point of every leader line.
    BoundingBox bounding_box() const;
    void translate(const Vector3& d) { context.translate(d); }
    void transform(const Matrix4& m);
    bool operator==(const MultiLeader&) const = default;
};

MultiLeader new_multileader();

}  // namespace tessark
