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
#include "entities/kinds/cad_value.hpp"
#include "entities/kinds/table_cell.hpp"
#include "objects/cell_style.hpp"

namespace tessark {

struct TableRow {
    std::optional<CellStyle> style;
    std::vector<TableCell> cells;  // one per column, left to right
    std::vector<CustomItem> custom_data;
    double height = 0.25;
    std::uint32_t custom_data_flags = 0;
    std::uint32_t cell_style_id = 0;
    bool operator==(const TableRow&) const = default;
};

struct TableColumn {
    std::optional<CellStyle> style;
    std::string name;
    std::vector<CustomItem> custom_data;
    double width = 2.5;
    std::uint32_t custom_data_flags = 0;
    std::uint32_t cell_style_id = 0;
    bool operator==(const TableColumn&) const = default;
};

// Table-wide overrides of the older table form. The flag word says which
// values are present; a list holds one value per set bit of its group of
// three (title, header and data rows), in bit order.
struct TableOverrides {
    std::uint32_t override_flags = 0;
    std::optional<bool> title_suppressed;           // bit 0
    std::optional<bool> header_suppressed;          // bit 1
    std::optional<std::uint16_t> flow_direction;    // bit 2
    std::optional<double> horizontal_cell_margin;   // bit 3
    std::optional<double> vertical_cell_margin;     // bit 4
    std::vector<Color> row_text_colors;             // bits 5 to 7
    std::vector<bool> row_fill_none;                // bits 8 to 10
    std::vector<Color> row_fill_colors;             // bits 11 to 13
    std::vector<std::uint16_t> row_alignments;      // bits 14 to 16
    std::vector<Handle> row_text_styles;            // bits 17 to 19
    std::vector<double> row_text_heights;           // bits 20 to 22
    // The text styles of bits 17 to 19 as a DXF file names them.
    std::vector<std::string> row_text_style_names;
    bool operator==(const TableOverrides&) const = default;
};

// Border overrides of the older table form: one value per set bit among
// bits 0 to 17 of the flag word, in bit order.
template <typename T>
struct BorderOverrides {
    std::uint32_t flags = 0;
    std::vector<T> values;
    bool operator==(const BorderOverrides&) const = default;
};

// Merged cells, in the order read.
struct MergedRange {
    std::int64_t top_row = 0;
    std::int64_t left_column = 0;
    std::int64_t bottom_row = 0;
    std::int64_t right_column = 0;
    bool operator==(const MergedRange&) const = default;
};

struct TableBreakHeight {
    Vector3 position;
    double height = 0.0;
    std::uint32_t flags = 0;
    bool operator==(const TableBreakHeight&) const = default;
};

struct TableBreakRowRange {
    Vector3 position;
    std::uint32_t first_row = 0;
    std::uint32_t last_row = 0;
    bool operator==(const TableBreakRowRange&) const = default;
};

// Entity kind 34: a table placed like a block reference. The same record is
// the payload of the table content object. Only the placement, the row
// heights and the column widths take part in the geometric operations.
struct TableEntity {
    static constexpr EntityKind kKind = EntityKind::TableEntity;
    static constexpr std::string_view kName = "ACAD_TABLE";
    EntityCommon common;
    std::optional<Handle> table_style_handle;
    std::optional<Handle> block_record_handle;
    std::optional<Handle> auxiliary_handle;
    std::optional<TableOverrides> table_overrides;
    std::optional<CellStyle> table_cell_style;
    std::string block_name;
    std::vector<TableRow> rows;        // top to bottom
    std::vector<TableColumn> columns;  // left to right
    std::string name;
    std::string description;
    std::vector<Handle> field_references;
    std::vector<MergedRange> merged_ranges;
    std::vector<TableBreakHeight> break_heights;
    std::vector<TableBreakRowRange> break_row_ranges;
    std::optional<BorderOverrides<Color>> border_color_overrides;
    std::optional<BorderOverrides<std::uint16_t>> border_line_weight_overrides;
    std::optional<BorderOverrides<std::uint16_t>> border_visibility_overrides;  // stored words, 0 hidden
    Vector3 insertion_point;  // corner at the first row and first column
    Vector3 horizontal_direction{1, 0, 0};
    Vector3 normal{0, 0, 1};
    double break_spacing = 0.0;
    std::uint32_t table_value_flag = 0;
    std::uint32_t break_option_flags = 0;
    std::array<std::uint32_t, 2> auxiliary_values{0, 0};
    std::uint16_t data_version = 0;
    std::uint16_t trailing_word = 38;
    bool has_table_overrides = false;
    bool has_border_color_overrides = false;
    bool has_border_line_weight_overrides = false;
    bool has_border_visibility_overrides = false;
    std::uint8_t break_flow_direction = 1;  // 1, 2 or 4
    std::uint8_t leading_byte = 0;
    // The block-reference head as the record stores it: scale, rotation and
    // the attributes an insert would own (a table stores none as a rule).
    Vector3 reference_scale{1, 1, 1};
    double reference_rotation = 0.0;
    bool has_attributes = false;
    std::vector<Handle> attribute_handles;
    Handle attributes_seqend = 0;
    // The break data as stored: the marker (its fields follow a marker of
    // exactly 1), the flow word (the direction is its low byte) and the two
    // words after the spacing.
    KeptValue<std::int32_t> raw_break_marker;
    KeptValue<std::int32_t> raw_break_flow;
    std::array<std::uint32_t, 2> break_words{0, 0};

    double total_width() const;
    double total_height() const;
    // The table rectangle: from the insertion point along the horizontal
    // direction by the total width and down (direction x normal) by the
    // total height.
    BoundingBox bounding_box() const;
    void translate(const Vector3& d) { insertion_point = insertion_point + d; }
    void transform(const Matrix4& m);
    bool operator==(const TableEntity&) const = default;
};

// Whether a border of the table-wide visibility overrides is shown: there a
// stored 0 means hidden (a cell's own override stores 0 for visible).
constexpr bool table_border_shown(std::uint16_t stored) { return stored != 0; }

// A default table of rows x columns cells.
TableEntity new_table_cell_grid(std::size_t row_count, std::size_t column_count);

}  // namespace tessark
