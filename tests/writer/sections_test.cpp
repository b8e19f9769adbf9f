// The section builders: fixed layouts, known values, and read-back through
// the readers of the same sections.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>

#include "document/document.hpp"
#include "io/dwg/container/crc.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/sections/classes_reader.hpp"
#include "io/dwg/sections/classes_writer.hpp"
#include "io/dwg/sections/data_store.hpp"
#include "io/dwg/sections/data_store_writer.hpp"
#include "io/dwg/sections/handle_reader.hpp"
#include "io/dwg/sections/handle_writer.hpp"
#include "io/dwg/sections/header_reader.hpp"
#include "io/dwg/sections/header_writer.hpp"
#include "io/dwg/sections/preview.hpp"
#include "io/dwg/sections/preview_writer.hpp"
#include "io/dwg/sections/small_sections.hpp"

namespace tessark {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian read: the loop folds from the highest byte down, so bytes 3, 0, 0, 0 give 3. The
// at() calls throw past the end, so a section that comes out too short fails its test instead of
// reading stray memory.
std::uint32_t u32_at(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | b.at(at + static_cast<std::size_t>(k));
    return v;
}
// The low byte comes first, as in u32_at. The handle map stores its block sizes and CRCs the other
// way round, so that test puts those together by hand.
std::uint16_t u16_at(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}

// The class and header tests run over this whole list, because their layouts change at several of
// these versions.
constexpr DwgVersion kAllVersions[] = {DwgVersion::AC1012, DwgVersion::AC1014, DwgVersion::AC1015,
                                       DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                       DwgVersion::AC1027, DwgVersion::AC1032};

TEST(SmallSections, SummaryInfoIsEmptyTextsInTheVersionsWidth) {
    const Bytes narrow = build_summary_info_section(DwgVersion::AC1015, std::nullopt, Encoding::Windows1252);
    // Each of the eight empty texts takes three bytes here: a two-byte count of 1 and one zero
    // byte, which the count includes. That is 24 bytes, leaving 34 for the rest. With two-byte
    // characters the terminator grows by one byte, so AC1021 gives 8 * 4 + 34 = 66.
    ASSERT_EQ(narrow.size(), 58u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(narrow[3 * k], 1);
        EXPECT_EQ(narrow[3 * k + 1], 0);
        EXPECT_EQ(narrow[3 * k + 2], 0);
    }
    EXPECT_EQ(build_summary_info_section(DwgVersion::AC1021, std::nullopt, Encoding::Windows1252).size(), 66u);
}

TEST(SmallSections, SummaryInfoCarriesTextsTimesAndProperties) {
    SummaryInfo info;
    info.texts = {"Title", "Subject", "Änne Author", "keys", "a comment", "saver", "rev 3", "http://example.invalid/"};
    // Every time byte gets its own value, so a swapped or shifted byte breaks the comparison with
    // the original.
    for (std::size_t i = 0; i < info.times.size(); ++i) info.times[i] = static_cast<std::uint8_t>(i + 1);
    // The second property has an empty value, so the read-back also covers an empty text inside a
    // name and value pair.
    info.properties = {{"Client", "Qel"}, {"Empty", ""}};
    info.trailer = {7, 9};
    for (DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1032}) {
        SCOPED_TRACE(display_dwg_version(v));
        const Bytes bytes = build_summary_info_section(v, info, Encoding::Windows1252);
        EXPECT_EQ(read_summary_info_section(bytes, v, Encoding::Windows1252), info);
        // A count that runs past the section gives no properties at all.
        EXPECT_EQ(read_summary_info_section(std::span(bytes).first(bytes.size() - 12), v, Encoding::Windows1252),
                  std::nullopt);
    }
    // The first count claims 65535 characters and nothing follows it. The reader must answer
    // nullopt, not a partly filled SummaryInfo.
    EXPECT_EQ(read_summary_info_section(Bytes{0xFF, 0xFF}, DwgVersion::AC1015, Encoding::Windows1252), std::nullopt);
}

