#include <gtest/gtest.h>

#include <functional>

#include "container_helpers.hpp"
#include "io/dwg/container/decompressor_ac21.hpp"
#include "io/dwg/container/reed_solomon.hpp"
#include "io/dwg/container/section_reader.hpp"

using namespace tessark;
using namespace ac21_test;

namespace {

// Opens a file and extracts every section it lists; whatever the damage, each
// step either succeeds or reports an error.
void open_and_extract(const Bytes& file) {
    OpenedFile f(file);
    if (!f.open()) return;
    for (const auto& s : f.header.sections) (void)extract_section(f, s.name);
}

// The 717 data bytes of a file header, changed and coded again in place.
Bytes with_header_data(Bytes file, const std::function<void(Bytes&)>& change) {
    Bytes data = rs_deinterleave(std::span(file).subspan(0x80, 765), 717, 3, 239);
    change(data);
    EXPECT_TRUE(rs_encode(data, std::span(file).subspan(0x80, 765), 3, 239, 0x169));
    return file;
}

// The file with its metadata changed and the file header built again.
Bytes with_metadata(Bytes file, const std::function<void(Ac21Metadata&)>& change) {
    const Bytes data = rs_deinterleave(std::span(file).subspan(0x80, 765), 717, 3, 239);
    std::array<std::uint8_t, 0x110> raw{};
    EXPECT_TRUE(decompress_ac21_to(data, 32, load_u32_le(data.data() + 24), raw));
    Ac21Metadata meta = parse_ac21_metadata(raw);
    change(meta);
    Ac21Random rng = new_ac21_random();
    const auto header = build_ac21_file_header(meta, rng, {});
    std::copy(header.begin(), header.end(), file.begin() + 0x80);
    return file;
}

std::string open_error(const Bytes& file) {
    OpenedFile f(file);
    auto st = f.open();
    return st ? std::string("opened") : st.error().to_string();
}

}  // namespace

TEST(Ac21Damaged, TinyAndTruncatedFiles) {
    {
        const char* tiny = "damaged/fuzz_ac1021_tiny58.dwg";
        const Bytes file = read_file(fixture(tiny));
        ASSERT_EQ(file.size(), 58u);
        OpenedFile f(file);
        auto st = f.open();
        ASSERT_FALSE(st);
        EXPECT_EQ(st.error().kind(), CadError::Kind::Io);
    }
    const Bytes real = read_file(fixture("demo/grid_plan_ac1021.dwg"));
    // Only the prefix: the file header cannot be read.
    EXPECT_EQ(CadError::Kind::Io, [&] {
        OpenedFile f(Bytes(real.begin(), real.begin() + 0x100));
        return f.open().error().kind();
    }());
    for (std::size_t cut : {std::size_t{0x480}, std::size_t{0x500}, std::size_t{0x1000}, real.size() / 3,
                            real.size() / 2, real.size() - 0x500, real.size() - 1})
        open_and_extract(Bytes(real.begin(), real.begin() + static_cast<std::ptrdiff_t>(cut)));
}

TEST(Ac21Damaged, FlippedBytes) {
    const Bytes real = read_file(fixture("demo/grid_plan_ac1021.dwg"));
    OpenedFile f(real);
    ASSERT_TRUE(f.open());
    // The places most likely to steer the reader: file header, both maps,
    // the first data pages.
    std::vector<std::pair<std::size_t, std::size_t>> areas = {{0x80, 0x480}};
    for (const auto& [number, entry] : f.header.page_map) {
        const std::size_t start = static_cast<std::size_t>(entry.offset + 0x480);
        if (start < real.size()) areas.emplace_back(start, std::min(real.size(), start + 600));
    }
    std::mt19937 rng(21);
    for (int round = 0; round < 250; ++round) {
        Bytes file = real;
        const auto& [from, to] = areas[static_cast<std::size_t>(round) % areas.size()];
        for (int k = 0; k < 1 + round % 5; ++k) file[from + rng() % (to - from)] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        open_and_extract(file);
    }
    // Header data changed after the coding: reading what the bytes give.
    for (int round = 0; round < 100; ++round) {
        open_and_extract(with_header_data(real, [&](Bytes& d) {
            for (int k = 0; k < 4; ++k) d[rng() % d.size()] = static_cast<std::uint8_t>(rng());
        }));
    }
}

