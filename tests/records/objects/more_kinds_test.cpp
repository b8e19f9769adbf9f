/*
 * Exercises table styles, line styles and stub objects by writing sample values and reading them
 * back for the versions in kTargets, then sends fixture records through the dispatch, intact and
 * damaged. The builders fill fields with distinct values, so a field that is skipped or read out
 * of order shows up as an inequality. Line styles and stubs are written and read as bare bodies
 * over a harness reader, so what the body does not carry, a class name or a stub kind, is supplied
 * by the test. The last test instead starts from framed records and looks at the kind and number
 * of objects that come out.
 */
#include <gtest/gtest.h>

#include "records/support/record_harness.hpp"
#include "records/support/fixture_records.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/records/objects/line_styles_and_stubs.hpp"
#include "io/dwg/records/objects/table_styles.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

// Builds a cell style with its optional parts switched on: nonzero data flags, a nonzero margin
// override and one border with an edge flag. The table style and cell style map tests share it,
// and some of their expectations repeat its numbers, such as color index 2, line weight 25 and
// margin 0.25.
NamedCellStyle sample_cell_style() {
    NamedCellStyle s;
    s.style_type = 1;
    s.data_flags = 1;
    s.property_override_flags = 0x20;
    s.background_color = Color::index(2);
    s.content_layout = 1;
    s.content_format.value_format_string = "%lu2";
    s.content_format.text_style = 0x11;
    s.content_format.content_color = Color::rgb(1, 2, 3);
    s.margin_override_flags = 2;  // any bit: six margins follow
    s.margin_vertical = 0.5;
    s.margin_horizontal = 0.25;
    NamedBorder b;
    b.edge_flags = 1;
    b.line_weight = LineWeight::of(25);
    b.visible = true;
    b.line_type = 0x16;
    NamedBorder none;  // edge flags 0: nothing more is stored
    s.borders = {b, none};
    s.style_id = 1;
    s.style_class = 1;
    s.name = "_TITLE";
    return s;
}

}  // namespace

TEST(TableStyles, RoundTripEveryTarget) {
    TableStyle s = default_table_style("");
    s.description = "Standard";
    s.flow_bottom_up = true;
    s.horizontal_margin = 0.1;
    s.vertical_margin = 0.2;
    s.first_row_style.text_style = 0x11;
    s.first_row_style.border_left.visible = false;
    s.first_row_style.border_left.line_weight = LineWeight::of(50);
    s.second_row_style.fill_flag = true;
    s.third_row_style.alignment = 9;
    for (DwgVersion t : kTargets) {
        SCOPED_TRACE(static_cast<int>(t));
        // A fresh copy for each target, so what one version adds does not leak into the next. The
        // format string is set for AC1021 alone, and cell styles are added from AC1024 on, as the
        // comparison below AC1024 covers the whole style.
        TableStyle want = s;
        if (t == DwgVersion::AC1021) want.first_row_style.format_string = "%lu2";
        if (t >= DwgVersion::AC1024) {
            want.table_cell_style = sample_cell_style();
            want.cell_styles = {{2, sample_cell_style()}, {3, NamedCellStyle{}}};
        }
        const TableStyle once = round_trip(want, t);
        if (t < DwgVersion::AC1024) {
            EXPECT_EQ(once, want);
        } else {
            // From AC1024 the row styles and margins are refilled from the cell style on reading,
            // so the result cannot equal want as a whole. The cell styles are compared instead,
            // and a second round trip must then change nothing.
            EXPECT_EQ(once.table_cell_style, want.table_cell_style);
            EXPECT_EQ(once.cell_styles, want.cell_styles);
            EXPECT_EQ(round_trip(once, t), once);
            // The first row style is filled from the table's cell style.
            EXPECT_EQ(once.first_row_style.fill_color, Color::index(2));
            // The sample's first border has edge flag 1 and weight 25, and it arrives as the top
            // border. Likewise the margin 0.1 set above gives way to the cell style's 0.25.
            EXPECT_EQ(once.first_row_style.border_top.line_weight, LineWeight::of(25));
            EXPECT_DOUBLE_EQ(once.horizontal_margin, 0.25);
        }
    }
}

