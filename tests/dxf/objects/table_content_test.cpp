// Tables in DXF: the nested blocks of table content objects (cell styles,
// columns, rows, cells, values), the table content object itself and the
// flat table entity with its cell runs; real drawings and their DWG twins.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "dxf/support/dxf_fixtures.hpp"
#include "dxf/support/dxf_support.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dxf/reader/objects/table_content_fields.hpp"
#include "dxf/support/table_summary.hpp"

using namespace tessark;
using namespace dxf_test;

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Joins the parts in the given order and keeps duplicates. Order matters because a DXF record is a
// stream of code and value pairs, where a repeated code such as 90 or 309 gets its meaning from
// its place.
Pairs concat(std::initializer_list<Pairs> parts) {
    Pairs out;
    for (const Pairs& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The pairs of a column block and of a row block with `cells` empty cells.
Pairs column_block() { return {{300, "COLUMN"}, {1, "TABLECOLUMN_BEGIN"}, {309, "TABLECOLUMN_END"}}; }
// A row is two blocks one after the other: the linked data row, which encloses the cells, and then
// a formatted TABLEROW block. Each cell here holds an empty TABLECELL block and no content, so
// tests can insert pairs into it.
Pairs row_block(int cells) {
    Pairs p{{301, "ROW"}, {1, "LINKEDTABLEDATAROW_BEGIN"}};
    for (int i = 0; i < cells; ++i)
        p.insert(p.end(), {{300, "CELL"}, {1, "TABLECELL_BEGIN"}, {309, "TABLECELL_END"}});
    p.insert(p.end(), {{309, "LINKEDTABLEDATAROW_END"}, {1, "TABLEROW_BEGIN"}, {309, "TABLEROW_END"}});
    return p;
}

// A TABLECONTENT object of `rows` x `columns` followed by `format`.
Pairs table_content(int rows, int columns, const Pairs& format) {
    // Code 5 gives the object the handle A1 and code 1 the name T, both of which tests check
    // later. The column count under 90 has to come before the column blocks it announces.
    Pairs p{{0, "TABLECONTENT"}, {5, "A1"}, {100, "AcDbLinkedData"}, {1, "T"}, {100, "AcDbLinkedTableData"},
            {90, std::to_string(columns)}};
    // concat copies p into a fresh vector before the assignment replaces it, so naming p on both
    // sides is sound.
    for (int i = 0; i < columns; ++i) p = concat({p, column_block()});
    p.emplace_back(91, std::to_string(rows));
    for (int i = 0; i < rows; ++i) p = concat({p, row_block(columns)});
    // The format pairs land behind this subclass marker. That is why a caller can pass merged
    // ranges or a TABLEFORMAT block straight away, and can open a further subclass with a 100 pair
    // of its own.
    p.emplace_back(100, "AcDbFormattedTableData");
    return concat({p, format});
}

// Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
// that returns a Document. After a failed read the caller gets an empty document, and its own
// checks then fail too.
Document read_objects(const Pairs& objects) {
    auto doc = read_text(drawing({{"OBJECTS", objects}}));
    EXPECT_TRUE(doc) << doc.error().to_string();
    return doc ? std::move(*doc) : Document{};
}

Document read_entities(const Pairs& entities) {
    auto doc = read_text(drawing({{"ENTITIES", entities}}));
    EXPECT_TRUE(doc) << doc.error().to_string();
    return doc ? std::move(*doc) : Document{};
}

// Looks for a part of the message, so a test depends only on the phrase it names and not on the
// whole wording.
bool has_notice(const Document& doc, std::string_view part) {
    for (const auto& n : doc.notifications.entries)
        if (n.message.find(part) != std::string::npos) return true;
    return false;
}

// The counts are passed as text so that a test can also hand in values far larger than the table
// that follows. Tests rely on the fixed values here: handle 2A, layer T and insertion point (1, 2,
// 0).
Pairs table_entity_head(const std::string& rows, const std::string& columns) {
    return {{0, "ACAD_TABLE"}, {5, "2A"}, {100, "AcDbEntity"}, {8, "T"},     {100, "AcDbBlockReference"},
            {2, "*T1"},        {10, "1"}, {20, "2"},           {30, "0"},     {100, "AcDbTable"},
            {91, rows},        {92, columns}};
}

}  // namespace

// --- the block readers -----------------------------------------------------------

TEST(DxfTableBlocks, CellStyleTypeBackgroundAndMargins) {
    struct Case {
        const char* colour;
        Color want;
        bool filled;
    };
    // Only a real colour fills the background: 256 (by layer) and 5 (an index) do, while 257
    // (none) and 0 (by block) set the colour but leave the fill off.
    for (const Case& c : {Case{"257", Color::none(), false}, Case{"256", Color::by_layer(), true},
                          Case{"5", Color::index(5), true}, Case{"0", Color::by_block(), false}}) {
        SCOPED_TRACE(c.colour);
        // The stream starts inside the block, without a TABLEFORMAT_BEGIN pair, since the reader
        // is called after the opening has been read. The four 40 pairs share one code and are told
        // apart by order alone: vertical, horizontal, bottom, right.
        auto r = ascii_reader(ascii({{170, "1"}, {90, "3"}, {62, c.colour}, {301, "MARGIN"}, {1, "CELLMARGIN_BEGIN"},
                                     {40, "0.1"}, {40, "0.2"}, {40, "0.3"}, {40, "0.4"}, {309, "CELLMARGIN_END"},
                                     {309, "TABLEFORMAT_END"}, {0, "NEXT"}}));
        auto s = read_cell_style(*r);
        ASSERT_TRUE(s && *s);
        const CellStyle& st = **s;
        EXPECT_EQ(st.style_type, 3);
        EXPECT_EQ(st.background_color, c.want);
        EXPECT_EQ(st.background_fill, c.filled);
        EXPECT_DOUBLE_EQ(st.margin_vertical, 0.1);
        EXPECT_DOUBLE_EQ(st.margin_horizontal, 0.2);
        EXPECT_DOUBLE_EQ(st.margin_bottom, 0.3);
        EXPECT_DOUBLE_EQ(st.margin_right, 0.4);
        EXPECT_DOUBLE_EQ(st.spacing_horizontal, 0.0);
        EXPECT_DOUBLE_EQ(st.spacing_vertical, 0.0);
        // The pair after TABLEFORMAT_END must still be waiting. A reader that stopped early or
        // read one pair too many would put every following block out of step.
        auto next = r->read_pair();
        ASSERT_TRUE(next && *next);
        EXPECT_EQ((*next)->text, "NEXT");
    }
}

TEST(DxfTableBlocks, CellStyleBordersAndEmptyBlock) {
    // Each 95 names the edge that the next GRIDFORMAT block describes. Edge 4 goes to the bottom
    // border, while 48 matches no border field of its own and is kept in extra_borders under that
    // number.
    auto r = ascii_reader(ascii({{170, "1"}, {95, "4"}, {302, "GRIDFORMAT"}, {1, "GRIDFORMAT_BEGIN"}, {92, "25"},
                                 {93, "0"}, {309, "GRIDFORMAT_END"}, {95, "48"}, {302, "GRIDFORMAT"},
                                 {309, "GRIDFORMAT_END"}, {309, "TABLEFORMAT_END"}}));
    auto s = read_cell_style(*r);
    ASSERT_TRUE(s && *s);
    EXPECT_EQ((*s)->border_bottom.line_weight, LineWeight::of(25));
    // The 93 of 0 leaves the border visible, and with no colour pair in the block the colour is by
    // block.
    EXPECT_TRUE((*s)->border_bottom.visible);
    EXPECT_EQ((*s)->border_bottom.color, Color::by_block());
    ASSERT_EQ((*s)->extra_borders.size(), 1u);
    EXPECT_EQ((*s)->extra_borders[0].first, 48u);
    // The second grid block has neither a begin pair nor values, so its line weight is the
    // by-layer start value.
    EXPECT_EQ((*s)->extra_borders[0].second.line_weight, LineWeight::by_layer());
    // The mask gathers the edges of both blocks: 4 + 48 = 52.
    EXPECT_EQ((*s)->edge_mask, 52u);
    // A block with nothing but its end marker reads without error yet yields no style. The result
    // and the optional inside it are therefore checked separately.
    auto empty = ascii_reader(ascii({{309, "TABLEFORMAT_END"}}));
    auto none = read_cell_style(*empty);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

TEST(DxfTableBlocks, CellAttributesAndGeometryCount) {
    // Inside the content a 330 starts a new attribute, and 301 and 92 fill in its text and index.
    // The first gets the text A and keeps index 0. The second gets index 7 first, and the B that
    // comes after it is not taken, so its text stays empty.
    auto r = ascii_reader(ascii({{1, "LINKEDTABLEDATACELL_BEGIN"}, {302, "CONTENT"}, {1, "CELLCONTENT_BEGIN"},
                                 {90, "4"}, {340, "1A"}, {330, "2B"}, {301, "A"}, {330, "2C"}, {92, "7"},
                                 {301, "B"}, {309, "CELLCONTENT_END"}, {309, "FORMATTEDCELLCONTENT_END"},
                                 {309, "LINKEDTABLEDATACELL_END"}, {1, "TABLECELL_BEGIN"}, {92, "3"}, {10, "1"},
                                 {20, "2"}, {10, "3"}, {309, "TABLECELL_END"}}));
    auto c = read_table_cell(*r);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->contents.size(), 1u);
    const CellContent& k = c->contents[0];
    EXPECT_EQ(k.block_handle, Handle{0x1A});
    ASSERT_EQ(k.attributes.size(), 2u);
    EXPECT_EQ(k.attributes[0], (CellAttribute{"A", 0x2B, 0}));
    EXPECT_EQ(k.attributes[1], (CellAttribute{"", 0x2C, 7}));
    // No 171 pair, the type code of the flat table entity, occurs here; the cell still ends up
    // with type 2, the same type a block cell has there.
    EXPECT_EQ(c->cell_type, 2);
    // The count kept is that of the records read, not the one announced.
    ASSERT_EQ(c->geometry.size(), 2u);
    EXPECT_EQ(c->geometry_count, 2u);
    // Each 10 opens a geometry record, so the pairs 10, 20, 10 make two of them although 92
    // announced three. The coordinate that is not given counts as zero.
    EXPECT_EQ(c->geometry[0].offset_top_left, (Vector3{1, 2, 0}));
    ASSERT_TRUE(c->first_geometry);
}

TEST(DxfTableBlocks, CellValueTextBytesAndDataMap) {
    // The text may come in pieces under codes 2 and 1, which are joined in order: abc and def give
    // abcdef. In the hex text 0AzZ1f the middle two characters are no hex byte and are skipped,
    // leaving 0A and 1F.
    auto r = ascii_reader(ascii({{90, "4"}, {2, "abc"}, {1, "def"}, {310, "0AzZ1f"}, {304, "ACVALUE_END"}}));
    auto v = read_cell_value(*r);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->data_type, 4u);
    EXPECT_EQ(v->raw_data_type, 4u);
    EXPECT_EQ(v->text, "abcdef");
    EXPECT_EQ(v->date_bytes, (std::vector<std::uint8_t>{0x0A, 0x1F}));
    // Type 3 is kept as the raw type, while the type in use falls back to 0, and the 302 text is
    // not taken as the value string. The stream also ends without ACVALUE_END, which is no error.
    auto odd = ascii_reader(ascii({{90, "3"}, {94, "12"}, {302, "x"}}));
    auto w = read_cell_value(*odd);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->data_type, 0u);
    EXPECT_EQ(w->raw_data_type, 3u);
    EXPECT_EQ(w->value_string, "");
    // The second value has no 300 pair before it. It still counts as an item and gets an empty
    // key, not the key of the item before it.
    auto m = ascii_reader(ascii({{1, "DATAMAP_BEGIN"}, {90, "2"}, {300, "k1"}, {301, "DATAMAP_VALUE"}, {90, "1"},
                                 {304, "ACVALUE_END"}, {301, "DATAMAP_VALUE"}, {304, "ACVALUE_END"},
                                 {309, "DATAMAP_END"}}));
    auto items = read_data_map(*m);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0].key, "k1");
    EXPECT_EQ((*items)[1].key, "");
}