TEST(Ac21Damaged, CompressedMetadataLengthIsBoundedByTheHeaderBlock) {
    const Bytes real = read_file(fixture("dwg/ac1021_example.dwg"));
    const Bytes too_long = with_header_data(real, [](Bytes& d) { store_u32_le(d.data() + 24, 686); });
    EXPECT_EQ(open_error(too_long),
              "Invalid file header: AC1021 compressed metadata length 686 exceeds the 685 bytes of the header block");
    const Bytes huge = with_header_data(real, [](Bytes& d) { store_u32_le(d.data() + 24, 0x7FFFFFFF); });
    EXPECT_NE(open_error(huge), "opened");

    // Metadata stored uncompressed at offset 32 (length -0x110), and any
    // negative length copying at most 0x110 bytes.
    const Bytes data = rs_deinterleave(std::span(real).subspan(0x80, 765), 717, 3, 239);
    std::array<std::uint8_t, 0x110> raw{};
    ASSERT_TRUE(decompress_ac21_to(data, 32, load_u32_le(data.data() + 24), raw));
    for (std::int32_t len : {-0x110, INT32_MIN}) {
        const Bytes plain = with_header_data(real, [&](Bytes& d) {
            store_u32_le(d.data() + 24, static_cast<std::uint32_t>(len));
            std::copy(raw.begin(), raw.end(), d.begin() + 32);
        });
        OpenedFile f(plain);
        auto st = f.open();
        ASSERT_TRUE(st) << len << ": " << st.error().to_string();
        EXPECT_EQ(f.header.sections.size(), 12u);
    }
}

TEST(Ac21Damaged, SizesFromTheMetadataAreBoundedBeforeUse) {
    const Bytes real = read_file(fixture("demo/grid_plan_ac1021.dwg"));
    ASSERT_EQ(open_error(with_metadata(real, [](Ac21Metadata&) {})), "opened");
    struct Case {
        const char* what;
        std::function<void(Ac21Metadata&)> change;
        std::string error_start;
    };
    const Case cases[] = {
        {"stored size beyond the file", [](Ac21Metadata& m) { m.pages_map_size_compressed = 5000000; },
         "Invalid file format: AC21 page stored size 5000000 exceeds the file length"},
        {"uncompressed size no stream can reach", [](Ac21Metadata& m) { m.pages_map_size_uncompressed = 1ull << 40; },
         "Invalid file format: AC21 system page claims 1099511627776 bytes, more than a file of 56064 bytes"},
        {"uncompressed size near the top", [](Ac21Metadata& m) { m.sections_map_size_uncompressed = UINT64_MAX - 10; },
         "Invalid file format: AC21 system page claims 18446744073709551605 bytes"},
        {"map larger than the file can describe",
         [](Ac21Metadata& m) { m.sections_map_size_uncompressed = 4 * 56064 + 0x10001; },
         "Invalid file format: AC21 system page claims"},
        {"repeat factor that overflows", [](Ac21Metadata& m) { m.pages_map_correction = 1ull << 62; },
         "Invalid file format: Invalid page buffer size:"},
        {"pages map past the end", [](Ac21Metadata& m) { m.pages_map_offset = UINT64_MAX - 3; }, "IO error: "},
        {"sections map page unknown", [](Ac21Metadata& m) { m.sections_map_id = 4000; },
         "Invalid file format: Section map page ID 4000 not found in page records"},
    };
    for (const auto& c : cases) {
        const std::string e = open_error(with_metadata(real, c.change));
        EXPECT_TRUE(e.starts_with(c.error_start)) << c.what << ": " << e;
    }
    // A map behind the end of the file, or cut off by it, is a damaged map,
    // not an empty one.
    const std::string e = open_error(with_metadata(real, [](Ac21Metadata& m) { m.pages_map_offset = 1u << 30; }));
    EXPECT_TRUE(e.starts_with("Invalid file format: AC21 system page at offset 1073741824 is cut short")) << e;
    // A file cut inside its pages map.
    Ac21Metadata meta;
    (void)with_metadata(real, [&](Ac21Metadata& m) { meta = m; });
    const Bytes cut(real.begin(), real.begin() + static_cast<std::ptrdiff_t>(0x480 + meta.pages_map_offset + 20));
    const std::string c = open_error(cut);
    EXPECT_TRUE(c.find("is cut short by the end of the file") != std::string::npos) << c;
}

