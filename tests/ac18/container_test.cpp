/*
 * Tests reading and writing of the AC18 paged container, the layout used here for AC1018, AC1024,
 * AC1027 and AC1032. One set of tests opens fixture drawings and reads their sections, and another
 * sends made-up sections through the writer and reads the bytes back or checks them field by
 * field. A third group builds maps and pages by hand, so that single fields can be wrong while the
 * rest stays valid. Files live in memory: a writer or a helper yields a byte vector, and a reader
 * object wraps it in a string stream. Two outcomes are kept apart throughout: an error result,
 * which ends the call, and a notification, which is only recorded while the section still comes
 * out at full size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "io/dwg/container/compressor_ac18.hpp"
#include "io/dwg/container/container_ac18.hpp"
#include "io/dwg/container/crc.hpp"
#include "platform/thread_pool.hpp"

using namespace tessark;
using Bytes = std::vector<std::uint8_t>;

namespace {

const std::string kFixtures = TESSARK_FIXTURES_DIR;

// The open check does not stop the test. A missing fixture gives an empty vector, so callers fail
// later on their own size or status check.
Bytes read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    EXPECT_TRUE(f.is_open()) << path;
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A paged file held in memory, read through the container.
struct PagedFile {
    // The reader keeps a pointer to this member, so the object has to stay where it was built:
    // after a move the pointer would still lead to the old stream.
    std::istringstream stream;
    DwgReader reader;
    DwgFileHeader header;
    Status status;

    // Opening happens in the constructor and its outcome is kept in status instead of being
    // asserted, because some tests expect it to fail. Check status before using header or
    // section().
    explicit PagedFile(const Bytes& bytes)
        : stream(std::string(bytes.begin(), bytes.end()), std::ios::binary) {
        reader.file = &stream;
        status = read_paged_file_header_ac18(reader, header);
    }
    Result<Bytes> section(std::string_view name) { return read_section_ac18(reader, header, name); }
    // Counts only notifications of kind Error. Opening a good file also leaves other notes, so the
    // total number of entries is not a measure of damage.
    std::size_t errors() const {
        return static_cast<std::size_t>(std::count_if(reader.notifications.entries.begin(),
                                                      reader.notifications.entries.end(), [](const Notification& n) {
                                                          return n.kind == NotificationKind::Error;
                                                      }));
    }
};

// One section to write. The page size counts data bytes only; the 32-byte page header comes on
// top. With compression off, header and data together must be a multiple of 32, or the writer
// refuses the section.
struct SectionInput {
    std::string name;
    Bytes data;
    bool compressed = true;
    std::uint32_t page_size = kAc18DefaultPageSize;
};

// Writes the sections through the container writer into a byte buffer.
Bytes write_container(DwgVersion version, const std::vector<SectionInput>& sections,
                      Ac18ContainerWriter* keep = nullptr) {
    // The stream is open for reading as well as writing, and one writer serves all the sections,
    // so that page numbers and offsets run on from one to the next.
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    // Keeps the first 0x100 bytes free for the file head, so the first page lands at offset 0x100.
    // The page map has no other record of where page 1 starts; readers assume this offset.
    out.write(std::string(0x100, '\0').data(), 0x100);
    Ac18ContainerWriter writer = new_ac18_container_writer(version, 30);
    for (const auto& s : sections) {
        auto r = add_section_ac18(writer, out, s.name, s.data, s.compressed, s.page_size);
        EXPECT_TRUE(r.has_value()) << s.name << ": " << (r ? "" : r.error().to_string());
    }
    // Comes last because the head and the maps hold page numbers and addresses that are known only
    // once every section has been written.
    auto r = write_ac18_file_header(writer, out);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().to_string());
    // Copied after the head is written, so the caller also sees the section-map and page-map pages
    // at the end of writer.pages.
    if (keep) *keep = writer;
    const std::string s = out.str();
    return Bytes(s.begin(), s.end());
}

// Takes raw generator output without a distribution. The standard fixes the sequence of mt19937
// but not the results of distributions, so a seed gives the same bytes with every library.
Bytes random_bytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<std::uint8_t>(rng());
    return b;
}

// Makes data that compresses well: nine-byte records in which seven bytes are fixed, one takes
// seven values and one is random. The last record may overshoot and is cut. For n = 300, 34
// records give 306 bytes, and the resize drops 6.
Bytes record_like(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b;
    b.reserve(n);
    while (b.size() < n) {
        const std::uint8_t rec[] = {0x26, 0x00, 0x40, 0x41, static_cast<std::uint8_t>(rng() % 7), 0x20, 0x20, 0x00};
        b.insert(b.end(), rec, rec + sizeof rec);
        b.push_back(static_cast<std::uint8_t>(rng()));
    }
    b.resize(n);
    return b;
}

std::uint32_t u32_at(const Bytes& b, std::size_t at) { return load_u32_le(b.data() + at); }

const Bytes kHeaderStart = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                            0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
const Bytes kHeaderEnd = {0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56,
                          0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0};
const Bytes kClassesStart = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                             0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
const Bytes kPreviewStart = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                             0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};

// The length test comes first, so a buffer too short for the prefix gives false and the comparison
// never runs past the end.
bool starts_with(const Bytes& b, const Bytes& prefix, std::size_t at = 0) {
    return b.size() >= at + prefix.size() && std::equal(prefix.begin(), prefix.end(), b.begin() + at);
}

}  // namespace

// Fixtures cover the four format versions, two drawings for each. Every section listed in the map
// is read, not just the well-known ones, and must match the size its descriptor states.
TEST(Ac18ContainerRead, RealFilesOpenAndEverySectionDecompresses) {
    const char* files[] = {"ac1018_example.dwg", "ac1018_gradient_hatch_acad2018.dwg", "ac1024_example.dwg",
                           "ac1024_leader_mleader_acad2018.dwg", "ac1027_example.dwg", "ac1027_lt2017_small.dwg",
                           "ac1032_example.dwg", "ac1032_sample_acad2018.dwg"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const Bytes bytes = read_all(kFixtures + "/dwg/" + name);
        ASSERT_GT(bytes.size(), 0x100u);
        PagedFile file(bytes);
        ASSERT_TRUE(file.status.has_value()) << file.status.error().to_string();
        EXPECT_TRUE(file.header.paged);
        EXPECT_GE(file.header.sections.size(), 12u);
        // An undamaged file leaves exactly three notes on opening. The same count is checked again
        // after all sections are read, which also catches notes that are not of kind Error.
        EXPECT_EQ(file.reader.notifications.entries.size(), 3u);
        EXPECT_TRUE(file.reader.notifications.entries[0].message.starts_with("AC18 inner header: page_map_address=0x"));

        for (const char* required : {"AcDb:Header", "AcDb:Classes", "AcDb:Handles", "AcDb:AcDbObjects",
                                     "AcDb:Preview", "AcDb:SummaryInfo", "AcDb:AppInfo"}) {
            EXPECT_NE(find_section(file.header, required), nullptr) << required;
        }
        for (const SectionDescriptor& d : file.header.sections) {
            auto data = file.section(d.name);
            ASSERT_TRUE(data.has_value()) << d.name << ": " << data.error().to_string();
            EXPECT_EQ(data->size(), d.total_size) << d.name;
        }
        EXPECT_EQ(file.errors(), 0u);
        EXPECT_EQ(file.reader.notifications.entries.size(), 3u);  // no page was noted

        // Section contents begin with their sentinels; the header's end
        // sentinel sits right after its data and CRC.
        const Bytes header = *file.section("AcDb:Header");
        ASSERT_TRUE(starts_with(header, kHeaderStart));
        // Takes the version from the fixture name: characters 4 and 5 of "ac1018_example.dwg" are
        // "18". Renaming a fixture would therefore change which layout is expected below.
        const std::string digits(name + 4, name + 6);
        // The longer layout applies to version 32 always, to 24 and 27 only when the maintenance
        // version is above 3, and to 18 never.
        const bool high_size = digits == "32" || (digits != "18" && file.header.maintenance_version > 3);
        // A 16-byte sentinel and a 4-byte size make 20; the longer layout has four more bytes
        // before the data. With a size of 1000 in the short layout, the end sentinel is expected
        // at 20 + 1000 + 2 = 1022, the 2 being the CRC.
        const std::size_t data_at = high_size ? 24 : 20;
        const std::size_t size = u32_at(header, 16);
        EXPECT_TRUE(starts_with(header, kHeaderEnd, data_at + size + 2));
        EXPECT_TRUE(starts_with(*file.section("AcDb:Classes"), kClassesStart));
        EXPECT_TRUE(starts_with(*file.section("AcDb:Preview"), kPreviewStart));

        // The preview address of the file head points at the preview data.
        const SectionDescriptor* preview = find_section(file.header, "AcDb:Preview");
        const auto page = file.header.page_map.at(static_cast<std::uint32_t>(preview->pages.front().page_number));
        // The address skips the 32-byte page header. The raw file bytes can be compared with the
        // sentinel at that place because the preview is stored without compression and only page
        // headers are masked.
        EXPECT_EQ(file.header.preview_address, page.offset + 0x20);
        EXPECT_TRUE(starts_with(bytes, kPreviewStart, file.header.preview_address));
    }
}

// Draws the line between the two kinds of damage. A file too short for its head fails to open,
// while bad pages inside a file whose maps can be read cost only their own data.
TEST(Ac18ContainerRead, DamagedFilesAreErrorsOrNotesNeverCrashes) {
    {
        PagedFile tiny(read_all(kFixtures + "/damaged/fuzz_ac1032_tiny32.dwg"));
        ASSERT_FALSE(tiny.status.has_value());
        EXPECT_EQ(tiny.status.error().to_string(), "IO error: failed to fill whole buffer");
    }
    {
        PagedFile tiny(read_all(kFixtures + "/damaged/fuzz_ac1021_tiny58.dwg"));
        EXPECT_FALSE(tiny.status.has_value());
    }
    // A mutated AC1018 drawing: the maps still read; damaged pages are noted
    // and every section still comes out at its size.
    PagedFile file(read_all(kFixtures + "/damaged/fuzz_ac1018_crash.dwg"));
    ASSERT_TRUE(file.status.has_value()) << file.status.error().to_string();
    // Opening has already left notes, so only growth beyond this count shows that reading the
    // sections noted something.
    std::size_t notes_before = file.reader.notifications.entries.size();
    for (const SectionDescriptor& d : file.header.sections) {
        auto data = file.section(d.name);
        ASSERT_TRUE(data.has_value()) << d.name;
        EXPECT_EQ(data->size(), d.total_size);
    }
    EXPECT_GT(file.reader.notifications.entries.size(), notes_before);
    EXPECT_GE(file.errors(), 1u);  // at least one page does not decompress
}

TEST(Ac18ContainerRoundTrip, SectionsOfVariedSizesForEveryVersion) {
    // The sizes sit on the edges of paging: nothing, one byte, exactly one page, a few bytes over,
    // and several pages. Stored sections use page sizes that are multiples of 32, such as 5024 =
    // 157 * 32. The checks below use positions 6, 7 and 8 of this list, so new entries belong at
    // the end.
    const std::vector<SectionInput> sections = {
        {"AcDb:Header", record_like(900, 1)},
        {"AcDb:Empty", {}},
        {"AcDb:OneByte", {0x5A}},
        {"AcDb:OnePage", record_like(kAc18DefaultPageSize, 2)},
        {"AcDb:AcDbObjects", record_like(5 * kAc18DefaultPageSize + 1234, 3)},
        {"AcDb:Noise", random_bytes(2 * kAc18DefaultPageSize + 17, 4)},
        {"AcDb:SummaryInfo", record_like(0x70, 5), false, 0x100},
        {"AcDb:AppInfo", record_like(0x300, 6), false, 0x80},
        {"AcDb:Preview", random_bytes(5000, 7), false, 5024},
        {"AcDb:ZeroTail", [] {
             // One full page followed by ten zero bytes. The writer makes no page for a tail that
             // is all zero, and the reader gets it back from the section's total size.
             Bytes b = record_like(kAc18DefaultPageSize, 8);
             b.resize(kAc18DefaultPageSize + 10, 0);
             return b;
         }()},
    };
    for (DwgVersion v : {DwgVersion::AC1018, DwgVersion::AC1024, DwgVersion::AC1027, DwgVersion::AC1032}) {
        SCOPED_TRACE(static_cast<int>(v));
        Ac18ContainerWriter writer;
        const Bytes file_bytes = write_container(v, sections, &writer);
        // The file begins with its six-character version code.
        const std::string code(file_bytes.begin(), file_bytes.begin() + 6);
        EXPECT_EQ(code, std::string(display_dwg_version(v)));

        PagedFile file(file_bytes);
        ASSERT_TRUE(file.status.has_value()) << file.status.error().to_string();
        EXPECT_EQ(file.header.maintenance_version, ac18_maintenance_version(v));
        EXPECT_EQ(file.header.code_page, 30);
        ASSERT_EQ(file.header.sections.size(), sections.size());
        // Runs across the whole loop, since names without a fixed id take the free ids in the
        // order in which they were added.
        std::uint32_t next_free = kAc18FirstFreeSectionId;
        for (std::size_t k = 0; k < sections.size(); ++k) {
            const SectionDescriptor* found = find_section(file.header, sections[k].name);
            ASSERT_NE(found, nullptr) << sections[k].name;
            const SectionDescriptor& d = *found;
            // The descriptor marks a compressed section with 2 and a stored one with 1; there is
            // no zero for "off".
            EXPECT_EQ(d.compressed, sections[k].compressed ? 2u : 1u);
            auto data = file.section(d.name);
            ASSERT_TRUE(data.has_value()) << d.name << ": " << data.error().to_string();
            EXPECT_EQ(*data, sections[k].data) << d.name;
            // Names of real files keep their fixed ids; others follow them.
            std::uint32_t expected_id = 0;
            for (const auto& [name, id] : kAc18SectionIds)
                if (name == sections[k].name) expected_id = id;
            if (expected_id == 0) expected_id = next_free++;
            EXPECT_EQ(writer.sections[k].section_id, expected_id) << sections[k].name;
        }
        EXPECT_EQ(file.errors(), 0u);
        // A section without data still has a descriptor and can be read; it just owns no page.
        EXPECT_EQ(find_section(file.header, "AcDb:Empty")->pages.size(), 0u);
        EXPECT_EQ(find_section(file.header, "AcDb:ZeroTail")->pages.size(), 1u);
        EXPECT_EQ(find_section(file.header, "AcDb:OneByte")->pages.size(), 1u);
        // Five full pages plus 1234 bytes need a sixth page.
        EXPECT_EQ(find_section(file.header, "AcDb:AcDbObjects")->pages.size(), 6u);

        // File-head addresses point behind the first page header of their section.
        const std::uint32_t preview = u32_at(file_bytes, 0x0D);
        EXPECT_EQ(preview, writer.sections[8].pages.front().file_offset + 0x20);
        EXPECT_TRUE(std::equal(sections[8].data.begin(), sections[8].data.begin() + 16, file_bytes.begin() + preview));
        EXPECT_EQ(u32_at(file_bytes, 0x20), writer.sections[6].pages.front().file_offset + 0x20);
        EXPECT_EQ(u32_at(file_bytes, 0x2C), writer.sections[7].pages.front().file_offset + 0x20);
        EXPECT_EQ(u32_at(file_bytes, 0x28), 0x80u);

        // Same input, same bytes.
        EXPECT_EQ(write_container(v, sections), file_bytes);
    }
}

// Checks the written bytes against the writer's own page records. Two full pages and 99 bytes give
// data pages 1 to 3, so the section map becomes page 4 and the page map page 5.
TEST(Ac18ContainerWrite, ThreeDataPagesLayout) {
    Ac18ContainerWriter writer;
    const Bytes bytes = write_container(
        DwgVersion::AC1032, {{"AcDb:Header", record_like(2 * kAc18DefaultPageSize + 99, 9)}}, &writer);
    ASSERT_EQ(writer.pages.size(), 5u);
    EXPECT_EQ(writer.pages[3].page_type, kAc18SectionMapPageType);
    EXPECT_EQ(writer.pages[3].page_number, 4u);
    EXPECT_EQ(writer.pages[4].page_type, kAc18PageMapPageType);
    EXPECT_EQ(writer.pages[4].page_number, 5u);
    EXPECT_EQ(writer.pages[4].size_in_file, 64u);

    // The masked record takes the 0x6C bytes from 0x80 up to 0xEC. It is unmasked in a copy,
    // because the masked bytes are compared with the second copy further down.
    Bytes inner(bytes.begin() + 0x80, bytes.begin() + 0x80 + 0x6C);
    mask_ac18_header_record(inner);
    // With five pages numbered without gaps, 5 is both the number of pages and the number of the
    // page-map page.
    for (std::size_t at : {0x28, 0x40, 0x50, 0x60}) EXPECT_EQ(u32_at(inner, at), 5u) << at;
    EXPECT_EQ(u32_at(inner, 0x5C), 4u);
    // Addresses at 0x54 and 0x2C count from the end of the file head, so 0x100 is taken off. The
    // address of the second copy at 0x34 is a plain file offset.
    EXPECT_EQ(load_u64_le(inner.data() + 0x54), writer.pages[4].file_offset - 0x100);
    EXPECT_EQ(load_u64_le(inner.data() + 0x2C), writer.pages[4].file_offset + 64 - 0x100);
    // The CRC-32 covers the record with its own field zero.
    Bytes zeroed = inner;
    store_u32_le(zeroed.data() + 0x68, 0);
    EXPECT_EQ(u32_at(inner, 0x68), crc32(zeroed));
    // The second copy lies directly after the page-map page and is pointed at.
    const std::uint64_t second = load_u64_le(inner.data() + 0x34);
    // The true length of the page-map page counts here, its 20-byte header plus the compressed
    // data, and not the 64 bytes that the map lists for it. Using the listed size would point past
    // the copy.
    EXPECT_EQ(second, writer.pages[4].file_offset + 20 + writer.pages[4].compressed_size);
    // Nothing follows the second copy, so the file ends with it.
    EXPECT_EQ(second + 0x6C, bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin() + 0x80, bytes.begin() + 0xEC, bytes.begin() + static_cast<std::ptrdiff_t>(second)));
    const auto pad = dwg_pad_sequence();
    // 236 equals 0xEC, so the pad sequence is used from the index that matches the file offset. It
    // fills the 20 bytes between the record and the first page at 0x100.
    EXPECT_TRUE(std::equal(pad.begin() + 236, pad.end(), bytes.begin() + 0xEC));

    // Page map: five entries, the page-map page listed with 64 bytes.
    PagedFile file(bytes);
    ASSERT_TRUE(file.status.has_value());
    ASSERT_EQ(file.header.page_map.size(), 5u);
    EXPECT_EQ(file.header.page_map.at(5).size, 64);
    EXPECT_EQ(file.header.page_map.at(1).offset, 0x100u);
    // The map stores sizes and no offsets, so each page must begin exactly where the one before it
    // ends. One wrong size would shift all later pages.
    for (std::uint32_t p = 1; p <= 4; ++p) {
        EXPECT_EQ(file.header.page_map.at(p + 1).offset, file.header.page_map.at(p).offset + writer.pages[p - 1].size_in_file);
    }

    // Data page header: masked with the offset, checksums as stored.
    const WrittenPage& first = writer.pages[0];
    Bytes head(bytes.begin() + 0x100, bytes.begin() + 0x120);
    // The mask depends on the page's own file offset, and applying it a second time takes it off.
    mask_page_header_ac18(head, 0x100);
    EXPECT_EQ(u32_at(head, 0), kAc18DataPageType);
    EXPECT_EQ(u32_at(head, 8), first.compressed_size);
    EXPECT_EQ(u32_at(head, 12), first.recorded_page_size);
    EXPECT_EQ(first.recorded_page_size % 32, 0u);
    const Bytes data(bytes.begin() + 0x120, bytes.begin() + 0x120 + static_cast<std::ptrdiff_t>(first.compressed_size));
    // The two checksums build on each other. The one over the stored data starts from 0 and goes
    // to 0x1C. The header's own is then seeded with that value and taken over the header with 0x1C
    // filled in and 0x18 zero. The data checksum must therefore be computed first.
    EXPECT_EQ(u32_at(head, 0x1C), page_checksum(0, data));
    Bytes plain = head;
    store_u32_le(plain.data() + 0x18, 0);
    EXPECT_EQ(u32_at(head, 0x18), page_checksum(u32_at(head, 0x1C), plain));
}

TEST(Ac18ContainerWrite, StoredPagesRepeatedNamesAndPageSizes) {
    Ac18ContainerWriter writer;
    const Bytes first = record_like(0x80, 1);
    const Bytes second = record_like(0x40, 2);
    // "AcDb:A" is added twice. The second call replaces the section's contents but keeps its place
    // and id, so three sections remain out of four calls.
    const Bytes bytes = write_container(DwgVersion::AC1018,
                                        {{"AcDb:A", first, false, 0x80},
                                         {"AcDb:B", record_like(100, 3)},
                                         {"AcDb:A", second, false, 0x80},
                                         {"AcDb:Preview", {}}},
                                        &writer);
    ASSERT_EQ(writer.sections.size(), 3u);
    EXPECT_EQ(writer.sections[0].name, "AcDb:A");
    // Names without a fixed id take ids after the fixed ones; a name added
    // again keeps its id.
    EXPECT_EQ(writer.sections[0].section_id, kAc18FirstFreeSectionId);
    EXPECT_EQ(writer.sections[1].section_id, kAc18FirstFreeSectionId + 1);
    EXPECT_EQ(writer.sections[2].section_id, 10u);  // "AcDb:Preview"
    // A stored page of 0x80 bytes: 32 header bytes and the data, no padding.
    const WrittenPage& stored = writer.pages[0];
    EXPECT_EQ(stored.size_in_file, 0xA0u);
    EXPECT_EQ(stored.recorded_page_size, 0xA0u);
    EXPECT_EQ(u32_at(bytes, 0x0D), 0u);  // the preview has no page
    // Two pages for "AcDb:A", one for "AcDb:B", and the two maps. The replaced page must stay
    // listed, since the offsets of the pages after it are sums over all the sizes before them.
    EXPECT_EQ(writer.pages.size(), 5u);  // the first call's page stays in the page map

    PagedFile file(bytes);
    ASSERT_TRUE(file.status.has_value());
    EXPECT_EQ(file.header.page_map.size(), 5u);
    Bytes expected = second;
    // Only the 0x40 bytes of the second call come back, neither the first data nor both joined.
    EXPECT_EQ(file.section("AcDb:A").value(), expected);

    std::stringstream out;
    Ac18ContainerWriter w = new_ac18_container_writer(DwgVersion::AC1018, 30);
    out.write(std::string(0x100, '\0').data(), 0x100);
    // 0x70 data bytes and the 0x20 header make 0x90, or 144, which is 16 over a multiple of 32. A
    // stored page has no room for padding, so the writer refuses it.
    auto r = add_section_ac18(w, out, "AcDb:X", record_like(50, 1), false, 0x70);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().to_string(), "Invalid file format: Uncompressed page has non-zero compression padding");
    EXPECT_TRUE(add_section_ac18(w, out, "AcDb:Y", {}, false, 0x70).has_value());  // no page, no failure
    // A page size of zero could never hold the 50 bytes, so it has to end in an error.
    EXPECT_FALSE(add_section_ac18(w, out, "AcDb:Z", record_like(50, 1), true, 0).has_value());
}

// ---------------------------------------------------------------------------
// Handcrafted maps and pages.

namespace {

// Lowest byte first: 0x11223344 is appended as 44 33 22 11.
void put_u32(Bytes& b, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}
void put_u64(Bytes& b, std::uint64_t v) {
    put_u32(b, static_cast<std::uint32_t>(v));
    put_u32(b, static_cast<std::uint32_t>(v >> 32));
}

// A system page with its data stored (type 1) or compressed (type 2).
Bytes system_page(std::uint32_t type, const Bytes& data, std::uint32_t compression,
                  std::optional<std::uint32_t> size_field = std::nullopt) {
    // The body starts 20 bytes into the page, after five fields. The optional size field lets a
    // test claim a length that differs from the real one.
    Bytes body = data;
    if (compression == 2) {
        MatchTable t;
        body = compress_ac18(t, data);
    }
    Bytes page;
    put_u32(page, type);
    put_u32(page, static_cast<std::uint32_t>(data.size()));
    put_u32(page, size_field.value_or(static_cast<std::uint32_t>(body.size())));
    put_u32(page, compression);
    put_u32(page, 0);
    page.insert(page.end(), body.begin(), body.end());
    return page;
}

// Builds 96 bytes, 32 of numbers and 64 for the name, then 16 for each page entry. The page count
// is taken from the list, so it always fits. Passing 64 as name_bytes replaces the name with 64
// letters, leaving no zero byte to end it; other values change nothing.
Bytes descriptor(const std::string& name, std::uint64_t total, std::uint32_t page_size, std::uint32_t compressed,
                 const std::vector<std::pair<std::int32_t, std::uint64_t>>& pages, std::size_t name_bytes = 0) {
    Bytes d;
    put_u64(d, total);
    put_u32(d, static_cast<std::uint32_t>(pages.size()));
    put_u32(d, page_size);
    put_u32(d, 1);
    put_u32(d, compressed);
    put_u32(d, 0);
    put_u32(d, 0);
    Bytes field(64, 0);
    std::memcpy(field.data(), name.data(), std::min<std::size_t>(name.size(), 64));
    if (name_bytes == 64) std::fill(field.begin(), field.end(), 'N');
    d.insert(d.end(), field.begin(), field.end());
    for (auto [number, start] : pages) {
        put_u32(d, static_cast<std::uint32_t>(number));
        put_u32(d, 0);
        put_u64(d, start);
    }
    return d;
}

// The count is given apart from the descriptors, so a map can promise more than it holds. The head
// is 20 bytes long.
Bytes section_map(const std::vector<Bytes>& descriptors, std::int32_t count) {
    Bytes m;
    put_u32(m, static_cast<std::uint32_t>(count));
    put_u32(m, 2);
    put_u32(m, 0x7400);
    put_u32(m, 0);
    put_u32(m, static_cast<std::uint32_t>(count));
    for (const auto& d : descriptors) m.insert(m.end(), d.begin(), d.end());
    return m;
}

// A data page: masked header, then the stored bytes.
Bytes data_page(std::uint64_t file_offset, const Bytes& stored, std::uint64_t start, std::uint32_t size_field) {
    Bytes h;
    put_u32(h, kAc18DataPageType);
    put_u32(h, 0);
    put_u32(h, size_field);
    put_u32(h, 0);
    put_u64(h, start);
    put_u32(h, 0);
    put_u32(h, 0);
    mask_page_header_ac18(h, file_offset);
    // Appended after masking, since only the 32 header bytes are masked.
    h.insert(h.end(), stored.begin(), stored.end());
    return h;
}

// A file under construction. It starts with 0x100 bytes in place of the head, so the first page
// added lies where a real one would. Tests fill in the parts of the header they need and call the
// reading functions directly.
struct Handmade {
    Bytes bytes = Bytes(0x100, 0);
    std::istringstream stream;
    DwgReader reader;
    DwgFileHeader header;

    std::uint64_t add(const Bytes& b) {
        const std::uint64_t at = bytes.size();
        bytes.insert(bytes.end(), b.begin(), b.end());
        return at;
    }
    // Copies the bytes into the stream. Pages added afterwards stay invisible to the reader until
    // this is called again.
    DwgReader& open() {
        stream.str(std::string(bytes.begin(), bytes.end()));
        reader.file = &stream;
        return reader;
    }
};

}  // namespace

TEST(Ac18ContainerRead, PageMapGapsAndSizes) {
    Bytes entries;
    // A running offset starts at 0x100 and grows by each positive size. The entry numbered -1 is a
    // gap: it moves the offset by 0x200 but yields no page, so page 2 lies at 0x100 + 0x7420 +
    // 0x200 = 0x7720. Sizes of 0 and -5 move nothing, which puts page 4 at 0x7880 and page 5 at
    // 0x78E0.
    for (auto [n, s] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {1, 0x7420}, {-1, 0x200}, {2, 0x120}, {7, 0}, {3, 0x40}, {4, -5}, {4, 0x60}, {5, 0x40}}) {
        put_u32(entries, static_cast<std::uint32_t>(n));
        put_u32(entries, static_cast<std::uint32_t>(s));
    }
    entries.push_back(0xEE);  // a trailing partial entry is ignored
    for (std::uint32_t compression : {1u, 2u}) {
        Handmade h;
        const std::uint64_t at = h.add(system_page(kAc18PageMapPageType, entries, compression));
        ASSERT_TRUE(read_page_map_ac18(h.open(), h.header, at).has_value());
        ASSERT_EQ(h.header.page_map.size(), 5u);
        EXPECT_EQ(h.header.page_map.at(1).offset, 0x100u);
        EXPECT_EQ(h.header.page_map.at(2).offset, 0x100u + 0x7420 + 0x200);
        EXPECT_EQ(h.header.page_map.at(3).offset, 0x100u + 0x7420 + 0x200 + 0x120);
        EXPECT_EQ(h.header.page_map.at(4).offset, 0x100u + 0x7420 + 0x200 + 0x160);
        EXPECT_EQ(h.header.page_map.at(5).offset, 0x100u + 0x7420 + 0x200 + 0x1C0);
        EXPECT_EQ(h.header.page_map.count(7), 0u);
        EXPECT_EQ(h.reader.notifications.entries.back().message, "AC18: Read 5 page records from page map");
    }
    // One value below and one just above the accepted range. The exact message shows that the size
    // check refused them and not a short read.
    for (std::uint32_t bad : {0u, 10'000'001u}) {
        Handmade h;
        const std::uint64_t at = h.add(system_page(kAc18PageMapPageType, entries, 1, bad));
        auto r = read_page_map_ac18(h.open(), h.header, at);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().to_string(), "Invalid file format: Invalid AC18 page map compressed size: " + std::to_string(bad));
    }
    // A compressed page map that does not decompress fails the file head.
    Handmade h;
    Bytes broken = system_page(kAc18PageMapPageType, entries, 2);
    broken[20] = 0x45;  // a match before any output
    const std::uint64_t at = h.add(broken);
    auto r = read_page_map_ac18(h.open(), h.header, at);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind(), CadError::Kind::Decompression);
}

TEST(Ac18ContainerRead, SectionMapDescriptors) {
    Handmade h;
    // Four descriptors go in and three come out. The second is left out, yet its two page entries
    // must still be stepped over, or the third would be read from the wrong place.
    const Bytes map = section_map({descriptor("AcDb:Header", 10, 0x7400, 2, {{3, 0}}),
                                   descriptor("", 5, 0x7400, 2, {{8, 0}, {9, 0x7400}}),
                                   descriptor("", 7, 0x80, 1, {}, 64),
                                   descriptor("AcDb:\xC3\x28", 0, 0x7400, 2, {})},
                                  4);
    const std::uint64_t at = h.add(system_page(kAc18SectionMapPageType, map, 2));
    add_page_map_entry(h.header, PageMapEntry{6, at, 100});
    ASSERT_TRUE(read_section_map_ac18(h.open(), h.header, 6).has_value());
    ASSERT_EQ(h.header.sections.size(), 3u);
    EXPECT_EQ(h.header.sections[0].name, "AcDb:Header");
    EXPECT_EQ(h.header.sections[0].pages.size(), 1u);
    EXPECT_EQ(h.header.sections[0].pages[0].page_number, 3);
    // The page size is the section's full page size, although the section holds just 10 bytes.
    EXPECT_EQ(h.header.sections[0].pages[0].page_size, 0x7400u);
    EXPECT_EQ(h.header.sections[1].name, std::string(64, 'N'));
    EXPECT_EQ(h.header.sections[1].compressed, 1u);
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue it. The bad byte becomes
    // U+FFFD, three bytes long, and 0x28 stays as "(".
    EXPECT_EQ(h.header.sections[2].name, "AcDb:\xEF\xBF\xBD(");
    EXPECT_EQ(h.header.sections[0].id, 0u);
    EXPECT_EQ(h.reader.notifications.entries.back().message, "AC18: Read 3 section descriptors from section map");

    auto missing = read_section_map_ac18(h.reader, h.header, 99);
    EXPECT_EQ(missing.error().to_string(), "Invalid file format: AC18 section map page 99 not found in page records");

    struct Bad {
        Bytes map;
        const char* what;
    };
    // Each map is cut before it is wrapped, so the page around it is consistent and only the
    // parsing of the map runs short. In the last case the second page entry has 12 of its 16
    // bytes.
    const Bad bad[] = {
        {Bytes(12, 0), "shorter than its head"},
        {section_map({}, 1), "descriptor past the end"},
        {[] {
             Bytes m = section_map({descriptor("AcDb:X", 1, 0x7400, 2, {{1, 0}, {2, 0}})}, 1);
             m.resize(m.size() - 4);
             return m;
         }(),
         "page entry past the end"},
    };
    for (const Bad& b : bad) {
        Handmade hb;
        const std::uint64_t p = hb.add(system_page(kAc18SectionMapPageType, b.map, 1));
        add_page_map_entry(hb.header, PageMapEntry{1, p, 100});
        auto r = read_section_map_ac18(hb.open(), hb.header, 1);
        ASSERT_FALSE(r.has_value()) << b.what;
        EXPECT_EQ(r.error().to_string(), "IO error: failed to fill whole buffer") << b.what;
    }
    Handmade empty;
    const std::uint64_t p = empty.add(system_page(kAc18SectionMapPageType, section_map({}, 0), 1));
    add_page_map_entry(empty.header, PageMapEntry{1, p, 100});
    ASSERT_TRUE(read_section_map_ac18(empty.open(), empty.header, 1).has_value());
    EXPECT_TRUE(empty.header.sections.empty());
    EXPECT_EQ(empty.reader.notifications.entries.back().message, "AC18: Read 0 section descriptors from section map");
}

TEST(Ac18ContainerRead, DataPagesPlacedByStartOffsetAndDamageNoted) {
    MatchTable table;
    const Bytes a = record_like(300, 1);
    const Bytes b = record_like(300, 2);
    Handmade h;
    // Page 1: compressed, placed at 100. Page 2: compressed size 0 (noted).
    // Page 3: damaged stream (noted, left zero). Page 4: runs past the end
    // (cut). Page 5: starts beyond the end (dropped, noted).
    std::vector<std::uint64_t> offsets;
    auto add_page = [&](const Bytes& stored, std::uint64_t start, std::uint32_t size_field) {
        // Taken before the page is added, since the header is masked with this offset.
        const std::uint64_t at = h.bytes.size();
        h.add(data_page(at, stored, start, size_field));
        offsets.push_back(at);
    };
    const Bytes ca = compress_ac18(table, a);
    add_page(ca, 100, static_cast<std::uint32_t>(ca.size()));
    add_page({}, 0, 0);
    Bytes damaged = compress_ac18(table, b);
    damaged[0] = 0x45;
    add_page(damaged, 0, static_cast<std::uint32_t>(damaged.size()));
    const Bytes cb = compress_ac18(table, b);
    add_page(cb, 900, static_cast<std::uint32_t>(cb.size()));
    add_page(cb, 5000, static_cast<std::uint32_t>(cb.size()));
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        add_page_map_entry(h.header, PageMapEntry{static_cast<std::int32_t>(k + 1), offsets[k], 100});
    }
    SectionDescriptor d;
    d.name = "AcDb:AcDbObjects";
    d.total_size = 1000;
    d.max_page_size = 0x7400;
    d.compressed = 2;
    // The map's data sizes (here a full page each) bound what a page gives.
    for (int k = 1; k <= 5; ++k) d.pages.push_back(SectionPageEntry{k, 0, 0x7400, 0, 0x7400, 0, 0});
    h.header.sections.push_back(d);
    h.header.paged = true;

    auto out = read_section_ac18(h.open(), h.header, "AcDb:AcDbObjects");
    ASSERT_TRUE(out.has_value()) << out.error().to_string();
    Bytes expected(1000, 0);
    std::copy(a.begin(), a.end(), expected.begin() + 100);
    // Page 4 unpacks to 300 bytes, but from 900 only 100 fit into the section's 1000; the rest is
    // cut without a note.
    std::copy(b.begin(), b.begin() + 100, expected.begin() + 900);
    EXPECT_EQ(*out, expected);
    const auto& notes = h.reader.notifications.entries;
    // The order is 2, 5, 3 and not that of the pages: faults found in page headers are noted
    // before the one found while decompressing.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].message, "AC18: Invalid compressed size 0 for page 2 in section 'AcDb:AcDbObjects'");
    EXPECT_EQ(notes[1].message, "AC18: page 5 of section 'AcDb:AcDbObjects' starts at 5000, past the section's 1000 bytes");
    EXPECT_TRUE(notes[2].message.starts_with("AC18: Damaged page 3 in section 'AcDb:AcDbObjects'")) << notes[2].message;
    for (const auto& n : notes) EXPECT_EQ(n.kind, NotificationKind::Error) << n.message;

    // The map's page sizes decide only how the pages are read: together
    // where the map gives each page's size (above, a size too small has each
    // read on its own), or one by one where the range reaches past the end
    // of the file. Either way the same bytes and notes.
    std::vector<std::string> messages;
    for (const auto& n : notes) messages.push_back(n.message);
    const std::uint64_t end = h.bytes.size();
    // With 0 each size is exact and the pages join without gaps. With 64 each size is too large,
    // and the range of the last page passes the end of the file.
    for (const std::uint64_t past : {std::uint64_t{0}, std::uint64_t{64}}) {
        for (std::size_t k = 0; k < offsets.size(); ++k) {
            const std::uint64_t next = k + 1 < offsets.size() ? offsets[k + 1] : end;
            // Adding an entry under a number already in the map replaces it, which this loop and
            // the later cases rely on.
            add_page_map_entry(h.header, PageMapEntry{static_cast<std::int32_t>(k + 1), offsets[k],
                                                      static_cast<std::int64_t>(next - offsets[k] + past)});
        }
        // Cleared so that only the notes of the coming read are compared.
        h.reader.notifications.entries.clear();
        auto again = read_section_ac18(h.open(), h.header, "AcDb:AcDbObjects");
        ASSERT_TRUE(again.has_value()) << again.error().to_string();
        EXPECT_EQ(*again, expected) << "past " << past;
        std::vector<std::string> again_messages;
        for (const auto& n : h.reader.notifications.entries) again_messages.push_back(n.message);
        EXPECT_EQ(again_messages, messages) << "past " << past;
    }
    for (std::size_t k = 0; k < offsets.size(); ++k)
        add_page_map_entry(h.header, PageMapEntry{static_cast<std::int32_t>(k + 1), offsets[k], 100});

    // Failures of the whole section.
    auto none = read_section_ac18(h.reader, h.header, "AcDb:Nothing");
    EXPECT_EQ(none.error().to_string(), "Parse error: Section 'AcDb:Nothing' not found in AC18 file");
    // The section now names a page that the page map does not have. That fails the whole section,
    // where a bad page that can be found costs only a note.
    h.header.sections[0].pages.push_back(SectionPageEntry{42, 0, 0x7400, 0, 0, 0, 0});
    auto lost = read_section_ac18(h.reader, h.header, "AcDb:AcDbObjects");
    EXPECT_EQ(lost.error().to_string(),
              "Parse error: AC18 page 42 not found in page records for section 'AcDb:AcDbObjects'");
    // Takes the lost page out again, so the size checks below see five pages.
    h.header.sections[0].pages.pop_back();
    // Sizes that the file cannot hold are refused before any allocation.
    h.header.sections[0].total_size = 0xFFFFFFFFFFFull;
    auto huge = read_section_ac18(h.reader, h.header, "AcDb:AcDbObjects");
    ASSERT_FALSE(huge.has_value());
    EXPECT_EQ(huge.error().kind(), CadError::Kind::InvalidFileFormat);
    h.header.sections[0].total_size = 7 * 0x7400;  // five pages and a zero tail hold at most six
    EXPECT_FALSE(read_section_ac18(h.reader, h.header, "AcDb:AcDbObjects").has_value());
    h.header.sections[0].total_size = 6 * 0x7400;
    EXPECT_TRUE(read_section_ac18(h.reader, h.header, "AcDb:AcDbObjects").has_value());
    // A page header whose size lies past the end of the file is a read error.
    h.header.sections[0].total_size = 1000;
    const std::uint64_t last = h.bytes.size();
    // The header promises 100 bytes and only 10 follow. The new page then takes the place of page
    // 1 in the map, after open() has made it readable.
    h.add(data_page(last, Bytes(10, 1), 0, 100));
    h.open();
    add_page_map_entry(h.header, PageMapEntry{1, last, 100});
    auto cut = read_section_ac18(h.reader, h.header, "AcDb:AcDbObjects");
    ASSERT_FALSE(cut.has_value());
    EXPECT_EQ(cut.error().kind(), CadError::Kind::Io);
}

// The jobs differ in size, from 1000 to 4492 bytes, so they need not finish in the order they were
// given. The start offset, ten times the index, shows that each result still sits at its own
// place.
TEST(Ac18ContainerRead, PagesComeBackInOrderOnThePool) {
    MatchTable table;
    std::vector<Ac18PageJob> jobs;
    std::vector<Bytes> inputs;
    for (int k = 0; k < 37; ++k) {
        inputs.push_back(record_like(1000 + 97 * k, k));
        jobs.push_back(Ac18PageJob{static_cast<std::uint64_t>(k) * 10, compress_ac18(table, inputs.back())});
    }
    auto results = decompress_pages_parallel_ac18(std::move(jobs), true, 0x7400);
    ASSERT_EQ(results.size(), inputs.size());
    for (std::size_t k = 0; k < results.size(); ++k) {
        EXPECT_EQ(results[k].start_offset, k * 10);
        EXPECT_EQ(results[k].data.value(), inputs[k]);
    }
}

TEST(Ac18ContainerRead, MutatedRealFileNeverReadsOutOfBounds) {
    const Bytes original = read_all(kFixtures + "/dwg/ac1032_sample_acad2018.dwg");
    ASSERT_GT(original.size(), 0x1000u);
    // The fixed seed makes every run try the same 150 files, so a failure can be repeated.
    std::mt19937 rng(99);
    std::size_t opened = 0;
    for (int round = 0; round < 150; ++round) {
        Bytes bytes = original;
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < flips; ++k) {
            // Aim at the head and the maps at the end half of the time.
            const std::size_t at = rng() % 2 ? rng() % bytes.size() : bytes.size() - 1 - rng() % 0x300;
            bytes[at] = static_cast<std::uint8_t>(rng());
        }
        // About one round in five also cuts the file at a random length, possibly to nothing.
        if (rng() % 5 == 0) bytes.resize(rng() % bytes.size());
        PagedFile file(bytes);
        // Refusing a damaged file is a correct outcome. So is a failed section below, but one that
        // is returned must have its stated size.
        if (!file.status) continue;
        ++opened;
        for (const SectionDescriptor& d : file.header.sections) {
            auto data = file.section(d.name);
            if (data) {
                EXPECT_EQ(data->size(), d.total_size);
            }
        }
    }
    // Guards against a test that passes without testing: if no mutated file opened, the section
    // loop would never have run.
    EXPECT_GT(opened, 0u);
}

namespace {

void set_perf(bool on) {
#ifdef _WIN32
    // A null pointer removes the variable, as unsetenv does on the other branch.
    SetEnvironmentVariableW(L"PERF", on ? L"" : nullptr);
#else
    if (on) {
        setenv("PERF", "", 1);
    } else {
        unsetenv("PERF");
    }
#endif
}

}  // namespace

TEST(Ac18ContainerWrite, TimingLineWhenPerfIsSet) {
    set_perf(true);
    // Capture has to start before writing, since the timing lines go to stderr during the write.
    testing::internal::CaptureStderr();
    const Bytes bytes = write_container(DwgVersion::AC1024, {{"AcDb:Header", record_like(0x9000, 1)},
                                                             {"AcDb:AppInfo", record_like(0x40, 2), false, 0x80}});
    const std::string err = testing::internal::GetCapturedStderr();
    // The variable belongs to the whole process, so it is cleared before the second half and
    // before any other test.
    set_perf(false);
    // The measured time differs on each run, so the text before and after it is matched
    // separately. 36864 is 0x9000, the size of the first section, which takes two pages.
    EXPECT_TRUE(err.find("[perf] dwg-write-section name=AcDb:Header format=ac18 time=") != std::string::npos) << err;
    EXPECT_TRUE(err.find("ms bytes=36864 pages=2 compressed=true\n") != std::string::npos) << err;
    EXPECT_TRUE(err.find("ms bytes=64 pages=1 compressed=false\n") != std::string::npos) << err;

    testing::internal::CaptureStderr();
    write_container(DwgVersion::AC1024, {{"AcDb:Header", record_like(100, 1)}});
    // Expects silence in the same process after the variable is gone, so the setting cannot be
    // read once and remembered.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Compares section contents and not whole files, because the writer may lay out and compress pages
// differently from the program that made the drawing.
TEST(Ac18ContainerRoundTrip, RealSectionsRewrittenAndReadBackIdentical) {
    const std::pair<const char*, DwgVersion> files[] = {
        {"ac1018_example.dwg", DwgVersion::AC1018}, {"ac1024_leader_mleader_acad2018.dwg", DwgVersion::AC1024},
        {"ac1027_lt2017_small.dwg", DwgVersion::AC1027}, {"ac1032_example.dwg", DwgVersion::AC1032}};
    for (auto [name, version] : files) {
        SCOPED_TRACE(name);
        PagedFile source(read_all(kFixtures + "/dwg/" + name));
        ASSERT_TRUE(source.status.has_value());
        std::vector<SectionInput> sections;
        for (const SectionDescriptor& d : source.header.sections) {
            auto data = source.section(d.name);
            ASSERT_TRUE(data.has_value()) << d.name;
            // Stored pages must be a multiple of 32 long, as the writer top makes them.
            const std::uint32_t page = static_cast<std::uint32_t>(d.compressed == 2 ? d.max_page_size
                                                                                    : (d.max_page_size + 31) / 32 * 32);
            sections.push_back({d.name, std::move(*data), d.compressed == 2, page});
        }
        const Bytes written = write_container(version, sections);
        PagedFile copy(written);
        ASSERT_TRUE(copy.status.has_value()) << copy.status.error().to_string();
        ASSERT_EQ(copy.header.sections.size(), sections.size());
        for (const SectionInput& s : sections) {
            auto data = copy.section(s.name);
            ASSERT_TRUE(data.has_value()) << s.name;
            EXPECT_EQ(*data, s.data) << s.name;
        }
        EXPECT_EQ(copy.errors(), 0u);
        // Checks the head's address against the raw file, which reading sections by name would not
        // cover.
        EXPECT_TRUE(starts_with(written, kPreviewStart, copy.header.preview_address));
    }
}
