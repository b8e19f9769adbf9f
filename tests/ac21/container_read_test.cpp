/*
 * Checks the reading of AC1021 containers in two ways: against real drawings, and against small
 * maps and page jobs built in memory. The real-file tests open each fixture, gather its sections,
 * and recompute the CRCs and checksums held in the header, the pages map and the data pages. The
 * other tests call the layout, map and decoding functions directly, so that gaps, cut records,
 * huge counts and failing jobs can be tried without a whole file. Each map case fills a header of
 * its own, because the parsers store into the header they are given.
 */
#include <gtest/gtest.h>

#include <set>

#include "container_helpers.hpp"
#include "io/dwg/container/crc64.hpp"
#include "io/dwg/container/decompressor_ac21.hpp"
#include "io/dwg/container/reed_solomon.hpp"

using namespace tessark;
using namespace ac21_test;

namespace {

// Rotates x left by the low five bits of y, so by 0 to 31 places; y = 33 rotates by 1. Zero is
// handled apart because shifting a 64-bit value right by 64 is undefined.
std::uint64_t rotl_low5(std::uint64_t x, std::uint64_t y) {
    const unsigned r = static_cast<unsigned>(y & 31);
    return r == 0 ? x : (x << r) | (x >> (64 - r));
}

// Matching only the start lets a test name the fixed part of a message and leave out values that
// differ from file to file, such as the header CRC.
bool has_note(const NotificationList& list, std::string_view prefix) {
    for (const auto& n : list.entries)
        if (n.message.starts_with(prefix)) return true;
    return false;
}

// Packs each value as eight little-endian bytes, the form of the fields in both maps: 0x32B803D9
// becomes D9 03 B8 32 00 00 00 00. Negative numbers are cast to unsigned by the caller and keep
// their two's complement bits.
Bytes u64s(std::initializer_list<std::uint64_t> values) {
    Bytes out;
    for (std::uint64_t v : values)
        for (int k = 0; k < 8; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    return out;
}

}  // namespace

TEST(Ac21Read, RealFilesOpenWithTheirMapsAndSections) {
    struct Expect {
        const char* file;
        std::size_t page_records, sections;
        std::uint64_t header_size, objects_size;
    };
    const Expect cases[] = {{"dwg/ac1021_example.dwg", 22, 12, 852, 417109},
                            {"dwg/ac1021_sheet_xrefs_autodesk.dwg", 20, 13, 883, 189551},
                            {"demo/grid_plan_ac1021.dwg", 16, 12, 930, 33707}};
    for (const auto& c : cases) {
        OpenedFile f(read_file(fixture(c.file)));
        auto st = f.open();
        ASSERT_TRUE(st) << c.file << ": " << st.error().to_string();
        EXPECT_EQ(f.header.page_map.size(), c.page_records) << c.file;
        EXPECT_EQ(f.header.sections.size(), c.sections) << c.file;
        EXPECT_TRUE(has_note(f.reader.notifications, "AC1021 header: CRC=0x")) << c.file;
        EXPECT_TRUE(has_note(f.reader.notifications,
                             "AC1021: Read " + std::to_string(c.page_records) + " page records from page map"));
        EXPECT_TRUE(has_note(f.reader.notifications, "  Section 'AcDb:Header' page "));
        EXPECT_EQ(f.header.code_page, 30);

        std::set<std::string> names;
        for (const auto& s : f.header.sections) {
            names.insert(s.name);
            auto bytes = extract_section(f, s.name);
            ASSERT_TRUE(bytes) << c.file << " " << s.name << ": " << bytes.error().to_string();
            // extract_section cuts a result that is too long but returns a short one as it is, so
            // this comparison is what catches missing bytes.
            EXPECT_EQ(bytes->size(), s.total_size) << c.file << " " << s.name;
            EXPECT_EQ(s.page_count, s.pages.size());
            // A real file may hold sections that the table does not know; for those the id and
            // encoding checks are skipped.
            const Ac21SectionInfo* info = find_ac21_section_info(s.name);
            if (info) {
                EXPECT_EQ(s.id, info->hash_code) << s.name;
                EXPECT_EQ(s.compressed, info->encoding) << s.name;
            }
        }
        for (const char* n : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects", "AcDb:Template",
                              "AcDb:AuxHeader", "AcDb:ObjFreeSpace", "AcDb:RevHistory", "AcDb:SummaryInfo",
                              "AcDb:Preview", "AcDb:AppInfo"})
            EXPECT_TRUE(names.contains(n)) << c.file << " lacks " << n;
        EXPECT_EQ(extract_section(f, "AcDb:Header")->size(), c.header_size);
        EXPECT_EQ(extract_section(f, "AcDb:AcDbObjects")->size(), c.objects_size);

        // The preview address of the prefix is the first byte of the
        // (stored) preview section.
        const SectionDescriptor* preview = find_section(f.header, "AcDb:Preview");
        ASSERT_NE(preview, nullptr);
        // Page map offsets count from 0x480, where the pages begin, while the prefix holds an
        // address counted from the start of the file.
        EXPECT_EQ(f.header.preview_address,
                  f.header.page_map.at(static_cast<std::uint32_t>(preview->pages[0].page_number)).offset + 0x480);
    }
}