// Page claims of a section map: bounded before any buffer is sized, and a
// damaged page never moves the pages after it.
TEST(Ac21Damaged, SectionPagesAreBoundedAndDamageIsNoted) {
    const Bytes objects = record_like(0xF800 * 3 + 100, 4);
    const Bytes file = write_container({{"AcDb:AcDbObjects", objects}});
    const auto read = [&](const std::function<void(SectionDescriptor&)>& change, bool failsafe,
                          const Bytes& bytes) -> std::pair<Result<Bytes>, std::vector<std::string>> {
        OpenedFile f(bytes);
        if (auto st = f.open(); !st) return {fail(st.error()), {}};
        SectionDescriptor* s = nullptr;
        for (auto& d : f.header.sections)
            if (d.name == "AcDb:AcDbObjects") s = &d;
        if (s == nullptr) return {fail(CadError::parse("no objects section")), {}};
        change(*s);
        f.reader.failsafe = failsafe;
        f.reader.notifications = {};
        auto out = read_section_ac21(f.reader, f.header, "AcDb:AcDbObjects");
        std::vector<std::string> notes;
        for (const auto& n : f.reader.notifications.entries)
            if (n.kind == NotificationKind::Error) notes.push_back(n.message);
        return {std::move(out), notes};
    };
    {
        auto [out, notes] = read([](SectionDescriptor&) {}, false, file);
        ASSERT_TRUE(out) << out.error().to_string();
        EXPECT_EQ(*out, objects);
        EXPECT_TRUE(notes.empty());
    }
    {
        // A total size beyond what the pages claim.
        auto [out, notes] = read([](SectionDescriptor& s) { s.total_size = 1ull << 40; }, true, file);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error().to_string(),
                  "Invalid file format: AC21 section 'AcDb:AcDbObjects' claims 1099511627776 bytes, more than its 4 "
                  "pages can hold");
    }
    {
        // A page that claims far more than a page can hold, with and without
        // the failsafe flag: its range stays zero, the other pages in place.
        const auto huge = [](SectionDescriptor& s) { s.pages[1].uncompressed_size = 13159ull * s.pages[1].compressed_size; };
        auto [strict, strict_notes] = read(huge, false, file);
        ASSERT_FALSE(strict);
        EXPECT_TRUE(strict.error().to_string().find("more than a page can hold") != std::string::npos)
            << strict.error().to_string();
        auto [out, notes] = read(huge, true, file);
        ASSERT_TRUE(out) << out.error().to_string();
        ASSERT_EQ(out->size(), objects.size());
        Bytes expected = objects;
        std::fill(expected.begin() + 0xF800, expected.begin() + 2 * 0xF800, 0);
        EXPECT_EQ(*out, expected);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_TRUE(notes[0].starts_with("Failsafe: skipped corrupt page")) << notes[0];
    }
    {
        // A page that starts later than the one before ends: the gap is noted
        // and stays zero; the later pages keep their offsets.
        auto [out, notes] = read([](SectionDescriptor& s) { s.pages[1].start_offset += 100; }, false, file);
        ASSERT_TRUE(out) << out.error().to_string();
        ASSERT_EQ(out->size(), objects.size());
        EXPECT_TRUE(std::equal(objects.begin() + 2 * 0xF800, objects.end(), out->begin() + 2 * 0xF800));
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0], "AC21: page " + std::to_string(1) + " of section 'AcDb:AcDbObjects' holds 63488 of its 63588 bytes; the rest is left as zero bytes")
            << notes[0];
    }
    {
        // A page past the section's end: dropped, and the page before it now
        // falls short of where the dropped one should start.
        auto [out, notes] = read([](SectionDescriptor& s) { s.pages[3].start_offset = s.total_size; }, false, file);
        ASSERT_TRUE(out) << out.error().to_string();
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_TRUE(notes[0].find("the rest is left as zero bytes") != std::string::npos) << notes[0];
        EXPECT_TRUE(notes[1].find("past the section's") != std::string::npos) << notes[1];
    }
    {
        // A file cut inside the last page: decoded from what there is, noted.
        OpenedFile whole(file);
        ASSERT_TRUE(whole.open());
        const SectionDescriptor* s = find_section(whole.header, "AcDb:AcDbObjects");
        ASSERT_NE(s, nullptr);
        const auto entry = whole.header.page_map.find(static_cast<std::uint32_t>(s->pages.back().page_number));
        ASSERT_NE(entry, whole.header.page_map.end());
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(kAc21PagesBase + entry->second.offset + 40));
        // The maps lie after the data pages: the cut copy keeps the header
        // read from the whole file.
        whole.reader.notifications = {};
        std::istringstream in(std::string(cut.begin(), cut.end()));
        whole.reader.file = &in;
        whole.reader.failsafe = true;
        auto out = read_section_ac21(whole.reader, whole.header, "AcDb:AcDbObjects");
        bool noted = false;
        for (const auto& n : whole.reader.notifications.entries)
            noted = noted || n.message.find("is cut short by the end of the file") != std::string::npos;
        EXPECT_TRUE(noted);
        if (out) {
            EXPECT_EQ(out->size(), objects.size());
        }
    }
}
