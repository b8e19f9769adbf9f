#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/color.hpp"
#include "document/handle.hpp"

namespace tessark {

// The content format of a cell style. Handles are 0 for none.
struct ContentFormat {
    std::uint32_t property_override_flags = 0;
    std::uint32_t property_flags = 0;
    std::uint32_t value_data_type = 0;
    std::uint32_t value_unit_type = 0;
    std::string value_format_string;
    double rotation = 0.0;
    double block_scale = 1.0;
    std::uint32_t alignment = 0;
    Color content_color = Color::by_block();
    Handle text_style = 0;
    double text_height = 0.18;
    // The text style as a DXF file names it; a DWG record holds the handle
    // alone.
    std::string text_style_name;
    bool operator==(const ContentFormat&) const = default;
};

// The content format inside a named cell style starts from other values.
inline ContentFormat named_content_format() {
    ContentFormat f;
    f.value_data_type = 512;
    f.alignment = 5;
    return f;
}

// One border of an anonymous cell style.
struct CellBorder {
    std::uint32_t property_overrides = 0;
    std::int16_t border_type = 1;  // 1 single, 2 double
    Color color = Color::by_block();
    LineWeight line_weight = LineWeight::by_layer();
    Handle line_type = 0;
    bool visible = false;
    double double_line_spacing = 0.0;
    bool operator==(const CellBorder&) const = default;
};

// A new border of an anonymous cell style: single, colour by block, line
// weight by layer, hidden. Every reader of table formats starts from it.
inline CellBorder new_grid_format() { return CellBorder{}; }

// The look of a table, row, column or cell (the anonymous form).
struct CellStyle {
    std::uint8_t style_type = 1;  // 1 to 5
    std::uint32_t property_override_flags = 0;
    std::uint32_t merge_flags = 0;
    Color background_color = Color::by_block();
    bool background_fill = false;
    std::uint32_t content_layout = 1;
    ContentFormat content_format;
    std::uint16_t margin_override_flags = 0;
    double margin_vertical = 0.06, margin_horizontal = 0.06, margin_bottom = 0.06, margin_right = 0.06;
    double spacing_horizontal = 0.0, spacing_vertical = 0.0;
    std::uint32_t edge_mask = 0;
    CellBorder border_top, border_right, border_bottom, border_left;
    std::vector<std::pair<std::uint32_t, CellBorder>> extra_borders;  // edge flags 16 and 32
    // What a DWG record stored where the fields above cannot say it, kept
    // only where it differs from what they would give, so that writing back
    // gives the bits read: the style type word, the data flags (written as
    // 1 otherwise) and the border entries' edge flags in their stored order
    // (with entries whose flag is no single edge).
    std::optional<std::uint32_t> raw_style_type;
    std::optional<std::uint16_t> raw_data_flags;
    std::vector<std::uint32_t> border_order;
    bool operator==(const CellStyle&) const = default;
};

// One border of a named cell style.
struct NamedBorder {
    std::uint32_t edge_flags = 0;
    std::uint32_t property_overrides = 0;
    std::int16_t border_type = 1;
    Color color = Color::by_block();
    LineWeight line_weight = LineWeight::by_block();
    Handle line_type = 0;
    bool visible = false;
    double double_line_spacing = 0.0;
    bool operator==(const NamedBorder&) const = default;
};

// The named form of a cell style, as table styles and cell-style maps hold it.
struct NamedCellStyle {
    std::uint32_t style_type = 0;
    std::uint16_t data_flags = 0;
    std::uint32_t property_override_flags = 0;
    std::uint32_t merge_flags = 0;
    Color background_color = Color::by_layer();
    std::uint32_t content_layout = 0;
    ContentFormat content_format = named_content_format();
    std::uint16_t margin_override_flags = 0;
    double margin_vertical = 0.0, margin_horizontal = 0.0, margin_bottom = 0.0, margin_right = 0.0;
    double spacing_horizontal = 0.0, spacing_vertical = 0.0;
    std::vector<NamedBorder> borders;  // at most 6
    std::uint32_t style_id = 0;
    std::uint32_t style_class = 0;
    std::string name;
    bool operator==(const NamedCellStyle&) const = default;
};

}  // namespace tessark
