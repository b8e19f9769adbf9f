// Drawings of the languages our users paste from (Chinese, Japanese, Korean,
// Cyrillic, Central European), written in every target and read back: the
// names of layers, blocks, layouts and text styles and the texts come back
// as they were, each file carries the code-page number that real files of
// its language store, and before AC1021 the names are stored in that code
// page (as another reader decodes them) or, for characters it lacks, as the
// "\U+XXXX" escapes that CAD programs read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "conversion_support.hpp"
#include "converter.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "platform/encoding.hpp"

namespace {

using namespace conversion_test;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Result<DwgReadResult> read_back(const Bytes& bytes) {
    std::istringstream in(std::string(bytes.begin(), bytes.end()), std::ios::binary);
    DwgReader reader;
    reader.file = &in;
    return read_dwg(reader);
}

// Whether the bytes appear in the file at any bit position (texts of a
// record's bit stream need not start on a byte).
bool holds(const Bytes& file, const Bytes& part) {
    if (part.empty() || file.size() < 2) return false;
    for (unsigned shift = 0; shift < 8; ++shift) {
        Bytes shifted(file.size() - 1);
        for (std::size_t i = 0; i + 1 < file.size(); ++i)
            shifted[i] = static_cast<std::uint8_t>((file[i] << shift) | (shift ? file[i + 1] >> (8 - shift) : 0));
        if (std::search(shifted.begin(), shifted.end(), part.begin(), part.end()) != shifted.end()) return true;
    }
    return false;
}

std::uint16_t stored_code_page(const Bytes& file) {
    return file.size() < 0x15 ? 0 : static_cast<std::uint16_t>(file[0x13] | (file[0x14] << 8));
}

// The names and texts of a drawing, as comparable lists.
struct Names {
    std::set<std::string> layers, blocks, styles, layouts, layout_keys, texts;
};

Names names_of(const Document& doc) {
    Names n;
    for (const auto& [key, e] : doc.layers.entries) n.layers.insert(e.name);
    for (const auto& [key, e] : doc.block_records.entries) n.blocks.insert(e.name);
    for (const auto& [key, e] : doc.text_styles.entries) n.styles.insert(e.name);
    for (const auto& [h, o] : doc.objects) {
        if (const auto* l = o.get_if<Layout>()) n.layouts.insert(l->name);
        if (const auto* d = o.get_if<Dictionary>())
            for (const auto& entry : d->entries)
                if (const auto it = doc.objects.find(entry.handle);
                    it != doc.objects.end() && it->second.get_if<Layout>())
                    n.layout_keys.insert(entry.name);
    }
    for (const auto& e : doc.entities) {
        if (const auto* t = e->get_if<Text>()) n.texts.insert(t->value);
        if (const auto* m = e->get_if<MText>()) n.texts.insert(m->contents);
    }
    return n;
}

void expect_same_names(const Names& got, const Names& want) {
    EXPECT_EQ(got.layers, want.layers);
    EXPECT_EQ(got.blocks, want.blocks);
    EXPECT_EQ(got.styles, want.styles);
    EXPECT_EQ(got.layouts, want.layouts);
    EXPECT_EQ(got.layout_keys, want.layout_keys);
    EXPECT_EQ(got.texts, want.texts);
}

struct Language {
    const char* what;
    const char* code_page;  // the drawing's code-page name
    std::uint16_t number;   // what real files of R2000 and later store for it
    Encoding encoding;      // how a reader of that number decodes the names
    const char* layer;
    const char* block;
    const char* layout;
    const char* style;
    const char* text;
    const char* escaped;  // the layer name as stored, where the code page lacks some of it; "" none
    const char* escaped_text;  // the same for the text
};

// A drawing of the language: a layer, a text style, a block holding a text,
// an insert of it, a text in model space, and its paper layout renamed.
Document drawing_of(const Language& l) {
    Document doc = new_document();
    doc.header.DWGCODEPAGE = l.code_page;
    Layer layer;
    layer.name = l.layer;
    layer.handle = give_out_handle(doc);
    EXPECT_TRUE(add_layer(doc.layers, layer));
    TextStyle style;
    style.name = l.style;
    style.font_file = "txt";
    style.handle = give_out_handle(doc);
    insert_by_upper_name(doc.text_styles, style);

    BlockRecord block;
    block.name = l.block;
    block.handle = give_out_handle(doc);
    block.block_entity_handle = give_out_handle(doc);
    block.end_block_handle = give_out_handle(doc);
    EXPECT_TRUE(add_block_record(doc.block_records, block));
    Text in_block = new_text();
    in_block.value = std::string(l.text) + " (block)";
    in_block.common.owner_handle = block.handle;
    in_block.common.layer = l.layer;
    in_block.style_name = l.style;
    EXPECT_TRUE(add_entity(doc, in_block));

    Text text = new_text();
    text.value = l.text;
    text.common.owner_handle = doc.header.model_space_block_handle;
    text.common.layer = l.layer;
    text.style_name = l.style;
    EXPECT_TRUE(add_entity(doc, text));
    Insert insert;
    insert.block_name = l.block;
    insert.common.owner_handle = doc.header.model_space_block_handle;
    insert.common.layer = l.layer;
    EXPECT_TRUE(add_entity(doc, insert));

    for (auto& [h, o] : doc.objects) {
        if (auto* layout = o.get_if<Layout>(); layout && layout->name == "Layout1") layout->name = l.layout;
        if (auto* d = o.get_if<Dictionary>())
            for (auto& entry : d->entries)
                if (entry.name == "Layout1") entry.name = l.layout;
    }
    return doc;
}

TEST(CodePageNames, EveryNameReadsBackInEveryTarget) {
    const Language languages[] = {
        {"Simplified Chinese", "ANSI_936", 39, Encoding::Gbk, "图层_墙体", "门窗", "布局一", "仿宋体",
         "中文文字 标注", "", ""},
        {"Simplified Chinese, R14 name", "GB2312", 39, Encoding::Gbk, "图层_墙体", "门窗", "布局一", "仿宋体",
         "中文文字", "", ""},
        {"Japanese", "ANSI_932", 38, Encoding::ShiftJis, "レイヤー_日本", "ブロック", "レイアウト", "スタイル",
         "こんにちは世界 ｶﾀｶﾅ", "", ""},
        {"Japanese, R14 name", "DOS932", 38, Encoding::ShiftJis, "レイヤー_日本", "ブロック", "レイアウト",
         "スタイル", "こんにちは世界", "", ""},
        {"Korean", "ANSI_949", 40, Encoding::EucKr, "도면층_벽", "블록", "배치1", "글꼴", "안녕하세요 세계", "", ""},
        {"Traditional Chinese", "ANSI_950", 41, Encoding::Big5, "圖層_牆", "門窗", "配置一", "細明體", "繁體中文",
         "", ""},
        {"Cyrillic", "ANSI_1251", 29, Encoding::Windows1251, "Слой_Стены", "Блок", "Лист1", "Стиль",
         "Привет, мир", "", ""},
        {"Central European", "ANSI_1250", 28, Encoding::Windows1250, "Vrstva_žluťoučká", "Blok_Łódź", "Rozvržení",
         "Styl_ő", "Příliš žluťoučký kůň", "", ""},
        // Characters the code page lacks: escapes, read back as the characters.
        {"Chinese names in a Latin drawing", "ANSI_1252", 30, Encoding::Windows1252, "图层_ü", "门窗", "布局一",
         "仿宋体", "中文 😀", "\\U+56FE\\U+5C42_\xFC",
         "\\U+4E2D\\U+6587 \\U+D83D\\U+DE00"},
        {"Central European names in a Cyrillic drawing", "ANSI_1251", 29, Encoding::Windows1251, "Слой_Łódź",
         "Blok_ř", "Лист_ő", "Стиль", "Příliš", "\xD1\xEB\xEE\xE9_\\U+0141\\U+00F3d\\U+017A",
         "P\\U+0159\\U+00EDli\\U+0161"},
    };
    for (const Language& l : languages) {
        const Document doc = drawing_of(l);
        const Names want = names_of(doc);
        ASSERT_TRUE(want.layers.contains(l.layer));
        ASSERT_TRUE(want.layouts.contains(l.layout));
        ASSERT_TRUE(want.layout_keys.contains(l.layout));
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(std::string(l.what) + " " + std::string(display_dwg_version(v)));
            Document copy = doc;
            const Bytes file = write_bytes(copy, v);
            EXPECT_EQ(stored_code_page(file), l.number);
            if (v == DwgVersion::AC1015) {
                // The records lie uncompressed in an AC1015 file: the layer
                // name is there in the bytes a reader of the stored number
                // decodes.
                const Bytes encoded = *l.escaped ? Bytes(l.escaped, l.escaped + std::strlen(l.escaped))
                                                 : platform::encode(l.encoding, l.layer);
                EXPECT_TRUE(holds(file, encoded)) << "layer name not stored in its code page";
                const Bytes text = *l.escaped_text ? Bytes(l.escaped_text, l.escaped_text + std::strlen(l.escaped_text))
                                                   : platform::encode(l.encoding, l.text);
                EXPECT_TRUE(holds(file, text)) << "text not stored in its code page";
            }
            auto back = read_back(file);
            ASSERT_TRUE(back) << back.error().to_string();
            EXPECT_EQ(back->report.records_skipped, 0u);
            EXPECT_EQ(encoding_for_code_page_name(back->document.header.DWGCODEPAGE), l.encoding);
            expect_same_names(names_of(back->document), want);
        }
    }
}

