// The section loop, HEADER, CLASSES, TABLES, BLOCKS and ENTITIES readers on
// small drawings built in the test.
#include <gtest/gtest.h>

#include <numbers>
#include <set>

#include "dxf/support/dxf_support.hpp"
#include "entities/entity.hpp"
#include "io/dxf/reader/loop/record_codes.hpp"

using namespace tessark;
using dxf_test::ascii;
using dxf_test::drawing;
using dxf_test::read_text;
using Pairs = std::vector<std::pair<int, std::string>>;

namespace {

// Falls back to a new document after a failed read, so the checks that follow still find the
// default tables. The error text is asked for only on failure, since a good result holds none.
Document read_ok(const std::string& text) {
    auto doc = read_text(text);
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().to_string());
    return doc ? std::move(*doc) : new_document();
}

// Collects the entities of one kind in drawing order. The pointers lead into doc, so the document
// has to outlive the list.
template <typename K>
std::vector<const K*> all_of(const Document& doc) {
    std::vector<const K*> out;
    for (const auto& e : doc.entities)
        if (const K* k = e->get_if<K>()) out.push_back(k);
    return out;
}

}  // namespace

TEST(DxfSectionLoop, EndMarkerAndFailsafe) {
    // The section is closed properly and only the EOF record is missing, which alone makes a
    // normal read fail.
    auto missing_eof = read_text(ascii({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {0, "ENDSEC"}}));
    ASSERT_FALSE(missing_eof);
    EXPECT_EQ(missing_eof.error().to_string(), "Parse error: drawing stream ended before the EOF marker");
    EXPECT_FALSE(read_text(""));

    // The second argument turns on failsafe reading: the same text now succeeds, keeps its line
    // and turns the error into a single notification.
    auto kept = read_text(ascii({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {0, "ENDSEC"}}), true);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->notifications.entries.size(), 1u);
    EXPECT_EQ(kept->notifications.entries[0].message, "Drawing stream ended before the EOF marker");
    EXPECT_EQ(all_of<Line>(*kept).size(), 1u);
}

TEST(DxfSectionLoop, ReportAndSkippedSections) {
    DxfReadOptions options;
    options.reader = dxf_test::ascii_reader(drawing({{"HEADER", {}},
                                                     {"CLASSES", {}},
                                                     {"TABLES", {}},
                                                     {"BLOCKS", {}},
                                                     {"ENTITIES", {{0, "POINT"}}},
                                                     {"entities", {{0, "LINE"}}},
                                                     {"THUMBNAILIMAGE", {{90, "3"}, {310, "AABBCC"}}},
                                                     {"OBJECTS", {{0, "DICTIONARY"}, {5, "C"}}}}));
    auto r = read_dxf_sections(std::move(options));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->second.sections_extracted, 4u);
    EXPECT_TRUE(r->second.file_header_read);  // reached the end marker
    EXPECT_EQ(r->second.entity_count, 1u);
    // Section names are compared with letter case, so the line under the lower-case entities is
    // not read. The single notification checked below shows that this section is passed over
    // silently.
    EXPECT_EQ(all_of<Line>(r->first).size(), 0u);
    ASSERT_EQ(r->first.notifications.entries.size(), 1u);
    EXPECT_EQ(r->first.notifications.entries[0].message, "THUMBNAILIMAGE section skipped");
}

TEST(DxfSectionLoop, FailsafeSkipsAFailingSection) {
    // The code 1e on the ninth line is not a number and breaks the first ENTITIES section after
    // its line has been read. The second section shows that reading goes on behind the broken one.
    const std::string text = "0\nSECTION\n2\nENTITIES\n0\nLINE\n0\nPOINT\n1e\nbad\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                             "0\nCIRCLE\n0\nENDSEC\n0\nEOF\n";
    EXPECT_FALSE(read_text(text));
    auto doc = read_text(text, true);
    ASSERT_TRUE(doc);
    // What was read before the failure stays: the line is complete once the next 0 pair arrives,
    // ahead of the bad code.
    EXPECT_EQ(all_of<Line>(*doc).size(), 1u);
    EXPECT_EQ(all_of<Circle>(*doc).size(), 1u);
    ASSERT_FALSE(doc->notifications.entries.empty());
    EXPECT_TRUE(doc->notifications.entries[0].message.starts_with(
        "Error reading ENTITIES section: Parse error: Invalid DXF code at line 9"))
        << doc->notifications.entries[0].message;
}

TEST(DxfClasses, RecordsAndTheirValues) {
    Document doc = read_ok(drawing({{"CLASSES",
                                     {{0, "CLASS"}, {1, "MYCLASS"}, {2, "MyCls"}, {90, "70000"}, {91, "3000000000"},
                                      {280, "0"}, {281, "1"},
                                      {0, "CLASS"}, {2, "NoName"},
                                      {0, "CLASS"}, {1, "MYCLASS"}, {91, "7"}}}}));
    const ClassRecord* c = find_class(doc.classes, "MYCLASS");
    ASSERT_NE(c, nullptr);
    // Proxy flags keep 16 bits, so 70000 wraps to 70000 - 65536 = 4464.
    EXPECT_EQ(c->proxy_flags, 4464);
    EXPECT_EQ(c->instance_count, 7u);  // the second record only updates the count
    // The 281 of 1 marks an entity class and gives 498. With 281 at 0, as in the next test, the id
    // is 499.
    EXPECT_EQ(c->item_class_id, 498);
    EXPECT_EQ(c->app_name, "ObjectDBX Classes");
    EXPECT_EQ(c->class_name, "MyCls");
    // Class numbers start at 500 because lower type numbers belong to the built-in DWG kinds.
    EXPECT_GE(c->class_number, 500);
}