TEST(SmallSections, AppInfoStartsWithItsVersionWordAndCountedTexts) {
    const Bytes a27 = build_app_info_section(DwgVersion::AC1027);
    const Bytes a24 = build_app_info_section(DwgVersion::AC1024);
    EXPECT_EQ(u32_at(a27, 0), 3u);
    EXPECT_EQ(u32_at(a24, 0), 2u);
    EXPECT_EQ(u16_at(a24, 4), 16u);  // "AppInfoDataList": 15 units and the zero unit
    // The version word takes 4 bytes, the count 2 and the 15 characters 30, so the zero unit of
    // the first text lies at 36.
    EXPECT_EQ(u16_at(a24, 4 + 2 + 30), 0u);
    // The description is the last text; it ends with "/>" and the zero unit.
    EXPECT_EQ(a24[a24.size() - 6], '/');
    // Characters are two bytes wide with the low byte first. Counting back from the end, the zero
    // unit starts at 2, the '>' at 4 and the '/' at 6.
    EXPECT_EQ(a24[a24.size() - 4], '>');
}

TEST(SmallSections, AuxHeaderVersionNumbersDatesAndSeed) {
    HeaderVariables h;
    // A date is written as two 32-bit words, the whole days and then the milliseconds of the day.
    // The .25 is a quarter of 86,400,000, so the second word must be 21,600,000.
    h.TDCREATE = 2451545.25;
    // Converting NaN to an integer is undefined in C++, so the builder has to catch it first. The
    // expected result is zero in both words of the date.
    h.TDUPDATE = std::numeric_limits<double>::quiet_NaN();
    // The largest seed that fits a signed 32-bit field, which is written as it is. The second half
    // of the test takes the next value, 2^31, and expects 0xFFFFFFFF in the same place.
    h.HANDSEED = (std::uint64_t{1} << 31) - 1;
    const Bytes a15 = build_aux_header_section(DwgVersion::AC1015, h);
    ASSERT_EQ(a15.size(), 123u);
    EXPECT_EQ(a15[0], 0xFF);
    EXPECT_EQ(u16_at(a15, 3), 23u);
    EXPECT_EQ(u16_at(a15, 5), 0u);
    // Items 12 to 14 lie at 63, 71 and 79.
    EXPECT_EQ(u32_at(a15, 63), 2451545u);
    EXPECT_EQ(u32_at(a15, 67), 86'400'000u / 4);
    EXPECT_EQ(u32_at(a15, 71), 0u);
    EXPECT_EQ(u32_at(a15, 75), 0u);
    EXPECT_EQ(u32_at(a15, 79), 0x7FFFFFFFu);

    h.HANDSEED = std::uint64_t{1} << 31;
    const Bytes a24 = build_aux_header_section(DwgVersion::AC1024, h);
    EXPECT_EQ(u16_at(a24, 3), 29u);
    EXPECT_EQ(u16_at(a24, 5), 30u);
    // The version and maintenance pair found at 3 and 5 is repeated in adjacent words at 23 and
    // again at 27, so all three copies must agree.
    for (std::size_t at : {23u, 27u}) {
        EXPECT_EQ(u16_at(a24, at), 29u);
        EXPECT_EQ(u16_at(a24, at + 2), 30u);
    }
    EXPECT_EQ(u32_at(a24, 79), 0xFFFFFFFFu);
    EXPECT_EQ(build_aux_header_section(DwgVersion::AC1032, h).size(), 129u);
}