// --- the table content object ----------------------------------------------------

TEST(DxfTableContent, MergedRangeKeptInsideTheTableAndDroppedOutside) {
    // One range, given as top row 4, left column 1, bottom row 5 and right column 2. Indices start
    // at zero and the last row and column are included, so the table needs at least 6 rows and 3
    // columns.
    const Pairs range{{90, "1"}, {91, "4"}, {92, "1"}, {93, "5"}, {94, "2"}, {91, "0"}};
    // The first size just holds the range. The second is one row short and the third one column
    // short, so each limit is tested alone.
    for (const auto& [rows, columns, kept] : {std::tuple{6, 3, true}, std::tuple{5, 3, false},
                                             std::tuple{6, 2, false}}) {
        SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns));
        const Document doc = read_objects(table_content(rows, columns, range));
        const auto contents = table_contents(doc);
        ASSERT_EQ(contents.size(), 1u);
        // The list holds pointers to contents owned by doc, so doc has to stay a named variable
        // for as long as t is used.
        const TableEntity& t = *contents[0].second->table;
        EXPECT_EQ(t.name, "T");
        EXPECT_EQ(t.rows.size(), static_cast<std::size_t>(rows));
        EXPECT_EQ(t.columns.size(), static_cast<std::size_t>(columns));
        if (kept) {
            ASSERT_EQ(t.merged_ranges.size(), 1u);
            EXPECT_EQ(t.merged_ranges[0], (MergedRange{4, 1, 5, 2}));
            EXPECT_FALSE(has_notice(doc, "merged cell range"));
        } else {
            EXPECT_TRUE(t.merged_ranges.empty());
            EXPECT_TRUE(has_notice(doc, "merged cell range"));
        }
    }
}

