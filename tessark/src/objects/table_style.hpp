#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/color.hpp"
#include "document/handle.hpp"
#include "objects/cell_style.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

struct RowBorder {
    double double_line_spacing = 0.0;
    LineWeight line_weight = LineWeight::by_block();
    Color color = Color::by_block();
    std::uint32_t property_overrides = 0;
    std::int16_t border_type = 1;  // 1 single, 2 double
    bool visible = true;
    bool operator==(const RowBorder&) const = default;
};

// One of the three row styles (title, header, data).
struct RowStyle {
    Handle text_style = 0;  // 0 none
    std::string text_style_name = "Standard";
    std::string format_string;
    RowBorder border_top, border_inside_horizontal, border_bottom, border_left, border_inside_vertical,
        border_right;
    double text_height = 0.18;
    Color text_color = Color::by_block();
    Color fill_color = Color::index(7);
    std::uint32_t value_data_type = 512;
    std::uint32_t value_unit_type = 0;
    std::int16_t alignment = 5;  // 1 to 9
    bool fill_flag = false;
    bool operator==(const RowStyle&) const = default;
};

struct TableStyle {
    static constexpr ObjectKind kKind = ObjectKind::TableStyle;
    std::string name;
    std::string description;
    bool flow_bottom_up = false;
    std::int16_t style_flags = 0;
    double horizontal_margin = 0.06;
    double vertical_margin = 0.06;
    bool title_suppressed = false;
    bool header_suppressed = false;
    std::uint8_t style_version = 0;
    std::uint32_t style_word_1 = 8;
    std::uint32_t style_word_2 = 101;
    Handle style_handle = 0;
    std::optional<NamedCellStyle> table_cell_style;
    std::vector<std::pair<std::uint32_t, NamedCellStyle>> cell_styles;  // at most 64
    RowStyle first_row_style, second_row_style, third_row_style;
    Handle handle = 0;
    Handle owner_handle = 0;
    bool operator==(const TableStyle&) const = default;
};

// A table style at its defaults: the name also as the description, three
// row styles naming "Standard", the first with text height 0.18 and
// alignment 5, the others 0.25 and 2, every border visible.
TableStyle default_table_style(std::string name);

}  // namespace tessark
