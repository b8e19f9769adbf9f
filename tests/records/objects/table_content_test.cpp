// The table content: known records read field by field and written back to
// their own bits, counts bounded by the record's bits, a full content
// through every target, and the TABLECONTENT object through the dispatch.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "io/dwg/records/objects/table_content_fields.hpp"
#include "io/dwg/records/objects/table_contents.hpp"
#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

constexpr DwgVersion kOld = DwgVersion::AC1018;  // texts inline, values without flags

struct Read {
    TableEntity table = new_table_cell_grid(0, 0);
    bool bounded = false;
};

Read read_content(const KnownBits& main, const KnownBits& handles, DwgVersion v = kOld) {
    const RecordContext ctx = context_for(v);
    const WrittenBody body = body_of(main, handles);
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec c(r, ctx);
    Read out;
    table_content_fields(c, out.table);
    out.bounded = c.count_was_bounded();
    return out;
}

WrittenBody write_content(const TableEntity& t, DwgVersion v = kOld) {
    return write_streams(v, [&](RecordWriteCodec& c) { table_content_fields(c, t); });
}

// An empty text before AC1021.
KnownBits& empty_t(KnownBits& k) { return k.bs(0); }
// An absent cell style: type word 0, data flags 0.
KnownBits& no_style(KnownBits& k) { return k.bl(0).bs(0); }

// A content of one row holding one cell; `cell` writes the cell from its
// linked-data marker on (after flags, tooltip, custom word and items) up to
// its contents; `ranges` are the merged ranges as stored.
struct Record {
    KnownBits main, handles;
};
Record one_cell(const std::function<void(KnownBits&, KnownBits&)>& cell,
                const std::vector<std::array<std::int32_t, 4>>& ranges = {}) {
    Record r;
    KnownBits& m = r.main;
    empty_t(m);
    empty_t(m);
    m.bl(0);  // columns
    m.bl(1);  // rows
    m.bl(1);  // cells
    m.bl(0);
    empty_t(m);
    m.bl(0).bl(0);  // custom word, items
    cell(m, r.handles);
    no_style(m);
    m.bl(0);  // style id
    m.bl(0);  // geometry marker
    m.bl(0).bl(0);  // row custom word, items
    no_style(m);
    m.bl(0).bd(0.25);
    m.bl(0);  // field references
    no_style(m);
    m.bl(static_cast<std::int32_t>(ranges.size()));
    for (const auto& g : ranges)
        for (const std::int32_t v : g) m.bl(v);
    r.handles.h(5, 0x2A);  // the table style
    return r;
}

void expect_written_back(const Read& read, const Record& r, DwgVersion v = kOld) {
    const WrittenBody w = write_content(read.table, v);
    expect_stream_bits(w, r.main, r.handles);
}

const TableCell& only_cell(const Read& r) {
    static const TableCell none;
    if (r.table.rows.size() != 1 || r.table.rows[0].cells.size() != 1) {
        ADD_FAILURE() << "not one cell";
        return none;
    }
    return r.table.rows[0].cells[0];
}

}  // namespace