// The CRC-64s, checksums and check data that AutoCAD stored agree with the
// functions the writer uses (the reader itself never checks them).
TEST(Ac21Read, StoredCheckValuesOfRealFilesAgreeWithOurs) {
    for (const char* name : kRealFiles) {
        const Bytes file = read_file(fixture(name));
        // The header holds three interleaved code words of 255 bytes with 239 data bytes each,
        // hence the 717 bytes taken out. In them lie a CRC at 0, the key at 8, the CRC of the
        // compressed metadata at 16, its length at 24 and the metadata itself from 32.
        const Bytes header(file.begin() + 0x80, file.begin() + 0x480);
        const Bytes data = rs_deinterleave(header, 717, 3, 239);
        const std::uint64_t key = load_u64_le(data.data() + 8);
        // The CRC at 0 covers 16 bytes: the key, then the key rotated by its own low five bits,
        // both little-endian.
        std::uint8_t key_bytes[16];
        store_u64_le(key_bytes, key);
        store_u64_le(key_bytes + 8, rotl_low5(key, key));
        EXPECT_EQ(load_u64_le(data.data()), crc64_normal(crc_seed_for_length(16), key_bytes)) << name;
        // The length is signed: metadata_of in the write tests takes a negative one as metadata
        // held uncompressed. The assertion must come before the value is used as a span size.
        const auto compr_len = static_cast<std::int32_t>(load_u32_le(data.data() + 24));
        ASSERT_GT(compr_len, 0);
        EXPECT_EQ(load_u64_le(data.data() + 16),
                  crc64_normal(metadata_crc_seed(compr_len), std::span(data).subspan(32, compr_len)));
        std::array<std::uint8_t, 0x110> raw{};
        ASSERT_TRUE(decompress_ac21_to(data, 32, static_cast<std::uint32_t>(compr_len), raw));
        const Ac21Metadata meta = parse_ac21_metadata(raw);
        EXPECT_EQ(meta.header_crc64, crc64_metadata(raw).value()) << name;
        EXPECT_EQ(meta.file_size, file.size());
        // The second header starts at header2_offset, counted from 0x480, and takes 0x400 bytes,
        // so it has to end exactly where the file ends.
        EXPECT_EQ(meta.header2_offset + 0x480 + 0x400, file.size());

        // Five check words fill the last 40 bytes of the header, 0x3D8 to 0x400. Words 2 to 4 are
        // the inputs of ac21_check_data, so the loop tests words 0 and 1 as derived values and the
        // other three as returned in their places.
        const std::uint8_t* check = header.data() + 0x3D8;
        const auto words = ac21_check_data(load_u64_le(check + 16), load_u64_le(check + 24), load_u64_le(check + 32));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(words[i], load_u64_le(check + 8 * i)) << name << " word " << i;

        // Pages map: stored and uncompressed CRCs.
        OpenedFile f(file);
        ASSERT_TRUE(f.open());
        auto layout = ac21_page_layout(meta.pages_map_size_compressed, meta.pages_map_correction, 239);
        ASSERT_TRUE(layout);
        const Bytes coded(file.begin() + 0x480 + meta.pages_map_offset,
                          file.begin() + 0x480 + meta.pages_map_offset + layout->coded_length);
        const Bytes stored = rs_deinterleave(coded, meta.pages_map_size_compressed, layout->blocks, 239);
        // This CRC covers the map after deinterleaving but before decompression; the one below
        // covers the decompressed map. Both seeds are made from the file's crc_seed plus the
        // length of the bytes summed, whereas the data pages further down use the length alone.
        EXPECT_EQ(meta.pages_map_crc_compressed,
                  crc64_mirrored(crc_seed_for_length(meta.crc_seed + stored.size()), stored));
        auto map = read_ac21_system_page(f.stream, meta.pages_map_offset, meta.pages_map_size_compressed,
                                         meta.pages_map_size_uncompressed, meta.pages_map_correction);
        ASSERT_TRUE(map);
        EXPECT_EQ(meta.pages_map_crc_uncompressed, crc64_mirrored(crc_seed_for_length(meta.crc_seed + map->size()), *map));

        // Data pages: CRC of the stored bytes and checksum of the page.
        for (const auto& s : f.header.sections) {
            for (const auto& p : s.pages) {
                const std::uint64_t pos = f.header.page_map.at(static_cast<std::uint32_t>(p.page_number)).offset + 0x480;
                Bytes plain, stored_bytes;
                // Encoding 1 keeps the data bytes raw at the start of the page, so nothing is
                // deinterleaved and the same bytes serve for both checks.
                if (s.compressed == 1) {
                    plain.assign(file.begin() + pos, file.begin() + pos + p.uncompressed_size);
                    stored_bytes = plain;
                } else {
                    auto l = ac21_page_layout(p.compressed_size, 1, 251).value();
                    const Bytes c(file.begin() + pos, file.begin() + pos + l.coded_length);
                    stored_bytes = rs_deinterleave(c, p.compressed_size, l.blocks, 251);
                    plain = decode_page_ac21(c, l.data_length, l.blocks, 251, p.compressed_size, p.uncompressed_size)
                                .value();
                }
                // The CRC is taken over the stored form and the checksum over the decoded data. If
                // only the checksum disagrees, the stored bytes were gathered correctly and the
                // decoding is the place to look.
                EXPECT_EQ(p.crc, crc64_mirrored(crc_seed_for_length(stored_bytes.size()), stored_bytes))
                    << name << " " << s.name;
                EXPECT_EQ(p.checksum, page_checksum_ac21(plain)) << name << " " << s.name;
            }
        }
    }
}

