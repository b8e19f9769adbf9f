// DXF drawings converted to AC1021 DWG by the converter and read back: what
// each space holds, the handles every record names, the table controls and
// the layouts of the spaces.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "converter.hpp"
#include "dxf/support/dxf_fixtures.hpp"
#include "dxf/support/dxf_support.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dxf/reader/section_reader.hpp"

using namespace tessark;
using namespace dxf_test;
namespace fs = std::filesystem;

namespace {

class Conversion : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("dxf_conversion_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // KEEP_DXF_CONVERSIONS keeps the inputs and outputs for inspection.
        if (!std::getenv("KEEP_DXF_CONVERSIONS")) fs::remove_all(dir_, ec);
    }

    // The DXF file converted by the converter and the output read back.
    std::optional<Document> convert(const fs::path& input) {
        const std::string output = (dir_ / (input.stem().string() + ".dwg")).string();
        EXPECT_EQ(qel_dwg::converter_main({"--to-dwg", input.string(), output}, dir_.string()), 0) << input;
        std::ifstream in(output, std::ios::binary);
        EXPECT_TRUE(in.is_open()) << output;
        if (!in) return std::nullopt;
        DwgReader reader;
        reader.file = &in;
        auto back = read_dwg(reader);
        EXPECT_TRUE(back) << back.error().to_string();
        if (!back) return std::nullopt;
        EXPECT_EQ(back->document.version, DwgVersion::AC1021);
        return std::move(back->document);
    }
    std::optional<Document> convert_text(const std::string& name, const std::string& text) {
        const fs::path input = dir_ / name;
        std::ofstream(input, std::ios::binary) << text;
        return convert(input);
    }

    fs::path dir_;
};

// Every handle of the document's records, by what holds it.
std::multiset<Handle> record_handles(const Document& doc) {
    std::multiset<Handle> out;
    // The block begin and end records are counted by their block records.
    for (const SharedEntity& e : doc.entities)
        if (!e->is<Block>() && !e->is<BlockEnd>()) out.insert(entity_common(*e).handle);
    for (const auto& [key, object] : doc.objects) out.insert(key);
    const auto table = [&](const auto& t) {
        out.insert(t.control_handle);
        for (const auto& [key, entry] : t.entries) out.insert(entry.handle);
    };
    table(doc.layers);
    table(doc.line_types);
    table(doc.text_styles);
    table(doc.block_records);
    table(doc.dim_styles);
    table(doc.app_ids);
    table(doc.views);
    table(doc.vports);
    table(doc.ucss);
    table(doc.vp_ent_headers);
    for (const auto& [key, record] : doc.block_records.entries) {
        out.insert(record.block_entity_handle);
        out.insert(record.end_block_handle);
    }
    out.erase(0);
    return out;
}

// The checks every converted drawing passes: the ten table controls and
// the block begin and end records hold handles no other record holds; each
// block's entities resolve; each space names the layout that names it.
void expect_sound_references(const Document& doc) {
    const std::multiset<Handle> handles = record_handles(doc);
    std::string shared;
    for (Handle h : std::set<Handle>(handles.begin(), handles.end()))
        if (handles.count(h) > 1) {
            char text[24];
            std::snprintf(text, sizeof text, " %llX", static_cast<unsigned long long>(h));
            shared += text;
        }
    EXPECT_EQ(shared, "") << "handles held by more than one record";
    EXPECT_NE(doc.layers.control_handle, 0u);
    EXPECT_NE(doc.block_records.control_handle, 0u);
    EXPECT_NE(doc.layers.control_handle, doc.block_records.control_handle);
    // Each block's entities resolve and name the block as their owner.
    std::string unlisted, strays;
    for (const auto& [key, record] : doc.block_records.entries)
        for (Handle h : record.entities) {
            const auto it = doc.entity_index.find(h);
            if (it == doc.entity_index.end()) {
                unlisted += " " + record.name;
                continue;
            }
            const EntityCommon& c = entity_common(*doc.entities[it->second]);
            if (c.owner_handle != record.handle) strays += " " + record.name;
        }
    EXPECT_EQ(unlisted, "") << "blocks that list handles of no entity";
    EXPECT_EQ(strays, "") << "blocks that list entities owned elsewhere";
    for (const char* space : {"*Model_Space", "*Paper_Space"}) {
        const BlockRecord* b = doc.block_records.get(space);
        ASSERT_NE(b, nullptr) << space;
        const auto it = doc.objects.find(b->layout_handle);
        ASSERT_NE(it, doc.objects.end()) << space << " names no object as its layout";
        const Layout* layout = it->second.get_if<Layout>();
        ASSERT_NE(layout, nullptr) << space << " names an object that is no layout";
        EXPECT_EQ(layout->block_record, b->handle) << space;
    }
    EXPECT_NE(doc.layers.get("0"), nullptr);
}