TEST(TableContent, KnownRecordsAreReadAndWrittenBackToTheirBits) {
    struct Case {
        const char* what;
        std::function<void(KnownBits&, KnownBits&)> cell;
        std::vector<std::array<std::int32_t, 4>> ranges;
        std::function<void(const Read&)> check;
    };
    const Case cases[] = {
        {"linked-data marker 2: no link fields",
         [](KnownBits& m, KnownBits&) { m.bl(2).bl(0); },
         {},
         [](const Read& r) {
             const TableCell& c = only_cell(r);
             EXPECT_FALSE(c.has_linked_data);
             EXPECT_FALSE(c.data_link);
             EXPECT_TRUE(c.contents.empty());
         }},
        {"linked-data marker 1: the link fields",
         [](KnownBits& m, KnownBits& h) {
             m.bl(1).bl(3).bl(4).bl(5);
             h.h(5, 0x77);
             m.bl(0);
         },
         {},
         [](const Read& r) {
             const TableCell& c = only_cell(r);
             EXPECT_TRUE(c.has_linked_data);
             EXPECT_EQ(c.data_link, Handle{0x77});
             EXPECT_EQ(c.data_link_rows, 3u);
             EXPECT_EQ(c.data_link_columns, 4u);
             EXPECT_EQ(c.data_link_extra, 5u);
         }},
        {"content kind 3: its attributes and format only",
         [](KnownBits& m, KnownBits& h) {
             m.bl(0).bl(1);
             m.bl(3);
             m.bl(1);  // one attribute
             h.h(5, 0x51);
             m.bs(3).byte('a').byte('b').byte(0).bl(7);  // texts end in a zero byte before AC1021
             m.bs(0);  // no format
         },
         {},
         [](const Read& r) {
             const TableCell& c = only_cell(r);
             ASSERT_EQ(c.contents.size(), 1u);
             const CellContent& k = c.contents[0];
             EXPECT_EQ(k.content_type, 0);
             EXPECT_EQ(k.value, CadValue{});
             EXPECT_FALSE(k.field_handle);
             EXPECT_FALSE(k.block_handle);
             ASSERT_EQ(k.attributes.size(), 1u);
             EXPECT_EQ(k.attributes[0].attdef_handle, 0x51u);
             EXPECT_EQ(k.attributes[0].text, "ab");
             EXPECT_EQ(k.attributes[0].index, 7);
         }},
        {"has-format 1 over a format of defaults: the flag as read",
         [](KnownBits& m, KnownBits& h) {
             m.bl(0).bl(1);
             m.bl(2);  // a field
             h.h(5, 0x60);
             m.bl(0);
             m.bs(1);
             const WrittenBody f = write_streams(kOld, [](RecordWriteCodec& c) { write_body(c, ContentFormat{}); });
             m.bits(bit_text(f.data, f.data_bits));
             h.bits(bit_text(f.handles, f.handles_bits));
         },
         {},
         [](const Read& r) {
             const TableCell& c = only_cell(r);
             ASSERT_EQ(c.contents.size(), 1u);
             EXPECT_EQ(c.contents[0].content_type, 2);
             EXPECT_EQ(c.contents[0].field_handle, Handle{0x60});
             EXPECT_EQ(c.contents[0].format, ContentFormat{});
         }},
        {"merged range (-1, 2, 5, -7)",
         [](KnownBits& m, KnownBits&) { m.bl(0).bl(0); },
         {{-1, 2, 5, -7}},
         [](const Read& r) {
             ASSERT_EQ(r.table.merged_ranges.size(), 1u);
             EXPECT_EQ(r.table.merged_ranges[0], (MergedRange{0, 2, 5, 0}));
         }},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        const Record rec = one_cell(t.cell, t.ranges);
        const Read r = read_content(rec.main, rec.handles);
        EXPECT_FALSE(r.bounded);
        t.check(r);
        EXPECT_EQ(r.table.rows.at(0).height, 0.25);
        EXPECT_EQ(r.table.table_style_handle, Handle{0x2A});
        if (t.ranges.empty() || t.ranges[0][0] >= 0) expect_written_back(r, rec);
    }
}

// Columns, rows and cells store a style type word with data flags 0 (a
// column style of type 3 without data): kept, and written back.
TEST(TableContent, StyleTypeWithoutDataIsWrittenBack) {
    KnownBits m, h;
    empty_t(m);
    empty_t(m);
    m.bl(1);
    empty_t(m);
    m.bl(0).bl(0);
    m.bl(3).bs(0);  // the column's style
    m.bl(0).bd(63.5);
    m.bl(0).bl(0);
    no_style(m);
    m.bl(0);
    h.h(5, 0);
    const Read r = read_content(m, h);
    ASSERT_EQ(r.table.columns.size(), 1u);
    ASSERT_TRUE(r.table.columns[0].style);
    EXPECT_EQ(r.table.columns[0].style->style_type, 3);
    EXPECT_EQ(r.table.columns[0].width, 63.5);
    EXPECT_FALSE(r.table.table_cell_style);
    EXPECT_FALSE(r.table.table_style_handle);
    expect_stream_bits(write_content(r.table), m, h);
}

