#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "container_helpers.hpp"
#include "io/dwg/container/compressor_ac21.hpp"
#include "io/dwg/container/crc64.hpp"
#include "io/dwg/container/decompressor_ac21.hpp"
#include "io/dwg/container/reed_solomon.hpp"

using namespace tessark;
using namespace ac21_test;

namespace {

Ac21Metadata metadata_of(const Bytes& file) {
    const Bytes header(file.begin() + 0x80, file.begin() + 0x480);
    const Bytes data = rs_deinterleave(header, 717, 3, 239);
    const auto compr_len = static_cast<std::int32_t>(load_u32_le(data.data() + 24));
    std::array<std::uint8_t, 0x110> raw{};
    if (compr_len < 0) {
        std::copy_n(data.begin() + 32, 0x110, raw.begin());
    } else {
        EXPECT_TRUE(decompress_ac21_to(data, 32, static_cast<std::uint32_t>(compr_len), raw));
    }
    return parse_ac21_metadata(raw);
}

// Every 255-byte code word of an interleaved buffer has zero syndromes.
void expect_code_words_valid(std::span<const std::uint8_t> coded, std::size_t blocks, std::size_t k,
                             std::uint16_t poly, const std::string& what) {
    const GaloisField f(poly);
    for (std::size_t j = 0; j < blocks; ++j) {
        for (std::size_t e = k; e < 255; ++e) {
            std::uint8_t acc = 0;
            for (std::size_t t = 0; t < 255; ++t)
                acc = static_cast<std::uint8_t>(f.mul(acc, f.pow_alpha(e)) ^ coded[j + t * blocks]);
            ASSERT_EQ(acc, 0) << what << " block " << j << " root " << e;
        }
    }
}

// The objects section and the handle map may come back with zero bytes
// after their own, within their last page (added until that page compresses
// shorter); every other section comes back as it was written.
void expect_section_back(const Bytes& back, const Bytes& bytes, const std::string& name) {
    if (name != "AcDb:AcDbObjects" && name != "AcDb:Handles") {
        EXPECT_EQ(back, bytes) << name;
        return;
    }
    ASSERT_GE(back.size(), bytes.size()) << name;
    EXPECT_LT(back.size(), bytes.size() + 0xF800) << name;
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back.begin())) << name;
    EXPECT_TRUE(std::all_of(back.begin() + static_cast<std::ptrdiff_t>(bytes.size()), back.end(),
                            [](std::uint8_t b) { return b == 0; }))
        << name;
}

std::vector<std::pair<std::string, Bytes>> varied_sections() {
    return {
        {"AcDb:Header", record_like(1500, 1)},
        {"AcDb:Classes", Bytes{}},
        {"AcDb:Handles", Bytes{0x42}},
        {"AcDb:AuxHeader", random_bytes(0x800, 3)},          // exactly one page, incompressible
        {"AcDb:AcDbObjects", record_like(0xF800 * 5 + 17, 4)},  // many pages
        {"AcDb:Template", Bytes(0x400 * 3, 0)},
        {"AcDb:Preview", random_bytes(3000, 5)},            // stored pages
        {"AcDb:SummaryInfo", random_bytes(200, 6)},
        {"AcDb:AppInfo", record_like(700, 7)},
        {"AcDb:RevHistory", random_bytes(100000, 8)},
    };
}

}  // namespace

TEST(Ac21Write, SectionsRoundTrip) {
    const auto sections = varied_sections();
    const Bytes file = write_container(sections);
    OpenedFile f(file);
    auto st = f.open();
    ASSERT_TRUE(st) << st.error().to_string();
    ASSERT_EQ(f.header.sections.size(), sections.size());
    for (const auto& [name, bytes] : sections) {
        auto back = extract_section(f, name);
        ASSERT_TRUE(back) << name << ": " << back.error().to_string();
        expect_section_back(*back, bytes, name);
    }
    // The same sections give the same bytes.
    EXPECT_EQ(write_container(sections), file);
}