// A table style read from an older file and written from AC1024 gets a
// "Table" cell style built from its data row and margins.
TEST(TableStyles, OlderStylesGetABuiltCellStyle) {
    TableStyle s = default_table_style("");
    s.horizontal_margin = 0.1;
    s.vertical_margin = 0.2;
    const TableStyle out = round_trip(s, DwgVersion::AC1024);
    ASSERT_TRUE(out.table_cell_style);
    const NamedCellStyle& cs = *out.table_cell_style;
    EXPECT_EQ(cs.name, "Table");
    EXPECT_EQ(cs.style_id, 4u);
    EXPECT_EQ(cs.style_class, 2u);
    EXPECT_DOUBLE_EQ(cs.margin_vertical, 0.2);
    EXPECT_DOUBLE_EQ(cs.margin_horizontal, 0.1);
    // Spacing is three times the margin: 0.1 gives about 0.3 horizontally and 0.2 gives about 0.6
    // vertically.
    EXPECT_DOUBLE_EQ(cs.spacing_horizontal, 0.1 * 3);
    EXPECT_DOUBLE_EQ(cs.spacing_vertical, 0.2 * 3);
    ASSERT_EQ(cs.borders.size(), 6u);
    EXPECT_EQ(cs.borders[1].edge_flags, 2u);
    EXPECT_TRUE(out.cell_styles.empty());
    // A named style without data flags holds only its type, id, class and name.
    NamedCellStyle bare;
    // The data flags keep their default, and so do the fields that are not stored, which is why
    // the whole style still compares equal.
    bare.style_type = 3;
    bare.style_id = 9;
    bare.name = "x";
    EXPECT_EQ(round_trip(bare, DwgVersion::AC1027), bare);
    // At most six borders are written and read.
    NamedCellStyle many = sample_cell_style();
    // Nine copies of a border that has an edge flag go in and six come back, so the excess is
    // dropped without failing the record.
    many.borders.assign(9, many.borders[0]);
    EXPECT_EQ(round_trip(many, DwgVersion::AC1027).borders.size(), 6u);
}

namespace {

// Makes a line style component whose body matches kind. The kind must be 0 to 4, because it also
// indexes the five-entry type table below without a check.
LineStyleObject component(std::uint8_t kind) {
    LineStyleObject o;
    o.name = "comp";
    o.head_value = 7;
    o.id = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    LineStyleComponentData k;
    k.component_value = 0.5;
    k.byte = 3;
    k.component_kind = kind;
    // Shared by kind 2, where it is the whole body, and kind 4, where it is nested inside the
    // internal component.
    LineStyleStrokePattern pattern{true, false, 4, 1.5, 2.5, 2, {{{true, false, true, false, true}, 1, 2, 3, 4, 5}}};
    switch (kind) {
        case 0: k.body = LineStyleSymbol{1.0, 2.0, true, false, 0x40}; break;
        case 1: k.body = LineStyleCompound{{{0x41, 0.25}, {0x42, 0.5}, {0x43, 0.75}}}; break;
        case 2: k.body = pattern; break;
        case 3: {
            LineStylePoint p;
            p.handle = 0x44;
            p.entries = {{{true, true, false, false, true, false}, {1, 2, 3}, {0.1, 0.2, 0.3}, 9, 0x45}};
            k.body = p;
            break;
        }
        default: k.body = LineStyleInternal{pattern, 1, 2, true, 3}; break;
    }
    // The type is not simply kind + 1: kinds 0 to 3 give 1 to 4, but kind 4 gives 6, since 5 is
    // the type that definitions use.
    o.component_type = std::array<std::int32_t, 5>{1, 2, 3, 4, 6}[kind];
    o.component = k;
    return o;
}

// Writes the body and decodes it under the given class name. The name goes to the decoder alone,
// so a test can pair a body with a name that does not fit it. An empty result means the decoder
// declined the record.
std::optional<LineStyleObject> read_line_style(const LineStyleObject& o, DwgVersion t, std::string_view name) {
    const RecordContext ctx = context_for(t);
    const WrittenBody body = write_with(ctx, o, [](RecordWriteCodec& c, const LineStyleObject& x) { write_body(c, x); });
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec rc(r, ctx);
    return decode_line_style_object(rc, name);
}

}  // namespace