TEST(SmallSections, TemplateMeasurement) {
    // One input and its expected result, where nullopt means that the reader must refuse the
    // bytes.
    struct Case {
        Bytes bytes;
        DwgVersion version;
        std::optional<std::int16_t> measurement;
    };
    // The bytes are a 16-bit character count, that many characters, then a 16-bit measurement. The
    // version sets the character width, so the same eight bytes give 1 for AC1021 but fail for
    // AC1018: there the count of 2 skips only 'a' and 0, and the next word is 98.
    const Case cases[] = {
        {{0, 0, 1, 0}, DwgVersion::AC1015, 1},
        {{0, 0, 0, 0}, DwgVersion::AC1032, 0},
        {{2, 0, 'a', 'b', 1, 0}, DwgVersion::AC1018, 1},           // a two-byte description
        {{2, 0, 'a', 0, 'b', 0, 1, 0}, DwgVersion::AC1021, 1},     // two UTF-16 units
        {{2, 0, 'a', 0, 'b', 0, 1, 0}, DwgVersion::AC1018, std::nullopt},  // value 'b' 0 is no measurement
        {{9, 0, 1, 0}, DwgVersion::AC1015, std::nullopt},          // description past the end
        {{0, 0, 1}, DwgVersion::AC1015, std::nullopt},             // too short
        {{0, 0, 7, 0}, DwgVersion::AC1015, std::nullopt},          // neither 0 nor 1
        {{0xFF, 0xFF, 1, 0}, DwgVersion::AC1032, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(read_template_measurement(c.bytes, c.version), c.measurement);
    }
}

TEST(SmallSections, FixedSections) {
    const Bytes free_space = build_obj_free_space_section(1234);
    ASSERT_EQ(free_space.size(), 53u);
    // The number passed to the builder comes back as a little-endian word at offset 4.
    EXPECT_EQ(u32_at(free_space, 4), 1234u);
    EXPECT_EQ(free_space[20], 4);
    EXPECT_EQ(build_rev_history_section(), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    // The template as real files of each layout hold it: an empty
    // description, then the measurement; from AC1021 the description is one
    // UTF-16 terminator. Each form reads back its measurement.
    EXPECT_EQ(build_template_section(0, DwgVersion::AC1015), Bytes(4, 0));
    EXPECT_EQ(build_template_section(1, DwgVersion::AC1018), (Bytes{0, 0, 1, 0}));
    EXPECT_EQ(build_template_section(1, DwgVersion::AC1021), (Bytes{1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(build_template_section(0, DwgVersion::AC1027), (Bytes{1, 0, 0, 0, 0, 0}));
    // The reader must accept both forms that the builder writes: the four-byte one with a count of
    // 0, and the six-byte one whose count of 1 covers the terminator.
    for (const DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                               DwgVersion::AC1027})
        for (const std::int16_t m : {0, 1}) EXPECT_EQ(read_template_measurement(build_template_section(m, v), v), m);
    EXPECT_EQ(build_file_dep_list_section(), Bytes(8, 0));
}

TEST(Preview, EmptyPngAndBmpForms) {
    // The second argument is the position of the section in the file. Positions inside the section
    // count from the start of the file, so the builder and the reader get the same value in each
    // check here.
    const Bytes empty = build_preview_section(std::nullopt, 500);
    EXPECT_EQ(empty.size(), 37u);
    EXPECT_FALSE(read_preview(empty, 500).has_value());
    // An image without bytes gives the same 37-byte form as no image at all.
    EXPECT_EQ(build_preview_section(PreviewImage{}, 500).size(), 37u);

    PreviewImage png{Bytes(1000, 0x5A), PreviewKind::Png};
    const Bytes p = build_preview_section(png, 0x1000);
    // The image data starts 30 bytes in and 16 bytes follow it, so 30 + 1000 + 16 = 1046.
    ASSERT_EQ(p.size(), 1046u);
    EXPECT_EQ(p[20], 1);
    EXPECT_EQ(p[21], 6);
    // The stored start of the image is absolute: the section's own position plus the 30 bytes in
    // front of the data.
    EXPECT_EQ(u32_at(p, 22), 0x1000u + 30);
    EXPECT_EQ(read_preview(p, 0x1000), png);

    PreviewImage bmp{Bytes{1, 2, 3, 4, 5, 6, 7}, PreviewKind::Bmp};
    const Bytes b = build_preview_section(bmp, 777);
    // A bitmap needs 135 bytes around its data, against 46 for the PNG above, so the two kinds
    // cannot share one size formula.
    EXPECT_EQ(b.size(), 7u + 135);
    EXPECT_EQ(read_preview(b, 777), bmp);
    PreviewImage wmf{Bytes{9, 9, 9}, PreviewKind::Wmf};
    EXPECT_EQ(read_preview(build_preview_section(wmf, 40), 40), wmf);
}

TEST(HandleMap, DeltaCodingAndBlocks) {
    // Handle delta 0x80 takes 80 01; offset delta -1 takes 41; 64 takes C0 00.
    const std::vector<ObjectMapEntry> entries = {{0x80, 50}, {0x100, 49}, {0x101, 113}};
    // Each entry holds the differences from the one before, seven bits to a byte, low bits first,
    // with 0x80 meaning that more bytes follow. In an offset difference the last byte keeps 0x40
    // for the sign, which is why 64 needs a second byte: 0x40 alone would read as a negative sign.
    const Bytes s = build_handle_map_section(entries, 0);
    EXPECT_EQ(s[2], 0x80);
    EXPECT_EQ(s[3], 0x01);
    EXPECT_EQ(s[4], 50);
    EXPECT_EQ(s[5], 0x80);  // handle delta 0x80 again
    EXPECT_EQ(s[6], 0x01);
    EXPECT_EQ(s[7], 0x41);  // offset delta -1
    EXPECT_EQ(s[8], 0x01);
    EXPECT_EQ(s[9], 0xC0);  // offset delta 64
    EXPECT_EQ(s[10], 0x00);
    // The size is stored high byte first. It counts itself and the entries but not the CRC: 2 + 3
    // + 3 + 3 = 11.
    EXPECT_EQ((s[0] << 8) | s[1], 11);
    // The CRC covers the size word as well as the entries, and is also stored high byte first.
    const std::uint16_t crc = crc16(kCrc16Seed, std::span<const std::uint8_t>(s.data(), 11));
    EXPECT_EQ(s[11], crc >> 8);
    EXPECT_EQ(s[12], crc & 0xFF);
    // The map ends with a block that has no entries. Its size of 2 counts only the size word, and
    // its CRC takes the last two bytes.
    const Bytes tail(s.end() - 4, s.end() - 2);
    EXPECT_EQ(tail, (Bytes{0x00, 0x02}));

    const Bytes empty = build_handle_map_section({}, 0);
    ASSERT_EQ(empty.size(), 8u);
    EXPECT_TRUE(read_handle_map(empty).empty());
}

TEST(HandleMap, LargeMapsSplitIntoBlocksAndReadBack) {
    // Handles given out of order: nearly dense (put in order by a table of
    // handles) and sparse (their places sorted), each also with one handle twice.
    struct Case {
        const char* name;
        std::uint64_t step;
        bool twice;
    };
    for (const Case& c : {Case{"dense", 1, false}, Case{"dense, one handle twice", 1, true},
                          Case{"sparse", 1000003, false}, Case{"sparse, one handle twice", 1000003, true}}) {
        SCOPED_TRACE(c.name);
        std::vector<ObjectMapEntry> entries;
        // 7919 shares no factor with 5000, so the remainders visit 0 to 4999 once each in
        // scrambled order: the first handles are 1 and 2920 times step. Once sorted by handle, the
        // offsets jump up and down, which exercises differences of both signs.
        for (std::uint64_t k = 0; k < 5000; ++k) entries.push_back({((k * 7919) % 5000 + 1) * c.step, k * 37});
        // A second entry of one handle keeps its input order.
        const Handle twice = 42 * c.step;
        if (c.twice) entries.push_back({twice, 123456});
        const Bytes s = build_handle_map_section(entries, 97);
        std::size_t at = 0, blocks = 0;
        // Walks the blocks by their stated sizes. The size leaves out the two CRC bytes, hence
        // size + 2 for each step, and a walk that ends exactly at the end of the section shows
        // that every stated size is right.
        while (at + 2 <= s.size()) {
            const std::size_t size = (s[at] << 8) | s[at + 1];
            EXPECT_LE(size, kHandleMapMaxBlock);
            at += size + 2;
            ++blocks;
        }
        EXPECT_EQ(at, s.size());
        EXPECT_GT(blocks, 3u);
        const auto map = read_handle_map(s);
        // Still 5000 when an entry was added for a repeated handle, since the map keeps one offset
        // per handle.
        ASSERT_EQ(map.size(), 5000u);
        for (const auto& e : entries)
            if (!c.twice || e.handle != twice) {
                // The second argument of the builder, 97 here, is added to every offset. The
                // repeated handle is left out because its first offset does not survive.
                EXPECT_EQ(map.at(e.handle), static_cast<std::int64_t>(e.offset + 97));
            }
        // The later entry wins on reading, which works only if the sort keeps entries with equal
        // handles in input order.
        if (c.twice) EXPECT_EQ(map.at(twice), 123456 + 97);
    }
}

TEST(Classes, FramesAndReadBack) {
    ClassCollection none;
    const Bytes c15 = build_classes_section(DwgVersion::AC1015, none, 0, Encoding::Windows1252);
    // With no classes the data is empty, leaving the start sentinel, the size, the CRC and the end
    // sentinel. From AC1018 even an empty list has data, and eight more bytes close the section.
    EXPECT_EQ(c15.size(), 16u + 4 + 2 + 16);
    EXPECT_EQ(u32_at(c15, 16), 0u);
    const Bytes c18 = build_classes_section(DwgVersion::AC1018, none, 0, Encoding::Windows1252);
    // BS 0 (bits 10), RC 0, RC 0, B 1: 19 bits in three bytes.
    EXPECT_EQ(u32_at(c18, 16), 3u);
    EXPECT_EQ(c18.size(), 16u + 4 + 3 + 2 + 16 + 8);

    ClassCollection classes;
    add_default_classes(classes);
    // A class outside the defaults, with non-ASCII letters in its name and fields set to other
    // than zero, so that text encoding and these fields are tested too.
    ClassRecord odd = new_class_record("WEIRD_ÄÖ", "AcDbWeird");
    odd.instance_count = 7;
    odd.was_a_zombie = true;
    add_or_update_class(classes, odd);
    for (DwgVersion v : kAllVersions) {
        // Whether the size gets a high word depends on the maintenance number as well as the
        // version, so each version is built with both values.
        for (std::uint8_t maintenance : {std::uint8_t{0}, std::uint8_t{30}}) {
            SCOPED_TRACE(std::string(display_dwg_version(v)) + " maintenance " + std::to_string(maintenance));
            const Bytes s = build_classes_section(v, classes, maintenance, Encoding::Windows1252);
            // With a high size word, bytes 20 to 23 are its four zero bytes. Without one the class
            // data starts there and is not zero, so this tells the two layouts apart.
            EXPECT_EQ(s.size() >= 24 && u32_at(s, 20) == 0, has_high_size_word(v, maintenance));
            auto back = read_classes_section(s, v, maintenance, Encoding::Windows1252);
            ASSERT_TRUE(back.has_value()) << back.error().to_string();
            ASSERT_EQ(back->size(), classes.size());
            if (v >= DwgVersion::AC1018) {
                // The stated maximum is the largest number written, not more:
                // readers check every record's number against it.
                const std::size_t at = has_high_size_word(v, maintenance) ? 24 : 20;
                const std::size_t length = u32_at(s, 16);
                // The reader gets only the class data, without the sentinel and size words, so its
                // bit positions count from the start of the data.
                BitReader r = new_bit_reader(share_bytes(Bytes(s.begin() + at, s.begin() + at + length)), length, v,
                                             Encoding::Windows1252);
                // From AC1021 the largest class number comes after 32 other bits, so the reader
                // has to step over them.
                if (v >= DwgVersion::AC1021) r.set_position(32);
                EXPECT_EQ(r.read_bit_short(), classes.largest_number());
                EXPECT_EQ(classes.largest_number(), static_cast<std::int16_t>(499 + classes.size()));
            }
            // Walks both collections side by side, so the order of the classes is checked too. The
            // size check above keeps this iterator from running past the end.
            auto it = back->begin();
            for (const auto& [key, c] : classes) {
                ClassRecord expected = c;
                const ClassRecord& got = it->second;
                if (v < DwgVersion::AC1018) {
                    // Versions before AC1018 do not store these fields, so they come back as zero
                    // whatever was written.
                    expected.instance_count = expected.dwg_version = expected.maintenance_version = 0;
                    expected.unknown1 = expected.unknown2 = 0;
                }
                // The flag is expected to follow from item_class_id, with 498 marking an entity,
                // not from what the original record held.
                expected.is_entity = expected.item_class_id == 498;
                EXPECT_EQ(got, expected) << c.dxf_name;
                ++it;
            }
        }
    }
}

TEST(Header, EveryVersionReadsBackWhatWasWritten) {
    Document doc = new_document();
    HeaderVariables h = doc.header;
    h.PROJECTNAME = "Grundriss Ökologie";
    h.LTSCALE = 2.5;
    h.HANDSEED = 0x1234;
    h.TDCREATE = 2459000.5;
    h.clayer_handle = 0x10;
    h.EXTMIN = {1, 2, 3};
    h.EXTMAX = {4, 5, 6};
    for (DwgVersion v : kAllVersions) {
        for (std::uint8_t maintenance : {std::uint8_t{0}, std::uint8_t{30}}) {
            SCOPED_TRACE(std::string(display_dwg_version(v)) + " maintenance " + std::to_string(maintenance));
            const Bytes s = build_header_section(v, h, maintenance, Encoding::Windows1252);
            EXPECT_EQ(0, std::memcmp(s.data(), kHeaderStartSentinel, 16));
            // The data follows the 16-byte sentinel and the 4-byte size, and starts 4 bytes later
            // when a high size word is present.
            const std::size_t data_at = has_high_size_word(v, maintenance) ? 24 : 20;
            const std::uint32_t size = u32_at(s, 16);
            ASSERT_EQ(s.size(), data_at + size + 2 + 16 + (v >= DwgVersion::AC1018 ? 8 : 0));
            // The sum starts at the size field, so it includes the high word when there is one,
            // and leaves out the sentinel. Unlike in the handle map, it is stored low byte first.
            const std::uint16_t crc =
                crc16(kCrc16Seed, std::span<const std::uint8_t>(s.data() + 16, data_at - 16 + size));
            EXPECT_EQ(u16_at(s, data_at + size), crc);
            auto back = read_header_section(s, v, maintenance, Encoding::Windows1252);
            ASSERT_TRUE(back.has_value()) << back.error().to_string();
            // Writing what was read gives the same section again.
            EXPECT_EQ(build_header_section(v, *back, maintenance, Encoding::Windows1252), s);
            // The project name is not kept before AC1018 and reads back empty. This is why the
            // rebuild above starts from the values read and not from the original ones.
            EXPECT_EQ(back->PROJECTNAME, v >= DwgVersion::AC1018 ? h.PROJECTNAME : std::string());
            EXPECT_EQ(back->LTSCALE, h.LTSCALE);
            EXPECT_EQ(back->HANDSEED, h.HANDSEED);
            EXPECT_EQ(back->TDCREATE, h.TDCREATE);
            EXPECT_EQ(back->clayer_handle, h.clayer_handle);
            EXPECT_EQ(back->EXTMAX, h.EXTMAX);
        }
    }
}

// As the search segments of dwg/ac1027_example.dwg and ac1032_example.dwg:
// schema 0 (empty here) before schema 1, the records numbered from 1 (the
// data index's entry 0 stays empty). A reader that takes the schemas in
// order read the store with schema 1 first badly from three records on.
TEST(DataStore, SearchSegmentSortsByHandle) {
    // Deliberately out of order, so that input order and handle order differ.
    const std::vector<Handle> handles = {0x30, 0x10, 0x20};
    const Bytes s = build_search_segment(handles);
    // The body is 19 words, 76 bytes, and three rows of 24 bytes, 72 together. With the 48 in
    // front that makes 196, and the next multiple of 16 is 208.
    EXPECT_EQ(s.size(), 208u);  // 48 + 148 bytes of body, rounded up to 16
    const std::uint32_t head[] = {2, 0, 0, 0, 1, 0, 0, 1, 3, 0, 1, 0, 2, 0, 3, 0, 1, 0, 3};
    for (std::size_t k = 0; k < std::size(head); ++k) EXPECT_EQ(u32_at(s, 48 + 4 * k), head[k]) << k;
    const std::size_t triples = 48 + 4 * std::size(head);
    // Rows are sorted by handle, but the last column keeps the record's place in the input,
    // counted from 1: 0x10 was given second, so its row ends in 2. The columns are 8 bytes apart
    // and the low word of each is compared.
    const std::uint64_t expected[3][3] = {{0x10, 1, 2}, {0x20, 1, 3}, {0x30, 1, 1}};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(u32_at(s, triples + 24 * k + 8 * j), expected[k][j]);
}

// Wraps the filler in a fixed head of 15 characters and an end mark of 16, so the result is body +
// 31 bytes long. The fill byte lets a test tell one record's data from another's.
Bytes sab_blob(std::uint8_t fill, std::size_t body) {
    const std::string head = "ASM BinaryFile4";
    Bytes b(head.begin(), head.end());
    b.insert(b.end(), body, fill);
    const std::string end = "End-of-ACIS-data";
    b.insert(b.end(), end.begin(), end.end());
    return b;
}

TEST(DataStore, BuiltStoreReadsBackByHandleThroughItsEntryTable) {
    const Document doc = new_document();
    for (std::size_t count : {1u, 3u}) {
        std::vector<DataStoreRecord> records;
        // Handles fall as k rises (0x230, 0x220, 0x210 for three records) and the lengths differ,
        // so the read-back shows that input order is kept and that each handle gets its own bytes.
        for (std::size_t k = 0; k < count; ++k)
            records.push_back({0x200 + 0x10 * (count - k), sab_blob(static_cast<std::uint8_t>(k + 1), 50 + 7 * k)});
        const Bytes store = build_acds_section(doc, DwgVersion::AC1027, records);
        EXPECT_EQ(0, std::memcmp(store.data(), "jard", 4));
        EXPECT_EQ(u32_at(store, 52), store.size());
        // No wanted handles: only the entry table can serve them.
        const auto back = read_acds_store(store, HandleSet{});
        EXPECT_EQ(back, records);
    }
}

TEST(DataStore, FixedSchemaSegmentsAndSegmentIndex) {
    const std::vector<DataStoreRecord> records = {{0x44, sab_blob(3, 10)}};
    const Bytes store = build_acds_section(new_document(), DwgVersion::AC1032, records);
    // Finds a segment by its two marker bytes and the six-letter name after them, and returns the
    // size of the store when there is none. It compares exactly six characters, so a shorter name
    // must not be passed.
    auto find = [&](std::string_view name) {
        for (std::size_t at = 0; at + 8 <= store.size(); ++at)
            if (store[at] == 0xAC && store[at + 1] == 0xD5 && std::memcmp(&store[at + 2], name.data(), 6) == 0)
                return at;
        return store.size();
    };
    const std::size_t schdat = find("schdat"), schidx = find("schidx"), segidx = find("segidx");
    ASSERT_LT(segidx, store.size());
    EXPECT_EQ(schidx - schdat, 448u);
    EXPECT_EQ(u32_at(store, schdat + 320), 7u);
    EXPECT_EQ(store[schdat + 440], 0);  // the last name's zero byte
    // The space after the last name is filled with 0x70, not zero, up to the segment's full 448
    // bytes. The schema index below ends in the same way.
    EXPECT_EQ(store[schdat + 441], 0x70);
    EXPECT_EQ(u32_at(store, schidx + 240), 6u);
    EXPECT_EQ(store[schidx + 401], 0);
    EXPECT_EQ(store[schidx + 402], 0x70);
    // The segment index is the last segment of the store, and the word at 24 in the store's header
    // gives its position.
    EXPECT_EQ(segidx + 192, store.size());
    EXPECT_EQ(u32_at(store, 24), segidx);
    // The index entry of segment 5 points at "schdat".
    EXPECT_EQ(u32_at(store, segidx + 48 + 12 * 5), schdat);
}

TEST(DataStore, UnchangedModelerDataReusesTheSourceSection) {
    Document doc = new_document();
    const std::vector<DataStoreRecord> records = {{0x40, sab_blob(1, 20)}, {0x30, sab_blob(2, 30)}};
    // These three bytes are no real section, so a result equal to them can only be the source
    // passed through unchanged.
    const auto source = std::make_shared<const Bytes>(Bytes{1, 2, 3});
    doc.source_data_store = source;
    doc.source_version = static_cast<std::uint8_t>(DwgVersion::AC1027);
    // The fingerprints go in backwards, so they have to be matched to the records by handle and
    // not by position.
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        doc.data_store_fingerprints.push_back({it->handle, it->bytes.size(), modeler_data_digest(it->bytes)});
    EXPECT_EQ(build_acds_section(doc, DwgVersion::AC1027, records), *source);
    // The source section is reused only for its own version. Another target version builds a new
    // one even though the records still match.
    EXPECT_NE(build_acds_section(doc, DwgVersion::AC1032, records), *source);
    auto changed = records;
    // Flips one bit of a filler byte, since the head ends at index 14. Handle and length stay the
    // same, so only the digest can show the change.
    changed[0].bytes[20] ^= 1;
    EXPECT_NE(build_acds_section(doc, DwgVersion::AC1027, changed), *source);
}

}  // namespace
}  // namespace tessark