// Geometry entry i is also content i's geometry: three contents and two
// entries give geometry to the first two only. A cell built without its own
// list is written with the geometry its contents hold.
TEST(TableContent, GeometryEntriesGoToTheContentsInOrder) {
    const auto entry = [](KnownBits& m, double width) {
        m.bd(1).bd(2).bd(0).bd(0.5).bd(1).bd(0).bd(width).bd(0.25).bd(width).bd(0.25).bl(1);
    };
    KnownBits m, h;
    empty_t(m);
    empty_t(m);
    m.bl(0).bl(1).bl(1);
    m.bl(0);
    empty_t(m);
    m.bl(0).bl(0).bl(0);
    m.bl(3);
    for (int i = 0; i < 3; ++i) m.bl(5).bl(0).bs(0);  // kinds without value, no attributes, no format
    no_style(m);
    m.bl(0);
    m.bl(1).bl(2).bd(3.5).bd(0.5);
    h.h(4, 0);  // the geometry reference, stored with code 4
    m.bl(2);
    entry(m, 3.0);
    entry(m, 4.0);
    m.bl(0).bl(0);
    no_style(m);
    m.bl(0).bd(0.25);
    m.bl(0);
    no_style(m);
    m.bl(0);
    h.h(5, 0);
    const Read r = read_content(m, h);
    EXPECT_FALSE(r.bounded);
    const TableCell& c = only_cell(r);
    ASSERT_EQ(c.contents.size(), 3u);
    ASSERT_EQ(c.geometry.size(), 2u);
    EXPECT_EQ(c.geometry[1].width, 4.0);
    EXPECT_EQ(c.contents[0].geometry, c.geometry[0]);
    EXPECT_EQ(c.contents[1].geometry, c.geometry[1]);
    EXPECT_FALSE(c.contents[2].geometry);
    EXPECT_EQ(c.first_geometry, c.geometry[0]);
    EXPECT_EQ(c.geometry_flags, 2u);
    EXPECT_EQ(c.width_with_gap, 3.5);
    expect_stream_bits(write_content(r.table), m, h);

    TableEntity t = r.table;
    TableCell& built = t.rows[0].cells[0];
    built.geometry.clear();
    built.first_geometry.reset();
    built.contents[0].geometry.reset();
    const WrittenBody w = write_content(t);
    const RecordContext ctx = context_for(kOld);
    ObjectReader back = reader_over(w, ctx);
    RecordReadCodec rc(back, ctx);
    TableEntity again = new_table_cell_grid(0, 0);
    table_content_fields(rc, again);
    const TableCell& d = again.rows.at(0).cells.at(0);
    ASSERT_EQ(d.geometry.size(), 1u);
    EXPECT_EQ(d.geometry[0].width, 4.0);
}

TEST(TableContent, ChangedModelsWriteWhatTheySay) {
    // A cell that gains a link loses its stored marker 2; a format changed
    // from its defaults is written although the flag read was 0.
    const Record rec = one_cell([](KnownBits& m, KnownBits&) {
        m.bl(2).bl(1);
        m.bl(1).bl(1).bl(9);  // a long 9
        m.bl(0).bs(0);
    });
    Read r = read_content(rec.main, rec.handles);
    TableCell& c = r.table.rows.at(0).cells.at(0);
    ASSERT_EQ(c.contents.size(), 1u);
    EXPECT_EQ(c.contents[0].value.number, 9.0);
    c.has_linked_data = true;
    c.data_link = 0x33;
    c.contents[0].format.text_height = 0.5;
    const WrittenBody w = write_content(r.table);
    const RecordContext ctx = context_for(kOld);
    ObjectReader back = reader_over(w, ctx);
    RecordReadCodec rc(back, ctx);
    TableEntity again = new_table_cell_grid(0, 0);
    table_content_fields(rc, again);
    const TableCell& d = again.rows.at(0).cells.at(0);
    EXPECT_TRUE(d.has_linked_data);
    EXPECT_EQ(d.data_link, Handle{0x33});
    EXPECT_EQ(d.contents.at(0).format.text_height, 0.5);
}