TEST(DxfTableContent, TableFormatFieldsAndStyle) {
    // The 340 counts as the table style because it follows the AcDbTableContent marker, outside
    // the format block. The dictionary behind the table content checks that the record ends where
    // the next 0 pair begins.
    const Document doc = read_objects(concat(
        {table_content(1, 1, {{1, "TABLEFORMAT_BEGIN"}, {170, "1"}, {90, "2"}, {309, "TABLEFORMAT_END"},
                              {100, "AcDbTableContent"}, {340, "6B"}}),
         {{0, "DICTIONARY"}, {5, "C"}}}));
    const auto contents = table_contents(doc);
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents[0].first, Handle{0xA1});
    const TableEntity& t = *contents[0].second->table;
    ASSERT_TRUE(t.table_cell_style);
    EXPECT_EQ(t.table_cell_style->style_type, 2);
    EXPECT_EQ(t.table_style_handle, Handle{0x6B});
}

// A cell format that names its text style takes that style's handle, the
// name compared in any letter case; a name no style has leaves it null, and
// a handle the file gives stays.
TEST(DxfTableContent, CellTextStyleNamesNameTheirStyles) {
    // The format gives both a style name that matches nothing and the handle 6B. The failed name
    // lookup must not overwrite the handle.
    const Pairs format{{1, "TABLEFORMAT_BEGIN"}, {170, "1"}, {300, "CONTENTFORMAT"}, {1, "CONTENTFORMAT_BEGIN"},
                       {7, "NoSuchStyle"}, {340, "6B"}, {309, "CONTENTFORMAT_END"}, {309, "TABLEFORMAT_END"}};
    Pairs table = table_entity_head("1", "2");
    // Each 171 opens a cell run, so the loop makes the two cells of a one-row table: one name that
    // differs from Standard only in letter case, and one that no style has.
    for (const char* style : {"sTANDARD", "NoSuchStyle"}) table.insert(table.end(), {{171, "1"}, {7, style}, {1, "a"}});
    // The drawing has no TABLES section, so the Standard style looked up below comes from the
    // records a document starts with.
    auto doc = read_text(drawing({{"ENTITIES", table}, {"OBJECTS", table_content(1, 1, format)}}));
    ASSERT_TRUE(doc) << doc.error().to_string();
    const TextStyle* standard = doc->text_styles.get("Standard");
    ASSERT_NE(standard, nullptr);
    // A null handle here would make a resolved name look the same as an unresolved one, and the
    // checks on the cells would prove nothing.
    ASSERT_NE(standard->handle, 0u);
    const auto tables = table_entities(*doc);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0]->rows.size(), 1u);
    const std::vector<TableCell>& cells = tables[0]->rows[0].cells;
    ASSERT_EQ(cells.size(), 2u);
    // A cell without a style gives 1 and not 0, so that a missing style cannot pass for the null
    // handle expected of the second cell.
    const auto style_of = [](const TableCell& c) { return c.cell_style ? c.cell_style->content_format.text_style : 1; };
    EXPECT_EQ(style_of(cells[0]), standard->handle);
    EXPECT_EQ(style_of(cells[1]), 0u);
    const auto contents = table_contents(*doc);
    ASSERT_EQ(contents.size(), 1u);
    const auto& content_style = contents[0].second->table->table_cell_style;
    ASSERT_TRUE(content_style);
    EXPECT_EQ(content_style->content_format.text_style, 0x6Bu);
}