TEST(LineStyles, RoundTripEveryTarget) {
    LineStyleObject def;
    def.name = "ISO dash";
    def.component_type = 5;
    // A definition fills this member and leaves component empty; the components built above do the
    // reverse.
    def.definition = LineStyleDefinitionData{true, 1.0, 2.0, 3, {true, false, true, false}, 0x50};
    for (DwgVersion t : kTargets) {
        SCOPED_TRACE(static_cast<int>(t));
        EXPECT_EQ(read_line_style(def, t, "lsdefinition"), def);  // any letter case
        for (std::uint8_t kind = 0; kind < 5; ++kind) {
            const LineStyleObject c = component(kind);
            // The class name plays no part in choosing the body.
            EXPECT_EQ(read_line_style(c, t, "LSPOINTCOMPONENT"), c) << int(kind);
        }
    }
    EXPECT_EQ(line_style_class_name(component(2)), "LSSTROKEPATTERNCOMPONENT");
    EXPECT_EQ(line_style_class_name(component(4)), "LSINTERNALCOMPONENT");
    // A component of type 5 is declined after its head.
    LineStyleObject odd = component(0);
    // Turns the symbol component into a definition with type 5, then reads it under a component's
    // class name. The same type was accepted above under the definition's name, so here the name
    // decides.
    odd.component.reset();
    odd.definition = LineStyleDefinitionData{};
    odd.component_type = 5;
    EXPECT_FALSE(read_line_style(odd, DwgVersion::AC1018, "LSSYMBOLCOMPONENT").has_value());
}

TEST(Stubs, RoundTripEveryTarget) {
    std::vector<StubObject> stubs;
    // Covers the kinds numbered 0 to 12 by casting the counter. A kind added to the enum beyond
    // that range is not tested until this bound is raised. Kinds without a case below are
    // round-tripped with default fields.
    for (std::uint8_t k = 0; k < 13; ++k) {
        StubObject s;
        s.kind = static_cast<StubKind>(k);
        switch (s.kind) {
            case StubKind::BreakData:
                s.value = 2;
                s.break_entries = {{1, true, 2, 3, 4, {1, 2, 3, 4, 5, 6}, 7}};
                s.handle_1 = 0x30;
                s.handle_2 = 0x31;
                break;
            case StubKind::CellStyleMap: s.cell_styles = {sample_cell_style(), NamedCellStyle{}}; break;
            case StubKind::IdBuffer:
                s.byte_value = 1;
                s.handles = {0x60, 0x61};
                break;
            case StubKind::Index:
                s.value_1 = 2451545;
                s.value_2 = 4000;
                break;
            case StubKind::LayerIndex:
                s.value_1 = 1;
                s.value_2 = 2;
                // The second name holds a non-ASCII letter, so the text must survive the encoding
                // of each target.
                s.layer_entries = {{3, "0", 0x70}, {1, "Wände", 0x71}};
                break;
            case StubKind::TableGeometry:
                s.value_1 = 2;
                s.value_2 = 1;
                // The second cell is all zeros with an empty content list, which checks that an
                // empty inner list does not shift what follows.
                s.cells = {{1, 2.0, 3.0, 0x80, {{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 11}}}, {0, 0, 0, 0, {}}};
                break;
            default: break;
        }
        stubs.push_back(s);
    }
    for (DwgVersion t : kTargets)
        for (const StubObject& s : stubs) {
            StubObject read;
            // The kind has to be set before reading: read_body gets no class name, only the stub
            // it is to fill.
            read.kind = s.kind;
            const RecordContext ctx = context_for(t);
            const WrittenBody body = write_with(ctx, s, [](RecordWriteCodec& c, const StubObject& x) { write_body(c, x); });
            ObjectReader r = reader_over(body, ctx);
            RecordReadCodec rc(r, ctx);
            read_body(rc, read);
            EXPECT_EQ(read, s) << static_cast<int>(s.kind) << " " << static_cast<int>(t);
        }
    EXPECT_EQ(stub_kind_of_name("index"), StubKind::Index);
    EXPECT_EQ(stub_kind_of_name("Index"), StubKind::Index);
    // The lookup ignores letter case but matches whole names, so a longer name that starts with a
    // known one gives no kind.
    EXPECT_FALSE(stub_kind_of_name("INDEXES"));
    EXPECT_FALSE(stub_kind_of_name("OBJECT_PTR"));
    EXPECT_EQ(stub_kind_of_name("LONG_TRANSACTION"), StubKind::LongTransaction);
}