// The size is rounded up to a multiple of 8, multiplied by the factor and split into blocks. The
// overflow case shows why the product needs a check: 16 * (2^60 + 1) is 2^64 + 16, which would
// wrap to a plausible 16.
TEST(Ac21Read, PageLayoutSizes) {
    // 9 rounds up to 16, and twice that is 32; this fits one block of 239 data bytes, which takes
    // 255 bytes in the file.
    auto l = ac21_page_layout(9, 2, 239);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->data_length, 32u);
    EXPECT_EQ(l->blocks, 1u);
    EXPECT_EQ(l->coded_length, 255u);
    // 3000 / 251 is about 11.95, so a twelfth, partly filled block is needed.
    l = ac21_page_layout(3000, 1, 251);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->blocks, 12u);

    struct Bad {
        std::uint64_t stored, factor;
        const char* text;
    };
    const Bad bad[] = {
        {0, 1, "Invalid file format: Invalid page buffer size: 0 (compressed=0, factor=1, aligned=0)"},
        {16, 0, "Invalid file format: Invalid page buffer size: 0 (compressed=16, factor=0, aligned=16)"},
        {100000001, 1,
         "Invalid file format: Invalid page buffer size: 100000008 (compressed=100000001, factor=1, aligned=100000008)"},
    };
    for (const auto& b : bad) {
        auto r = ac21_page_layout(b.stored, b.factor, 239);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().to_string(), b.text);
    }
    // A factor large enough to overflow is refused, not wrapped into range.
    EXPECT_FALSE(ac21_page_layout(16, (UINT64_MAX / 16) + 2, 239));
    // A stored size beyond the file is refused before anything is sized by it.
    EXPECT_FALSE(ac21_page_layout(5000, 1, 251, 4999));
    // The limit is held against the stored size, not the coded length: 5000 bytes need 20 blocks,
    // or 5100 bytes in the file, yet a limit of 5000 is accepted.
    EXPECT_TRUE(ac21_page_layout(5000, 1, 251, 5000));
}