TEST(Ac21Write, RealSectionsRoundTrip) {
    for (const char* name : kRealFiles) {
        OpenedFile source(read_file(fixture(name)));
        ASSERT_TRUE(source.open());
        std::vector<std::pair<std::string, Bytes>> sections;
        for (const auto& s : source.header.sections) {
            if (!find_ac21_section_info(s.name)) continue;  // e.g. "AcDb:AppInfoHistory"
            auto bytes = extract_section(source, s.name);
            ASSERT_TRUE(bytes) << s.name;
            sections.emplace_back(s.name, std::move(*bytes));
        }
        ASSERT_GE(sections.size(), 11u);
        OpenedFile copy(write_container(sections));
        ASSERT_TRUE(copy.open()) << name;
        for (const auto& [section, bytes] : sections) {
            auto back = extract_section(copy, section);
            ASSERT_TRUE(back) << name << " " << section;
            EXPECT_EQ(*back, bytes) << name << " " << section;
        }
        EXPECT_EQ(copy.header.code_page, 30);
    }
}

TEST(Ac21Write, PrefixMetadataAndHeaderCopies) {
    Ac21ContainerWriter writer;
    const Bytes file = write_container(varied_sections(), &writer);
    const Ac21Metadata m = metadata_of(file);
    EXPECT_EQ(m.file_size, file.size());
    ASSERT_NE(m.header2_offset, 0u);
    EXPECT_EQ(m.header2_offset + 0x480 + 0x400, file.size());
    EXPECT_TRUE(std::equal(file.begin() + 0x80, file.begin() + 0x480,
                           file.begin() + static_cast<std::ptrdiff_t>(m.header2_offset + 0x480)));
    EXPECT_EQ(m.header_size, 0x70u);
    EXPECT_EQ(m.unknown_0x70, 0x20u);
    EXPECT_EQ(m.unknown_0x78, 0x40u);
    EXPECT_EQ(m.unknown_0x88, 0xF800u);
    EXPECT_EQ(m.unknown_0x90, 4u);
    EXPECT_EQ(m.unknown_0x98, 1u);
    EXPECT_EQ(m.stream_version, 0x60100u);
    EXPECT_EQ(m.sections_amount, 11u);
    EXPECT_EQ(m.crc_seed, 0u);
    EXPECT_EQ(m.header_crc64, crc64_metadata(copy_ac21_metadata(m)).value());
    // Random words carrying the CRC seed 0 have all the carrying bits clear.
    for (std::uint64_t w : {m.crc_seed_encoded, m.pages_map_crc_seed, m.sections_map_crc_seed})
        EXPECT_EQ(w & ~0xF7DF7DF7DF7DF7DFull, 0u);

    const Bytes expected_head = {'A', 'C', '1', '0', '2', '1', 0, 0, 0, 0, 0, 0x19, 0x03};
    EXPECT_TRUE(std::equal(expected_head.begin(), expected_head.end(), file.begin()));
    EXPECT_EQ(file[0x11], 0x1B);
    EXPECT_EQ(file[0x12], 0x19);
    EXPECT_EQ(file[0x16], 0x1B);  // repeated, as in real files
    EXPECT_EQ(file[0x17], 0x19);
    EXPECT_EQ(load_u32_le(file.data() + 0x13) & 0xFFFF, 0x1Eu);
    EXPECT_EQ(load_u32_le(file.data() + 0x28), 0x80u);
    EXPECT_EQ(load_u32_le(file.data() + 0x24), 0u);  // no VBA project
    EXPECT_TRUE(std::all_of(file.begin() + 0x30, file.begin() + 0x80, [](std::uint8_t b) { return b == 0; }));

    // "AcDb:Preview" of 3000 bytes: one raw page, as real files hold it, of
    // page size 3072 (a multiple of 0x400), which takes 3072 * 255 / 251
    // bytes rounded up to 32 in the file; the prefix points at its first byte.
    OpenedFile f(file);
    ASSERT_TRUE(f.open());
    const SectionDescriptor* preview = find_section(f.header, "AcDb:Preview");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->compressed, 1u);
    EXPECT_EQ(preview->max_page_size, 3072u);
    ASSERT_EQ(preview->pages.size(), 1u);
    const auto& p = preview->pages[0];
    EXPECT_EQ(f.header.page_map.at(static_cast<std::uint32_t>(p.page_number)).size, 3136);
    EXPECT_EQ(p.uncompressed_size, 3000u);
    EXPECT_EQ(p.compressed_size, 3000u);
    EXPECT_EQ(p.start_offset, 0u);
    EXPECT_EQ(p.page_size, 3072u);
    const std::uint32_t preview_address = load_u32_le(file.data() + 0x0D);
    EXPECT_EQ(preview_address,
              f.header.page_map.at(static_cast<std::uint32_t>(preview->pages[0].page_number)).offset + 0x480);
    const Bytes preview_data = random_bytes(3000, 5);
    EXPECT_TRUE(std::equal(preview_data.begin(), preview_data.end(), file.begin() + preview_address));
    EXPECT_NE(load_u32_le(file.data() + 0x20), 0u);  // summary information
    EXPECT_NE(load_u32_le(file.data() + 0x2C), 0u);  // application information

    // The sections map lists the sections in the format's order.
    std::vector<std::string> order;
    for (const auto& s : f.header.sections) order.push_back(s.name);
    const std::vector<std::string> expected_order = {
        "AcDb:AppInfo", "AcDb:Preview",  "AcDb:SummaryInfo", "AcDb:RevHistory", "AcDb:AcDbObjects",
        "AcDb:Template", "AcDb:Handles", "AcDb:Classes",     "AcDb:AuxHeader",  "AcDb:Header"};
    EXPECT_EQ(order, expected_order);
    // An empty section: no pages.
    EXPECT_TRUE(find_section(f.header, "AcDb:Classes")->pages.empty());
    EXPECT_EQ(find_section(f.header, "AcDb:Classes")->total_size, 0u);
}