// The block names in upper case; anonymous blocks ("*U12", "*D3") without
// their numbers, which the writer gives anew.
std::multiset<std::string> block_names(const Document& doc) {
    std::multiset<std::string> out;
    for (const auto& [key, b] : doc.block_records.entries) {
        std::string name = to_upper_full(b.name);
        if (name.size() >= 2 && name[0] == '*' && !name.starts_with("*MODEL_SPACE") &&
            !name.starts_with("*PAPER_SPACE"))
            while (name.size() > 2 && name.back() >= '0' && name.back() <= '9') name.pop_back();
        out.insert(name);
    }
    return out;
}

// The entities of a space by kind, of the given kinds only.
Counts space_counts_of(const Document& doc, bool paper, const std::set<std::string>& kinds) {
    Counts out = space_counts(doc, paper);
    for (auto it = out.begin(); it != out.end();) it = kinds.contains(it->first) ? std::next(it) : out.erase(it);
    return out;
}

}  // namespace

// Every real DXF drawing keeps in the DWG what the reader read into each
// space, and the spaces that the file's independent reader counts.
TEST_F(Conversion, FixturesKeepTheirSpacesAndReferences) {
    const auto expected = expected_counts();
    for (const std::string& name : dxf_fixtures()) {
        SCOPED_TRACE(name);
        auto dxf = read_fixture(name);
        ASSERT_TRUE(dxf) << dxf.error().to_string();
        auto back = convert(kFixtures / "dxf" / name);
        ASSERT_TRUE(back);
        expect_sound_references(*back);
        const std::set<std::string> kinds = read_kinds(*dxf);
        for (const bool paper : {false, true}) {
            Counts want;
            const char* scope = paper ? "paper" : "model";
            if (expected.at(name).contains(scope))
                for (const auto& [kind, n] : expected.at(name).at(scope))
                    if (kinds.contains(kind)) want[kind] = n;
            EXPECT_EQ(space_counts_of(*back, paper, kinds), want) << (paper ? "paper space" : "model space");
        }
        // Only the two spaces and the file's own blocks.
        EXPECT_EQ(block_names(*back), block_names(*dxf));
    }
}