// A class that the document holds by default takes the application name
// and proxy flags the file gives it; pairs the file leaves out keep the
// default row's.
TEST(DxfClasses, DefaultClassesTakeTheFilesRow) {
    Document doc = read_ok(drawing({{"CLASSES",
                                     {{0, "CLASS"}, {1, "TABLECONTENT"}, {2, "AcDbTableContent"},
                                      {3, "Some Application"}, {90, "1153"}, {91, "4"}, {280, "0"}, {281, "0"},
                                      {0, "CLASS"}, {1, "DBCOLOR"}, {2, "AcDbColor"}, {91, "2"}}}}));
    const ClassRecord* content = find_class(doc.classes, "TABLECONTENT");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->proxy_flags, 1153);
    EXPECT_EQ(content->app_name, "Some Application");
    EXPECT_EQ(content->instance_count, 4u);
    EXPECT_EQ(content->item_class_id, 499);
    const ClassRecord* color = find_class(doc.classes, "DBCOLOR");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->proxy_flags, 1025);  // no flags in the file: the default row's
    EXPECT_EQ(color->app_name, "ObjectDBX Classes");
    EXPECT_EQ(color->instance_count, 2u);
}

TEST(DxfHeader, VariablesByClass) {
    // Mixes good values with ones of the wrong range, type or length, all in one section, so a bad
    // variable must also leave the ones after it readable. The order counts: LIMMIN is cut short
    // directly before LIMMAX, and DIMFIT stands before DIMATFIT.
    Document doc = read_ok(drawing({{"HEADER",
                                     {{9, "$ACADVER"}, {1, "AC1015"},
                                      {9, "$DWGCODEPAGE"}, {3, "ANSI_1251"},
                                      {9, "$DIMASO"}, {70, "2"},
                                      {9, "$LWDISPLAY"}, {290, "1"},
                                      {9, "$LUNITS"}, {70, "70000"},
                                      {9, "$OSMODE"}, {90, "70000"},
                                      {9, "$LTSCALE"}, {40, "abc"},
                                      {9, "$SKTOLERANCE"}, {40, "2.5"},
                                      {9, "$SKPOLY"}, {70, "-3"},
                                      {9, "$DIMDSEP"}, {70, "300"},
                                      {9, "$HANDSEED"}, {5, "+2a"},
                                      {9, "$EXTMIN"}, {10, "1"}, {20, "2"},
                                      {9, "$EXTMAX"}, {30, "3"}, {20, "2"}, {10, "1"},
                                      {9, "$LIMMIN"}, {10, "1"},
                                      {9, "$LIMMAX"}, {10, "5"}, {20, "6"},
                                      {9, "$UNKNOWN"}, {70, "5"}, {10, "1.0"},
                                      {9, "$DIMFIT"}, {70, "3"},
                                      {9, "$DIMATFIT"}, {70, "4"},
                                      {9, "$CECOLOR"}, {62, "300"},
                                      {9, "$TEXTSIZE"}, {40, "     0.25"},
                                      {9, "$MENU"}, {1, "acad"}}},
                                    {"ENTITIES", {{0, "TEXT"}, {1, "caf\xE9"}}}}));
    const HeaderVariables& h = doc.header;
    EXPECT_EQ(doc.version, DwgVersion::AC1015);
    EXPECT_EQ(h.DWGCODEPAGE, "ANSI_1251");
    // The flag accepts only 0 and 1, so the 2 in the file does not show up as a set flag.
    EXPECT_EQ(h.DIMASO, 0);
    EXPECT_EQ(h.LWDISPLAY, 1);
    // 70000 does not fit a 16-bit variable and is not wrapped as the class flags are, which would
    // give 4464. OSMODE below comes under code 90 and takes the same number whole.
    EXPECT_EQ(h.LUNITS, 2);
    EXPECT_EQ(h.OSMODE, 70000);
    EXPECT_EQ(h.LTSCALE, 1.0);
    EXPECT_EQ(h.SKTOLERANCE, 1.0);
    EXPECT_EQ(h.SKPOLY, 0);
    // 300 is 256 + 44, and 44 is the code of the comma expected here.
    EXPECT_EQ(h.DIMDSEP, U',');
    EXPECT_EQ(h.EXTMIN.x, 1.0);
    EXPECT_EQ(h.EXTMIN.y, 2.0);
    // The file gives no 30 for this point, so z keeps its start value. The missing pair does not
    // swallow the next variable's name either, as EXTMAX is read in full.
    EXPECT_EQ(h.EXTMIN.z, 1e20);
    // The coordinates come in the order z, y, x, so they have to be assigned by code and not by
    // position.
    EXPECT_EQ(h.EXTMAX, (Vector3{1, 2, 3}));
    EXPECT_EQ(h.LIMMIN.x, 1.0);
    EXPECT_EQ(h.LIMMAX, (Vector2{}));  // its name pair was taken as the minimum's second pair
    // The file gives DIMFIT 3 and then DIMATFIT 4, and the value under the newer name is the one
    // that remains.
    EXPECT_EQ(h.DIMATFIT, 4);
    // 300 is no valid colour index and becomes 7.
    EXPECT_EQ(h.CECOLOR, Color::index(7));
    EXPECT_EQ(h.TEXTSIZE, 0.25);
    EXPECT_EQ(h.MENU, "acad");
    // Texts after the code page are decoded with it.
    auto texts = all_of<Text>(doc);
    ASSERT_EQ(texts.size(), 1u);
    // In code page 1251 the byte E9 is a Cyrillic letter, whose UTF-8 form is D0 B9. Reading it as
    // Latin-1 would give C3 A9 instead.
    EXPECT_EQ(texts[0]->value, "caf\xD0\xB9");
    // The handle seed passes every handle in use.
    EXPECT_GE(h.HANDSEED, 0x2Au);
}

