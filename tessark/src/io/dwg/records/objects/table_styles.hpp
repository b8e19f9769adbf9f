#pragma once
// Table styles and the named cell styles they (and cell-style maps) hold.
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/described_objects.hpp"
#include "objects/cell_style.hpp"
#include "objects/table_style.hpp"

namespace tessark {

class RecordHandleCodec;

// The cell style of a table, column, row or cell of table content (the
// anonymous form): none when its type word and data flags are 0; a type
// word with data flags 0 is kept as a style of that type whose stored data
// flags are 0, and nothing else is stored. Colours in the AC1018
// form; a border is visible when its stored word is not 0. A style read from
// a file is written back with the words it was read with.
void read_body(RecordReadCodec& c, std::optional<CellStyle>& s);
void write_body(RecordWriteCodec& c, const std::optional<CellStyle>& s);

// A content format as cell styles and cell contents store it: four words,
// the value format text, rotation, block scale, alignment, colour (AC1018
// form), text style and text height.
void read_body(RecordReadCodec& c, ContentFormat& f);
void write_body(RecordWriteCodec& c, const ContentFormat& f);

// One named cell style: type and data flags, the style's look when the data
// flags are not 0, then its id, class and name. Colours in the AC1018 form
// whatever the version; a border is visible when its stored word is 0.
void read_body(RecordReadCodec& c, NamedCellStyle& s);
void write_body(RecordWriteCodec& c, const NamedCellStyle& s);

// A TABLESTYLE body: three row styles up to AC1021; from AC1024 the table's
// named cell style (its look also filling the first row style) and the
// further cell styles.
void read_body(RecordReadCodec& c, TableStyle& s);
void write_body(RecordWriteCodec& c, const TableStyle& s);
void visit_body(RecordHandleCodec& c, TableStyle& s);

// The table's cell style that an older table style stands for when written
// from AC1024: built from its first (data) row style and its margins.
NamedCellStyle table_cell_style_from_rows(const TableStyle& s);

namespace object_descriptors {

struct TableStyleDescriptor {
    using Model = TableStyle;
    static constexpr ObjectForm forms[] = {{106, "TABLESTYLE"}};
};

}  // namespace object_descriptors

}  // namespace tessark
