// The table entity's body: the block-reference head, the older cell grid
// (cells, their overrides, the table-wide lists) and the break data of the
// content form, read from bits known from the format and written back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "io/dwg/records/entities/table_bodies.hpp"
#include "io/dwg/records/entities/tables.hpp"
#include "records/support/record_harness.hpp"

namespace tessark {
namespace {

using test::KnownBits;

template <class K, class Fields>
K read_from(DwgVersion v, const KnownBits& main, const KnownBits& handles, Fields&& fields, bool* bounded = nullptr,
            const KnownBits& strings = {}) {
    const RecordContext ctx = test::context_for(v);
    ObjectReader r = test::reader_over(test::body_of(main, handles, strings), ctx);
    RecordReadCodec c(r, ctx);
    K k = [] {
        if constexpr (std::is_same_v<K, TableEntity>) return new_table_cell_grid(0, 0);
        else return K{};
    }();
    fields(c, k);
    if (bounded) *bounded = c.count_was_bounded();
    return k;
}

template <class K, class Fields>
test::WrittenBody written(DwgVersion v, const K& k, Fields&& fields) {
    return test::write_with(test::context_for(v), k, [&](RecordWriteCodec& c, const K& x) { fields(c, x); });
}

const auto kTable = [](auto& c, auto& t) { table_entity_fields(c, t); };
const auto kCellOverride = [](auto& c, auto& cell) { table_detail::cell_override(c, cell); };
const auto kBreaks = [](auto& c, auto& t) { table_detail::break_fields(c, t); };

// The block-reference head of a table at the origin with scale 1, no
// rotation, extrusion (0, 0, 1) and no attributes.
void plain_head(KnownBits& b, DwgVersion v) {
    b.bd(0).bd(0).bd(0);
    if (v >= DwgVersion::AC1015) b.bits("11");
    else b.bd(1).bd(1).bd(1);
    b.bd(0).bd(0).bd(0).bd(1).bits("0");
}

// The older grid up to its cells: flags, direction (1, 0, 0), the counts
// and the sizes 2.5 (columns) and 0.5 (rows).
void grid_head(KnownBits& b, DwgVersion v, int columns, int rows) {
    plain_head(b, v);
    b.bs(0).bd(1).bd(0).bd(0).bl(columns).bl(rows);
    for (int i = 0; i < columns; ++i) b.bd(2.5);
    for (int i = 0; i < rows; ++i) b.bd(0.5);
}

// No table overrides and no border lists.
void grid_tail(KnownBits& b) { b.bits("0 0 0 0"); }

// Reads `main` as a table, expects the model to say what `check` looks for,
// and expects the table written back to give the same bits.
template <class Check>
void read_and_write_back(DwgVersion v, const KnownBits& main, const KnownBits& handles, Check&& check,
                         const KnownBits& strings = {}) {
    bool bounded = true;
    const TableEntity t = read_from<TableEntity>(v, main, handles, kTable, &bounded, strings);
    EXPECT_FALSE(bounded);
    check(t);
    const test::WrittenBody w = written(v, t, kTable);
    test::expect_stream_bits(w, main, handles);
    if (v >= DwgVersion::AC1021) EXPECT_EQ(test::bit_text(w.strings, w.strings_bits), strings.text()) << "strings";
}

// The table-wide visibility list stores 0 for a hidden border, a cell's
// own override 0 for a visible one; each word is kept as read.
TEST(TableBodies, VisibilitySensesOfTheTableListAndTheCellOverride) {
    for (const DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021}) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        KnownBits main;
        grid_head(main, v, 0, 0);
        main.bits("0 0 0").bits("1").bl(7).bs(0).bs(1).bs(2);
        KnownBits handles;
        handles.h(5, 0x30).h(5, 0x31);
        read_and_write_back(v, main, handles, [](const TableEntity& t) {
            EXPECT_EQ(t.block_record_handle, Handle{0x30});
            EXPECT_EQ(t.table_style_handle, Handle{0x31});
            ASSERT_TRUE(t.border_visibility_overrides);
            EXPECT_EQ(t.border_visibility_overrides->values, (std::vector<std::uint16_t>{0, 1, 2}));
            EXPECT_FALSE(table_border_shown(t.border_visibility_overrides->values[0]));
            EXPECT_TRUE(table_border_shown(t.border_visibility_overrides->values[1]));
            EXPECT_FALSE(t.border_color_overrides);
            EXPECT_FALSE(t.table_overrides);
        });
    }

