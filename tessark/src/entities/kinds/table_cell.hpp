#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/kept_value.hpp"
#include "entities/kinds/cad_value.hpp"
#include "objects/cell_style.hpp"

namespace tessark {

// The records of a table's grid as the table readers fill them and the DWG
// writer writes them back; the table entity itself only holds them.

// An attribute value of a block in a cell.
struct CellAttribute {
    std::string text;
    Handle attdef_handle = 0;
    std::int32_t index = 0;
    bool operator==(const CellAttribute&) const = default;
};

// The laid-out geometry of a cell or of one of its contents.
struct CellGeometry {
    Vector3 offset_top_left;
    Vector3 offset_center;
    double content_width = 0.0;
    double content_height = 0.0;
    double width = 0.0;
    double height = 0.0;
    std::uint32_t flags = 0;
    bool operator==(const CellGeometry&) const = default;
};

// One content of a cell: a value, a field or a block.
struct CellContent {
    std::uint8_t content_type = 0;  // 1 value, 2 field, 4 block, 0 other
    CadValue value;
    std::optional<Handle> field_handle;  // present when not 0
    std::optional<Handle> block_handle;  // present when not 0
    std::vector<CellAttribute> attributes;
    ContentFormat format;
    std::optional<CellGeometry> geometry;
    // As a record stored them: the kind word (one other than 1, 2 and 4 is
    // kind 0) and the has-format word (a format may be stored although it
    // holds only defaults).
    KeptValue<std::int32_t> raw_content_type;
    KeptValue<std::int16_t> raw_format_flag;
    bool operator==(const CellContent&) const = default;
};

// One cell of a table row.
struct TableCell {
    std::uint32_t flags = 0;
    std::string tooltip;
    std::uint32_t custom_data = 0;
    std::vector<CustomItem> custom_items;
    bool has_linked_data = false;
    std::optional<Handle> data_link;
    std::uint32_t data_link_rows = 0;
    std::uint32_t data_link_columns = 0;
    std::uint32_t data_link_extra = 0;
    std::vector<CellContent> contents;
    std::optional<CellStyle> cell_style;
    std::uint32_t style_id = 0;
    std::uint32_t geometry_flags = 0;
    double width_with_gap = 0.0;
    double height_with_gap = 0.0;
    std::optional<Handle> geometry_handle;
    std::uint32_t geometry_count = 0;
    std::vector<CellGeometry> geometry;
    std::optional<CellGeometry> first_geometry;
    // As a record stored them: the linked-data marker (the link fields
    // follow only a marker of 1) and the geometry marker.
    KeptValue<std::int32_t> raw_linked_data_marker;
    KeptValue<std::int32_t> raw_geometry_marker;
    // Filled only by the older table form.
    std::uint8_t cell_type = 1;  // 1 text, 2 block
    std::uint8_t edge_flags = 0;
    std::uint32_t merged_value = 0;
    bool autofit = false;
    std::uint32_t merged_width = 1;
    std::uint32_t merged_height = 1;
    double rotation = 0.0;
    std::optional<Handle> cell_handle;  // present when not 0
    double block_scale = 1.0;
    std::uint16_t virtual_edge_flags = 0;
    std::uint32_t value_header = 0;
    // As the older form stored them: the kind word (0, 1 and 3 are text
    // cells), the block cell's attribute flag (set also with no attributes)
    // and the visibility words of the top, right, bottom and left border
    // overrides (0 visible).
    KeptValue<std::int16_t> raw_cell_type;
    KeptValue<bool> raw_attribute_flag;
    std::array<KeptValue<std::int16_t>, 4> raw_border_visibility;
    bool operator==(const TableCell&) const = default;
};

}  // namespace tessark
