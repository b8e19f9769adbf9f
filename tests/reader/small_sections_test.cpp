/*
 * Tests the readers of the small sections (classes, handle map, preview) on bytes built by hand,
 * then the version check, the full read and the diagnostic list. The synthetic helpers lay out a
 * valid section, the reader under test decodes it, and the tests then damage single bytes or sizes
 * to reach the error paths. Section readers get their bytes as arguments, so no file is involved
 * until the ReadDwg tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/sections/classes_reader.hpp"
#include "io/dwg/sections/handle_reader.hpp"
#include "io/dwg/sections/preview.hpp"
#include "synthetic.hpp"

using namespace tessark;
using synthetic::Bytes;

namespace {

// The numbers 500 and 512 leave a gap on purpose, as a reader may not assume consecutive
// numbering. The second record carries values in nearly all optional fields, so a field skipped or
// read out of order shows up in the comparison. Its is_entity flag is left unset because the
// reader has to derive it.
std::vector<ClassRecord> sample_classes() {
    std::vector<ClassRecord> v;
    ClassRecord a = new_class_record("ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault");
    a.class_number = 500;
    a.proxy_flags = 1025;
    a.instance_count = 3;
    ClassRecord b = new_class_record("MESH", "AcDbSubDMesh");
    b.class_number = 512;
    b.item_class_id = 498;
    b.app_name = "AcDbSubDMesh|Description: AutoCAD subD mesh";
    b.dwg_version = 27;
    b.maintenance_version = 4;
    b.unknown1 = 9;
    b.was_a_zombie = true;
    v.push_back(a);
    v.push_back(b);
    return v;
}

}  // namespace

TEST(ClassesSection, ReadsBackInEveryVersion) {
    for (DwgVersion v : {DwgVersion::AC1012, DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021,
                         DwgVersion::AC1024, DwgVersion::AC1032}) {
        SCOPED_TRACE(display_dwg_version(v));
        // Together with the version, the maintenance number decides whether the frame has a second
        // size word. Builder and reader get the same number and have to reach the same decision,
        // or the data would start four bytes off.
        for (std::uint8_t maintenance : {std::uint8_t{3}, std::uint8_t{30}}) {
            auto read = read_classes_section(synthetic::classes_section(v, sample_classes(), maintenance), v,
                                             maintenance, Encoding::Windows1252);
            ASSERT_TRUE(read.has_value()) << read.error().to_string();
            ASSERT_EQ(read->size(), 2u);
            std::vector<ClassRecord> expected = sample_classes();
            // The flag is not stored in the section; it follows from item class id 498.
            expected[1].is_entity = true;
            // Before AC1018 the builder writes none of these fields, so they have to come back as
            // zero.
            if (v < DwgVersion::AC1018) {
                for (ClassRecord& c : expected) c.instance_count = c.dwg_version = c.maintenance_version = c.unknown1 = 0;
            }
            // The query is in lower case while the record is in upper case: lookup by name ignores
            // case. The comparison covers the whole record.
            EXPECT_EQ(*find_class(*read, "acdbdictionarywdflt"), expected[0]);
            EXPECT_EQ(*find_class(*read, "MESH"), expected[1]);
            EXPECT_EQ(read->begin()->second.dxf_name, "ACDBDICTIONARYWDFLT");
        }
    }
}

// The numbers are written in the order 500, 512, 520, 499, 530. Reading stops at 499, below the
// first valid number, so the valid 530 behind it is not reached.
TEST(ClassesSection, RecordsEndAtAnOutOfRangeNumberAndEveryRecordOfOneNameStays) {
    std::vector<ClassRecord> classes = sample_classes();
    ClassRecord again = new_class_record("mesh", "AcDbSubDMeshAgain");
    again.class_number = 520;
    classes.push_back(again);
    ClassRecord low = new_class_record("LOW", "AcDbLow");
    low.class_number = 499;
    classes.push_back(low);
    ClassRecord after = new_class_record("AFTER", "AcDbAfter");
    after.class_number = 530;
    classes.push_back(after);
    auto read = read_classes_section(synthetic::classes_section(DwgVersion::AC1015, classes), DwgVersion::AC1015, 0,
                                     Encoding::Windows1252);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 3u);  // 499 ends the list; both records named "MESH" stay
    // Two records share the name apart from case, and the lookup by name yields the later one,
    // number 520. The earlier one is still found by its number, 512.
    EXPECT_EQ(find_class(*read, "MESH")->class_name, "AcDbSubDMeshAgain");
    EXPECT_EQ(find_class(*read, "MESH")->class_number, 520);
    EXPECT_EQ(std::next(read->begin(), 2)->second.class_name, "AcDbSubDMeshAgain");
    EXPECT_EQ(find_class_by_number(*read, sample_classes()[1].class_number)->class_name,
              sample_classes()[1].class_name);
    EXPECT_EQ(find_class(*read, "AFTER"), nullptr);
}

TEST(ClassesSection, FrameErrors) {
    Bytes empty = synthetic::classes_section(DwgVersion::AC1015, {});
    // 16 bytes of start sentinel, 4 of size, no data, 2 of CRC and 16 of end sentinel make 38. The
    // cuts and offsets below rely on this layout.
    ASSERT_EQ(empty.size(), 38u);
    EXPECT_TRUE(read_classes_section(empty, DwgVersion::AC1015, 0, Encoding::Windows1252)->empty());
    struct Case {
        Bytes bytes;
        DwgVersion version;
        std::string error;
    };
    Bytes wrong = empty;
    // Flipping all bits changes the byte whatever its value was.
    wrong[0] ^= 0xFF;
    Bytes huge = empty;
    // The size word follows the 16-byte sentinel. Added to the 38 frame bytes in 32 bits, this
    // size would wrap round to 22 and seem to fit, so the reader has to compare without such
    // overflow.
    store_u32_le(huge.data() + 16, 0xFFFFFFF0u);
    const Case cases[] = {
        {Bytes(empty.begin(), empty.begin() + 33), DwgVersion::AC1015, "Parse error: Classes section too short"},
        {Bytes(empty.begin(), empty.begin() + 37), DwgVersion::AC1015, "Parse error: Classes section data truncated"},
        {wrong, DwgVersion::AC1015, "Invalid sentinel: Classes section start sentinel mismatch"},
        {huge, DwgVersion::AC1015, "Parse error: Classes section data truncated"},
        {empty, DwgVersion::Unknown, "Unsupported CAD version: Unknown"},
    };
    // Two cuts give two messages: 33 bytes are too few for a frame at all, while 37 pass that
    // check and fail when the data is measured against the size.
    for (const Case& c : cases) {
        auto r = read_classes_section(c.bytes, c.version, 0, Encoding::Windows1252);
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().to_string(), c.error);
    }
}

TEST(HandleMap, DeltasBlocksAndLimits) {
    // Two blocks: the second starts again from handle 0 and offset 0.
    Bytes b = synthetic::handle_section({{0x80, 100}, {0x81, 99}, {0x100, 163}});
    // Had the second block continued from the first, its handle would come out as 0x2100 and its
    // offset as 5163 instead of 0x2000 and 5000.
    Bytes second = synthetic::handle_section({{0x2000, 5000}});
    b.erase(b.end() - 4, b.end());  // drop the first end block
    b.insert(b.end(), second.begin(), second.end());
    ObjectHandleMap map = read_handle_map(b);
    EXPECT_EQ(map.size(), 4u);
    EXPECT_EQ(map.at(0x80), 100);
    EXPECT_EQ(map.at(0x81), 99);
    EXPECT_EQ(map.at(0x100), 163);
    EXPECT_EQ(map.at(0x2000), 5000);

    // A block of many entries, one handle listed twice in a row: every
    // handle is found with its offset, the later one for the twice-listed.
    std::vector<std::pair<std::uint64_t, std::int64_t>> many;
    // The repeated handle 250 gives a handle delta of 0 and an offset delta of 7 - 7500 = -7493,
    // and the next entry climbs back by 7523. The 501 entries therefore make a map of 500. At
    // roughly two bytes each they stay well below the 2048-byte block limit.
    for (std::uint64_t h = 1; h <= 500; ++h) {
        many.emplace_back(h, static_cast<std::int64_t>(h) * 30);
        if (h == 250) many.emplace_back(h, 7);
    }
    map = read_handle_map(synthetic::handle_section(many));
    ASSERT_EQ(map.size(), 500u);
    for (std::uint64_t h = 1; h <= 500; ++h) EXPECT_EQ(map.at(h), h == 250 ? 7 : static_cast<std::int64_t>(h) * 30) << h;

    // The known encodings: a handle delta of 0x80 is 80 01, an offset delta of
    // -1 is 41, of 64 is C0 00.
    const Bytes known = {0x00, 0x08, 0x80, 0x01, 0xC0, 0x00, 0x01, 0x41, 0, 0};
    // The size 8 covers its own two bytes and six bytes of entries. Each byte carries seven bits,
    // lowest group first, and 0x80 means that more follow, so 80 01 is 1 << 7 = 128. In the last
    // byte of an offset 0x40 is the sign, which is why +64 needs a second byte. The offsets are
    // thus 64 and 64 - 1 = 63.
    map = read_handle_map(known);
    EXPECT_EQ(map.at(0x80), 64);
    EXPECT_EQ(map.at(0x81), 63);

    // 2049 ends the map, 2048 is read; a cut entry gives what it holds.
    Bytes limit = {0x08, 0x01, 0x05, 0x05};
    EXPECT_TRUE(read_handle_map(limit).empty());
    // The size claims 2048 bytes but a single entry follows: handle 5, offset 5. It is still read,
    // so a block may end early.
    Bytes accepted = {0x08, 0x00, 0x05, 0x05};
    EXPECT_EQ(read_handle_map(accepted).at(5), 5);
    Bytes cut = {0x00, 0x09, 0x85};
    // 0x85 announces a further byte that is not there. The seven bits already read give handle 5,
    // and the absent offset delta counts as 0.
    EXPECT_EQ(read_handle_map(cut).at(5), 0);
    EXPECT_TRUE(read_handle_map({}).empty());
    // Handles that wrap and offsets that overflow stay defined.
    Bytes wild = {0x00, 0x1A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F,
                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0x05, 0x7F, 0, 0};
    // The handle is an unsigned 64-bit sum, so the delta of 5 after an all-ones handle wraps to 4.
    // That is a different key, hence two entries.
    EXPECT_EQ(read_handle_map(wild).size(), 2u);
}

TEST(Preview, FirstImageEntryThatFits) {
    // Image positions are counted from the start of the file, so the reader needs the section's
    // own file offset to turn them into indexes.
    const std::uint32_t base = 1000;
    Bytes s(kPreviewStartSentinel, kPreviewStartSentinel + 16);
    synthetic::append_u32(s, 0);
    s.push_back(4);
    // An entry takes 9 bytes: code, start and size. Sentinel, size word and count take 21, so four
    // entries end at 21 + 36 = 57, the offset at which the image data begins.
    const auto entry = [&](std::uint8_t code, std::uint32_t start, std::uint32_t size) {
        s.push_back(code);
        synthetic::append_u32(s, start);
        synthetic::append_u32(s, size);
    };
    entry(1, base + 57, 80);       // BMP header block: passed over
    entry(9, base + 57, 3);        // unknown code
    entry(6, base + 57, 100000);   // runs past the bytes
    entry(3, base + 57, 5);        // WMF
    // Six bytes follow but the entry claims five, so the last one must not appear in the result.
    s.insert(s.end(), {1, 2, 3, 4, 5, 6});
    auto image = read_preview(s, base);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->kind, PreviewKind::Wmf);
    EXPECT_EQ(image->data, (Bytes{1, 2, 3, 4, 5}));
    // An entry that starts before the base ends the search.
    Bytes before = s;
    // Addresses the start field of the third entry: 21 + 18 bytes to reach the entry, plus 1 for
    // its code. The usable fourth entry comes later and must no longer be found.
    store_u32_le(before.data() + 21 + 9 * 2 + 1, base - 1);
    EXPECT_FALSE(read_preview(before, base).has_value());
    Bytes bad = s;
    bad[0] = 0;
    EXPECT_FALSE(read_preview(bad, base).has_value());
    // Twenty bytes stop just before the entry count.
    EXPECT_FALSE(read_preview(Bytes(s.begin(), s.begin() + 20), base).has_value());
    // An entry count beyond the bytes reads only whole entries.
    Bytes many = Bytes(s.begin(), s.begin() + 21 + 9 * 3 + 4);
    // Byte 20 is the entry count. The buffer holds three whole entries and four bytes of the
    // fourth, which is the only usable one, so nothing is found.
    many[20] = 255;
    EXPECT_FALSE(read_preview(many, base).has_value());
}

TEST(ReadDwg, VersionCodes) {
    struct Case {
        std::string code;
        bool accepted;
        FormatFamily family;
    };
    const Case cases[] = {{"AC1012", true, FormatFamily::AC12}, {"AD1014", true, FormatFamily::AC12},
                          {"AD1015", true, FormatFamily::AC15}, {"AC1018", true, FormatFamily::AC18},
                          {"AC1021", true, FormatFamily::AC21}, {"AC1032", true, FormatFamily::AC24},
                          {"AC1013", false, {}},                {"ac1015", false, {}},
                          {"AC1019", false, {}},                {"AC101", false, {}}};
    // The codes are matched exactly: lower case, a missing digit and unlisted numbers are refused,
    // while the AD prefix is accepted like AC. Several versions share a family, AC1032 for
    // instance being read as AC24. The family is compared only for accepted codes.
    for (const Case& c : cases) {
        auto f = accept_version_code(c.code);
        EXPECT_EQ(f.has_value(), c.accepted) << c.code;
        if (f) EXPECT_EQ(*f, c.family);
        else EXPECT_EQ(f.error().to_string(), "Unsupported CAD version: " + c.code);
    }
}

TEST(ReadDwg, AdCodeReadsLikeAcWithProgressAndNotificationsInTheDocument) {
    const std::string path = std::string(TESSARK_FIXTURES_DIR) + "/dwg/ac1015_example.dwg";
    std::ifstream f(path, std::ios::binary);
    ASSERT_TRUE(f.is_open()) << "missing fixture " << path;
    std::string bytes(std::istreambuf_iterator<char>(f), {});
    bytes[1] = 'D';
    std::istringstream in(bytes, std::ios::binary);
    DwgReader reader;
    reader.file = &in;
    std::vector<std::uint16_t> progress;
    // The callback writes into the local vector by reference, so the vector has to outlive the
    // reads. The second reader shares the same function object, which is why the vector is cleared
    // between the runs.
    reader.progress = std::make_shared<std::function<void(std::uint16_t)>>(
        [&](std::uint16_t v) { progress.push_back(v); });
    auto result = read_dwg(reader);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->report.version, "AC1015");
    EXPECT_EQ(result->document.version, DwgVersion::AC1015);
    EXPECT_EQ(result->document.source_version, static_cast<std::uint8_t>(DwgVersion::AC1015));
    EXPECT_EQ(result->document.maintenance_version, 15);
    EXPECT_EQ(result->report.maintenance_version, 15);
    // After a successful read the notes are in the document and the reader's own list is empty.
    // The first note still quotes the code as the file spells it, while the report shows the
    // normal AC form.
    EXPECT_TRUE(reader.notifications.entries.empty());
    ASSERT_FALSE(result->document.notifications.entries.empty());
    EXPECT_EQ(result->document.notifications.entries[0].message, "Reading DWG file version: AD1015 (AC15)");
    // The full sequence is compared, so adding, removing or reordering a step of the read means
    // changing this list.
    EXPECT_EQ(progress, (std::vector<std::uint16_t>{0, 20, 30, 40, 50, 55, 75, 110, 870, 875, 925, 930, 970, 1000}));
    EXPECT_GT(result->report.table_entry_count, 0u);  // the default content
    EXPECT_EQ(result->report.error_count, 0u);

    // An unsupported code: the error, its notes left in the reader; with the
    // failsafe flag the default document.
    bytes[5] = '9';
    // The first stream copied the string when it was built, so changing the code to AD1019 affects
    // only this one.
    std::istringstream bad(bytes, std::ios::binary);
    DwgReader r2;
    r2.file = &bad;
    r2.progress = reader.progress;
    progress.clear();
    auto failed = read_dwg(r2);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().to_string(), "Unsupported CAD version: AD1019");
    EXPECT_EQ(progress, (std::vector<std::uint16_t>{0}));
    // The first attempt may have left error flags on the stream. clear() resets those flags but
    // does not move the read position.
    bad.clear();
    r2.failsafe = true;
    auto safe = read_dwg(r2);
    ASSERT_TRUE(safe.has_value());
    EXPECT_EQ(safe->document.version, DwgVersion::AC1032);
    // The default document has a version of its own, AC1032, so the source version is what shows
    // that nothing was taken from the file.
    EXPECT_EQ(safe->document.source_version, kNoDwgVersion);
    EXPECT_FALSE(safe->report.file_header_read);
    EXPECT_TRUE(safe->report.failsafe);
    EXPECT_EQ(safe->report.version, "AC1032");
    EXPECT_EQ(safe->report.error_count, 1u);
    ASSERT_EQ(safe->report.diagnostics.entries.size(), 1u);
    EXPECT_EQ(safe->report.diagnostics.entries[0].area, DiagnosticArea::FileHeader);
}

// The limit holds for blocks as well as single entries, and the closing marker counts towards it:
// 10 + 5000 entries shrink to exactly kLimit with the marker last. A further block changes
// nothing, and a list below the limit gets no marker.
TEST(ReadDwg, DiagnosticBlocksNeverPassTheLimit) {
    DiagnosticList list;
    for (int i = 0; i < 10; ++i) push_diagnostic(list, new_read_diagnostic("header-decode-failed", DiagnosticArea::Header, "x"));
    std::vector<ReadDiagnostic> block(5000, new_read_diagnostic("record-read-failed", DiagnosticArea::Records, "y"));
    append_diagnostics(list, block);
    ASSERT_EQ(list.entries.size(), DiagnosticList::kLimit);
    EXPECT_EQ(list.entries.back().code, "diagnostic-limit-reached");
    append_diagnostics(list, block);
    EXPECT_EQ(list.entries.size(), DiagnosticList::kLimit);
    DiagnosticList few;
    append_diagnostics(few, std::vector<ReadDiagnostic>(3, block[0]));
    EXPECT_EQ(few.entries.size(), 3u);
}