TEST(Ac21Write, PageNumbersAndMapSizes) {
    // Five data pages: sections map 6 and 7, pages map 8 and 9.
    Ac21ContainerWriter writer;
    const Bytes file = write_container({{"AcDb:AcDbObjects", record_like(0xF800 * 4 + 1, 9)}}, &writer);
    const Ac21Metadata m = metadata_of(file);
    EXPECT_EQ(m.pages_amount, 9u);
    EXPECT_EQ(m.pages_max_id, 9u);
    EXPECT_EQ(m.pages_map_id, 8u);
    EXPECT_EQ(m.pages_map2_id, 9u);
    EXPECT_EQ(m.sections_map_id, 6u);
    EXPECT_EQ(m.sections_map2_id, 7u);
    EXPECT_EQ(m.sections_amount, 2u);
    ASSERT_EQ(writer.pages.size(), 7u);
    EXPECT_EQ(m.pages_map_offset + 0x480, writer.pages.back().offset + writer.pages.back().size);
    EXPECT_EQ(m.pages_map2_offset, m.pages_map_offset + 1024);

    // Planned sizes of system pages: 10 pages-map records (160 bytes) fit in
    // 1024, 40 records (640 bytes) take 255 * 6 = 1530, rounded to 1536.
    EXPECT_EQ(ac21_system_page_size(16 * 10), 1024u);
    EXPECT_EQ(ac21_system_page_size(16 * 40), 1536u);
    // The map holds its nine records and nothing after them.
    EXPECT_EQ(m.pages_map_size_uncompressed, 16u * 9);

    // The pages map lists every page, its own two included, at the offsets
    // where they lie.
    OpenedFile f(file);
    ASSERT_TRUE(f.open());
    ASSERT_EQ(f.header.page_map.size(), 9u);
    for (const auto& p : writer.pages) {
        EXPECT_EQ(f.header.page_map.at(static_cast<std::uint32_t>(p.number)).offset + 0x480, p.offset);
        EXPECT_EQ(f.header.page_map.at(static_cast<std::uint32_t>(p.number)).size, static_cast<std::int64_t>(p.size));
    }
    EXPECT_EQ(f.header.page_map.at(8).offset, m.pages_map_offset);
    EXPECT_EQ(f.header.page_map.at(9).offset, m.pages_map2_offset);
}