// The small cases: each converts with its kinds, layers, names and layout
// links (the AC1021 page cases and the code-page case included).
TEST_F(Conversion, CasesConvertAndReadBack) {
    struct Case {
        const char* file;
        std::set<std::string> layers;
        Counts model;
    };
    const std::vector<Case> cases = {
        {"layer_control_handle_1.dxf", {"0", "DEFPOINTS"}, {{"LINE", 1}}},
        {"space_layout_links.dxf", {"0"}, {{"LINE", 1}}},
        // Its SPLINE, once a kind without a reader, is read now.
        {"kind_without_reader_in_model_space.dxf", {"0"}, {{"LINE", 2}, {"SPLINE", 1}}},
        {"r12_space_blocks.dxf", {"0"}, {{"LINE", 1}}},
        {"handle_map_incompressible_equal.dxf", {"0"}, {{"LINE", 1}}},
        {"handle_map_incompressible_longer.dxf", {"0"}, {{"LINE", 1}}},
        {"incompressible_lwpolyline_page.dxf", {"0"}, {{"LWPOLYLINE", 1}}},
        {"codepage_dos932_shift_jis.dxf", {"0"}, {}},
    };
    std::set<std::string> seen;
    for (const auto& e : fs::directory_iterator(kFixtures / "dxf-cases"))
        if (e.path().extension() == ".dxf") seen.insert(e.path().filename().string());
    EXPECT_EQ(seen.size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_TRUE(seen.contains(c.file));
        auto dxf = read_dxf_file((kFixtures / "dxf-cases" / c.file).string());
        ASSERT_TRUE(dxf) << dxf.error().to_string();
        auto back = convert(kFixtures / "dxf-cases" / c.file);
        ASSERT_TRUE(back);
        expect_sound_references(*back);
        std::set<std::string> layers;
        for (const auto& [key, layer] : back->layers.entries) layers.insert(to_upper_full(layer.name));
        for (const std::string& l : c.layers) EXPECT_TRUE(layers.contains(l)) << l;
        // Every layer and block name of the file reads back the same.
        for (const auto& [key, layer] : dxf->layers.entries)
            EXPECT_NE(back->layers.get(layer.name), nullptr) << layer.name;
        EXPECT_EQ(block_names(*back), block_names(*dxf));
        const std::set<std::string> kinds = read_kinds(*dxf);
        if (!c.model.empty()) {
            EXPECT_EQ(space_counts_of(*back, false, kinds), c.model);
        }
        for (const bool paper : {false, true})
            EXPECT_EQ(space_counts_of(*back, paper, kinds), space_counts_of(*dxf, paper, kinds));
    }
}


namespace {
// A multi-column MTEXT as drawings before AC1032 store it: the first column
// names the further ones in its "ACAD" extended data.
std::vector<std::pair<int, std::string>> column_mtext(const std::string& first, const std::string& second,
                                                      const std::string& third) {
    return {{0, "MTEXT"}, {5, first}, {1, "one"}, {1001, "ACAD"}, {1000, "ACAD_MTEXT_COLUMN_INFO_BEGIN"},
            {1070, "75"}, {1070, "2"}, {1070, "79"}, {1070, "0"}, {1070, "76"}, {1070, "3"}, {1070, "48"},
            {1040, "10.0"}, {1070, "49"}, {1040, "1.5"}, {1070, "50"}, {1070, "3"}, {1040, "4.0"}, {1040, "5.0"},
            {1040, "6.0"}, {1000, "ACAD_MTEXT_COLUMN_INFO_END"}, {1000, "ACAD_MTEXT_COLUMNS_BEGIN"}, {1070, "47"},
            {1070, "3"}, {1005, second}, {1005, third}, {1000, "ACAD_MTEXT_COLUMNS_END"},
            {0, "MTEXT"}, {5, second}, {1, "two"}, {0, "MTEXT"}, {5, third}, {1, "three"}};
}

// `settings`: the column settings are fields of the entity (as the DXF reader
// gives them); else (an AC1021 record) they stay in the extended data only.
void expect_column_texts(const Document& doc, const std::vector<Handle>& list, bool settings) {
    std::vector<const MText*> texts;
    for (Handle h : list)
        if (const auto it = doc.entity_index.find(h); it != doc.entity_index.end())
            if (const MText* m = doc.entities[it->second]->get_if<MText>()) texts.push_back(m);
    // Every column is a text of its own in the block, and a plain one after them.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0]->contents, "one");
    EXPECT_EQ(texts[1]->contents, "two");
    EXPECT_EQ(texts[2]->contents, "three");
    EXPECT_EQ(texts[3]->contents, "plain");
    // The first column still names the further ones by handle.
    bool info = false;
    std::vector<Handle> named;
    for (const XDataRecord& r : texts[0]->common.xdata())
        for (const XDataValue& v : r.values) {
            if (v.tag == XDataValue::Tag::Handle && v.as_handle()) named.push_back(*v.as_handle());
            info |= v.as_text() && *v.as_text() == "ACAD_MTEXT_COLUMN_INFO_BEGIN";
        }
    EXPECT_TRUE(info);
    EXPECT_EQ(named, (std::vector<Handle>{texts[1]->common.handle, texts[2]->common.handle}));
    if (!settings) return;
    EXPECT_EQ(texts[0]->column_type, 2);
    EXPECT_EQ(texts[0]->column_count, 3);
    EXPECT_EQ(texts[0]->column_width, 10.0);
    EXPECT_EQ(texts[0]->column_gutter, 1.5);
    EXPECT_EQ(texts[0]->column_heights, (std::vector<double>{4.0, 5.0, 6.0}));
}
}  // namespace

