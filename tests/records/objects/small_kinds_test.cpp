/*
 * Writes page setups, layouts, styles and small objects for the targets in kTargets, reads them
 * back and compares whole objects. A field that a target does not store must therefore hold the
 * reader's default before the comparison, so expected values are adjusted per version. The
 * remaining tests put chosen values into a record, often by hand through a stream writer, and read
 * them with read_body to pin how unusual codes are mapped. In those, the order of the writes is
 * the record layout, and data and handle references go to separate streams that WrittenBody brings
 * together.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "records/support/record_harness.hpp"
#include "io/dwg/records/objects/layouts.hpp"
#include "io/dwg/records/objects/small_objects.hpp"
#include "io/dwg/records/objects/styles.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

// Paired values such as the margins, paper sides and origin coordinates differ, so two fields
// swapped between writer and reader would fail the comparison. The version-dependent fields are
// left alone here and filled by as_target_holds.
PlotSettingsData sample_page_setup() {
    PlotSettingsData p;
    p.page_setup_name = "Setup A";
    p.printer_name = "DWG To PDF.pc3";
    // 0x8105 sets bits 0, 2, 8 and 15. Bits 8 and 15 land in the residual, so the round trip also
    // shows that bits without a flag of their own are kept.
    p.plot_layout_flags = split_plot_layout_flags(static_cast<std::int16_t>(0x8105));
    p.margin_left = 7.5;
    p.margin_top = 20.0;
    p.paper_width = 297.0;
    p.paper_height = 210.0;
    p.paper_size = "ISO_A4_(297.00_x_210.00_MM)";
    p.plot_origin = {1.5, -2.0};
    p.paper_units = 1;
    p.plot_rotation = 3;
    p.plot_type = 5;
    p.window_min = {2, 5};
    p.window_max = {10, 8};
    p.real_world_units = 1.0;
    p.drawing_units = 40.0;
    p.style_sheet = "monochrome.ctb";
    p.scale_type = 16;
    p.scale_factor = 0.025;
    p.paper_image_origin = {0.5, 0.25};
    return p;
}

// The page setup as a target holds it: the plot-view name only before AC1018,
// the shade-plot fields and plot view from AC1018, the visual style from AC1021.
PlotSettingsData as_target_holds(PlotSettingsData p, DwgVersion t) {
    // Whole objects are compared, so each branch must set what the reader will return, not just
    // what is written. A plot-view name left set for AC1018 would come back empty and fail the
    // test.
    if (t >= DwgVersion::AC1018) {
        p.plot_view_name.clear();
        p.shade_plot_mode = 2;
        p.shade_plot_resolution = 5;
        p.shade_plot_dpi = 600;
        p.plot_view = 0x3A;
    } else {
        // Not stored before AC1018: read back as a later target's defaults.
        p.plot_view_name = "VIEW1";
        p.shade_plot_mode = 0;
        p.shade_plot_resolution = 2;
        p.shade_plot_dpi = 300;
    }
    // For earlier targets the visual style stays at its default, which is what a read without that
    // field leaves.
    if (t >= DwgVersion::AC1021) p.visual_style = 0x44;
    return p;
}

}  // namespace

TEST(PageSetups, RoundTripEveryTarget) {
    for (DwgVersion t : kTargets) {
        SCOPED_TRACE(static_cast<int>(t));
        PlotSettings ps = new_plot_settings("Setup A");
        // This replaces the settings as a whole, including the name given to new_plot_settings, so
        // the sample has to carry the page setup name itself.
        ps.settings = as_target_holds(sample_page_setup(), t);
        EXPECT_EQ(round_trip(ps, t), ps);

        Layout l = new_layout("Layout1");
        // A layout embeds the same plot settings, so the version adjustments made for the page
        // setup apply here too.
        l.settings = ps.settings;
        l.tab_order = 2;
        l.layout_flags = 1;
        l.ucs_origin = {1, 2, 3};
        l.limits_min = {-1, -2};
        l.limits_max = {420, 297};
        l.insertion_base = {4, 5, 6};
        l.elevation = 2.5;
        l.ortho_view_type = 1;
        l.extents_min = {0, 0, 0};
        l.extents_max = {100, 50, 0};
        l.block_record = 0x1E;
        l.last_active_viewport = 0x2F;
        l.base_ucs = 0;
        l.named_ucs = 0x55;
        // The viewport list stays empty for older targets, because a filled one would not compare
        // equal after the read.
        if (t >= DwgVersion::AC1018) l.viewports = {0x2F, 0x30, 0x31};
        EXPECT_EQ(round_trip(l, t), l);
    }
}

// A page setup's codes are held normalised and its window in order; a layout
// holds both as read. Writing the page setup back gives the values read.
TEST(PageSetups, NormalisingKeepsWhatWasRead) {
    // The x values of the window are reversed (10 and 2) while the y values are in order (5 and
    // 8). Ordering works on each axis separately, giving (2, 5) and (10, 8) rather than two
    // swapped corners.
    PlotSettingsData raw = sample_page_setup();
    raw.window_min = {10, 5};
    raw.window_max = {2, 8};
    raw.scale_type = 7;
    raw.plot_type = 9;
    raw.shade_plot_resolution = 7;
    const RecordContext ctx = context_for(DwgVersion::AC1018);
    // The PlotSettingsData overload writes the codes as they stand, which puts unnormalised values
    // into the record. Reading into a PlotSettings below is what normalises them.
    const WrittenBody body = write_with(ctx, raw, [](RecordWriteCodec& c, const PlotSettingsData& p) { write_body(c, p); });
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec rc(r, ctx);
    PlotSettings ps;
    read_body(rc, ps);
    EXPECT_EQ(ps.settings.window_min, (Vector2{2, 5}));
    EXPECT_EQ(ps.settings.window_max, (Vector2{10, 8}));
    EXPECT_EQ(ps.settings.scale_type, 1);
    EXPECT_EQ(ps.settings.plot_type, 4);
    EXPECT_EQ(ps.settings.shade_plot_resolution, 2);
    // Written back unchanged: the bytes read.
    const WrittenBody again = write_with(ctx, ps, [](RecordWriteCodec& c, const PlotSettings& p) { write_body(c, p); });
    // The settings now say scale type 1 while the record said 7. Equal bytes are possible only
    // because the PlotSettings remembers what was read beside its normalised fields.
    EXPECT_EQ(again.data, body.data);
    EXPECT_EQ(again.handles, body.handles);
    // A changed code is written as held.
    ps.settings.scale_type = 20;
    // 20 is a code that normalising keeps, so it survives the second read. It also shows that an
    // edited field takes precedence over the remembered code.
    const PlotSettings changed = round_trip(ps, DwgVersion::AC1018);
    EXPECT_EQ(changed.settings.scale_type, 20);

    // The same bytes are read again from the start with a fresh reader, this time through the
    // overload that does not normalise.
    ObjectReader r2 = reader_over(body, ctx);
    RecordReadCodec rc2(r2, ctx);
    PlotSettingsData as_layout;
    read_body(rc2, as_layout);
    EXPECT_EQ(as_layout.window_min, (Vector2{10, 5}));
    EXPECT_EQ(as_layout.scale_type, 7);

    // Codes outside the accepted range become 1, whether too large (40) or negative (-3). 7 also
    // becomes 1, while 20 passes unchanged.
    EXPECT_EQ(normalize_plot_code(7), 1);
    EXPECT_EQ(normalize_plot_code(20), 20);
    EXPECT_EQ(normalize_plot_code(40), 1);
    EXPECT_EQ(normalize_plot_code(-3), 1);
    // The split loses nothing: residual 0x8100 plus bit 0 (0x1) and bit 2 (0x4) gives 0x8105
    // again.
    const PlotLayoutFlags f = split_plot_layout_flags(static_cast<std::int16_t>(0x8105));
    EXPECT_EQ(f.residual, 0x8100);
    EXPECT_TRUE(f.bits[0]);
    EXPECT_TRUE(f.bits[2]);
    EXPECT_EQ(std::count(f.bits.begin(), f.bits.end(), true), 2);
}

TEST(PageSetups, LayoutNamedModelCarriesTheModelFlag) {
    Layout l = new_layout("Model");
    EXPECT_TRUE(round_trip(l, DwgVersion::AC1018).settings.plot_layout_flags.bits[9]);
    // The name is compared with its exact case, so "MODEL" counts as an ordinary layout name and
    // the flag comes back clear.
    l.name = "MODEL";
    EXPECT_FALSE(round_trip(l, DwgVersion::AC1018).settings.plot_layout_flags.bits[9]);
    // A tab order of 70000 is held by its low 16 bits.
    const RecordContext ctx = context_for(DwgVersion::AC1015);
    MergedStreamWriter w(ctx.family, ctx.version, ctx.encoding);
    RecordWriteCodec c(w, ctx);
    // A layout record starts with its plot settings, followed by the name and the tab order. The
    // hand-written record ends there, so only the tab order is checked. 70000 - 65536 = 4464.
    write_body(c, PlotSettingsData{});
    c.t(std::string("L"));
    c.bl(std::int32_t{70000});
    WrittenBody body;
    body.data = whole_bytes(w.data);
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec rc(r, ctx);
    Layout out;
    read_body(rc, out);
    EXPECT_EQ(out.tab_order, 4464);
}

TEST(Styles, RoundTripEveryTarget) {
    MLineStyle m = new_mline_style("DOUBLE");
    m.description = "two lines";
    m.fill_on = true;
    m.start_round_cap = true;
    m.end_inner_arcs_cap = true;
    m.fill_color = Color::index(3);
    m.start_angle = 1.0;
    // The line type names stay empty because a record holds only an index or a handle. Names are
    // filled in by resolve_mline_style_line_types, which a plain round trip does not call.
    m.elements = {{"", 0.5, Color::by_layer(), 0x7FFF, 0}, {"", -0.5, Color::index(1), 2, 0}};
    Group g;
    g.description = "doors";
    g.selectable = true;
    g.entities = {0x40, 0x41, 0x7FF};
    MultiLeaderStyle s;
    s.content_type = 1;
    s.draw_leader_order = true;
    s.description = "arrows";
    s.leader_line_type_handle = 0x16;
    s.text_style_handle = 0x11;
    s.default_text = "note";
    s.text_left_attachment = 9;
    s.text_top_attachment = 9;
    s.text_bottom_attachment = 9;
    s.attachment_direction = true;
    s.text_extended_to_extents = true;
    for (DwgVersion t : kTargets) {
        SCOPED_TRACE(static_cast<int>(t));
        EXPECT_EQ(round_trip(m, t), m);
        EXPECT_EQ(round_trip(g, t), g);
        // Fields that the target lacks come back as false or 0, so they are reset in a copy and s
        // keeps its values for the later targets.
        MultiLeaderStyle expected = s;
        if (t < DwgVersion::AC1024) {
            expected.attachment_direction = false;
            expected.text_top_attachment = expected.text_bottom_attachment = 0;
        }
        if (t < DwgVersion::AC1027) expected.text_extended_to_extents = false;
        EXPECT_EQ(round_trip(s, t), expected);
    }
    // AC1032 elements name their line type by handle.
    m.elements[1].line_type_handle = 0x15;
    EXPECT_EQ(round_trip(m, DwgVersion::AC1032).elements[1].line_type_handle, 0x15);
}

TEST(Styles, MultilineFlagsAndLineTypes) {
    // The record's bits 0, 1 and 4: display miters, fill on, start square cap.
    const RecordContext ctx = context_for(DwgVersion::AC1018);
    MergedStreamWriter w(ctx.family, ctx.version, ctx.encoding);
    w.data.write_bit_short(0);  // name
    w.data.write_bit_short(0);  // description
    // The word is 0x17. Bits 0, 1 and 4 have fields of their own, while bit 2 has none and must
    // end up in other_flag_bits.
    w.data.write_bit_short(0x13 | 0x4);
    WrittenBody body;
    body.data = whole_bytes(w.data);
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec rc(r, ctx);
    MLineStyle m;
    read_body(rc, m);
    EXPECT_TRUE(m.display_miters);
    EXPECT_TRUE(m.fill_on);
    EXPECT_TRUE(m.start_square_cap);
    EXPECT_FALSE(m.start_inner_arcs_cap);
    EXPECT_EQ(m.other_flag_bits, 0x4);

    RecordLookups lookups;
    // Indexes are zero-based positions in this list, so 2 gives "Continuous". 0x7FFF stands for
    // ByLayer, and 5 (past the end) and -1 fall back to "BYLAYER". The different spelling tells
    // the fallback apart from the real match.
    lookups.line_type_names_in_order = {"ByBlock", "ByLayer", "Continuous"};
    m.elements = {{"", 0, {}, 0x7FFF, 0}, {"", 0, {}, 5, 0}, {"", 0, {}, -1, 0}, {"", 0, {}, 2, 0}};
    resolve_mline_style_line_types(m, DwgVersion::AC1027, lookups);
    EXPECT_EQ(m.elements[0].line_type, "ByLayer");
    EXPECT_EQ(m.elements[1].line_type, "BYLAYER");
    EXPECT_EQ(m.elements[2].line_type, "BYLAYER");
    EXPECT_EQ(m.elements[3].line_type, "Continuous");
    // For AC1032 the handle decides. 0x99 is not in the lookups, so the fallback "BYLAYER" results
    // even though the index is still 0x7FFF, which would have given "ByLayer".
    m.elements[0].line_type_handle = 0x99;
    resolve_mline_style_line_types(m, DwgVersion::AC1032, lookups);
    EXPECT_EQ(m.elements[0].line_type, "BYLAYER");

    Document doc;
    for (const char* name : {"ByBlock", "ByLayer", "Continuous", "DASHED"}) {
        LineType lt;
        lt.name = name;
        // The size is taken before the insertion, so the handles run from 0x14 for ByBlock to 0x17
        // for DASHED, the handle expected below.
        lt.handle = 0x14 + doc.line_types.size();
        ASSERT_TRUE(add_line_type(doc.line_types, lt));
    }
    MLineStyle named;
    named.elements = {{"continuous", 0, {}, 0, 0}, {"ByBlock", 0, {}, 0, 0}, {"Dashed", 0, {}, 0, 0}, {"NONE", 0, {}, 0, 0}};
    // Names match regardless of case. The written index skips ByBlock and ByLayer, so Continuous
    // is 0 and DASHED is 1. ByBlock and the unknown name "NONE" both get 0x7FFF.
    const MLineStyle out = mline_style_for_writing(named, doc);
    EXPECT_EQ(out.elements[0].line_type_index, 0);
    EXPECT_EQ(out.elements[1].line_type_index, 0x7FFF);
    EXPECT_EQ(out.elements[2].line_type_index, 1);
    EXPECT_EQ(out.elements[2].line_type_handle, 0x17u);
    EXPECT_EQ(out.elements[3].line_type_index, 0x7FFF);
}

TEST(Styles, MultileaderCodesMapToTheirRanges) {
    MultiLeaderStyle s;
    // Each code lies outside its field's range, and the replacement depends on the field: 7
    // becomes 2, 11 becomes 1, 5 becomes 0 and 3 becomes 1.
    s.content_type = 7;
    s.text_left_attachment = 11;
    s.text_alignment_type = 5;
    s.leader_line_type = 3;
    const MultiLeaderStyle out = round_trip(s, DwgVersion::AC1018);
    EXPECT_EQ(out.content_type, 2);
    EXPECT_EQ(out.text_left_attachment, 1);
    EXPECT_EQ(out.text_alignment_type, 0);
    EXPECT_EQ(out.leader_line_type, 1);
    // AC1027 writes one more bit than AC1024.
    const auto bits = [&](DwgVersion v) {
        const RecordContext c = context_for(v);
        return write_with(c, s, [](RecordWriteCodec& w, const MultiLeaderStyle& x) { write_body(w, x); }).data_bits;
    };
    // The extra bit is text_extended_to_extents, which is stored from AC1027 on. Only the data
    // stream is counted.
    EXPECT_EQ(bits(DwgVersion::AC1027), bits(DwgVersion::AC1024) + 1);
}

TEST(SmallObjects, RoundTripEveryTarget) {
    ImageDefinition img;
    img.file_path = "C:\\img\\plan.png";
    img.pixel_width = 1024;
    img.pixel_height = 768;
    img.pixel_size = {0.1, 0.1};
    img.is_loaded = true;
    img.resolution_units = 5;
    ImageDefinitionReactor reactor;
    Scale scale = new_scale("1:2", 1.0, 2.0);
    SortEntitiesTable sort;
    sort.block = 0x1F;
    sort.set_sort_handle(0x50, 0x60);
    sort.set_sort_handle(0x51, 0x40);
    RasterVariables raster;
    raster.class_version = 1;
    raster.image_frame = 1;
    raster.image_quality = 1;
    raster.units = 5;
    DbColor book;
    book.color = Color::rgb(12, 200, 7);
    book.color_name = "RAL 6018";
    book.book_name = "RAL CLASSIC";
    DbColor index_color;
    index_color.color = Color::index(5);
    WipeoutVariables wipeout;
    wipeout.display_frame = 1;
    UnderlayDefinition pdf;
    pdf.file_path = "sheet.pdf";
    pdf.name = "2";
    for (DwgVersion t : kTargets) {
        SCOPED_TRACE(static_cast<int>(t));
        EXPECT_EQ(round_trip(img, t), img);
        EXPECT_EQ(round_trip(reactor, t), reactor);
        EXPECT_EQ(round_trip(scale, t), scale);
        EXPECT_EQ(round_trip(sort, t), sort);
        EXPECT_EQ(round_trip(raster, t), raster);
        EXPECT_EQ(round_trip(index_color, t), index_color);
        // Before AC1018 the record holds just a 16-bit colour number, with no room for an RGB
        // value or the two names. The index colour above fits every target.
        if (t >= DwgVersion::AC1018) {
            EXPECT_EQ(round_trip(book, t), book);
        }
        EXPECT_EQ(round_trip(wipeout, t), wipeout);
        EXPECT_EQ(round_trip(pdf, t), pdf);
        EXPECT_EQ(round_trip(PlaceHolder{}, t), PlaceHolder{});
    }
}

TEST(SmallObjects, KnownValues) {
    // The fraction is cut off, not rounded. Negative values and NaN give 0, and values that are
    // too large stop at 4294967295. A plain cast of such values to an unsigned integer would be
    // undefined behaviour in C++.
    EXPECT_EQ(pixel_count(1024.9), 1024u);
    EXPECT_EQ(pixel_count(-3), 0u);
    EXPECT_EQ(pixel_count(5e9), 4294967295u);
    EXPECT_EQ(pixel_count(std::nan("")), 0u);
    // A draw-order table with the pairs (10, 7) and (10, 9) holds one entry.
    const RecordContext ctx = context_for(DwgVersion::AC1018);
    MergedStreamWriter w(ctx.family, ctx.version, ctx.encoding);
    // The count and the sort handles 7 and 9 go to the data stream, the block and then the two
    // entry handles to the handle stream. Pairs are matched by position, and the later pair for
    // handle 10 replaces the earlier one.
    w.data.write_bit_long(2);
    w.data.write_handle_reference(0, 7);
    w.data.write_handle_reference(0, 9);
    w.handles.write_handle_reference(4, 0x1F);
    w.handles.write_handle_reference(4, 10);
    w.handles.write_handle_reference(4, 10);
    WrittenBody body{whole_bytes(w.data), {}, whole_bytes(w.handles)};
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec rc(r, ctx);
    SortEntitiesTable t;
    read_body(rc, t);
    ASSERT_EQ(t.entries.size(), 1u);
    EXPECT_EQ(t.entries[0], (SortEntry{10, 9}));
    EXPECT_EQ(t.block, 0x1Fu);
    // A book colour word with the index flag is an index colour; the other
    // words are read as red, green and blue; AC1015 colour numbers map as
    // colour numbers do.
    const struct {
        DwgVersion v;
        // The full 32 bits are written from AC1018 on. For AC1015 the value is narrowed to 16
        // bits, which the numbers used here fit.
        std::int32_t word;
        Color want;
    } colours[] = {
        {DwgVersion::AC1018, static_cast<std::int32_t>(0xC3000005u), Color::index(5)},
        {DwgVersion::AC1018, static_cast<std::int32_t>(0xC2FF0000u), Color::rgb(255, 0, 0)},
        {DwgVersion::AC1018, static_cast<std::int32_t>(0xC0000000u), Color::by_layer()},
        {DwgVersion::AC1015, -12, Color::index(12)},
        {DwgVersion::AC1015, -300, Color::index(255)},
        {DwgVersion::AC1015, 300, Color::index(7)},
    };
    // The top byte of the word selects the form: 0xC3 takes index 5 from the low byte, 0xC2 takes
    // red 0xFF from the next byte down, and 0xC0 means by layer. In AC1015 a negative number loses
    // its sign and is capped, so -12 gives 12 and -300 gives 255, while a positive 300 falls back
    // to 7.
    for (const auto& k : colours) {
        const RecordContext cc = context_for(k.v);
        MergedStreamWriter cw(cc.family, k.v, cc.encoding);
        if (k.v >= DwgVersion::AC1018) {
            cw.data.write_bit_short(0);
            cw.data.write_bit_long(k.word);
            // With the byte 2, the single text that follows is read as the book name, and the
            // colour name stays empty.
            cw.data.write_raw_char(2);
            cw.data.write_text("BOOK");
        } else {
            cw.data.write_bit_short(static_cast<std::int16_t>(k.word));
        }
        WrittenBody cb{whole_bytes(cw.data), {}, {}};
        ObjectReader cr = reader_over(cb, cc);
        RecordReadCodec crc(cr, cc);
        DbColor out;
        read_body(crc, out);
        EXPECT_EQ(out.color, k.want) << k.word;
        if (k.v >= DwgVersion::AC1018) {
            EXPECT_EQ(out.book_name, "BOOK");
            EXPECT_EQ(out.color_name, "");
        }
    }
}