    // A cell override with mask 0x400: the top line weight, then the top
    // visibility word, with no colour before them.
    struct Case {
        std::int16_t word;
        bool visible;
    };
    for (const Case k : {Case{0, true}, Case{1, false}, Case{2, false}, Case{-1, false}}) {
        SCOPED_TRACE(k.word);
        KnownBits main;
        main.bits("1").bl(0x400).byte(0).bs(-2).bs(k.word);
        const TableCell cell = read_from<TableCell>(DwgVersion::AC1018, main, {}, kCellOverride);
        ASSERT_TRUE(cell.cell_style);
        EXPECT_EQ(cell.cell_style->style_type, 1);
        EXPECT_EQ(cell.cell_style->property_override_flags, 0x400u);
        EXPECT_EQ(cell.cell_style->border_top.line_weight, LineWeight::by_block());
        EXPECT_EQ(cell.cell_style->border_top.visible, k.visible);
        test::expect_stream_bits(written(DwgVersion::AC1018, cell, kCellOverride), main, {});
    }

    // Written from the model alone: 0 for visible, 1 for hidden.
    for (const bool visible : {true, false}) {
        TableCell cell;
        CellStyle& s = cell.cell_style.emplace();
        s.property_override_flags = 0x400;
        s.border_top.visible = visible;
        KnownBits main;
        main.bits("1").bl(0x400).byte(0).bs(-1).bs(visible ? 0 : 1);
        test::expect_stream_bits(written(DwgVersion::AC1018, cell, kCellOverride), main, {});
    }
}

// Every cell kind is kept as read: 0, 1 and 3 are text cells, 2 a block
// cell with its scale and attribute flag.
TEST(TableBodies, CellKindsKeptAsRead) {
    struct Case {
        std::int16_t kind;
        std::uint8_t type;
    };
    for (const DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1018}) {
        for (const Case k : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 1}}) {
            SCOPED_TRACE(std::string(display_dwg_version(v)) + " kind " + std::to_string(k.kind));
            KnownBits main;
            grid_head(main, v, 1, 1);
            // A cell with a handle stores no text of its own.
            main.bs(k.kind).byte(0).bits("1 0").bl(2).bl(1).bd(0);
            if (k.kind == 2) main.bd(1.5).bits("0");
            main.bits("0");
            grid_tail(main);
            KnownBits handles;
            handles.h(5, 0).h(5, 0).h(5, 0x44);
            read_and_write_back(v, main, handles, [&](const TableEntity& t) {
                ASSERT_EQ(t.rows.size(), 1u);
                ASSERT_EQ(t.rows[0].cells.size(), 1u);
                const TableCell& c = t.rows[0].cells[0];
                EXPECT_EQ(c.cell_type, k.type);
                EXPECT_EQ(c.merged_value, 1u);
                EXPECT_EQ(c.merged_width, 2u);
                EXPECT_EQ(c.cell_handle, Handle{0x44});
                EXPECT_EQ(c.contents.size(), k.kind == 2 ? 1u : 0u);
                if (k.kind == 2) {
                    EXPECT_EQ(c.block_scale, 1.5);
                    EXPECT_EQ(c.contents[0].content_type, 4);
                    EXPECT_EQ(c.contents[0].block_handle, Handle{0x44});
                }
            });
        }
    }
}