TEST(Ac21Read, PagesMapRecords) {
    DwgFileHeader h;
    // Offsets are running sums of the sizes. A gap (-1) does not replace the
    // real page 1; a real page 2 replaces the earlier gap -2; a gap whose
    // number no real page has is entered under its absolute value.
    const Bytes map = u64s({100, 1, 200, static_cast<std::uint64_t>(-1), 64, static_cast<std::uint64_t>(-2), 32, 2, 16,
                            static_cast<std::uint64_t>(-3), 48, 4, 48, 4, 0, 0, 999, 9});
    // Each record is a size, then a number. The running sum puts page 1 at 0, gap -1 at 100, gap
    // -2 at 300, page 2 at 364, gap -3 at 396 and the two records of page 4 at 412 and 460. Gaps
    // and replaced records still move the sum on. The pair 0, 0 ends the walk, so page 9 is not
    // entered.
    ASSERT_TRUE(parse_ac21_pages_map(map, h));
    ASSERT_EQ(h.page_map.size(), 4u);
    EXPECT_EQ(h.page_map.at(1), (PageMapEntry{1, 0, 100}));
    EXPECT_EQ(h.page_map.at(2), (PageMapEntry{2, 364, 32}));
    EXPECT_EQ(h.page_map.at(3), (PageMapEntry{3, 396, 16}));
    EXPECT_EQ(h.page_map.at(4), (PageMapEntry{4, 460, 48}));  // the later record of the same number

    // The most negative number has no positive counterpart; it is still
    // handled without overflow.
    DwgFileHeader g;
    // Negating INT64_MIN overflows a signed 64-bit integer. Only success is required here; the
    // resulting entry is left open.
    ASSERT_TRUE(parse_ac21_pages_map(u64s({32, static_cast<std::uint64_t>(INT64_MIN)}), g));

    // Data ending inside a record; data ending on a record boundary.
    Bytes cut = u64s({100, 1});
    // The nine extra bytes hold a whole size but just one byte of the page number, which is an
    // error. Ending after exactly 16 bytes is a normal end, even without a 0, 0 record.
    cut.resize(cut.size() + 9, 0);
    DwgFileHeader e;
    auto st = parse_ac21_pages_map(cut, e);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().to_string(), "IO error: failed to fill whole buffer");
    DwgFileHeader b;
    EXPECT_TRUE(parse_ac21_pages_map(u64s({100, 1}), b));
    EXPECT_EQ(b.page_map.size(), 1u);
}

TEST(Ac21Read, SectionsMapRecords) {
    // Builds a head of eight 64-bit words (64 bytes), the name as little-endian UTF-16, then 56
    // bytes for each page. name_length is in bytes and written as given, and claimed_pages, when
    // not 0, replaces only the count in the head, so both can disagree with what follows.
    auto record = [](std::int64_t name_length, const std::u16string& name, std::uint64_t pages,
                     std::uint64_t claimed_pages = 0) {
        Bytes r = u64s({1000, 0xF800, 0, 0x32B803D9, static_cast<std::uint64_t>(name_length), 0, 4,
                        claimed_pages ? claimed_pages : pages});
        for (char16_t u : name) {
            r.push_back(static_cast<std::uint8_t>(u));
            r.push_back(static_cast<std::uint8_t>(u >> 8));
        }
        for (std::uint64_t i = 0; i < pages; ++i) {
            // Entry i describes page 10 + i at section offset i * 0xF800. The checksum 0xAB comes
            // before the CRC 0xCD; the expected note below fixes that order.
            const Bytes e = u64s({i * 0xF800, 0xF800, 10 + i, 1000, 300, 0xAB, 0xCD});
            r.insert(r.end(), e.begin(), e.end());
        }
        return r;
    };
    Bytes map;
    // A record with a negative name length: its page entries are read, the
    // record is dropped and the walk goes on after it.
    Bytes a = record(-8, u"", 1);
    // A zero name length is handled like the negative one: both page entries are passed over and
    // the record is dropped. That leaves two sections from four whole records.
    Bytes b = record(0, u"", 2);
    // Eleven characters and the closing null make 12 units, or 24 bytes; the null does not become
    // part of the parsed name.
    Bytes c = record(24, std::u16string(u"AcDb:Header") + u'\0', 2);
    // A name whose length field is odd: the last byte is ignored.
    Bytes d = record(7, u"Abc?", 0);
    // Four units take 8 bytes; removing one leaves the 7 that the head announces, "Abc" and half
    // of the question mark.
    d.pop_back();
    map.insert(map.end(), a.begin(), a.end());
    map.insert(map.end(), b.begin(), b.end());
    map.insert(map.end(), c.begin(), c.end());
    map.insert(map.end(), d.begin(), d.end());
    // A cut record head at the end is ignored.
    map.resize(map.size() + 40, 0xEE);

    DwgReader reader;
    DwgFileHeader h;
    parse_ac21_sections_map(reader, map, h);
    ASSERT_EQ(h.sections.size(), 2u);
    EXPECT_EQ(h.sections[0].name, "AcDb:Header");
    EXPECT_EQ(h.sections[0].id, 0x32B803D9u);
    EXPECT_EQ(h.sections[0].compressed, 4u);
    ASSERT_EQ(h.sections[0].pages.size(), 2u);
    EXPECT_EQ(h.sections[0].pages[1], (SectionPageEntry{11, 0xF800, 0xF800, 1000, 300, 0xAB, 0xCD}));
    EXPECT_EQ(h.sections[1].name, "Abc");
    EXPECT_TRUE(has_note(reader.notifications,
                         "  Section 'AcDb:Header' page 11: CRC=0x00000000000000CD, Checksum=0x00000000000000AB, "
                         "CompSize=300, DecompSize=1000"));

    // A page list cut inside an entry keeps the entries before it and ends
    // the walk; a name running past the end ends it too.
    Bytes cut = record(24, std::u16string(u"AcDb:Header") + u'\0', 3);
    // The third entry keeps 46 of its 56 bytes. page_count still gives the 3 claimed by the head,
    // so it can differ from the number of pages read.
    cut.resize(cut.size() - 10);
    DwgFileHeader h2;
    parse_ac21_sections_map(reader, cut, h2);
    ASSERT_EQ(h2.sections.size(), 1u);
    EXPECT_EQ(h2.sections[0].pages.size(), 2u);
    EXPECT_EQ(h2.sections[0].page_count, 3u);
    DwgFileHeader h3;
    parse_ac21_sections_map(reader, record(1000, u"AcDb", 0), h3);
    EXPECT_TRUE(h3.sections.empty());
    // A huge page count in a short map is bounded by the bytes present.
    DwgFileHeader h4;
    // The claimed count times 56 does not fit in 64 bits, so a bound made by plain multiplication
    // could wrap. The section itself is kept, with an empty page list.
    parse_ac21_sections_map(reader, record(4, u"Ab", 0, 0x7FFFFFFFFFFFFFFF), h4);
    ASSERT_EQ(h4.sections.size(), 1u);
    EXPECT_TRUE(h4.sections[0].pages.empty());
}