// Each count of the content, stated far beyond what the record holds, is
// cut to the bits left before anything is allocated, and says so.
TEST(TableContent, CountsAreBoundedByTheRecordsBits) {
    constexpr std::int32_t kHuge = 0x7FFFFFFF;
    // The bits of a content up to the count under test (texts empty).
    const auto texts = [] {
        KnownBits m;
        empty_t(m);
        return empty_t(m);
    };
    const auto head = [&](std::int32_t columns, std::int32_t rows) { return texts().bl(columns).bl(rows); };
    // One row, one cell, up to its custom-item count.
    const auto cell = [&] {
        KnownBits m = head(0, 1);
        m.bl(1).bl(0);
        empty_t(m);
        return m.bl(0);
    };
    struct Case {
        const char* what;
        KnownBits main;
    };
    std::vector<Case> cases = {
        {"columns", head(kHuge, 0)},
        {"rows", head(0, kHuge)},
        {"cells", head(0, 1).bl(kHuge)},
        {"cell custom items", cell().bl(kHuge)},
        {"contents", cell().bl(0).bl(0).bl(kHuge)},
        {"attributes", cell().bl(0).bl(0).bl(1).bl(5).bl(kHuge)},
        {"geometry entries", no_style(cell().bl(0).bl(0).bl(0)).bl(0).bl(1).bl(0).bd(0).bd(0).bl(kHuge)},
        {"column custom items", texts().bl(1).bs(0).bl(0).bl(kHuge)},
        {"field references", head(0, 0).bl(kHuge)},
        {"merged ranges", no_style(head(0, 0).bl(0)).bl(kHuge)},
    };
    for (Case& t : cases) {
        SCOPED_TRACE(t.what);
        for (int i = 0; i < 64; ++i) t.main.byte(0);  // some bits left, far from enough
        const Read r = read_content(t.main, {});
        EXPECT_TRUE(r.bounded);
        std::size_t items = r.table.columns.size() + r.table.rows.size() + r.table.merged_ranges.size() +
                            r.table.field_references.size();
        for (const TableColumn& col : r.table.columns) items += col.custom_data.size();
        for (const TableRow& row : r.table.rows) {
            items += row.cells.size();
            for (const TableCell& c : row.cells) {
                items += c.custom_items.size() + c.contents.size() + c.geometry.size();
                for (const CellContent& k : c.contents) items += k.attributes.size();
            }
        }
        EXPECT_LT(items, 600u);
    }
}