// An AC1021 block cell holds two contents: its block, then the value that
// every AC1021 cell stores after its override.
TEST(TableBodies, BlockCellOfAC1021HasTwoContents) {
    const DwgVersion v = DwgVersion::AC1021;
    KnownBits main;
    grid_head(main, v, 1, 1);
    main.bs(2).byte(0).bits("0 0").bl(1).bl(1).bd(0);
    main.bd(1).bits("1").bs(1).bs(3);  // block scale, one attribute with index 3
    main.bits("0");                    // no override
    main.bl(9).bl(0).bl(CadValue::kLong).bl(-5).bl(0);  // value header; flags, type, long, unit
    grid_tail(main);
    KnownBits handles;
    handles.h(5, 0).h(5, 0).h(5, 0x50).h(4, 0x51);
    KnownBits strings;
    strings.bs(1).raw('x', 2);  // the attribute's text
    strings.bs(0).bs(0);        // the value's format and value texts
    read_and_write_back(
        v, main, handles,
        [](const TableEntity& t) {
            const TableCell& c = t.rows.at(0).cells.at(0);
            EXPECT_EQ(c.cell_type, 2);
            EXPECT_EQ(c.value_header, 9u);
            ASSERT_EQ(c.contents.size(), 2u);
            EXPECT_EQ(c.contents[0].content_type, 4);
            EXPECT_EQ(c.contents[0].block_handle, Handle{0x50});
            ASSERT_EQ(c.contents[0].attributes.size(), 1u);
            EXPECT_EQ(c.contents[0].attributes[0].attdef_handle, Handle{0x51});
            EXPECT_EQ(c.contents[0].attributes[0].index, 3);
            EXPECT_EQ(c.contents[0].attributes[0].text, "x");
            EXPECT_EQ(c.contents[1].content_type, 1);
            EXPECT_EQ(c.contents[1].value.data_type, CadValue::kLong);
            EXPECT_EQ(c.contents[1].value.number, -5.0);
        },
        strings);
}

// The head is read as an insert's: the scale, rotation and attributes flag
// it stores are kept and written back.
TEST(TableBodies, HeadKeepsScaleRotationAndAttributes) {
    const DwgVersion v = DwgVersion::AC1015;
    KnownBits main;
    main.bd(1).bd(2).bd(3).bits("10").raw_double(2.0).bd(0.5).bd(0).bd(0).bd(1).bits("1");
    main.bs(0).bd(1).bd(0).bd(0).bl(0).bl(0);
    grid_tail(main);
    KnownBits handles;
    handles.h(5, 0x30).h(4, 0x60).h(4, 0x61).h(3, 0x62).h(5, 0);
    read_and_write_back(v, main, handles, [](const TableEntity& t) {
        EXPECT_EQ(t.insertion_point, (Vector3{1, 2, 3}));
        EXPECT_EQ(t.reference_scale, (Vector3{2, 2, 2}));
        EXPECT_EQ(t.reference_rotation, 0.5);
        EXPECT_TRUE(t.has_attributes);
        EXPECT_EQ(t.attribute_handles, (std::vector<Handle>{0x60, 0x61}));
        EXPECT_EQ(t.attributes_seqend, Handle{0x62});
    });
}

// Rows x columns cells are bounded together by the bits the record has
// left: each row needs its height and a cell's fixed fields per column.
TEST(TableBodies, CellGridBoundedByTheBitsLeft) {
    for (const DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1021}) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        KnownBits main;
        plain_head(main, v);
        main.bs(0).bd(1).bd(0).bd(0).bl(40).bl(100000);
        for (int i = 0; i < 4000; ++i) main.bits("10");  // zero sizes and fields
        const std::uint64_t left = 8000;
        bool bounded = false;
        const TableEntity t = read_from<TableEntity>(v, main, {}, kTable, &bounded);
        EXPECT_TRUE(bounded);
        EXPECT_EQ(t.columns.size(), 40u);
        EXPECT_LE(t.rows.size() * (2 + 40 * table_detail::kCellBits), left);
        EXPECT_GT(t.rows.size(), 0u);
    }
}

