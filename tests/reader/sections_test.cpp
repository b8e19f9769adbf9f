/*
 * Exercises section extraction one layer below the full read, and then the timing lines that a
 * full read prints. The first two tests load a drawing into memory, decode its file header through
 * Ac21File, change the decoded header and extract a section from it. They compare the strict mode,
 * which returns an error, with the failsafe mode, which keeps what can be kept. The drawing's
 * bytes stay untouched; only the decoded header is altered.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "io/dwg/container/container_ac21.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/container/file_header_ac18.hpp"
#include "io/dwg/container/section_reader.hpp"

using namespace tessark;

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing file is
// therefore recorded as a failure and an empty string goes on to the caller.
std::string load(const std::string& name) {
    const std::string path = std::string(TESSARK_FIXTURES_DIR) + "/dwg/" + name;
    std::ifstream f(path, std::ios::binary);
    EXPECT_TRUE(f.is_open()) << "missing fixture " << path;
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The reader points at the stream beside it, so the object has to stay where it was constructed; a
// moved copy would still point into the old one.
struct Ac21File {
    std::istringstream in;
    DwgReader reader;
    DwgFileHeader header;
    explicit Ac21File(const std::string& bytes) : in(bytes, std::ios::binary) {
        reader.file = &in;
        // Set by hand because nothing here inspects the version code; for the same reason the next
        // line skips its six characters.
        header.format_family = FormatFamily::AC21;
        in.seekg(6);
        EXPECT_TRUE(read_file_header_fields_ac18(in, header).has_value());
        EXPECT_TRUE(read_file_header_ac21(reader, header).has_value());
        // Drops whatever the header decoding noted, so that a test can count exactly the entries
        // its own extraction adds.
        reader.notifications = {};
    }
};

// Changes the environment of the whole process, so a caller that switches it on must switch it off
// again or later tests inherit it.
void set_perf(bool on) {
#ifdef _WIN32
    _putenv_s("PERF", on ? "1" : "");
#else
    if (on) ::setenv("PERF", "", 1);
    else ::unsetenv("PERF");
#endif
}

}  // namespace

TEST(SectionExtraction, Ac21PageMissingFromThePageMap) {
    const std::string bytes = load("ac1021_example.dwg");
    Ac21File file(bytes);
    const SectionDescriptor* objects = find_section(file.header, "AcDb:AcDbObjects");
    ASSERT_NE(objects, nullptr);
    ASSERT_GE(objects->pages.size(), 2u);
    // Taken before the damage, as the reference for both the size and the surviving bytes.
    auto whole = extract_section(file.reader, "AcDb:AcDbObjects", file.header);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->size(), objects->total_size);

    const SectionPageEntry second = objects->pages[1];
    // Only the lookup table loses the page. The section's own list still names it, and that
    // mismatch is what the test needs.
    file.header.page_map.erase(static_cast<std::uint32_t>(second.page_number));

    auto strict = extract_section(file.reader, "AcDb:AcDbObjects", file.header);
    ASSERT_FALSE(strict.has_value());
    EXPECT_EQ(strict.error().to_string(), "Parse error: Page " + std::to_string(second.page_number) + " not found in page map");

    file.reader.failsafe = true;
    auto kept = extract_section(file.reader, "AcDb:AcDbObjects", file.header);
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->size(), whole->size());
    // The missing page's range is zero, the rest as before.
    const std::size_t from = static_cast<std::size_t>(objects->pages[0].uncompressed_size);
    // The first page starts at 0, so the second covers the range from the first page's size up to
    // the sum of both sizes. The end is clamped below because a page may reach beyond the
    // section's total size.
    const std::size_t to = from + static_cast<std::size_t>(second.uncompressed_size);
    EXPECT_TRUE(std::equal(kept->begin(), kept->begin() + static_cast<std::ptrdiff_t>(from), whole->begin()));
    EXPECT_TRUE(std::all_of(kept->begin() + static_cast<std::ptrdiff_t>(from),
                            kept->begin() + static_cast<std::ptrdiff_t>(std::min(to, kept->size())),
                            [](std::uint8_t b) { return b == 0; }));
    const auto& notes = file.reader.notifications.entries;
    // Exactly two entries also proves that the strict attempt added none: its error travels in the
    // return value alone. The bad page is noted first, the summary last.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].kind, NotificationKind::Error);
    EXPECT_EQ(notes[0].message, "Failsafe: skipped corrupt page " + std::to_string(second.page_number) +
                                    " in section 'AcDb:AcDbObjects': page " + std::to_string(second.page_number) +
                                    " not found in page map");
    EXPECT_EQ(notes[1].kind, NotificationKind::Info);
    EXPECT_EQ(notes[1].message, "Failsafe: 1 of " + std::to_string(objects->pages.size()) +
                                    " pages skipped in section 'AcDb:AcDbObjects'");

    // Failsafe is still on at this point, yet a section name that the file lacks remains an error,
    // as there is no size to fill with zeros.
    EXPECT_EQ(extract_section(file.reader, "AcDb:Nothing", file.header).error().to_string(),
              "Parse error: Section 'AcDb:Nothing' not found in file");
}

TEST(SectionExtraction, Ac21PagesThatClaimTooMuchFailOrAreBounded) {
    const std::string bytes = load("ac1021_example.dwg");
    Ac21File file(bytes);
    // Casting const away is allowed because file.header is not a const object. The change stays in
    // this test's own header.
    auto* header_section = const_cast<SectionDescriptor*>(find_section(file.header, "AcDb:Header"));
    ASSERT_NE(header_section, nullptr);
    // The claims are 2^40-1 and 2^48-1 bytes, about a trillion and 281 trillion. The strict read
    // has to return an error instead of trying to provide such a buffer, and failsafe has to hold
    // the result to the section's total size.
    header_section->pages[0].compressed_size = 0xFFFFFFFFFFull;
    header_section->pages[0].uncompressed_size = 0xFFFFFFFFFFFFull;
    EXPECT_FALSE(extract_section(file.reader, "AcDb:Header", file.header).has_value());
    file.reader.failsafe = true;
    auto kept = extract_section(file.reader, "AcDb:Header", file.header);
    ASSERT_TRUE(kept.has_value());
    EXPECT_LE(kept->size(), header_section->total_size);
}

TEST(SectionExtraction, PerfLinesOnStandardError) {
    const std::string bytes = load("ac1018_example.dwg");
    std::istringstream in(bytes, std::ios::binary);
    DwgReader reader;
    reader.file = &in;
    set_perf(true);
    testing::internal::CaptureStderr();
    auto result = read_dwg(reader);
    const std::string err = testing::internal::GetCapturedStderr();
    // Switched off before the first ASSERT, so that a failed read cannot return early and leave
    // the variable set.
    set_perf(false);
    ASSERT_TRUE(result.has_value());
    // Only the fixed parts of the lines are searched for, since the times differ from run to run.
    EXPECT_NE(err.find("[perf] dwg-read header="), std::string::npos);
    EXPECT_NE(err.find("[perf] dwg-section name=AcDb:Classes format=ac18 time="), std::string::npos);
    EXPECT_NE(err.find("[perf] dwg-read objects="), std::string::npos);
    EXPECT_NE(err.find("[perf] dwg-read total="), std::string::npos);
    // The missing data store still prints its line, with bytes=0.
    EXPECT_NE(err.find("name=AcDb:AcDsPrototype_1b format=ac18"), std::string::npos);
    EXPECT_NE(err.find("bytes=0\n"), std::string::npos);
}
