#pragma once
// The readers of the nested blocks that describe a table in DXF: cell
// styles with their content formats, margins and borders; columns and rows;
// cells with their contents; cell values and data maps. Table content
// objects, table entities, cell style maps and table styles read their
// blocks through them.
//
// Each reader starts after the pair that opens its block (the caller read
// it) and ends at the block's closing pair; a code-0 pair ends it too and
// is pushed back, so that every enclosing reader sees it and ends as well;
// the end of the stream ends it with what was read. Lists grow only from
// the pairs present: no count of the file sizes anything.
#include <cstdint>
#include <optional>
#include <vector>

#include "document/cad_error.hpp"
#include "entities/kinds/table_entity.hpp"
#include "io/dxf/reader/pair_reader.hpp"
#include "objects/cell_style.hpp"

namespace tessark {

// A cell style block, after 1/"TABLEFORMAT_BEGIN", up to 309/"TABLEFORMAT_END".
// None when the block carries no non-zero code 170: such a block holds no
// style, however much else it gives.
Result<std::optional<CellStyle>> read_cell_style(DxfPairReader& reader);

// A content format block, after 300/"CONTENTFORMAT", up to
// 309/"CONTENTFORMAT_END".
Result<ContentFormat> read_content_format(DxfPairReader& reader);

// A typed value, after the pair that announces it, up to a 304 pair.
Result<CadValue> read_cell_value(DxfPairReader& reader);

// A data map, after 301/"CUSTOMDATA", up to 309/"DATAMAP_END".
Result<std::vector<CustomItem>> read_data_map(DxfPairReader& reader);

// A column block after 300/"COLUMN" and a row block (with its cells) after
// 301/"ROW", each up to the end of its formatted part.
Result<TableColumn> read_table_column(DxfPairReader& reader);
Result<TableRow> read_table_row(DxfPairReader& reader);

// A cell after 300/"CELL" (up to 309/"TABLECELL_END") and a cell content
// after 302/"CONTENT" (up to 309/"FORMATTEDCELLCONTENT_END").
Result<TableCell> read_table_cell(DxfPairReader& reader);
Result<CellContent> read_cell_content(DxfPairReader& reader);

// The colour of a table block's colour number: a 16-bit integer (else 0)
// as a colour index.
Color table_block_color(const DxfPair& p);

// The data and unit types a value keeps besides the raw words: the word
// when it is a single known bit, else 0.
std::uint32_t known_value_data_type(std::int32_t word);
std::uint32_t known_value_unit_type(std::int32_t word);

}  // namespace tessark
