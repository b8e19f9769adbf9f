// The section symbol (SECTIONLINE) and view border (DRAWINGVIEW) entities of
// drawing views, in the ENTITIES section and inside blocks: read with their
// values, written to every target and read back alike.
#include <gtest/gtest.h>

#include <sstream>

#include "dxf/support/dxf_support.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"

using namespace tessark;
using namespace dxf_test;

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// A section symbol of three segments (only the second labelled) and a view
// border with five reals, under the given handles.
Pairs view_symbols(const std::string& line, const std::string& view) {
    // Codes repeat, so order and marker decide their meaning. The 40 under AcDbViewSymbol is the
    // scale and the later 40 belongs to the first segment; of the three 90 values the last is the
    // segment count. Each 10 starts a new segment.
    return {
        {0, "SECTIONLINE"}, {5, line}, {100, "AcDbEntity"}, {8, "Views"}, {100, "AcDbViewSymbol"}, {70, "1"},
        {70, "2"}, {70, "3"}, {40, "2.5"}, {100, "AcDbSectionSymbol"}, {70, "4"}, {90, "5"}, {90, "6"}, {90, "3"},
        {10, "1"}, {20, "2"}, {30, "0"}, {40, "0.5"}, {11, "0"}, {21, "7"}, {31, "0"}, {280, "1"},
        {10, "3"}, {20, "4"}, {30, "0"}, {1, "A"}, {11, "0"}, {21, "8"}, {31, "0"},
        {10, "5"}, {20, "6"}, {30, "0"}, {11, "0"}, {21, "9"}, {31, "0"},
        {0, "DRAWINGVIEW"}, {5, view}, {100, "AcDbEntity"}, {8, "Views"}, {100, "AcDbViewBorder"}, {70, "3"},
        {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}, {10, "9"}, {20, "9"}, {40, "0.5"}, {40, "1.5"}, {40, "2.5"},
        {40, "3.5"}, {40, "4.5"},
    };
}

// Being void, the helper can use ASSERT to stop before a null pointer or a missing segment is
// used. Such a stop ends this call only; the caller carries on with its next check.
void expect_values(const Document& doc, Handle line, Handle view) {
    const EntityType* l = get_entity(doc, line);
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(l->is<SectionLine>());
    const SectionLine& s = *l->get_if<SectionLine>();
    EXPECT_EQ(s.common.layer, "Views");
    ASSERT_EQ(s.segments.size(), 3u);
    EXPECT_EQ(s.segment_count, 3);
    EXPECT_EQ(s.label, "A");
    EXPECT_EQ(s.start_point, (Vector2{1, 2}));
    // The end point and end direction come from the third segment, while the label comes from the
    // second, the only one that has a text.
    EXPECT_EQ(s.end_point, (Vector2{5, 6}));
    EXPECT_EQ(s.start_direction_y, 7.0);
    EXPECT_EQ(s.end_direction_y, 9.0);
    EXPECT_EQ(s.segments[0].segment_value, 0.5);
    EXPECT_EQ(s.segments[0].segment_flag, 1);
    EXPECT_EQ(s.symbol_scale, 2.5);
    EXPECT_EQ(s.view_symbol_value_1, 1);
    EXPECT_EQ(s.view_symbol_value_2, 2);
    EXPECT_EQ(s.section_symbol_value, 4);
    EXPECT_EQ(s.section_value_1, 5);
    EXPECT_EQ(s.section_value_2, 6);
    const EntityType* v = get_entity(doc, view);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->is<DrawingView>());
    const DrawingView& d = *v->get_if<DrawingView>();
    EXPECT_EQ(d.common.layer, "Views");
    EXPECT_EQ(d.view_flags, 3);
    EXPECT_EQ(d.extents_min, (Vector2{1, 2}));
    EXPECT_EQ(d.extents_max, (Vector2{3, 4}));
    EXPECT_EQ(d.view_scale, 0.5);
    EXPECT_EQ(d.view_value, 1.5);
    // The reference point is made of the third and fourth reals, 2.5 and 3.5, not of the third 10
    // and 20 pair, which is (9, 9).
    EXPECT_EQ(d.reference_point, (Vector2{2.5, 3.5}));
}

}  // namespace

TEST(DxfViewSymbols, ReadInBlocksAndEntitiesAndWritten) {
    Pairs blocks = {{0, "BLOCK"}, {5, "B0"}, {8, "0"}, {2, "VIEWS"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"},
                    {3, "VIEWS"}};
    // The copies in the block and in ENTITIES have the same contents but different handles, so
    // each can be looked up and checked separately.
    const Pairs in_block = view_symbols("B1", "B2");
    blocks.insert(blocks.end(), in_block.begin(), in_block.end());
    blocks.insert(blocks.end(), {{0, "ENDBLK"}, {5, "B3"}, {8, "0"}});
    // The layer Views is defined in the table because DWG entities refer to their layer by handle,
    // and the name must survive the way through the binary file.
    auto read = read_text(drawing({{"HEADER", {{9, "$ACADVER"}, {1, "AC1021"}}},
                                   {"TABLES", {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "Views"}, {70, "0"},
                                               {62, "7"}, {6, "CONTINUOUS"}, {0, "ENDTAB"}}},
                                   {"BLOCKS", blocks},
                                   {"ENTITIES", view_symbols("C1", "C2")}}));
    ASSERT_TRUE(read) << read.error().to_string();
    // A record the reader passed over could leave a notice of this kind, so none may mention it.
    for (const Notification& n : read->notifications.entries)
        EXPECT_EQ(n.message.find("not supported"), std::string::npos) << n.message;
    expect_values(*read, 0xB1, 0xB2);
    expect_values(*read, 0xC1, 0xC2);
    // The source is AC1021, so the targets cover older formats, the same one and newer ones.
    for (const DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                    DwgVersion::AC1027}) {
        SCOPED_TRACE(static_cast<int>(target));
        std::ostringstream out;
        const auto written = write_dwg(out, *read, target);
        ASSERT_TRUE(written) << written.error().to_string();
        std::istringstream in(out.str());
        DwgReader reader;
        reader.file = &in;
        auto back = read_dwg(reader);
        ASSERT_TRUE(back) << back.error().to_string();
        // The same expectations are applied as before writing, and the lookup by handle also
        // proves that the writer kept the handles.
        expect_values(back->document, 0xB1, 0xB2);
        expect_values(back->document, 0xC1, 0xC2);
    }
}