// Every record of the fixtures through the dispatch: the kinds described here
// never end as unknown objects, and cut or damaged records give objects or
// unknown objects, never a crash.
TEST(FixtureObjects, DispatchAndDamagedRecords) {
    const std::set<std::string> described = {
        "DICTIONARY", "ACDBDICTIONARYWDFLT", "DICTIONARYVAR", "LAYOUT", "PLOTSETTINGS", "GROUP", "MLINESTYLE",
        "MLEADERSTYLE", "XRECORD", "ACDBPLACEHOLDER", "IMAGEDEF", "IMAGEDEF_REACTOR", "SCALE", "SORTENTSTABLE",
        "RASTERVARIABLES", "DBCOLOR", "WIPEOUTVARIABLES", "VISUALSTYLE", "MATERIAL", "TABLESTYLE", "CELLSTYLEMAP",
        "TABLEGEOMETRY"};
    std::size_t decoded = 0, damaged = 0;
    for (const FixtureDrawing& d : all_fixtures()) {
        RecordReadContext context{&d.section, nullptr, &d.classes, false};
        for (const FixtureRecord& rec : d.records) {
            if (!described.contains(rec.name)) continue;
            auto framed = read_object_record(d.section, rec.offset);
            ASSERT_TRUE(framed);
            DecodeOutput out;
            out.source_version = d.section.version;
            // The reader is passed without a move, so framed keeps its starting positions for the
            // damaged copies made below.
            read_object(context, CatalogEntry{rec.handle, rec.offset, rec.type, rec.type}, framed->reader, out);
            ASSERT_EQ(out.objects.size(), 1u);
            EXPECT_FALSE(out.objects[0].second.is<UnknownObject>()) << d.file << " " << hex_form(rec.handle) << " " << rec.name;
            ++decoded;
            // The same record cut short and with flipped bytes.
            const std::vector<std::uint8_t> bytes(framed->reader.main.bytes().begin(), framed->reader.main.bytes().end());
            // Limits the copy to the bytes up to the main reader's end, and to those that exist.
            const std::size_t keep = std::min(bytes.size(), framed->reader.main.end());
            // Two damage points per record. With keep = 90 the cuts are 45 and 31: bytes from the
            // cut on are flipped, then half of that tail is dropped, leaving 45 + 22 = 67 and 31 +
            // 29 = 60 bytes.
            for (std::size_t cut : {keep / 2, keep / 3 + 1}) {
                // A copy of the good reader, so the values found while framing stay intact and
                // just the stream bytes are damaged.
                ObjectReader r = framed->reader;
                std::vector<std::uint8_t> b(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
                for (std::size_t i = cut; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(b[i] ^ 0xA5);
                b.resize(cut + (b.size() - cut) / 2);
                const auto shared = share_bytes(b);
                // Points a stream at the damaged buffer while keeping its bit position. Both end
                // and position are clamped to the shorter buffer: with 67 bytes left, a stream
                // that started at bit 600 is placed at bit 536, its end, and has nothing to read.
                auto rebase = [&](BitReader& br) {
                    const std::uint64_t pos = br.position();
                    br = BitReader(shared, std::min(br.end(), b.size()), d.section.version, d.section.encoding);
                    br.set_position(std::min<std::uint64_t>(pos, b.size() * 8));
                };
                rebase(r.main);
                // The string and handle streams are optional; when present they must move to the
                // same buffer, or they would go on reading undamaged bytes.
                if (r.strings) rebase(*r.strings);
                if (r.handles) rebase(*r.handles);
                DecodeOutput o2;
                read_object(context, CatalogEntry{rec.handle, rec.offset, rec.type, rec.type}, r, o2);
                // Damage may change what is decoded but not how much: one record still gives
                // exactly one object.
                EXPECT_EQ(o2.objects.size(), 1u);
                ++damaged;
            }
        }
    }
    // A floor on the decoded count, so the test fails if fixtures go missing or their record names
    // stop matching the set.
    EXPECT_GT(decoded, 3000u);
    EXPECT_GT(damaged, 0u);
}