// --- the table entity --------------------------------------------------------------

TEST(DxfTableEntity, CellsSplitIntoRowsAndTableCodes) {
    // The 141 pairs are row heights and the 142 pairs column widths, each taken in order. The plus
    // sign before the style handle must be accepted, giving 1A.
    Pairs p = concat({table_entity_head("2", "2"),
                      {{342, "+1A"}, {141, "1"}, {141, "2"}, {142, "3"}, {142, "4"}}});
    // Five text cells and then a block cell go into a table with room for four. The surplus runs,
    // with their own 331 and 300 pairs, must neither add a row nor change the fields of the table.
    for (const char* text : {"a", "b", "c", "d", "e"}) p.insert(p.end(), {{171, "1"}, {1, text}});
    p.insert(p.end(), {{171, "2"}, {331, "2D"}, {300, "X"}, {300, "F"}});
    const Document doc = read_entities(p);
    const auto tables = table_entities(doc);
    ASSERT_EQ(tables.size(), 1u);
    const TableEntity& t = *tables[0];
    EXPECT_EQ(table_grid(t), "2 x 2 widths 3 4 heights 1 2 | \"a\" \"b\" | \"c\" \"d\"");
    EXPECT_EQ(t.table_style_handle, Handle{0x1A});
    EXPECT_EQ(t.common.layer, "T");
    EXPECT_EQ(t.insertion_point, (Vector3{1, 2, 0}));
    EXPECT_EQ(t.rows[0].cells[0].contents[0].value.data_type, CadValue::kString);
}