TEST(Ac21Read, ParallelDecodingKeepsJobOrder) {
    const Bytes plain = record_like(5000, 4);
    // The page is encoded once, and its bytes serve both the jobs that must decode and those that
    // must fail.
    const auto encoded = encode_pages_ac21(plain, plain.size(), 0, 4);
    ASSERT_EQ(encoded.size(), 1u);
    const Bytes& coded = encoded[0].coded;
    const auto layout = ac21_page_layout(encoded[0].stored_size, 1, 251).value();
    const std::size_t s8 = layout.data_length;
    const std::size_t blocks = layout.blocks;
    const std::size_t stored_size = encoded[0].stored_size;

    std::vector<Ac21PageJob> jobs;
    for (int i = 0; i < 40; ++i) {
        Ac21PageJob j;
        // The number equals the job's index, so a result put in the wrong slot shows up in the
        // check below. Mixing four kinds of job makes their running times differ.
        j.page_number = i;
        j.uncompressed_size = 5000;
        switch (i % 4) {
            // These jobs keep the default kind, whose bytes pass through as given: ten come back
            // although uncompressed_size says 5000.
            case 0: j.bytes = Bytes(10, static_cast<std::uint8_t>(i)); break;
            case 1:
                // A page that could not be found still takes a slot and carries its message
                // through the pool, so later results do not shift.
                j.kind = Ac21PageJob::Kind::Failed;
                j.error = "page " + std::to_string(i) + " not found in page map";
                break;
            case 2:
                j.kind = Ac21PageJob::Kind::Encoded;
                j.bytes = coded;
                j.data_length = s8;
                j.blocks = blocks;
                j.compressed_size = stored_size;
                break;
            default:  // a stream that writes past its page
                j.kind = Ac21PageJob::Kind::Encoded;
                j.bytes = coded;
                j.data_length = s8;
                j.blocks = blocks;
                j.compressed_size = stored_size;
                // The stream is good but yields 5000 bytes where only 10 are allowed, so decoding
                // has to report an error for this job while its neighbours succeed.
                j.uncompressed_size = 10;
        }
        jobs.push_back(std::move(j));
    }
    const auto results = decode_pages_parallel_ac21(std::move(jobs), 251);
    ASSERT_EQ(results.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        const auto& r = results[static_cast<std::size_t>(i)];
        EXPECT_EQ(r.page_number, i);
        switch (i % 4) {
            case 0: EXPECT_EQ(r.bytes, Bytes(10, static_cast<std::uint8_t>(i))); break;
            case 1:
                EXPECT_TRUE(r.failed);
                EXPECT_EQ(r.error, "page " + std::to_string(i) + " not found in page map");
                break;
            case 2:
                EXPECT_FALSE(r.failed);
                EXPECT_EQ(r.bytes, plain);
                break;
            default:
                EXPECT_TRUE(r.failed);
                EXPECT_TRUE(r.error.starts_with("Decompression error: ")) << r.error;
        }
    }
}