TEST(Ac21Write, EveryCodeWordInTheFileIsValid) {
    const Bytes file = write_container(varied_sections());
    expect_code_words_valid(std::span(file).subspan(0x80, 765), 3, 239, 0x169, "file header");
    const Ac21Metadata m = metadata_of(file);
    for (auto [offset, stored, factor] :
         {std::tuple{m.pages_map_offset, m.pages_map_size_compressed, m.pages_map_correction},
          std::tuple{m.pages_map2_offset, m.pages_map_size_compressed, m.pages_map_correction}}) {
        auto l = ac21_page_layout(stored, factor, 239).value();
        expect_code_words_valid(std::span(file).subspan(static_cast<std::size_t>(offset + 0x480), l.coded_length),
                                l.blocks, 239, 0x169, "pages map");
    }
    OpenedFile f(file);
    ASSERT_TRUE(f.open());
    for (const auto& s : f.header.sections) {
        if (s.compressed != 4) continue;
        for (const auto& p : s.pages) {
            auto l = ac21_page_layout(p.compressed_size, 1, 251).value();
            const std::uint64_t pos = f.header.page_map.at(static_cast<std::uint32_t>(p.page_number)).offset + 0x480;
            expect_code_words_valid(std::span(file).subspan(static_cast<std::size_t>(pos), l.coded_length), l.blocks,
                                    251, 0x11D, s.name);
        }
    }
}

TEST(Ac21Write, NoSectionsAndUnknownSections) {
    Ac21ContainerWriter writer;
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    out.write(std::string(0x480, '\0').data(), 0x480);
    auto st = add_section_ac21(writer, out, "AcDb:Nonsense", Bytes(10, 1));
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().to_string(), "Invalid file format: Unknown AC21 section: AcDb:Nonsense");
    EXPECT_TRUE(writer.sections.empty());
    EXPECT_EQ(out.str().size(), 0x480u);
    ASSERT_TRUE(write_ac21_file_header(writer, out));

    // Without sections the sections map holds only its closing record (64
    // bytes, no name, no pages): the file opens with no section.
    const std::string s = out.str();
    const Bytes file(s.begin(), s.end());
    const Ac21Metadata m = metadata_of(file);
    EXPECT_EQ(m.sections_map_size_uncompressed, 64u);
    EXPECT_EQ(m.sections_amount, 1u);
    OpenedFile f(file);
    auto r = f.open();
    ASSERT_TRUE(r) << r.error().to_string();
    EXPECT_TRUE(f.header.sections.empty());
}

TEST(Ac21Write, StoredDataPagesWhenCompressionIsOff) {
    Ac21ContainerWriter writer;
    writer.no_compression = true;
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    out.write(std::string(0x480, '\0').data(), 0x480);
    const Bytes objects(5000, 0);
    ASSERT_TRUE(add_section_ac21(writer, out, "AcDb:AcDbObjects", objects));
    ASSERT_TRUE(write_ac21_file_header(writer, out));
    EXPECT_EQ(writer.sections[0].compressed, 1u);  // stored uncompressed
    EXPECT_EQ(writer.sections[0].pages[0].compressed_size, 5000u);
    const std::string s = out.str();
    OpenedFile f(Bytes(s.begin(), s.end()));
    ASSERT_TRUE(f.open());
    EXPECT_EQ(extract_section(f, "AcDb:AcDbObjects").value(), objects);
}