TEST(DxfTableEntity, AttributeOfABlockCellAndGraphics) {
    // The 160 announces one byte of graphics while the 310 carries two, so only 0A is kept. In the
    // cell run the first 300 after the 331 is the attribute's text and the second is the value's
    // format string.
    const Document doc = read_entities(
        {{0, "ACAD_TABLE"}, {5, "2A"}, {100, "AcDbEntity"}, {160, "1"}, {310, "0A0B"}, {100, "AcDbTable"},
         {91, "1"}, {92, "1"}, {141, "1"}, {142, "1"}, {171, "2"}, {340, "1C"}, {331, "2D"}, {300, "X"},
         {300, "F"}, {289, "1"}, {62, "3"}});
    const auto tables = table_entities(doc);
    ASSERT_EQ(tables.size(), 1u);
    const TableEntity& t = *tables[0];
    ASSERT_EQ(t.rows.size(), 1u);
    ASSERT_EQ(t.rows[0].cells.size(), 1u);
    const TableCell& c = t.rows[0].cells[0];
    EXPECT_EQ(c.cell_type, 2);
    ASSERT_EQ(c.contents.size(), 1u);
    EXPECT_EQ(c.contents[0].content_type, 4);
    ASSERT_EQ(c.contents[0].attributes.size(), 1u);
    EXPECT_EQ(c.contents[0].attributes[0], (CellAttribute{"X", 0x2D, 0}));
    EXPECT_EQ(c.contents[0].value.format_string, "F");
    ASSERT_TRUE(c.cell_style);
    // The 289 of 1 overrides the visibility of the top border, and doing so is what gives this
    // cell a style.
    EXPECT_FALSE(c.cell_style->border_top.visible);
    EXPECT_EQ(c.cell_handle, Handle{0x1C});
    // A colour inside a cell run is no colour of the entity.
    EXPECT_EQ(t.common.color, Color::by_layer());
    ASSERT_TRUE(t.common.graphics());
    EXPECT_EQ(*t.common.graphics(), (std::vector<std::uint8_t>{0x0A}));
}