// The Shift-JIS DXF that names its code page as R13 and R14 did ("dos932"):
// its names and texts read as the Japanese they are, and stay so in the
// AC1021 file of the converter's DXF mode and in every target.
TEST(CodePageNames, ShiftJisDxfNamedDos932) {
    const fs::path input = fs::path(TESSARK_FIXTURES_DIR) / "dxf-cases" / "codepage_dos932_shift_jis.dxf";
    auto dxf = read_dxf_file(input.string());
    ASSERT_TRUE(dxf) << dxf.error().to_string();
    const Names want = names_of(*dxf);
    EXPECT_TRUE(want.layers.contains("レイヤー_日本"));
    EXPECT_TRUE(want.styles.contains("スタイル"));
    EXPECT_TRUE(want.blocks.contains("ブロック"));
    EXPECT_TRUE(want.texts.contains("こんにちは世界 ｶﾀｶﾅ"));
    EXPECT_TRUE(want.texts.contains("こんにちは世界 ｶﾀｶﾅ (in block)"));
    EXPECT_TRUE(want.texts.contains("こんにちは世界 ｶﾀｶﾅ\\Pline 2 こんにちは世界 ｶﾀｶﾅ"));

    const fs::path dir = fs::temp_directory_path() /
                         ("code_page_names_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir);
    const fs::path output = dir / "dos932.dwg";
    EXPECT_EQ(qel_dwg::converter_main({"--to-dwg", input.string(), output.string()}, dir.string()), 0);
    std::ifstream in(output, std::ios::binary);
    const Bytes converted((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::error_code ec;
    fs::remove_all(dir, ec);
    EXPECT_EQ(stored_code_page(converted), 38);
    auto back = read_back(converted);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(back->document.version, DwgVersion::AC1021);
    const Names got = names_of(back->document);
    EXPECT_EQ(got.layers, want.layers);
    EXPECT_EQ(got.blocks, want.blocks);
    EXPECT_EQ(got.styles, want.styles);
    EXPECT_EQ(got.texts, want.texts);

    for (DwgVersion v : kTargets) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        Document copy = *dxf;
        const Bytes file = write_bytes(copy, v);
        EXPECT_EQ(stored_code_page(file), 38);
        auto again = read_back(file);
        ASSERT_TRUE(again) << again.error().to_string();
        const Names names = names_of(again->document);
        EXPECT_EQ(names.layers, want.layers);
        EXPECT_EQ(names.blocks, want.blocks);
        EXPECT_EQ(names.styles, want.styles);
        EXPECT_EQ(names.texts, want.texts);
    }
}

}  // namespace