// A page that compression does not shorten, wherever it lies among many
// pages compressed side by side, leaves its section compressed: that page is
// stored as a compressed stream longer than its data, every other page
// shorter, each at its own place in the section, and the section reads back
// through our reader and through a reader that decompresses every page.
// So does a page whose compressed stream is exactly its own length, which is
// written as one literal run instead (a stored size equal to the data size
// would be read as raw bytes).
TEST(Ac21Write, IncompressiblePageKeepsTheSectionCompressed) {
    constexpr std::size_t kPage = 0xF800, kPages = 70;
    // A page that compresses to exactly its length: noise after a run of
    // zeros long enough to make up for the noise's literal overhead.
    Bytes equal_page;
    for (std::size_t zeros = 8; zeros < 1024 && equal_page.empty(); ++zeros) {
        Bytes page(kPage, 0);
        const Bytes noise = random_bytes(kPage - zeros, 11);
        std::copy(noise.begin(), noise.end(), page.begin() + static_cast<std::ptrdiff_t>(zeros));
        if (compress_ac21(page).size() == page.size()) equal_page = page;
    }
    ASSERT_FALSE(equal_page.empty());
    const Bytes noise = random_bytes(kPage, 10);
    ASSERT_GT(compress_ac21(noise).size(), noise.size());
    struct Case {
        std::size_t bad;
        const Bytes* page;
    };
    for (const Case c : {Case{0, &noise}, Case{1, &noise}, Case{kPages / 2, &equal_page}, Case{kPages - 1, &noise}}) {
        SCOPED_TRACE(c.bad);
        Bytes objects = record_like(kPage * kPages, 9);
        std::copy(c.page->begin(), c.page->end(), objects.begin() + static_cast<std::ptrdiff_t>(c.bad * kPage));
        Ac21ContainerWriter writer;
        std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
        out.write(std::string(0x480, '\0').data(), 0x480);
        ASSERT_TRUE(add_section_ac21(writer, out, "AcDb:AcDbObjects", objects));
        ASSERT_TRUE(write_ac21_file_header(writer, out));
        const SectionDescriptor& section = writer.sections[0];
        EXPECT_EQ(section.compressed, 4u);
        ASSERT_EQ(section.pages.size(), kPages);
        for (std::size_t i = 0; i < section.pages.size(); ++i) {
            const SectionPageEntry& e = section.pages[i];
            EXPECT_EQ(e.start_offset, i * kPage) << i;
            EXPECT_EQ(e.page_size, kPage) << i;
            if (i == c.bad) {
                EXPECT_GT(e.compressed_size, e.uncompressed_size);
            } else {
                EXPECT_LT(e.compressed_size, e.uncompressed_size) << i;
            }
        }
        const std::string s = out.str();
        const Bytes file(s.begin(), s.end());
        OpenedFile f(file);
        ASSERT_TRUE(f.open());
        EXPECT_EQ(extract_section(f, "AcDb:AcDbObjects").value(), objects);
        // Every page decompressed as a compressed stream gives its data.
        for (const SectionPageEntry& e : section.pages) {
            const auto& where = f.header.page_map.at(static_cast<std::uint32_t>(e.page_number));
            const std::uint64_t blocks = ((e.compressed_size + 7) / 8 * 8 + 250) / 251;
            Bytes source = rs_deinterleave(std::span(file).subspan(static_cast<std::size_t>(where.offset + 0x480),
                                                                   static_cast<std::size_t>(blocks * 255)),
                                           static_cast<std::size_t>(e.compressed_size), blocks, 251);
            source.resize(source.size() + 64, 0);
            Bytes data(static_cast<std::size_t>(e.uncompressed_size) + 64, 0);
            auto produced = decompress_ac21(source, 0, static_cast<std::uint32_t>(e.compressed_size), data);
            ASSERT_TRUE(produced) << e.page_number;
            ASSERT_GE(*produced, e.uncompressed_size);
            EXPECT_TRUE(std::equal(objects.begin() + static_cast<std::ptrdiff_t>(e.start_offset),
                                   objects.begin() + static_cast<std::ptrdiff_t>(e.start_offset + e.uncompressed_size),
                                   data.begin()))
                << e.page_number;
        }
    }
}

TEST(Ac21Write, RandomSourceIsFixed) {
    Ac21Random a = new_ac21_random();
    Ac21Random b = new_ac21_random();
    EXPECT_EQ(a.state[0], a.state[1]);
    EXPECT_EQ(a.index, 128u);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(next_random_u64(a), next_random_u64(b));  // crosses a twist
    // Filler bytes start from the side buffer on every call.
    Ac21Random c = new_ac21_random();
    Bytes one(10), two(10);
    fill_random_bytes(c, one);
    fill_random_bytes(c, two);
    EXPECT_EQ(one, two);
    EXPECT_EQ(load_u32_le(one.data()), c.side[0]);
    // A carried value lands in its ten bit positions.
    Ac21Random d = new_ac21_random();
    Ac21Random e = new_ac21_random();
    const std::uint64_t plain = next_random_u64(d) & 0xF7DF7DF7DF7DF7DFull;
    const std::uint64_t with = random_word_with_value(e, 0x3FF);
    EXPECT_EQ(with & 0xF7DF7DF7DF7DF7DFull, plain);
    EXPECT_EQ(with & ~0xF7DF7DF7DF7DF7DFull, ~0xF7DF7DF7DF7DF7DFull);
}