// The further columns of a column MTEXT stay texts of their own that the
// first column names, in model space and in a block alike.
TEST_F(Conversion, ColumnMTextKeepsItsColumns) {
    auto entities = column_mtext("2A", "2B", "2C");
    entities.insert(entities.end(), {{0, "MTEXT"}, {5, "2D"}, {1, "plain"}});
    auto block = column_mtext("3A", "3B", "3C");
    block.insert(block.begin(), {{0, "BLOCK"}, {2, "COLUMNS"}});
    block.insert(block.end(), {{0, "MTEXT"}, {5, "3D"}, {1, "plain"}, {0, "ENDBLK"}});
    const std::string text = drawing({{"HEADER", {{9, "$ACADVER"}, {1, "AC1021"}}}, {"BLOCKS", block},
                                      {"ENTITIES", entities}});
    auto dxf = read_text(text);
    ASSERT_TRUE(dxf) << dxf.error().to_string();
    EXPECT_EQ(dxf->entities.size(), 8u);
    expect_column_texts(*dxf, dxf->block_records.get("*Model_Space")->entities, true);
    expect_column_texts(*dxf, dxf->block_records.get("COLUMNS")->entities, true);
    auto back = convert_text("columns.dxf", text);
    ASSERT_TRUE(back);
    expect_sound_references(*back);
    expect_column_texts(*back, back->block_records.get("*Model_Space")->entities, false);
    expect_column_texts(*back, back->block_records.get("COLUMNS")->entities, false);
}

// Damaged input that once lost records silently: two spellings of the model
// space block, and a layer name longer than a DWG text holds.
TEST_F(Conversion, DamagedInputKeepsItsEntities) {
    const std::string long_name(100000, 'N');
    const std::string text = drawing(
        {{"TABLES", {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, long_name}, {70, "0"}, {0, "ENDTAB"}}},
         {"BLOCKS", {{0, "BLOCK"}, {2, "*Model_Space"}, {0, "LINE"}, {8, long_name}, {11, "1"}, {21, "1"},
                     {0, "LINE"}, {11, "2"}, {21, "2"}, {0, "ENDBLK"}, {0, "BLOCK"}, {2, "*MODEL_SPACE"},
                     {0, "CIRCLE"}, {40, "1"}, {0, "ENDBLK"}}}});
    auto back = convert_text("damaged.dxf", text);
    ASSERT_TRUE(back);
    expect_sound_references(*back);
    EXPECT_EQ(space_counts(*back, false), (Counts{{"CIRCLE", 1}, {"LINE", 2}}));
    const std::string cut = long_name.substr(0, kMaxDxfTextLength);
    EXPECT_NE(back->layers.get(cut), nullptr);
    bool on_layer = false;
    for (const SharedEntity& e : back->entities)
        if (const Line* l = e->get_if<Line>()) on_layer |= l->common.layer == cut;
    EXPECT_TRUE(on_layer);
}

