// STYLE records of the targets with a string stream: their texts sit in the
// string stream behind the data, closed by the size word and the presence
// bit, and the handle stream starts right behind that bit. Short names and
// font files with an empty big font are written the way the real records
// of a drawing saved by the program that made it lay them out, and read back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "records/support/fixture_records.hpp"
#include "io/dwg/dwg_writer.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

const std::string kRealDrawing = std::string(TESSARK_FIXTURES_DIR) + "/real-faults/ac1024_geodata_attribs.dwg";

Document read_document(std::istream& in, const std::string& name) {
    DwgReader reader;
    reader.file = &in;
    auto read = read_dwg(reader);
    EXPECT_TRUE(read.has_value()) << name;
    return read ? std::move(read->document) : Document{};
}

Document real_document() {
    std::ifstream in(kRealDrawing, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << kRealDrawing;
    return read_document(in, kRealDrawing);
}

const TextStyle* style_named(const Document& doc, const std::string& name) {
    for (const auto& [key, s] : doc.text_styles.entries)
        if (s.name == name) return &s;
    return nullptr;
}

std::optional<RecordStreams> streams_of(const FixtureDrawing& d, Handle h) {
    for (const FixtureRecord& r : d.records)
        if (r.handle == h) return record_streams(d.section, r.offset, d.classes, r.type);
    return std::nullopt;
}

void push_bits(std::vector<bool>& out, std::uint64_t value, unsigned count) {
    for (unsigned i = count; i-- > 0;) out.push_back(((value >> i) & 1u) != 0);
}

// A text of the string stream: its BS unit count, then its UTF-16 units low
// byte first (the names here are ASCII).
void push_text(std::vector<bool>& out, const std::string& s) {
    if (s.empty()) {
        push_bits(out, 2, 2);
    } else {
        push_bits(out, 1, 2);
        push_bits(out, s.size(), 8);
        for (unsigned char c : s) push_bits(out, static_cast<std::uint64_t>(c) << 8, 16);
    }
}

// The string stream of a STYLE as the real records hold it: the name, the
// font file and the big font file, then the size of those texts in bits as
// one 16-bit word, low byte first, then the presence bit 1.
std::vector<bool> expected_strings(const std::string& name, const std::string& font, const std::string& big_font) {
    std::vector<bool> texts;
    push_text(texts, name);
    push_text(texts, font);
    push_text(texts, big_font);
    const std::uint64_t c = texts.size();
    std::vector<bool> out = texts;
    push_bits(out, c & 0xFF, 8);
    push_bits(out, c >> 8, 8);
    out.push_back(true);
    return out;
}

struct Written {
    FixtureDrawing drawing;
    Document document;
};

Written write_and_read(const Document& source, DwgVersion target) {
    Document doc = source;
    doc.version = target;
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    EXPECT_TRUE(write_dwg(out, doc, target).has_value());
    const std::string name = "output as " + std::string(display_dwg_version(target));
    out.seekg(0);
    Written w{load_drawing(out, name), {}};
    out.clear();
    out.seekg(0);
    w.document = read_document(out, name);
    return w;
}

}  // namespace

// The real drawing's "Hebtxt" style written back to its own version: its data
// and string streams are bit for bit those of the real record.
TEST(TextStyleStrings, RealStyleWrittenBackKeepsItsDataAndStringStreams) {
    const Document doc = real_document();
    const TextStyle* real = style_named(doc, "Hebtxt");
    ASSERT_NE(real, nullptr);
    std::ifstream in(kRealDrawing, std::ios::binary);
    const FixtureDrawing original = load_drawing(in, kRealDrawing);
    const auto want = streams_of(original, real->handle);
    ASSERT_TRUE(want.has_value());

    const Written w = write_and_read(doc, DwgVersion::AC1024);
    const TextStyle* ours = style_named(w.document, "Hebtxt");
    ASSERT_NE(ours, nullptr);
    const auto got = streams_of(w.drawing, ours->handle);
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(ours->handle, real->handle) << "the record handle is part of the data compared";
    EXPECT_EQ(stream_bits(*got, Stream::Main), stream_bits(*want, Stream::Main));
    EXPECT_EQ(stream_bits(*got, Stream::Strings), stream_bits(*want, Stream::Strings));
    EXPECT_EQ(stream_bits(*got, Stream::Strings), expected_strings("Hebtxt", "hebtxt", ""));
}

// Short names and font files with an empty big font (the lengths whose
// records another reader refuses): in every target with a string stream the
// data stream is the real record's, the string stream holds exactly the
// three texts and their size word and presence bit, the handle stream starts
// right behind that bit, and the style reads back whole.
TEST(TextStyleStrings, ShortNamesAndFontsAreFramedAsRealRecords) {
    const Document source = real_document();
    const TextStyle* real = style_named(source, "Hebtxt");
    ASSERT_NE(real, nullptr);
    struct Case {
        const char* name;
        const char* font;
        const char* big_font;
    };
    const Case cases[] = {{"A", "txt", ""},   {"ABCD", "txt", ""}, {"ABCDE", "txt", ""}, {"Foo1", "txt", ""},
                          {"STYJ", "txt", ""}, {"A", "tx", ""},     {"A", "", ""},        {"AB", "txt", "x"},
                          {"Standard", "t", ""}};
    for (DwgVersion target : {DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1027}) {
        const Written plain = write_and_read(source, target);
        const TextStyle* plain_style = style_named(plain.document, "Hebtxt");
        ASSERT_NE(plain_style, nullptr);
        const auto plain_streams = streams_of(plain.drawing, plain_style->handle);
        ASSERT_TRUE(plain_streams.has_value());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(display_dwg_version(target)) + " '" + c.name + "' '" + c.font + "' '" +
                         c.big_font + "'");
            Document doc = source;
            for (auto& [key, s] : doc.text_styles.entries) {
                if (s.handle != real->handle) continue;
                s.name = c.name;
                s.font_file = c.font;
                s.big_font_file = c.big_font;
            }
            const Written w = write_and_read(doc, target);
            const TextStyle* back = style_named(w.document, c.name);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->font_file, c.font);
            EXPECT_EQ(back->big_font_file, c.big_font);
            EXPECT_EQ(back->last_height, real->last_height);
            const auto got = streams_of(w.drawing, back->handle);
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(stream_bits(*got, Stream::Main), stream_bits(*plain_streams, Stream::Main));
            EXPECT_EQ(stream_bits(*got, Stream::Strings), expected_strings(c.name, c.font, c.big_font));
            EXPECT_EQ(got->strings.to, got->handles.from);
            EXPECT_EQ(got->handles.from, got->strings.from + expected_strings(c.name, c.font, c.big_font).size());
        }
    }
}