namespace {

void set_perf(bool on) {
#ifdef _WIN32
    _putenv_s("PERF", on ? "1" : "");
#else
    if (on) {
        setenv("PERF", "", 1);  // set, even when empty
    } else {
        unsetenv("PERF");
    }
#endif
}

}  // namespace

TEST(Ac21Write, TimingLineWhenPerfIsSet) {
    Ac21ContainerWriter writer;
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    out.write(std::string(0x480, '\0').data(), 0x480);

    set_perf(true);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(add_section_ac21(writer, out, "AcDb:Preview", random_bytes(3000, 1)));
    const std::string line = testing::internal::GetCapturedStderr();
    set_perf(false);
    EXPECT_TRUE(std::regex_match(
        line, std::regex(R"(\[perf\] dwg-write-section name=AcDb:Preview format=ac21 time=[0-9]+\.[0-9]ms bytes=3000 pages=1 encoding=1\n)")))
        << line;

    testing::internal::CaptureStderr();
    ASSERT_TRUE(add_section_ac21(writer, out, "AcDb:Header", random_bytes(30, 1)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A section of the compressed kind stays compressed whatever its pages hold,
// as in real files. A page that compression does not shorten (random bytes,
// an incompressible page after a compressible one) is stored as its own
// bytes, its stored size equal to its data size, as real files store their
// small sections. The objects section and the handle map, which some readers
// always decompress, instead get zero bytes after their end, within their
// last page, until that page compresses shorter (an 8-byte handle map too).
TEST(Ac21Write, PagesThatDoNotCompressShorterAreStoredAsTheyAre) {
    const Bytes small_map = {0x00, 0x08, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    const Bytes noise = random_bytes(0x800, 11);
    Bytes mixed = record_like(0xF800, 12);
    const Bytes tail = random_bytes(30000, 13);
    mixed.insert(mixed.end(), tail.begin(), tail.end());
    const Bytes header = record_like(1500, 14);
    const std::vector<std::pair<std::string, Bytes>> sections = {{"AcDb:Handles", small_map},
                                                                 {"AcDb:AuxHeader", noise},
                                                                 {"AcDb:Classes", mixed},
                                                                 {"AcDb:AcDbObjects", mixed},
                                                                 {"AcDb:Header", header}};
    OpenedFile f(write_container(sections));
    ASSERT_TRUE(f.open());
    for (const auto& [name, bytes] : sections) {
        SCOPED_TRACE(name);
        const SectionDescriptor* s = find_section(f.header, name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->compressed, 4u);
        // Both pages of the objects are shortened, the handle map's page,
        // and the first of the mixed classes.
        const bool padded = name == "AcDb:AcDbObjects" || name == "AcDb:Handles";
        ASSERT_EQ(s->pages.size(), bytes.size() > 0xF800 ? 2u : 1u);
        for (const SectionPageEntry& p : s->pages) {
            const bool shorter = name == "AcDb:Header" || padded || (name == "AcDb:Classes" && p.start_offset == 0);
            if (shorter) {
                EXPECT_LT(p.compressed_size, p.uncompressed_size);
            } else {
                EXPECT_EQ(p.compressed_size, p.uncompressed_size);
            }
            EXPECT_LE(p.uncompressed_size, 0xF800u);
        }
        auto back = extract_section(f, name);
        ASSERT_TRUE(back);
        // The padded sections: their own bytes, then some zeros.
        if (padded) EXPECT_GT(back->size(), bytes.size());
        expect_section_back(*back, bytes, name);
    }
}
