/*
 * Checks how VBA projects are read and written, from the compression container up to whole
 * compound files. dir_records builds the plain records of a dir stream, compress_literals or
 * wrap_uncompressed_container packs them, and vba_project places the result beside a module stream
 * whose source starts at the offset named in those records. The tests decode this, look at single
 * records by index, and write it back. Unchanged streams must keep their stored bytes, compressed
 * chunks included, while changed ones are encoded again and have to read back with the new text.
 */
#include <gtest/gtest.h>

#include "compound_file/compound_file.hpp"
#include "ole_test_util.hpp"
#include "vba/vba_project.hpp"

namespace tessark::test {
namespace {

// Spaces may stand between pairs but not inside one, and a single digit left at the end is
// dropped. Text that is not hex makes std::stoi throw.
Bytes hex(std::string_view text) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A container whose chunks are compressed, holding literal tokens only.
Bytes compress_literals(const Bytes& plain) {
    Bytes out{0x01};
    // Each group is a flag byte and eight literals, so 455 groups make 4095 bytes of data. One
    // more group would make 4104, over the 4096 that the 12-bit size field can express. A full
    // chunk here stands for 3640 plain bytes, so the decoder must not expect 4096 from every chunk
    // but the last.
    constexpr std::size_t kPerChunk = 455 * 8;  // 455 flag groups fill a chunk
    for (std::size_t pos = 0; pos < plain.size(); pos += kPerChunk) {
        const std::size_t n = std::min(kPerChunk, plain.size() - pos);
        Bytes data;
        for (std::size_t k = 0; k < n; k += 8) {
            // A zero flag byte marks all eight tokens of the group as literals.
            data.push_back(0);
            for (std::size_t j = k; j < std::min(n, k + 8); ++j) data.push_back(plain[pos + j]);
        }
        // Bit 15 marks the chunk as compressed, the next three bits are the signature 3, and the
        // low 12 bits hold the data length less one. 23 literals take 26 bytes with their flags,
        // which gives 0xB019.
        le::put_u16(out, static_cast<std::uint16_t>(0xB000 | (data.size() - 1)));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

// size overrides the length word without touching the data, for records whose size field does not
// match the bytes behind it.
void record(Bytes& out, std::uint16_t id, const Bytes& data, std::optional<std::uint32_t> size = {}) {
    le::put_u16(out, id);
    le::put_u32(out, size.value_or(static_cast<std::uint32_t>(data.size())));
    out.insert(out.end(), data.begin(), data.end());
}

Bytes u16le(std::u16string_view s) {
    Bytes b;
    for (char16_t c : s) le::put_u16(b, static_cast<std::uint16_t>(c));
    return b;
}

Bytes dir_records(std::optional<std::uint16_t> code_page, const Bytes& project_name, std::uint32_t module_offset) {
    // The tests address these records by index: the project name is 3, the version 4, the Unicode
    // module name 9. Inserting a record moves those behind it, and leaving out the code page moves
    // the name to 2. With a code page there are 19 records.
    Bytes d;
    record(d, 1, {3, 0, 0, 0});
    record(d, 2, {9, 4, 0, 0});
    if (code_page) record(d, 3, {static_cast<std::uint8_t>(*code_page), static_cast<std::uint8_t>(*code_page >> 8)});
    record(d, 4, project_name);
    record(d, 9, {0x12, 0x34, 0x56, 0x78, 0x05, 0x00}, 4);
    record(d, 13, {1, 2, 3});  // a reference: kept raw
    record(d, 15, {2, 0});
    record(d, 19, {0xFF, 0xFF});
    record(d, 25, text_bytes("Module1"));
    // Differs from the name in record 25 on purpose, so a test can tell which of the two a module
    // is listed under.
    record(d, 71, u16le(u"Mod\u00fcl1"));
    record(d, 26, text_bytes("Module1"));
    record(d, 50, u16le(u"Module1"));
    // Only the low byte of the offset is stored, so module_offset must stay below 256.
    record(d, 49, {static_cast<std::uint8_t>(module_offset), 0, 0, 0});
    record(d, 33, {});
    record(d, 30, {1, 2});  // help context of the wrong length: raw
    record(d, 43, {});
    record(d, 25, text_bytes("Ghost"));  // no stream name: not listed
    record(d, 43, {});
    record(d, 16, {});
    return d;
}

TEST(VbaDecompression, Cases) {
    struct Case {
        const char* name;
        Bytes input;
        std::optional<Bytes> expected;  // none: failure
    };
    // Headers are little-endian: 02 30 is 0x3002, an uncompressed chunk of three bytes. In
    // compressed chunks bit 1 of the flag byte 02 makes the second token a copy. After one byte of
    // output a copy token has 4 bits of distance and 12 of length, so 0x0007 means distance 1 and
    // length 7 + 3 = 10. 0x1000 means distance 2, which reaches before the chunk. 0x0045 gives 72
    // copies, 73 bytes with the literal.
    const Case cases[] = {
        {"empty", {}, std::nullopt},
        {"signature only", {0x01}, Bytes{}},
        {"wrong signature", {0x00, 0x02, 0x30, 0x61, 0x62, 0x63}, std::nullopt},
        {"uncompressed chunk", {0x01, 0x02, 0x30, 0x61, 0x62, 0x63}, text_bytes("abc")},
        {"bad chunk signature", {0x01, 0x02, 0x20, 0x61, 0x62, 0x63}, std::nullopt},
        {"chunk past the end", {0x01, 0x05, 0x30, 0x61}, std::nullopt},
        {"one byte left over", {0x01, 0x00, 0x30, 0x61, 0x00}, std::nullopt},
        // A literal, then a copy 1 back of length 10: the literal repeats.
        {"overlapping copy", {0x01, 0x03, 0xB0, 0x02, 0x61, 0x07, 0x00}, Bytes(11, 0x61)},
        {"copy before the chunk", {0x01, 0x03, 0xB0, 0x02, 0x61, 0x00, 0x10}, std::nullopt},
        {"copy token cut off", {0x01, 0x02, 0xB0, 0x02, 0x61, 0x07}, std::nullopt},
        {"literals only", hex("01 19 B0 00 61 62 63 64 65 66 67 68 00 69 6A 6B 6C 6D 6E 6F 70 00 71 72 73 74 75 76 2E"),
         text_bytes("abcdefghijklmnopqrstuv.")},
        {"copy tokens",
         hex("01 2F B0 00 23 61 61 61 62 63 64 65 82 66 00 70 61 67 68 69 6A 01 38 08 61 6B 6C 00 30 6D 6E 6F 70 06 71 02 "
             "70 04 10 72 73 74 75 76 10 77 78 79 7A 00 3C"),
         text_bytes("#aaabcdefaaaaghijaaaaaklaaamnopqaaaaaaaaaaaarstuvwxyzaaa")},
        {"long run", hex("01 03 B0 02 61 45 00"), Bytes(73, 0x61)},
    };
    for (const auto& c : cases) {
        const auto got = decompress_vba_container(c.input);
        // Must stop the test on a mismatch, because c.expected is dereferenced below whenever got
        // has a value.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(*got, *c.expected) << c.name;
        }
    }
}

TEST(VbaDecompression, OutputIsBounded) {
    // Each six-byte chunk stands for 4096 bytes.
    Bytes bomb{0x01};
    for (int i = 0; i < 1000; ++i) {
        // The token 0x0FFF asks for 4095 + 3 copies after the literal, 4099 bytes in all. The size
        // expected below means that a chunk ends at 4096 whatever its last token asks for.
        const Bytes chunk = hex("03 B0 02 61 FF 0F");
        bomb.insert(bomb.end(), chunk.begin(), chunk.end());
    }
    const auto all = decompress_vba_container(bomb);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->size(), 4096u * 1000);
    // 24 chunks make 98304 bytes and the 25th passes the limit. The result is then a failure, not
    // a shortened output.
    EXPECT_FALSE(decompress_vba_container(bomb, 100'000).has_value());
}

TEST(VbaDecompression, UncompressedContainersRoundTrip) {
    EXPECT_EQ(wrap_uncompressed_container({}), Bytes{0x01});
    // The sizes lie around the 4096-byte chunk limit. Each chunk adds a two-byte header and the
    // last one is not padded, so 4097 bytes become 1 + 4097 + 4 = 4102.
    for (std::size_t n : {1u, 4095u, 4096u, 4097u, 10000u}) {
        const Bytes plain = pattern(n);
        const Bytes wrapped = wrap_uncompressed_container(plain);
        EXPECT_EQ(wrapped.size(), 1 + n + 2 * ((n + 4095) / 4096));
        EXPECT_EQ(decompress_vba_container(wrapped).value(), plain) << n;
        EXPECT_EQ(decompress_vba_container(compress_literals(plain)).value(), plain) << n;
    }
}

TEST(VbaDirStream, RecordsAreTypedAndModulesListed) {
    const Bytes stored = compress_literals(dir_records(1252, text_bytes("Proj\xC4"), 20));
    const auto dir = parse_vba_dir_stream(stored);
    ASSERT_TRUE(dir.has_value());
    EXPECT_EQ(dir->code_page, 1252);
    ASSERT_EQ(dir->records.size(), 19u);
    EXPECT_EQ(std::get<VbaValue32>(dir->records[0].value).value, 3u);
    EXPECT_EQ(std::get<VbaMbcsText>(dir->records[3].value).text, "Proj\u00c4");
    const auto version = std::get<VbaProjectVersion>(dir->records[4].value);
    // The four bytes 12 34 56 78 are read as little-endian.
    EXPECT_EQ(version.major, 0x78563412u);
    EXPECT_EQ(version.minor, 5);
    EXPECT_TRUE(std::holds_alternative<VbaRawRecord>(dir->records[5].value));
    EXPECT_EQ(std::get<VbaUnicodeText>(dir->records[9].value).text, "Mod\u00fcl1");
    EXPECT_TRUE(std::holds_alternative<VbaNoData>(dir->records[13].value));
    EXPECT_TRUE(std::holds_alternative<VbaRawRecord>(dir->records[14].value));
    const auto modules = collect_vba_modules(*dir);
    // "Ghost" has a name and an end record but no stream name, so it stays among the records and
    // is left out of the modules.
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0].name, "Mod\u00fcl1");
    EXPECT_EQ(modules[0].stream_name, "Module1");
    EXPECT_EQ(modules[0].text_offset, 20u);
    // Unchanged, the stream is written back as stored, compressed chunks and all.
    EXPECT_EQ(write_vba_dir_stream(*dir), stored);
}

TEST(VbaDirStream, ProjectCodePageDecidesTheTextDecoding) {
    const Bytes name = text_bytes("\xC3\x84");
    // Without a code page the text is read as 1252. The same holds for 1200 here, unlike in a
    // property set, where 1200 means UTF-16.
    const std::pair<std::optional<std::uint16_t>, std::string> cases[] = {
        {std::nullopt, "\u00c3\u201e"}, {65001, "\u00c4"}, {1200, "\u00c3\u201e"}, {1252, "\u00c3\u201e"}};
    for (const auto& [cp, text] : cases) {
        const auto dir = parse_vba_dir_stream(wrap_uncompressed_container(dir_records(cp, name, 0)));
        ASSERT_TRUE(dir.has_value());
        // The name record moves up by one place when there is no code page record before it.
        const std::size_t at = cp ? 3 : 2;
        EXPECT_EQ(std::get<VbaMbcsText>(dir->records[at].value).text, text) << cp.value_or(0);
    }
}

TEST(VbaDirStream, ByteOrderMarkOverridesTheCodePage) {
    EXPECT_EQ(codepage_converter(Bytes{0xEF, 0xBB, 0xBF, 0xC3, 0x84}, 1252), "\u00c4");
    EXPECT_EQ(codepage_converter(Bytes{0xFF, 0xFE, 0x41, 0x00}, 1252), "A");
    // The mark also wins over a double-byte code page, and it does not become part of the text.
    EXPECT_EQ(codepage_converter(Bytes{0xFE, 0xFF, 0x00, 0x41}, 932), "A");
    EXPECT_EQ(codepage_converter(Bytes{0x82, 0xA0}, 932), "\u3042");
    EXPECT_EQ(encode_with_code_page("\u00c4", 1252), Bytes{0xC4});
}

TEST(VbaDirStream, TrailingBytes) {
    Bytes padded = dir_records(1252, text_bytes("P"), 0);
    // Zero bytes behind the last record are accepted. The two cases below fail although they too
    // come after record 16, so that record does not end the checking: three bytes are too few for
    // a six-byte record head, and a size of 50 runs past the data.
    padded.insert(padded.end(), 9, 0);
    EXPECT_TRUE(parse_vba_dir_stream(wrap_uncompressed_container(padded)).has_value());
    Bytes cut = dir_records(1252, text_bytes("P"), 0);
    cut.insert(cut.end(), {0x01, 0x00, 0x00});
    EXPECT_FALSE(parse_vba_dir_stream(wrap_uncompressed_container(cut)).has_value());
    Bytes overrun = dir_records(1252, text_bytes("P"), 0);
    record(overrun, 4, {1, 2}, 50);
    EXPECT_FALSE(parse_vba_dir_stream(wrap_uncompressed_container(overrun)).has_value());
}

TEST(VbaDirStream, ChangedRecordsAreEncodedAgain) {
    const Bytes stored = compress_literals(dir_records(1252, text_bytes("Proj"), 20));
    auto dir = parse_vba_dir_stream(stored).value();
    // Only text is changed. The stored bytes kept beside it still say "Proj", and the writer has
    // to see the difference.
    std::get<VbaMbcsText>(dir.records[3].value).text = "Neu\u00e9";
    const Bytes written = write_vba_dir_stream(dir);
    ASSERT_NE(written, stored);
    // Stored uncompressed now: the first chunk header has bit 15 clear.
    EXPECT_EQ(le::u16(written, 1) & 0x8000, 0);
    const Bytes plain = decompress_vba_container(written).value();
    // The record holds the text alone, with no zero byte behind it.
    const Bytes expected_name{0x04, 0x00, 0x04, 0x00, 0x00, 0x00, 'N', 'e', 'u', 0xE9, 0x09, 0x00};
    EXPECT_TRUE(std::search(plain.begin(), plain.end(), expected_name.begin(), expected_name.end()) != plain.end());
    // PROJECTVERSION keeps its size field of 4 with 6 bytes of data.
    const Bytes version = hex("09 00 04 00 00 00 12 34 56 78 05 00");
    EXPECT_TRUE(std::search(plain.begin(), plain.end(), version.begin(), version.end()) != plain.end());
    const auto again = parse_vba_dir_stream(written).value();
    EXPECT_EQ(std::get<VbaMbcsText>(again.records[3].value).text, "Neu\u00e9");
    EXPECT_EQ(join_stream_chunks(std::get<VbaMbcsText>(again.records[3].value).bytes_as_read),
              (Bytes{'N', 'e', 'u', 0xE9}));

    // A changed Unicode text has no zero unit either; a text read with a
    // terminator keeps it.
    auto unicode = dir;
    std::get<VbaUnicodeText>(unicode.records[9].value).text = "M2";
    std::get<VbaMbcsText>(unicode.records[3].value).bytes_as_read = chunk_stream_data(Bytes{'P', 0});
    const auto third = parse_vba_dir_stream(write_vba_dir_stream(unicode)).value();
    EXPECT_EQ(join_stream_chunks(std::get<VbaUnicodeText>(third.records[9].value).bytes_as_read),
              (Bytes{'M', 0, '2', 0}));
    EXPECT_EQ(join_stream_chunks(std::get<VbaMbcsText>(third.records[3].value).bytes_as_read),
              (Bytes{'N', 'e', 'u', 0xE9, 0}));
    EXPECT_EQ(again.records.size(), dir.records.size());
    for (std::size_t i = 0; i < again.records.size(); ++i) EXPECT_EQ(again.records[i].id, dir.records[i].id);
}

CompoundFile vba_project(std::uint32_t module_offset) {
    const Bytes dir = compress_literals(dir_records(1252, text_bytes("Proj"), module_offset));
    // 20 bytes of cache come before the source, so only a module_offset of 20 matches the stream.
    // Other values describe a module whose offset is wrong.
    Bytes module = pattern(20, 9);
    const Bytes source = compress_literals(text_bytes("Attribute VB_Name = \"Module1\"\r\nSub Main()\r\nEnd Sub\r\n"));
    module.insert(module.end(), source.begin(), source.end());
    return compound({
        raw_stream("PROJECT", text_bytes("ID=\"{0}\"\r\n")),
        storage("VBA", {raw_stream("dir", dir), raw_stream("Module1", module), raw_stream("_VBA_PROJECT", pattern(7))}),
    });
}

TEST(VbaProjectFile, StreamsAreDecodedAndWrittenBackAsRead) {
    const CompoundFile written = vba_project(20);
    const Bytes first = write_compound_file(written);
    const CompoundFile read = read_compound_file(first);
    ASSERT_TRUE(read.parsed);
    const auto* dir = find_stream(read.parsed->root, {"VBA", "dir"});
    const auto* module = find_stream(read.parsed->root, {"VBA", "Module1"});
    ASSERT_TRUE(dir && module);
    EXPECT_TRUE(std::holds_alternative<VbaDirStream>(dir->content));
    const auto& m = std::get<VbaModuleStream>(module->content);
    EXPECT_EQ(m.source_text, "Attribute VB_Name = \"Module1\"\r\nSub Main()\r\nEnd Sub\r\n");
    EXPECT_EQ(join_stream_chunks(m.performance_cache), pattern(20, 9));
    EXPECT_TRUE(std::holds_alternative<RawStream>(find_stream(read.parsed->root, {"VBA", "_VBA_PROJECT"})->content));
    // Every stream keeps its stored bytes.
    for (auto path : {std::initializer_list<std::string>{"VBA", "dir"}, {"VBA", "Module1"}, {"PROJECT"}})
        EXPECT_EQ(stream_content_bytes(find_stream(read.parsed->root, path)->content),
                  stream_content_bytes(find_stream(written.parsed->root, path)->content));
    const Bytes second = write_compound_file(read);
    EXPECT_EQ(write_compound_file(read_compound_file(second)), second);

    // A changed source is stored again and reads back.
    CompoundFile changed = read;
    // Walks the tree by hand because find_stream returns pointers to const. changed is a copy, so
    // read keeps the old source.
    for (auto& c : changed.parsed->root.children)
        if (auto* vba = std::get_if<StorageNode>(&c.node))
            for (auto& s : vba->children)
                if (auto* sn = std::get_if<StreamNode>(&s.node); sn && sn->name == "Module1")
                    std::get<VbaModuleStream>(sn->content).source_text = "Sub Other()\r\nEnd Sub\r\n";
    const CompoundFile back = read_compound_file(write_compound_file(changed));
    const auto& m2 = std::get<VbaModuleStream>(find_stream(back.parsed->root, {"VBA", "Module1"})->content);
    EXPECT_EQ(m2.source_text, "Sub Other()\r\nEnd Sub\r\n");
    // The cache must keep its length of 20 when the source changes, since the unchanged dir stream
    // still gives 20 as the offset.
    EXPECT_EQ(join_stream_chunks(m2.performance_cache), pattern(20, 9));
}

TEST(VbaProjectFile, ModuleOffsetPastTheStreamLeavesItRaw) {
    // The module stream has 82 bytes: 20 of cache and a 62-byte container for 52 characters of
    // source. An offset of 250 lies past its end. The dir stream is sound by itself and is still
    // decoded.
    const CompoundFile read = read_compound_file(write_compound_file(vba_project(250)));
    EXPECT_TRUE(std::holds_alternative<RawStream>(find_stream(read.parsed->root, {"VBA", "Module1"})->content));
    EXPECT_TRUE(std::holds_alternative<VbaDirStream>(find_stream(read.parsed->root, {"VBA", "dir"})->content));
}

TEST(VbaProjectFile, DirStreamOutsideAVbaStorage) {
    const Bytes dir = wrap_uncompressed_container(dir_records(1252, text_bytes("P"), 0));
    const CompoundFile read =
        read_compound_file(write_compound_file(compound({raw_stream("DIR", dir), raw_stream("other", dir)})));
    EXPECT_TRUE(std::holds_alternative<VbaDirStream>(find_stream(read.parsed->root, {"DIR"})->content));
    EXPECT_TRUE(std::holds_alternative<RawStream>(find_stream(read.parsed->root, {"other"})->content));
}

}  // namespace
}  // namespace tessark::test