// A drawing of custom blocks in the form recent programs save: every table
// head, table record, block and entity with its handle and owner, block
// records with their layouts and references, handles in the range that a
// new document's own records take.
TEST_F(Conversion, CustomBlocksOfARecentProgram) {
    using P = std::vector<std::pair<int, std::string>>;
    const auto table = [](const std::string& name, const std::string& handle, const P& records) {
        P out{{0, "TABLE"}, {2, name}, {5, handle}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "1"}};
        out.insert(out.end(), records.begin(), records.end());
        out.push_back({0, "ENDTAB"});
        return out;
    };
    P tables = table("LAYER", "2",
                     {{0, "LAYER"}, {5, "10"}, {330, "2"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbLayerTableRecord"},
                      {2, "0"}, {70, "0"}, {62, "7"}, {6, "Continuous"}, {370, "-3"}, {390, "F"},
                      {0, "LAYER"}, {5, "11"}, {330, "2"}, {100, "AcDbSymbolTableRecord"},
                      {100, "AcDbLayerTableRecord"}, {2, "Parts"}, {70, "0"}, {62, "1"}, {6, "Continuous"},
                      {370, "-3"}, {390, "F"}});
    const P records = table(
        "BLOCK_RECORD", "1",
        {{0, "BLOCK_RECORD"}, {5, "1F"}, {330, "1"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbBlockTableRecord"},
         {2, "*Model_Space"}, {340, "22"}, {70, "0"}, {280, "1"}, {281, "0"},
         {0, "BLOCK_RECORD"}, {5, "1B"}, {330, "1"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbBlockTableRecord"},
         {2, "*Paper_Space"}, {340, "1E"}, {70, "0"}, {280, "1"}, {281, "0"},
         {0, "BLOCK_RECORD"}, {5, "3"}, {330, "1"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbBlockTableRecord"},
         {2, "Bolt"}, {340, "0"}, {102, "{BLKREFS"}, {331, "9"}, {331, "A"}, {331, "C"}, {102, "}"}, {70, "4"},
         {280, "1"}, {281, "0"}, {1001, "ACAD"}, {1000, "DesignCenter Data"}, {1002, "{"}, {1070, "1"},
         {1070, "4"}, {1002, "}"}});
    tables.insert(tables.end(), records.begin(), records.end());
    const P blocks = {
        {0, "BLOCK"}, {5, "20"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockBegin"},
        {2, "*Model_Space"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "*Model_Space"}, {1, ""},
        {0, "ENDBLK"}, {5, "21"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockEnd"},
        {0, "BLOCK"}, {5, "1C"}, {330, "1B"}, {100, "AcDbEntity"}, {67, "1"}, {8, "0"}, {100, "AcDbBlockBegin"},
        {2, "*Paper_Space"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "*Paper_Space"}, {1, ""},
        {0, "ENDBLK"}, {5, "1D"}, {330, "1B"}, {100, "AcDbEntity"}, {67, "1"}, {8, "0"}, {100, "AcDbBlockEnd"},
        {0, "BLOCK"}, {5, "4"}, {330, "3"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockBegin"}, {2, "Bolt"},
        {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, "Bolt"}, {1, ""},
        {0, "CIRCLE"}, {5, "6"}, {330, "3"}, {100, "AcDbEntity"}, {8, "Parts"}, {100, "AcDbCircle"}, {10, "0"},
        {20, "0"}, {30, "0"}, {40, "2"},
        {0, "ENDBLK"}, {5, "5"}, {330, "3"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockEnd"}};
    P entities = {{0, "LWPOLYLINE"}, {5, "7"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "Parts"},
                  {100, "AcDbPolyline"}, {90, "2"}, {70, "0"}, {43, "0"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "5"}};
    for (const char* h : {"9", "A", "C"})
        entities.insert(entities.end(), {{0, "INSERT"}, {5, h}, {330, "1F"}, {100, "AcDbEntity"}, {8, "Parts"},
                                         {100, "AcDbBlockReference"}, {2, "Bolt"}, {10, "1"}, {20, "1"}, {30, "0"}});
    const std::string text = drawing({{"HEADER", {{9, "$ACADVER"}, {1, "AC1032"}, {9, "$HANDSEED"}, {5, "30"}}},
                                      {"TABLES", tables}, {"BLOCKS", blocks}, {"ENTITIES", entities}});
    auto back = convert_text("custom_blocks.dxf", text);
    ASSERT_TRUE(back);
    expect_sound_references(*back);
    EXPECT_NE(back->layers.get("Parts"), nullptr);
    EXPECT_EQ(space_counts(*back, false), (Counts{{"INSERT", 3}, {"LWPOLYLINE", 1}}));
    const BlockRecord* bolt = back->block_records.get("Bolt");
    ASSERT_NE(bolt, nullptr);
    ASSERT_EQ(bolt->entities.size(), 1u);
    const auto it = back->entity_index.find(bolt->entities[0]);
    ASSERT_NE(it, back->entity_index.end());
    EXPECT_TRUE(back->entities[it->second]->is<Circle>());
    for (const SharedEntity& e : back->entities)
        if (const Insert* i = e->get_if<Insert>()) {
            EXPECT_EQ(i->block_name, "Bolt");
        }
}

namespace {
// Whether a note of the read says `text`.
bool noted(const Document& doc, const std::string& text) {
    for (const Notification& n : doc.notifications.entries)
        if (n.message.find(text) != std::string::npos) return true;
    return false;
}
}  // namespace

// The ENTITIES section is model space (paper space for 67 = 1) whatever
// block record its entities name as their owner.
TEST_F(Conversion, EntitiesSectionIsTheSpaceWhateverItsOwnerSays) {
    using P = std::vector<std::pair<int, std::string>>;
    const auto record = [](const std::string& handle, const std::string& name) {
        return P{{0, "BLOCK_RECORD"}, {5, handle}, {330, "1"}, {100, "AcDbSymbolTableRecord"},
                 {100, "AcDbBlockTableRecord"}, {2, name}};
    };
    const auto block = [](const std::string& handle, const std::string& owner, const std::string& name,
                          const P& inside) {
        P out{{0, "BLOCK"}, {5, handle}, {330, owner}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockBegin"},
              {2, name}, {70, name == "*U" ? "1" : "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {3, name}};
        out.insert(out.end(), inside.begin(), inside.end());
        out.insert(out.end(), {{0, "ENDBLK"}, {5, handle + "E"}, {330, owner}, {100, "AcDbEntity"}, {8, "0"}});
        return out;
    };
    const auto line = [](const std::string& handle, const std::string& owner, bool paper) {
        P out{{0, "LINE"}, {5, handle}, {330, owner}, {100, "AcDbEntity"}};
        if (paper) out.push_back({67, "1"});
        out.insert(out.end(), {{8, "0"}, {100, "AcDbLine"}, {11, "1"}, {21, "1"}});
        return out;
    };
    const auto join = [](std::initializer_list<P> parts) {
        P out;
        for (const P& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const P part = block("61", "60", "PART", {{0, "CIRCLE"}, {5, "62"}, {330, "60"}, {8, "0"}, {40, "1"}});
    const P insert = {{0, "INSERT"}, {5, "31"}, {330, "1F"}, {8, "0"}, {2, "PART"}, {10, "0"}, {20, "0"}};

    // As an R14 program saves it: model space is the block record "*U",
    // which names its true name in extended data only.
    P r14_u = record("1F", "*U");
    r14_u.insert(r14_u.end(), {{1001, "ACDBDYNAMICBLOCKTRUENAME2"}, {1000, "*MODEL_SPACE"}});
    const std::string r14 = drawing(
        {{"HEADER", {{9, "$ACADVER"}, {1, "AC1014"}, {9, "$HANDSEED"}, {5, "70"}}},
         {"TABLES", join({{{0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"}, {70, "3"}}, r14_u, record("55", "*PAPER_SPACE"),
                          record("60", "PART"), {{0, "ENDTAB"}}})},
         {"BLOCKS", join({block("A0", "1F", "*U", {}), block("56", "55", "*PAPER_SPACE", {}), part})},
         {"ENTITIES", join({line("30", "1F", false), insert, line("32", "55", true)})}});
    auto read = read_text(r14);
    ASSERT_TRUE(read) << read.error().to_string();
    const BlockRecord* model = read->block_records.get("*Model_Space");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->handle, 0x1Fu);
    EXPECT_EQ(model->entities, (std::vector<Handle>{0x30, 0x31}));
    EXPECT_EQ(model->block_entity_handle, 0xA0u);
    EXPECT_FALSE(model->anonymous);
    EXPECT_EQ(read->header.model_space_block_handle, 0x1Fu);
    EXPECT_EQ(read->block_records.get("*U"), nullptr);
    EXPECT_TRUE(noted(*read, "named '*U', as their owner: renamed *Model_Space"));
    auto back = convert_text("r14_model_space_named_u.dxf", r14);
    ASSERT_TRUE(back);
    expect_sound_references(*back);
    EXPECT_EQ(space_counts(*back, false), (Counts{{"INSERT", 1}, {"LINE", 1}}));
    EXPECT_EQ(space_counts(*back, true), (Counts{{"LINE", 1}}));
    EXPECT_EQ(block_names(*back), (std::multiset<std::string>{"*MODEL_SPACE", "*PAPER_SPACE", "PART"}));

    // The file's own spaces, and entities that name a block of the file or
    // no record at all: they move to the space their 67 says.
    const std::string own = drawing(
        {{"HEADER", {{9, "$ACADVER"}, {1, "AC1015"}, {9, "$HANDSEED"}, {5, "70"}}},
         {"TABLES", join({{{0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"}, {70, "3"}}, record("1F", "*Model_Space"),
                          record("55", "*Paper_Space"), record("60", "PART"), {{0, "ENDTAB"}}})},
         {"BLOCKS", join({block("20", "1F", "*Model_Space", {}), block("56", "55", "*Paper_Space", {}), part})},
         {"ENTITIES", join({line("30", "60", false), insert, line("32", "99", true), line("33", "1F", true)})}});
    read = read_text(own);
    ASSERT_TRUE(read) << read.error().to_string();
    EXPECT_EQ(read->block_records.get("*Model_Space")->entities, (std::vector<Handle>{0x31, 0x30}));
    EXPECT_EQ(read->block_records.get("*Paper_Space")->entities, (std::vector<Handle>{0x32, 0x33}));
    EXPECT_EQ(read->block_records.get("PART")->entities, (std::vector<Handle>{0x62}));
    EXPECT_TRUE(noted(*read, "1 entity of the ENTITIES section named another owner than *Model_Space"));
    EXPECT_TRUE(noted(*read, "2 entities of the ENTITIES section named another owner than *Paper_Space"));
    back = convert_text("entities_naming_other_owners.dxf", own);
    ASSERT_TRUE(back);
    expect_sound_references(*back);
    EXPECT_EQ(space_counts(*back, false), (Counts{{"INSERT", 1}, {"LINE", 1}}));
    EXPECT_EQ(space_counts(*back, true), (Counts{{"LINE", 2}}));
    EXPECT_EQ(space_counts_of(*back, false, {"CIRCLE"}), Counts{});
}

// The R14 drawing whose model space is the block record "*U": its 67
// model-space entities, as an independent reader counts them, are in the
// written model space, and "*U" is no block of its own.
TEST_F(Conversion, R14ModelSpaceNamedUKeepsItsEntities) {
    auto back = convert(kFixtures / "real-faults" / "ac1014_example_r14.dxf");
    ASSERT_TRUE(back);
    expect_sound_references(*back);
    std::uint64_t model = 0;
    for (const auto& [kind, n] : space_counts(*back, false)) model += n;
    EXPECT_EQ(model, 67u);
    EXPECT_EQ(space_counts(*back, true), (Counts{{"VIEWPORT", 1}}));
    EXPECT_EQ(back->block_records.get("*U"), nullptr);
}