TEST(DxfHeader, CodePageFromAc1021IsUtf8) {
    // Drawings from AC1021 on store text as UTF-8 whatever the code page variable says. The two
    // bytes must pass unchanged; decoding them as 1251 would turn them into two Cyrillic-page
    // characters.
    Document doc = read_ok(drawing({{"HEADER", {{9, "$ACADVER"}, {1, "AC1021"}, {9, "$DWGCODEPAGE"}, {3, "ANSI_1251"}}},
                                    {"ENTITIES", {{0, "TEXT"}, {1, "\xC3\xA9"}}}}));
    EXPECT_EQ(all_of<Text>(doc)[0]->value, "\xC3\xA9");
    // Version names are compared with letter case, so the lower-case name gives Unknown even
    // though AC1018 exists.
    Document lower = read_ok(drawing({{"HEADER", {{9, "$ACADVER"}, {1, "ac1018"}}}}));
    EXPECT_EQ(lower.version, DwgVersion::Unknown);
}

// The current line weight is held as the DWG header's line-weight index.
TEST(DxfHeader, CurrentLineWeightAsTheDwgIndex) {
    // Plain weights are hundredths of a millimetre and turn into their place in the list of
    // standard weights: 25 is entry 7 and 211 is entry 23. The special values -1, -2 and -3 follow
    // at 29 to 31, and text that is no number gives -1.
    const std::pair<const char*, std::int16_t> cases[] = {
        {"-1", 29}, {"-2", 30}, {"-3", 31}, {"0", 0}, {"25", 7}, {"211", 23}, {"x", -1}};
    for (const auto& [text, index] : cases) {
        Document doc = read_ok(drawing({{"HEADER", {{9, "$CELWEIGHT"}, {370, text}}}}));
        EXPECT_EQ(doc.header.CELWEIGHT, index) << text;
    }
}

// A DIMSTYLE record leaves out an empty suffix and an unset separate-arrow
// flag; what it gives is taken.
TEST(DxfTables, DimStyleStartsWithoutSuffixAndSeparateArrows) {
    // The first style gives neither code 3 nor 173, so it shows the start values. The second gives
    // both, which shows that the reader does take them when present.
    Document doc = read_ok(drawing({{"TABLES",
                                     {{0, "TABLE"}, {2, "DIMSTYLE"},
                                      {0, "DIMSTYLE"}, {2, "Plain"}, {41, "2.5"},
                                      {0, "DIMSTYLE"}, {2, "Marked"}, {3, "<> mm"}, {173, "1"},
                                      {0, "ENDTAB"}}}}));
    const DimStyle* plain = doc.dim_styles.get("Plain");
    const DimStyle* marked = doc.dim_styles.get("Marked");
    ASSERT_TRUE(plain && marked);
    EXPECT_EQ(plain->DIMPOST, "");
    EXPECT_FALSE(plain->DIMSAH);
    EXPECT_EQ(plain->DIMASZ, 2.5);
    EXPECT_EQ(marked->DIMPOST, "<> mm");
    EXPECT_TRUE(marked->DIMSAH);
}