namespace {

CellStyle some_style() {
    CellStyle s;
    s.style_type = 3;
    s.background_color = Color::index(2);
    s.background_fill = true;
    s.content_format.text_height = 0.3;
    s.margin_override_flags = 1;
    s.edge_mask = 1 | 4;
    s.border_top.visible = true;
    s.border_bottom.color = Color::index(5);
    return s;
}

TableEntity full_content() {
    TableEntity t = new_table_cell_grid(0, 0);
    t.name = "Inventory";
    t.description = "parts";
    TableColumn col;
    col.name = "A";
    col.width = 3.5;
    col.custom_data_flags = 7;
    col.custom_data.push_back({"unit", CadValue{}});
    col.custom_data[0].value.data_type = col.custom_data[0].value.raw_data_type = CadValue::kString;
    col.custom_data[0].value.text = "mm";
    col.style = some_style();
    col.cell_style_id = 2;
    t.columns = {col, TableColumn{}};
    TableRow row;
    row.height = 0.75;
    row.cell_style_id = 1;
    TableCell text;
    text.flags = 4;
    text.tooltip = "tip";
    CellContent value;
    value.content_type = 1;
    value.value.data_type = value.value.raw_data_type = CadValue::kDouble;
    value.value.number = 2.5;
    value.format.text_height = 0.25;
    value.format.value_format_string = "%lu2";
    CellGeometry g;
    g.offset_top_left = {1, 2, 0};
    g.width = 3;
    g.height = 0.5;
    g.flags = 1;
    value.geometry = g;
    text.contents = {value};
    text.geometry = {g};
    text.geometry_count = 1;
    text.first_geometry = g;
    text.geometry_flags = 3;
    text.width_with_gap = 3.2;
    text.height_with_gap = 0.6;
    text.cell_style = some_style();
    TableCell block;
    block.has_linked_data = true;
    block.data_link = 0x90;
    block.data_link_rows = 2;
    CellContent b;
    b.content_type = 4;
    b.block_handle = 0x91;
    b.attributes = {{"one", 0x92, 1}, {"two", 0x93, 2}};
    CellContent f;
    f.content_type = 2;
    f.field_handle = 0x94;
    block.contents = {b, f};
    row.cells = {text, block};
    t.rows = {row, row};
    t.field_references = {0x94, 0x95};
    t.table_cell_style = some_style();
    t.merged_ranges = {{0, 0, 1, 1}, {1, 0, 1, 1}};
    t.table_style_handle = 0x2A;
    return t;
}

}  // namespace

TEST(TableContent, FullContentComesBackInEveryTarget) {
    const TableEntity t = full_content();
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(static_cast<int>(v));
        const TableEntity back = round_trip(v, t, [](auto& c, auto& x) {
            if constexpr (std::remove_reference_t<decltype(c)>::kReading) x = new_table_cell_grid(0, 0);
            table_content_fields(c, x);
        });
        EXPECT_EQ(back.rows, t.rows);
        EXPECT_EQ(back.columns, t.columns);
        EXPECT_EQ(back, t);
    }
}

// The object through the writer and the dispatch: numbered by the drawing's
// class, read back as a table content equal to the one written.
TEST(TableContent, ObjectIsWrittenUnderItsClassInEveryTarget) {
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(static_cast<int>(v));
        const Document d = document_for(v);
        TableContent o;
        o.handle = 0x400;
        o.owner_handle = 0x401;
        *o.table = full_content();
        ObjectWriter w = writer_for(d);
        write_nongraphical_object(w, NonGraphicalObject(o));
        ASSERT_EQ(w.map_entries.size(), 1u);
        EXPECT_EQ(record_type(w, w.map_entries[0].offset, v), class_number(d, "TABLECONTENT"));
        const DecodeOutput out = read_as_drawing(d, w);
        ASSERT_EQ(out.objects.size(), 1u);
        const TableContent* back = out.objects[0].second.get_if<TableContent>();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->owner_handle, o.owner_handle);
        EXPECT_EQ(*back->table, *o.table);
    }
}

// A record whose count cannot fit in its bits is kept with its bytes.
TEST(TableContent, ObjectWhoseCountCannotFitIsKeptAsRead) {
    const Document d = document_for(DwgVersion::AC1018);
    ObjectWriter w = writer_for(d);
    const Handle handle = 0x400;
    write_common_object_data(w, class_number(d, "TABLECONTENT"), handle, 0x401, {}, std::nullopt, std::nullopt,
                             false);
    {
        RecordWriteCodec c = record_codec(w);
        const std::string none;
        const std::int32_t rows = 1000000;
        c.t(none);
        c.t(none);
        c.bl(std::int32_t{0});
        c.bl(rows);
    }
    finish_object_record(w, handle);
    const DecodeOutput out = read_as_drawing(d, w);
    ASSERT_EQ(out.objects.size(), 1u);
    EXPECT_TRUE(out.objects[0].second.is<UnknownObject>());
}