// --- hostile records ------------------------------------------------------------------

TEST(DxfTableHostile, CountsSizeNothing) {
    // One clock spans all the blocks below, so a reader that allocated or looped by an announced
    // count would show up as lost time even if its result were right.
    const auto start = std::chrono::steady_clock::now();
    {
        // A row count of 2^31 - 1 with one height: one row.
        const Document doc = read_entities(concat({table_entity_head("2147483647", "1"),
                                                   {{141, "1"}, {142, "1"}, {171, "1"}, {1, "x"}}}));
        const auto tables = table_entities(doc);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(table_grid(*tables[0]), "1 x 1 widths 1 heights 1 | \"x\"");
    }
    {
        // A cell geometry count of 2^31 - 1 with one record.
        Pairs p = table_content(1, 1, {});
        // The table is 1 x 1, so the first match is the only cell. The insertion may move the
        // vector's storage, after which this iterator must not be used again.
        const auto cell = std::find(p.begin(), p.end(), std::pair<int, std::string>{1, "TABLECELL_BEGIN"});
        ASSERT_NE(cell, p.end());
        p.insert(cell + 1, {{92, "2147483647"}, {10, "1"}});
        const Document doc = read_objects(p);
        const auto contents = table_contents(doc);
        ASSERT_EQ(contents.size(), 1u);
        // at() throws on a missing row or cell, which fails the test, where plain indexing would
        // run past the end.
        const TableCell& c = contents[0].second->table->rows.at(0).cells.at(0);
        EXPECT_EQ(c.geometry.size(), 1u);
        EXPECT_EQ(c.geometry_count, 1u);
    }
    {
        // A merged range reaching row 1000 of a 2 x 2 table.
        const Document doc =
            read_objects(table_content(2, 2, {{90, "1"}, {91, "1000"}, {92, "0"}, {93, "1000"}, {94, "1"}}));
        const auto contents = table_contents(doc);
        ASSERT_EQ(contents.size(), 1u);
        // Columns 0 and 1 exist in the table, so the range is dropped for its rows alone.
        EXPECT_TRUE(contents[0].second->table->merged_ranges.empty());
        EXPECT_TRUE(has_notice(doc, "merged cell range"));
    }
    {
        // A 102 group left open ends at the next record, which is read.
        const Document doc = read_entities({{0, "ACAD_TABLE"}, {5, "2A"}, {102, "{ACAD_REACTORS"}, {330, "1F"},
                                            {0, "LINE"}, {5, "2B"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
        // The table entity itself survives too, although it gives neither counts nor cells.
        EXPECT_EQ(table_entities(doc).size(), 1u);
        bool line = false;
        for (const auto& e : doc.entities) line = line || e->is<Line>();
        EXPECT_TRUE(line);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// --- real drawings ------------------------------------------------------------------

namespace {

// Returns a missing file as an error value, so the caller can report it with the name of the
// drawing. Binary mode keeps the bytes as stored, and the stream has to live until read_dwg
// returns because the reader holds only its address.
Result<Document> read_dwg_fixture(const std::string& name) {
    std::ifstream in(kFixtures / "dwg" / name, std::ios::binary);
    if (!in) return fail(CadError::io("missing " + name));
    DwgReader reader;
    reader.file = &in;
    auto r = read_dwg(reader);
    if (!r) return fail(r.error());
    return std::move(r->document);
}

// Returns the first content with this shape, or null when there is none. The pointer leads into
// doc and is valid only while the document lives.
const TableContent* content_of_shape(const Document& doc, std::size_t columns, std::size_t rows) {
    for (const auto& [h, t] : table_contents(doc))
        if (t->table->columns.size() == columns && t->table->rows.size() == rows) return t;
    return nullptr;
}

}  // namespace

TEST(DxfTableFixtures, TableContentsAndTablesWithTheirShapes) {
    struct Case {
        const char* file;
        std::size_t columns, rows;
        Handle table;
    };
    for (const Case& c : {Case{"ac1015_example.dxf", 9, 20, 0x4F2}, Case{"ac1027_acad_table.dxf", 3, 3, 0x9C},
                          Case{"ac1032_example.dxf", 9, 20, 0}}) {
        SCOPED_TRACE(c.file);
        auto doc = read_fixture(c.file);
        ASSERT_TRUE(doc) << doc.error().to_string();
        EXPECT_EQ(table_contents(*doc).size(), 1u);
        const auto tables = table_entities(*doc);
        ASSERT_EQ(tables.size(), 1u);
        // A handle of 0 in the case list means that no handle is expected, so the check is left
        // out for that drawing.
        if (c.table != 0) {
            EXPECT_EQ(tables[0]->common.handle, c.table);
        }
        const TableContent* content = content_of_shape(*doc, c.columns, c.rows);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(tables[0]->columns.size(), c.columns);
        EXPECT_EQ(tables[0]->rows.size(), c.rows);
        // The content holds the texts the table shows.
        for (std::size_t i = 0; i < c.rows; ++i) {
            // Both row lengths are asserted before the inner loop because it indexes the two rows
            // up to the same column count.
            ASSERT_EQ(content->table->rows[i].cells.size(), c.columns);
            ASSERT_EQ(tables[0]->rows[i].cells.size(), c.columns);
            for (std::size_t j = 0; j < c.columns; ++j)
                EXPECT_EQ(cell_shown_text(content->table->rows[i].cells[j]),
                          cell_shown_text(tables[0]->rows[i].cells[j]))
                    << i << "," << j;
        }
    }
    // Comparing content with table would also pass if both sides gave empty texts. This pins one
    // text that is known to be in the drawing.
    auto doc = read_fixture("ac1027_acad_table.dxf");
    ASSERT_TRUE(doc);
    EXPECT_EQ(cell_shown_text(table_entities(*doc)[0]->rows[0].cells[0]), "Title");
}

TEST(DxfTableFixtures, TablesAndContentsAgreeWithTheDwgTwin) {
    for (const char* base : {"ac1015_example", "ac1032_example"}) {
        SCOPED_TRACE(base);
        auto dxf = read_fixture(std::string(base) + ".dxf");
        ASSERT_TRUE(dxf) << dxf.error().to_string();
        auto dwg = read_dwg_fixture(std::string(base) + ".dwg");
        ASSERT_TRUE(dwg) << dwg.error().to_string();
        const auto a = table_entities(*dxf), b = table_entities(*dwg);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(a[0]->common.handle, b[0]->common.handle);
        // The grid string carries the row and column counts, widths, heights and cell texts, so
        // one comparison covers them all and a failure prints both tables.
        EXPECT_EQ(table_grid(*a[0]), table_grid(*b[0]));
        EXPECT_EQ(a[0]->common.layer, b[0]->common.layer);
        EXPECT_EQ(a[0]->table_style_handle, b[0]->table_style_handle);
        // Compared by distance because DXF may store coordinates as decimal text while DWG stores
        // binary doubles, so the last digits can differ.
        EXPECT_LT((a[0]->insertion_point - b[0]->insertion_point).length(), 1e-9);
        const auto ca = table_contents(*dxf), cb = table_contents(*dwg);
        EXPECT_EQ(ca.size(), cb.size());
        for (const auto& [h, t] : ca) {
            SCOPED_TRACE(std::to_string(h));
            // Matched by shape: the twins number their table contents apart.
            const auto it = std::find_if(cb.begin(), cb.end(), [&](const auto& x) {
                return x.second->table->rows.size() == t->table->rows.size() &&
                       x.second->table->columns.size() == t->table->columns.size();
            });
            // Stops before the iterator is used if no twin has this shape. Where several contents
            // share a shape, the first one in the DWG list is the one compared.
            ASSERT_NE(it, cb.end()) << table_grid(*t->table);
            EXPECT_EQ(table_grid(*t->table), table_grid(*it->second->table));
            EXPECT_EQ(t->table->merged_ranges, it->second->table->merged_ranges);
            EXPECT_EQ(t->table->table_style_handle, it->second->table->table_style_handle);
        }
    }
}