TEST(DxfTables, LayersLineTypesStyles) {
    // Each table carries its own edge cases: layer names that differ only in case, a line type
    // announcing far more elements than it has, styles without a name, and a table whose type is
    // written in lower case.
    Document doc = read_ok(drawing(
        {{"TABLES",
          {{0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {70, "2"},
           {0, "LAYER"}, {2, "0"}, {62, "-5"}, {420, "16711680"},
           {0, "LAYER"}, {2, "Walls"}, {5, " 1A"}, {70, "5"}, {370, "25"},
           {1001, "AcCmTransparency"}, {1071, std::to_string(0x02000000 + 102)},
           {0, "LAYER"}, {2, "WALLS"}, {290, "0"},
           {0, "ENDTAB"},
           {0, "TABLE"}, {2, "LTYPE"},
           {0, "LTYPE"}, {2, "GAS"}, {73, "999999"}, {49, "0.5"}, {74, "2"}, {75, "3"}, {9, "GAS"}, {340, "11"},
           {46, "0.1"}, {50, "90"}, {44, "-0.1"}, {49, "0.25"}, {44, "7"}, {74, "6"},
           {0, "ENDTAB"},
           {0, "TABLE"}, {2, "STYLE"},
           {0, "STYLE"}, {2, ""}, {5, "40"}, {70, "1"}, {3, "ltypeshp.shx"},
           {0, "STYLE"}, {2, ""}, {5, "41"}, {70, "1"}, {3, "other.shx"},
           {0, "STYLE"}, {50, "15"}, {1001, "AcadAnnotative"}, {1000, "AnnotativeData"}, {1002, "{"}, {1070, "1"},
           {1070, "1"}, {1002, "}"},
           {0, "ENDTAB"},
           {0, "TABLE"}, {2, "layer"}, {0, "LAYER"}, {2, "Ignored"}, {0, "ENDTAB"}}}}));
    // Walls and WALLS are one layer, and the lower-case layer table is ignored, so only 0 and
    // WALLS remain.
    ASSERT_EQ(doc.layers.size(), 2u);
    const Layer& zero = doc.layers.entries.begin()->second;
    EXPECT_EQ(zero.name, "0");
    // A negative colour number means that the layer is off. Its true colour 16711680, which is
    // FF0000 in hex, wins over index 5.
    EXPECT_TRUE(zero.off);
    EXPECT_EQ(zero.color, Color::rgb(255, 0, 0));
    const Layer* walls = doc.layers.get("walls");
    ASSERT_NE(walls, nullptr);
    // The later record replaces the earlier one, including the spelling of its name, while the
    // lookup works in any letter case.
    EXPECT_EQ(walls->name, "WALLS");
    EXPECT_FALSE(walls->plotted);
    // The handle comes from the 5 pair of the TABLE record, ahead of its first layer, and is
    // copied to the header.
    EXPECT_EQ(doc.layers.control_handle, 2u);
    EXPECT_EQ(doc.header.layer_control_handle, 2u);

    const LineType* gas = doc.line_types.get("GAS");
    ASSERT_NE(gas, nullptr);
    // The count under 73 says 999999, but each 49 opens an element and there are two of them, so
    // the count must not size anything.
    ASSERT_EQ(gas->elements.size(), 2u);
    const LineTypeElement& e = gas->elements[0];
    EXPECT_EQ(e.length, 0.5);
    EXPECT_EQ(e.kind, LineTypeElement::Kind::Text);
    EXPECT_EQ(e.text, "GAS");
    EXPECT_EQ(e.style, 0x11u);
    EXPECT_EQ(e.scale, 0.1);
    EXPECT_DOUBLE_EQ(e.rotation, std::numbers::pi / 2);
    EXPECT_EQ(e.offset_x, -0.1);
    EXPECT_EQ(gas->elements[1].kind, LineTypeElement::Kind::Shape);  // 74 = 6: the shape flag wins
    EXPECT_EQ(gas->elements[1].offset_x, 0.0);                         // 44 before any 74 is ignored

    // Shape files without names keep entries of their own.
    std::set<Handle> shape_handles;
    for (const auto& [key, style] : doc.text_styles.entries)
        if (style.is_shape_file) shape_handles.insert(style.handle);
    EXPECT_EQ(shape_handles, (std::set<Handle>{0x40, 0x41}));
    // The last STYLE record has no name pair and is taken as Standard. It also becomes annotative
    // through its AcadAnnotative extended data.
    const TextStyle* standard = doc.text_styles.get("Standard");
    ASSERT_NE(standard, nullptr);
    EXPECT_DOUBLE_EQ(standard->oblique_angle, 15 * 0.017453292519943295);  // radians, as the model keeps them
    EXPECT_TRUE(standard->annotative);
}

TEST(DxfTables, LayerTransparencyAndHandleText) {
    Document doc = read_ok(drawing({{"TABLES",
                                     {{0, "TABLE"}, {2, "LAYER"},
                                      {0, "LAYER"}, {2, "T"}, {1001, "AcCmTransparency"},
                                      {1071, std::to_string(0x02000000 + 102)},
                                      {0, "LAYER"}, {2, "U"}, {1001, "AcCmTransparency"}, {1071, "0"},
                                      {0, "ENDTAB"}}}}));
    // The low byte of the value is an opacity: 102 gives a transparency of 255 - 102 = 153. A
    // value of 0 lacks the 0x02000000 mark and means opaque, where plain subtraction would give
    // 255.
    EXPECT_EQ(doc.layers.get("T")->transparency, 153);
    EXPECT_EQ(doc.layers.get("U")->transparency, 0);
}

TEST(DxfTables, ViewportsViewsUcsDimstylesBlockRecords) {
    Document doc = read_ok(drawing(
        {{"TABLES",
          {{0, "TABLE"}, {2, "VPORT"},
           {0, "VPORT"}, {2, "*Active"}, {5, "29"}, {10, "0.25"}, {51, "90"}, {281, "7"}, {63, "5"}, {421, "65280"},
           {74, "0"},
           {0, "VPORT"}, {2, "*Active"}, {5, "2A"},
           {0, "VPORT"}, {2, "*Active"}, {5, "2B"},
           {0, "ENDTAB"},
           {0, "TABLE"}, {2, "VIEW"},
           {0, "VIEW"}, {11, "0.5"}, {21, "0.5"}, {50, "180"}, {71, "9"},
           {0, "ENDTAB"},
           {0, "TABLE"}, {2, "UCS"},
           {0, "UCS"}, {2, "Front"}, {10, "1"}, {30, "3"},
           {0, "UCS"}, {2, "FRONT"}, {10, "1"}, {20, "2"}, {70, "48"},
           {0, "ENDTAB"},
           {0, "TABLE"}, {2, "DIMSTYLE"},
           {0, "DIMSTYLE"}, {2, "Standard"}, {5, "1A"}, {105, "2B"}, {70, "16"}, {70, "5"}, {40, "abc"},
           {176, "256"}, {294, "1"},
           {0, "ENDTAB"},
           {0, "TABLE"}, {2, "BLOCK_RECORD"},
           {0, "BLOCK_RECORD"}, {2, "*Model_Space"}, {5, "1F"}, {340, "22"}, {280, "0"},
           {0, "BLOCK_RECORD"}, {2, "Part"}, {5, "80"},
           {0, "ENDTAB"}}}}));
    // Several viewports may share the name *Active in a tiled screen, so they are kept as separate
    // entries and do not replace one another as layers do.
    ASSERT_EQ(doc.vports.size(), 3u);
    const VPort& first = doc.vports.entries.begin()->second;
    EXPECT_EQ(first.lower_left.x, 0.25);
    EXPECT_EQ(first.lower_left.y, 0.0);
    EXPECT_DOUBLE_EQ(first.view_twist, std::numbers::pi / 2);
    // 7 lies outside the render modes 0 to 6, so the mode is 0.
    EXPECT_EQ(first.render_mode, 0);
    // The true colour 65280 is 00FF00 in hex and wins over the index 5 under code 63.
    EXPECT_EQ(first.ambient_color, Color::rgb(0, 255, 0));
    EXPECT_FALSE(first.ucs_icon_on);
    for (const auto& [key, vp] : doc.vports.entries) EXPECT_EQ(vp.name, "*Active");

    // The VIEW record has no name pair, so it is stored as *Active.
    const View* v = doc.views.get("*Active");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->view_direction, (Vector3{0.5, 0.5, 0.0}));
    EXPECT_DOUBLE_EQ(v->view_twist, std::numbers::pi);
    // 9 is 8 + 1: bit 1 turns perspective on, and bit 2, front clipping, is not set.
    EXPECT_TRUE(v->perspective);
    EXPECT_FALSE(v->front_clipping);

    ASSERT_EQ(doc.ucss.size(), 1u);
    const Ucs* u = doc.ucss.get("FRONT");
    // The second record replaces the first as a whole. Its origin has no z, so z is 0 and not the
    // 3 that the first record gave.
    EXPECT_EQ(u->origin, (Vector3{1, 2, 0}));
    // The flags value 48 is 32 + 16, the bits for resolved and dependent external references.
    EXPECT_TRUE(u->flags.xref_dependent);
    EXPECT_TRUE(u->flags.xref_resolved);

    const DimStyle* d = doc.dim_styles.get("Standard");
    // In a DIMSTYLE record code 5 names the arrow block, so 1A stays a text, and the record's own
    // handle comes under 105.
    EXPECT_EQ(d->DIMBLK_name, "1A");
    EXPECT_EQ(d->handle, 0x2Bu);
    EXPECT_TRUE(d->flags.xref_dependent);
    // Code 70 occurs twice: the first, 16, holds the table flags and the second, 5, is the fill
    // colour. Only their order tells them apart.
    EXPECT_EQ(d->DIMTFILLCLR, 5);
    EXPECT_EQ(d->DIMSCALE, 1.0);
    EXPECT_EQ(d->DIMCLRD, 256);
    EXPECT_TRUE(d->DIMTXTDIRECTION);

    const BlockRecord* model = doc.block_records.get("*Model_Space");
    EXPECT_EQ(model->handle, 0x1Fu);
    // The file's 340 names a layout of its OBJECTS section, which is not
    // read: the record names the document's model layout instead.
    ASSERT_TRUE(doc.objects.contains(model->layout_handle));
    // Checks the link in both directions: the record names the layout, and the layout names the
    // record by the handle the file gave it.
    EXPECT_EQ(doc.objects.at(model->layout_handle).get_if<Layout>()->block_record, 0x1Fu);
    EXPECT_TRUE(model->explodable);
    EXPECT_EQ(doc.header.model_space_block_handle, 0x1Fu);
    EXPECT_EQ(doc.block_records.get("Part")->handle, 0x80u);
}