// The break data: fields only after a marker of exactly 1; the flow word
// and the two words after the spacing kept as read.
TEST(TableBodies, BreakDataKeptAsRead) {
    struct Case {
        const char* name;
        std::int32_t marker, flow;
        std::uint32_t word0, word1;
        std::uint8_t direction;
    };
    const Case cases[] = {
        {"flow 0x104", 1, 0x104, 0, 0, 4},
        {"flow 3", 1, 3, 0, 0, 1},
        {"flow 2 with words", 1, 2, 5, 7, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KnownBits main;
        main.bl(k.marker).bl(6).bl(k.flow).bd(2.5).bl(static_cast<std::int32_t>(k.word0));
        main.bl(static_cast<std::int32_t>(k.word1)).bl(1).bd(1).bd(2).bd(0).bd(3.5).bl(9);
        main.bl(1).bd(0).bd(0).bd(0).bl(1).bl(4);
        const TableEntity t = read_from<TableEntity>(DwgVersion::AC1024, main, {}, kBreaks);
        EXPECT_EQ(t.break_flow_direction, k.direction);
        EXPECT_EQ(t.break_option_flags, 6u);
        EXPECT_EQ(t.break_spacing, 2.5);
        EXPECT_EQ(t.break_words[0], k.word0);
        EXPECT_EQ(t.break_words[1], k.word1);
        ASSERT_EQ(t.break_heights.size(), 1u);
        EXPECT_EQ(t.break_heights[0].height, 3.5);
        EXPECT_EQ(t.break_heights[0].flags, 9u);
        ASSERT_EQ(t.break_row_ranges.size(), 1u);
        EXPECT_EQ(t.break_row_ranges[0].last_row, 4u);
        test::expect_stream_bits(written(DwgVersion::AC1024, t, kBreaks), main, {});
    }

    // A marker other than 1 has no fields and is written back as read.
    {
        KnownBits main;
        main.bl(2).bl(0);
        const TableEntity t = read_from<TableEntity>(DwgVersion::AC1024, main, {}, kBreaks);
        EXPECT_EQ(t.break_spacing, 0.0);
        EXPECT_EQ(t.break_flow_direction, 1);
        test::expect_stream_bits(written(DwgVersion::AC1024, t, kBreaks), main, {});
    }

    // From the model alone: a spacing of 2.5 with no options and no heights
    // gives BL 1, BL 0, the flow, BD 2.5, two zero BL, BL 0; nothing at all
    // gives BL 0. The break row ranges follow in both.
    TableEntity t = new_table_cell_grid(0, 0);
    t.break_spacing = 2.5;
    t.break_flow_direction = 2;
    KnownBits spaced;
    spaced.bl(1).bl(0).bl(2).bd(2.5).bl(0).bl(0).bl(0).bl(0);
    test::expect_stream_bits(written(DwgVersion::AC1027, t, kBreaks), spaced, {});
    t.break_spacing = 0.0;
    KnownBits none;
    none.bl(0).bl(0);
    test::expect_stream_bits(written(DwgVersion::AC1027, t, kBreaks), none, {});
}

// A table read in the content form is made ready for the older grid, and
// one read in the older grid for the content.
TEST(TableBodies, FormsPreparedForEachOther) {
    TableEntity content = new_table_cell_grid(2, 3);
    content.merged_ranges.push_back({0, 1, 1, 2});
    CellContent block;
    block.content_type = 4;
    block.block_handle = Handle{0x70};
    block.format.block_scale = 2.0;
    content.rows[1].cells[0].contents.push_back(block);
    content.rows[1].cells.pop_back();  // a short row is filled up
    prepare_table_for_cell_grid(content);
    EXPECT_EQ(content.rows[1].cells.size(), 3u);
    EXPECT_EQ(content.rows[0].cells[1].merged_width, 2u);
    EXPECT_EQ(content.rows[0].cells[1].merged_height, 2u);
    EXPECT_EQ(content.rows[1].cells[0].cell_type, 2);
    EXPECT_EQ(content.rows[1].cells[0].cell_handle, Handle{0x70});
    EXPECT_EQ(content.rows[1].cells[0].block_scale, 2.0);

    TableEntity grid = new_table_cell_grid(2, 3);
    for (auto& r : grid.rows)
        for (auto& c : r.cells) c.raw_cell_type.stored = 1;
    grid.rows[0].cells[1].merged_width = 2;
    grid.rows[0].cells[1].merged_height = 2;
    // An override of the top colour and the left line: the style's edge
    // mask names the top and left borders.
    grid.rows[1].cells[2].cell_style.emplace().property_override_flags = 0x40 | 0x2000;
    prepare_table_for_content(grid);
    EXPECT_EQ(grid.merged_ranges, (std::vector<MergedRange>{{0, 1, 1, 2}}));
    EXPECT_EQ(grid.rows[1].cells[2].cell_style->edge_mask, 1u | 8u);
}

}  // namespace
}  // namespace tessark
