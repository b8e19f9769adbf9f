#pragma once
// The section manager and section settings of section planes, and the detail
// and section view styles of model documentation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"

namespace tessark {

struct SectionManager {
    bool requires_full_update = false;
    std::vector<Handle> sections;
    bool operator==(const SectionManager&) const = default;
};

// How one kind of geometry of a generated section looks.
struct SectionGeometrySettings {
    std::int32_t value_1 = 0;
    std::int32_t value_2 = 0;
    std::int32_t value_3 = 0;
    Color color;
    std::string layer;
    std::string line_type;
    double line_type_scale = 0.0;
    std::string plot_style;
    std::int32_t line_weight = 0;  // stored from AC1015 on
    std::int16_t face_transparency = 0;
    std::int16_t edge_transparency = 0;
    std::int16_t hatch_pattern_type = 0;
    std::string hatch_pattern_name;
    double hatch_angle = 0.0;
    double hatch_scale = 0.0;
    double hatch_spacing = 0.0;
    bool operator==(const SectionGeometrySettings&) const = default;
};

// The settings of one section type.
struct SectionTypeSettings {
    std::int32_t section_type = 0;
    std::int32_t generation_options = 0;
    std::vector<Handle> source_objects;
    Handle destination_block = 0;
    std::string destination_file;
    std::vector<SectionGeometrySettings> geometry_settings;
    bool operator==(const SectionTypeSettings&) const = default;
};

// A record holds at most four section types.
inline constexpr std::size_t kMaxSectionTypes = 4;

struct SectionSettings {
    std::int32_t current_section_type = 0;
    std::vector<SectionTypeSettings> type_settings;
    bool operator==(const SectionSettings&) const = default;
};

// The first fields of both view styles.
struct ViewStyleHead {
    std::int16_t class_version = 0;
    std::string description;
    bool modified_for_recompute = false;
    std::string display_name;          // stored in AC1032 files only
    std::int32_t view_style_flags = 0;  // stored in AC1032 files only
    bool operator==(const ViewStyleHead&) const = default;
};

struct DetailViewStyle {
    ViewStyleHead head;
    std::int16_t style_class_version = 0;
    std::int32_t flags = 0;
    Handle identifier_text_style = 0;
    Color identifier_color;
    double identifier_height = 0.0;
    std::string identifier_exclude_characters;
    double identifier_offset = 0.0;
    std::uint8_t identifier_placement = 0;
    Handle arrow_symbol = 0;
    Color arrow_symbol_color;
    double arrow_symbol_size = 0.0;
    Handle boundary_line_type = 0;
    std::int32_t boundary_line_weight = 0;
    Color boundary_line_color;
    Handle view_label_text_style = 0;
    Color view_label_text_color;
    double view_label_text_height = 0.0;
    std::int32_t view_label_attachment = 0;
    double view_label_offset = 0.0;
    std::int32_t view_label_alignment = 0;
    std::string view_label_pattern;
    Handle connection_line_type = 0;
    std::int32_t connection_line_weight = 0;
    Color connection_line_color;
    Handle border_line_type = 0;
    std::int32_t border_line_weight = 0;
    Color border_line_color;
    std::uint8_t model_edge = 0;
    bool operator==(const DetailViewStyle&) const = default;
};

struct SectionViewStyle {
    ViewStyleHead head;
    std::int16_t style_class_version = 0;
    std::int32_t flags = 0;
    Handle identifier_text_style = 0;
    Color identifier_color;
    double identifier_height = 0.0;
    Handle arrow_start_symbol = 0;
    Handle arrow_end_symbol = 0;
    Color arrow_symbol_color;
    double arrow_symbol_size = 0.0;
    std::string identifier_exclude_characters;
    double arrow_symbol_extension_length = 0.0;
    Handle plane_line_type = 0;
    std::int32_t plane_line_weight = 0;
    Color plane_line_color;
    Handle bend_line_type = 0;
    std::int32_t bend_line_weight = 0;
    Color bend_line_color;
    double bend_line_length = 0.0;
    double end_line_overshoot = 0.0;
    Handle view_label_text_style = 0;
    Color view_label_text_color;
    double view_label_text_height = 0.0;
    std::int32_t view_label_attachment = 0;
    double view_label_offset = 0.0;
    std::int32_t view_label_alignment = 0;
    std::string view_label_pattern;
    Color hatch_color;
    Color hatch_background_color;
    std::string hatch_pattern;
    double hatch_scale = 0.0;
    std::int32_t hatch_transparency = 0;
    bool flag_1 = false;
    bool flag_2 = false;
    std::int32_t identifier_position = 0;
    double identifier_offset = 0.0;
    std::int32_t arrow_position = 0;
    double end_line_length = 0.0;
    std::vector<double> hatch_angles;
    bool operator==(const SectionViewStyle&) const = default;
};

}  // namespace tessark