TEST(DxfBlocks, DefinitionsWithBasePointsAndEntities) {
    // The block holds six inner records besides its own begin and end. The SEQEND without a parent
    // adds nothing, and the second line has no handle, so the reader has to give it one.
    Document doc = read_ok(drawing(
        {{"BLOCKS",
          {{0, "BLOCK"}, {2, "B"}, {3, "A"}, {70, "7"}, {10, "5"}, {20, "6"}, {30, "7"}, {5, "90"},
           {0, "LINE"}, {5, "2A"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
           {0, "LINE"},
           {0, "SEQEND"},
           {0, "LIGHT"}, {1, "l"},
           {0, "NOSUCHKIND"}, {1, "x"},
           {0, "ENDBLK"}, {5, "91"},
           {0, "BLOCK"}, {2, "*Paper_Space"}, {0, "CIRCLE"}, {0, "ENDBLK"}}},
         {"ENTITIES", {{0, "INSERT"}, {2, "B"}, {10, "1"}, {20, "1"}}}}));
    const BlockRecord* b = doc.block_records.get("B");
    ASSERT_NE(b, nullptr);
    // Code 3 repeats a name in a BLOCK record, but it is code 2 that decides, so the block is
    // found as B.
    EXPECT_EQ(b->base_point, (Vector3{5, 6, 7}));
    // The flags value 7 is 1 + 2 + 4: anonymous, with attributes, external reference. The overlay
    // bit, 8, is not set.
    EXPECT_TRUE(b->anonymous && b->has_attributes && b->is_xref);
    EXPECT_FALSE(b->is_xref_overlaid);
    EXPECT_EQ(b->block_entity_handle, 0x90u);
    EXPECT_EQ(b->end_block_handle, 0x91u);
    // Two lines, the light and the unknown record make four; the handles keep the order of the
    // file.
    ASSERT_EQ(b->entities.size(), 4u);
    EXPECT_EQ(b->entities[0], 0x2Au);
    EXPECT_NE(b->entities[1], 0u);
    // A light inside a block is read as in ENTITIES; a record without a
    // reader is kept as an unknown entity.
    const EntityType* light = get_entity(doc, b->entities[2]);
    ASSERT_NE(light, nullptr);
    ASSERT_TRUE(light->is<Light>());
    EXPECT_EQ(light->get_if<Light>()->name, "l");
    const EntityType* unknown = get_entity(doc, b->entities[3]);
    ASSERT_NE(unknown, nullptr);
    ASSERT_TRUE(unknown->is<UnknownEntity>());
    EXPECT_EQ(unknown->get_if<UnknownEntity>()->name, "NOSUCHKIND");
    EXPECT_TRUE(doc.notifications.entries.empty());  // no notification inside blocks
    EXPECT_EQ(doc.block_records.get("*Paper_Space")->entities.size(), 1u);
}

TEST(DxfEntities, CommonCodesAndColours) {
    Pairs body;
    // Positive and negative numbers out of range differ: 300 becomes index 7, while -300 is made
    // positive and limited to 255. A number beyond 16 bits, such as 70000, gives by layer.
    const std::pair<const char*, Color> colours[] = {
        {"0", Color::by_block()}, {"256", Color::by_layer()}, {"257", Color::none()}, {"7", Color::index(7)},
        {"300", Color::index(7)}, {"-5", Color::index(5)}, {"-300", Color::index(255)}, {"70000", Color::by_layer()},
    };
    // Makes one point per colour in list order, so the same index finds a point and its expected
    // colour below.
    for (const auto& [number, colour] : colours) {
        body.push_back({0, "POINT"});
        body.push_back({62, number});
    }
    // Bad values stand beside good ones: a reactor that is no handle, a group of another name, and
    // a second 5 that is not hex. Of the extended data, the 40000 exceeds a 16-bit integer and the
    // first point is cut off by the next 1010.
    body.insert(body.end(), {{0, "LINE"}, {8, "L1"}, {370, "-3"}, {210, "0"}, {220, "1"}, {6, "DASHED"},
                             {102, "{ACAD_REACTORS"}, {330, "1A"}, {330, "G1"}, {330, "2B"}, {102, "}"},
                             {102, "{OTHER"}, {1, "x"}, {102, "}"},
                             {440, std::to_string(0x2000000 + 229)}, {5, "1F"}, {5, "xyz"},
                             {1001, "APP"}, {1004, "0A1g2B3"}, {1005, " 1F"}, {1005, "1F"}, {1070, "40000"},
                             {1010, "1"}, {1020, "2"}, {1010, "3"}, {1020, "4"}, {1030, "5"}});
    Document doc = read_ok(drawing({{"ENTITIES", body}}));
    auto pts = all_of<Point>(doc);
    ASSERT_EQ(pts.size(), std::size(colours));
    for (std::size_t i = 0; i < pts.size(); ++i) EXPECT_EQ(pts[i]->common.color, colours[i].second) << colours[i].first;
    auto lines = all_of<Line>(doc);
    ASSERT_EQ(lines.size(), 1u);
    const Line& l = *lines[0];
    EXPECT_EQ(l.common.layer, "L1");
    EXPECT_EQ(l.common.line_weight, LineWeight::default_weight());
    // Only 210 and 220 are given, and the missing z counts as 0, not as the 1 of the usual normal
    // (0, 0, 1).
    EXPECT_EQ(l.normal, (Vector3{0, 1, 0}));
    EXPECT_EQ(l.common.line_type, "DASHED");
    EXPECT_EQ(l.common.reactors, (std::vector<Handle>{0x1A, 0x2B}));
    // The low byte 229 is the opacity, so the transparency is 255 - 229 = 26.
    EXPECT_EQ(l.common.transparency, 26);
    EXPECT_EQ(l.common.handle, 0x1Fu);
    ASSERT_EQ(l.common.xdata().size(), 1u);
    const auto& items = l.common.xdata()[0].values;
    // Bytes, one handle and one complete point remain. One of the two 1005 pairs, the oversized
    // integer and the unfinished point leave no value.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(*items[0].as_bytes(), (std::vector<std::uint8_t>{0x0A, 0x2B, 0x03}));
    EXPECT_EQ(*items[1].as_handle(), 0x1Fu);
    EXPECT_EQ(*items[2].as_point(), (Vector3{3, 4, 5}));
    std::vector<std::uint8_t> hex;
    // This helper drops a single digit at the end, whereas extended data above turns the last 3
    // into the byte 03. Both skip 1g, so the two readings must not be merged into one.
    append_hex_bytes(hex, "0A1g2B3");
    EXPECT_EQ(hex, (std::vector<std::uint8_t>{0x0A, 0x2B}));
}

TEST(DxfEntities, KindsAndTheirRules) {
    // Each record breaks or stretches one rule of its kind, so one drawing covers many kinds. The
    // checks below follow the order of the records.
    Document doc = read_ok(drawing(
        {{"ENTITIES",
          {{0, "ARC"}, {50, "90"}, {51, "180"},
           {0, "CIRCLE"}, {10, "1"}, {40, "abc"},
           {0, "ELLIPSE"}, {40, "2.5"},
           {0, "TRACE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"},
           {0, "3DFACE"}, {70, "21"}, {13, "5"}, {420, "255"}, {62, "1"},
           {0, "TEXT"}, {50, "90"}, {72, "6"}, {73, "3"}, {11, "5"},
           {0, "MTEXT"}, {3, "ab"}, {1, "cd"}, {50, "30"}, {11, "0"}, {21, "1"}, {75, "2"}, {76, "2"}, {50, "3.0"},
           {50, "4.0"}, {50, "5.0"}, {46, "0"}, {421, "16711680"},
           {0, "LWPOLYLINE"}, {90, "5"}, {40, "1.0"}, {10, "1"}, {20, "2"}, {42, "0.5"}, {10, "3"}, {20, "4"},
           {70, "129"},
           {0, "XLINE"}, {11, "3"}, {21, "4"},
           {0, "WALL"}, {5, "3A"}, {100, "AcDbEntity"}, {5, "3B"}, {100, "AecDbWall"}, {5, "3C"}, {62, "3.5"},
           {0, "line"}, {10, "1"},
           {0, "SEQEND"}}}}));
    const Arc& arc = *all_of<Arc>(doc).at(0);
    EXPECT_DOUBLE_EQ(arc.start_angle, 1.5707963267948966);
    EXPECT_DOUBLE_EQ(arc.end_angle, 3.141592653589793);
    const Circle& circle = *all_of<Circle>(doc).at(0);
    // The radius is no number and keeps its start value 1. The centre has an x but no y and stays
    // at the origin.
    EXPECT_EQ(circle.radius, 1.0);
    EXPECT_EQ(circle.center, (Vector3{}));
    // Without parameter pairs the ellipse is a full one, ending at two pi.
    EXPECT_EQ(all_of<Ellipse>(doc).at(0)->end_parameter, 6.283185307179586);
    const Solid& trace = *all_of<Solid>(doc).at(0);
    EXPECT_TRUE(trace.is_trace);
    // The trace gives three corners, and the fourth then takes the place of the third, which makes
    // it a triangle.
    EXPECT_EQ(trace.fourth_corner, (Vector3{0, 1, 0}));
    const Face3D& face = *all_of<Face3D>(doc).at(0);
    // Only the four edge bits count: 21 is 16 + 4 + 1, which leaves 5.
    EXPECT_EQ(face.invisible_edges, 5);
    EXPECT_EQ(face.fourth_corner, face.third_corner);
    // The true colour 255 is pure blue and holds even though the index 1 comes after it.
    EXPECT_EQ(face.common.color, Color::rgb(0, 0, 255));
    const Text& text = *all_of<Text>(doc).at(0);
    EXPECT_DOUBLE_EQ(text.rotation, 1.5707963267948966);
    // 6 is outside the horizontal alignments and becomes 0, while the vertical 3 is valid and
    // kept.
    EXPECT_EQ(text.horizontal_alignment, 0);
    EXPECT_EQ(text.vertical_alignment, 3);
    // A lone 11 without its 21 makes no alignment point.
    EXPECT_FALSE(text.alignment_point);
    const MText& mtext = *all_of<MText>(doc).at(0);
    // Long text comes in chunks under code 3 with the last one under code 1, and they are joined
    // in order.
    EXPECT_EQ(mtext.contents, "abcd");
    // The direction (0, 1), given after the 30 degrees, replaces the angle and makes it a right
    // angle.
    EXPECT_DOUBLE_EQ(mtext.rotation, std::numbers::pi / 2);
    // After the column pairs 75 and 76, code 50 no longer means rotation but a column height. The
    // 76 announces two columns, so the third height, 5.0, is dropped.
    EXPECT_EQ(mtext.column_heights, (std::vector<double>{3.0, 4.0}));
    EXPECT_FALSE(mtext.defined_height);
    EXPECT_EQ(mtext.background_color, Color::rgb(255, 0, 0));
    const LwPolyline& lw = *all_of<LwPolyline>(doc).at(0);
    // Each 10 opens a vertex, so there are two, whatever the 5 under code 90 says.
    ASSERT_EQ(lw.vertices.size(), 2u);
    EXPECT_EQ(lw.vertices[0].bulge, 0.5);
    // The width came before the first vertex, so there was nothing to attach it to.
    EXPECT_EQ(lw.vertices[0].start_width, 0.0);
    // 129 is 128 + 1, the bits for a continuous line type pattern and for closed.
    EXPECT_TRUE(lw.closed && lw.plinegen);
    const XLine& xl = *all_of<XLine>(doc).at(0);
    // The direction is stored with length one: (3, 4) has length 5 and becomes (0.6, 0.8).
    EXPECT_NEAR(xl.direction.x, 0.6, 1e-15);
    EXPECT_NEAR(xl.direction.y, 0.8, 1e-15);
    const ExtendedEntity& wall = *all_of<ExtendedEntity>(doc).at(0);
    // The subclass marker decides what a 5 means. The one under AcDbEntity is the handle,
    // replacing the 3A before it, and the one under the wall's own subclass is kept as data of the
    // record.
    EXPECT_EQ(wall.common.handle, 0x3Bu);
    // 3.5 is no whole number, so it sets no colour, and it is not among the kept pairs either.
    EXPECT_EQ(wall.common.color, Color::by_layer());
    const auto& w = std::get<WrappedRecord>(wall.data.value);
    EXPECT_EQ(w.class_name, "PtDbWall");
    ASSERT_EQ(w.kept_pairs.size(), 1u);
    EXPECT_EQ(w.kept_pairs[0].code, 5);
    const UnknownEntity& lower = *all_of<UnknownEntity>(doc).at(0);
    // Entity names are compared with letter case, so line is no LINE. Its pairs are kept unread,
    // and it is the only record here that causes a notification.
    EXPECT_EQ(lower.name, "line");
    ASSERT_TRUE(lower.raw_pairs);
    EXPECT_EQ(lower.raw_pairs->at(0), (std::pair<std::int32_t, std::string>{10, "1"}));
    ASSERT_EQ(doc.notifications.entries.size(), 1u);
    EXPECT_EQ(doc.notifications.entries[0].message, "Entity not supported, read as UnknownEntity: line");
}

TEST(DxfEntities, PolylinesAndInserts) {
    // The flags under 70 choose the kind that a POLYLINE becomes: 8 gives a 3D polyline, 64 a
    // polyface mesh, and 0 or 1 a 2D polyline. Its vertices are separate records up to SEQEND.
    Document doc = read_ok(drawing(
        {{"ENTITIES",
          {{0, "POLYLINE"}, {70, "0"}, {40, "2.0"}, {66, "1"},
           {0, "VERTEX"}, {10, "1"}, {20, "1"}, {40, "0.5"}, {8, "V"},
           {0, "VERTEX"}, {10, "2"}, {20, "2"},
           {0, "SEQEND"}, {8, "0"},
           {0, "POLYLINE"}, {70, "8"}, {0, "VERTEX"}, {70, "32"}, {8, "WALLS"}, {5, "2F"}, {0, "SEQEND"},
           {0, "POLYLINE"}, {70, "64"},
           {0, "VERTEX"}, {70, "192"}, {0, "VERTEX"}, {70, "192"}, {0, "VERTEX"}, {70, "192"},
           {0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "3"}, {0, "SEQEND"},
           {0, "POLYLINE"}, {70, "1"},
           {0, "INSERT"}, {2, "B1"}, {41, "0"}, {42, "-0.0000000000001"}, {70, "-3"}, {66, "1"},
           {0, "ATTRIB"}, {2, "T1"}, {280, "0"}, {280, "1"}, {0, "attrib"}, {2, "T2"}, {0, "SEQEND"},
           {0, "INSERT"}, {66, "1"},
           {0, "LINE"}}}}));
    auto p2 = all_of<Polyline2D>(doc);
    ASSERT_EQ(p2.size(), 2u);
    ASSERT_EQ(p2[0]->vertices.size(), 2u);
    EXPECT_EQ(p2[0]->vertices[0].start_width, 0.5);
    // A vertex without a width of its own takes the 2.0 of the polyline, while the first vertex
    // keeps its own 0.5.
    EXPECT_EQ(p2[0]->vertices[1].start_width, 2.0);
    EXPECT_EQ(p2[0]->start_width, 0.0);
    EXPECT_EQ(p2[1]->flags, 1);
    EXPECT_TRUE(p2[1]->vertices.empty());
    auto p3 = all_of<Polyline3D>(doc);
    ASSERT_EQ(p3.size(), 1u);
    EXPECT_EQ(p3[0]->vertices.at(0).layer, "WALLS");
    EXPECT_EQ(p3[0]->vertices.at(0).handle, 0x2Fu);
    auto pf = all_of<PolyfaceMesh>(doc);
    ASSERT_EQ(pf.size(), 1u);
    // A vertex with flags 192, which is 128 + 64, is a point of the mesh; one with 128 alone is a
    // face that lists vertex numbers. A corner not given stays 0.
    EXPECT_EQ(pf[0]->vertices.size(), 3u);
    ASSERT_EQ(pf[0]->faces.size(), 1u);
    EXPECT_EQ(pf[0]->faces[0].vertex_indices, (std::array<std::int16_t, 4>{1, 2, 3, 0}));
    auto inserts = all_of<Insert>(doc);
    ASSERT_EQ(inserts.size(), 2u);
    // Scales of 0 and of nearly 0 both become 1e-12, sign included, so an insert never has a zero
    // scale.
    EXPECT_EQ(inserts[0]->x_scale, 1e-12);
    EXPECT_EQ(inserts[0]->y_scale, 1e-12);
    // A column count of -3 is not usable and becomes 1.
    EXPECT_EQ(inserts[0]->column_count, 1);
    ASSERT_EQ(inserts[0]->attributes.size(), 2u);
    // Code 280 comes twice in an attribute, and it is the second one that locks the position. The
    // first, 0, must not decide it.
    EXPECT_TRUE(inserts[0]->attributes[0].lock_position);
    EXPECT_EQ(inserts[0]->attributes[0].text_height, 2.5);
    // Unlike top-level entity names, the lower-case attrib is accepted here as an attribute of the
    // insert.
    EXPECT_EQ(inserts[0]->attributes[1].tag, "T2");
    // Code 66 promises attributes, but a line follows. The insert stays without any, and the line
    // is not lost, as the next check shows.
    EXPECT_TRUE(inserts[1]->attributes.empty());
    EXPECT_EQ(all_of<Line>(doc).size(), 1u);
    EXPECT_TRUE(doc.notifications.entries.empty());
}

TEST(DxfHandles, EveryRecordGetsAUniqueNonZeroHandle) {
    // An R12-like drawing: no handles at all, and entities whose handles
    // collide with each other and with the default records.
    Document doc = read_ok(drawing(
        {{"TABLES",
          {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "A"}, {0, "LAYER"}, {2, "B"}, {5, "30"}, {0, "ENDTAB"},
           {0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {2, "S"}, {0, "ENDTAB"}}},
         {"BLOCKS", {{0, "BLOCK"}, {2, "BL"}, {0, "LINE"}, {0, "ENDBLK"}}},
         {"ENTITIES", {{0, "LINE"}, {5, "10"}, {0, "LINE"}, {5, "10"}, {0, "LINE"}, {5, "30"}, {0, "CIRCLE"},
                       {0, "INSERT"}, {2, "BL"}, {66, "1"}, {0, "ATTRIB"}, {5, "10"}, {0, "ATTRIB"}, {0, "SEQEND"},
                       {0, "POLYLINE"}, {70, "8"}, {0, "VERTEX"}, {0, "VERTEX"}, {5, "30"}, {0, "SEQEND"}}}}));
    std::set<Handle> seen;
    std::size_t count = 0;
    // All kinds of records share one set, so a handle used by both a layer and a vertex is caught
    // as well. The text names the second user of the handle.
    const auto note = [&](Handle h, const std::string& what) {
        EXPECT_NE(h, 0u) << what;
        EXPECT_TRUE(seen.insert(h).second) << what << " 0x" << std::hex << h;
        ++count;
    };
    for (const auto& e : doc.entities) {
        note(entity_common(*e).handle, "entity");
        // Attributes and vertices are not in the entity list themselves, so they are reached
        // through the insert or polyline that owns them.
        if (const auto* ins = e->get_if<Insert>())
            for (const Attribute& a : ins->attributes) note(a.common.handle, "attribute");
        if (const auto* pl = e->get_if<Polyline3D>())
            for (const Vertex3D& v : pl->vertices) note(v.handle, "vertex");
    }
    // The tables hold different entry types, so the lambda is generic; it needs only entries with
    // a handle.
    const auto tables = [&](const auto& table, const char* what) {
        for (const auto& [key, entry] : table.entries) note(entry.handle, what + key);
    };
    tables(doc.layers, "layer ");
    tables(doc.line_types, "line type ");
    tables(doc.text_styles, "style ");
    tables(doc.block_records, "block ");
    tables(doc.dim_styles, "dimstyle ");
    tables(doc.app_ids, "appid ");
    tables(doc.vports, "vport ");
    // A block record owns two more handles, for its begin and its end record, besides its own
    // handle noted above.
    for (const auto& [key, record] : doc.block_records.entries) {
        note(record.block_entity_handle, "block begin " + key);
        note(record.end_block_handle, "block end " + key);
    }
    for (const auto& [h, object] : doc.objects) note(h, "object");
    // The set is ordered, so its last element is the highest handle in use. The seed has to lie
    // above it, or the next new record would repeat a handle.
    EXPECT_GT(doc.header.HANDSEED, *seen.rbegin());
    EXPECT_GE(doc.next_handle, doc.header.HANDSEED);
    // The header's links are checked after the collisions are resolved, since they must name the
    // handles the records finally have.
    EXPECT_EQ(doc.header.clayer_handle, doc.layers.get("0")->handle);
    EXPECT_EQ(doc.header.model_space_block_handle, doc.block_records.get("*Model_Space")->handle);
    // The index has one entry per entity only if no two entities share a handle.
    EXPECT_EQ(doc.entity_index.size(), doc.entities.size());
}
