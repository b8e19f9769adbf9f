/*
 * Checks the bytes around and inside single object records: the size prefixes, the checksum, the
 * map entry and the extended data items. The record tests append to an ObjectWriter and look at
 * its output and map_entries, while the extended data tests mostly compare encoded items byte by
 * byte. The form of a text item depends on the target: before AC1021 it holds a one-byte length, a
 * code page and narrow characters, and from AC1021 a two-byte count and UTF-16 units. The writer
 * takes its encoding from the document, so the document has to be set up before writer_for is
 * called.
 */
#include <gtest/gtest.h>

#include "io/dwg/container/crc.hpp"
#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace record_writer_test;

TEST(RecordFrame, SizePrefixes) {
    // MS sizes are little-endian 16-bit words with 15 bits of value each, lowest first, and the
    // top bit says that another word follows. For 40000 the low 15 bits are 7232 (0x1C40), which
    // becomes 0x9C40 with the flag, and the next word is 1: 32768 + 7232 = 40000.
    auto ms = [](std::uint64_t n) {
        std::vector<std::uint8_t> out;
        append_ms_size(out, n);
        return out;
    };
    // MC sizes work the same way with bytes of 7 bits. For 200 the low bits are 72 (0x48), written
    // as 0xC8 with the flag, and then 1 for the remaining 128. Zero still takes one byte.
    auto mc = [](std::uint64_t n) {
        std::vector<std::uint8_t> out;
        append_mc_size(out, n);
        return out;
    };
    EXPECT_EQ(ms(40000), (std::vector<std::uint8_t>{0x40, 0x9C, 0x01, 0x00}));
    EXPECT_EQ(ms(100), (std::vector<std::uint8_t>{0x64, 0x00}));
    EXPECT_EQ(ms(32768), (std::vector<std::uint8_t>{0x00, 0x80, 0x01, 0x00}));
    EXPECT_EQ(mc(200), (std::vector<std::uint8_t>{0xC8, 0x01}));
    EXPECT_EQ(mc(100), (std::vector<std::uint8_t>{0x64}));
    EXPECT_EQ(mc(0), (std::vector<std::uint8_t>{0x00}));
}

TEST(RecordFrame, RawCopyHasPrefixCrcAndMapEntry) {
    Document d = document_for(DwgVersion::AC1024);
    ObjectWriter w = writer_for(d);
    // 32768 is the smallest body whose MS size needs a second word, so the prefix is four bytes of
    // MS and two of MC for the 200 passed below.
    const std::vector<std::uint8_t> body(32768, 0x5A);
    copy_raw_record(w, 0x77, body, 200);
    ASSERT_EQ(w.map_entries.size(), 1u);
    EXPECT_EQ(w.map_entries[0], (ObjectOffset{0x77, 0}));
    const std::vector<std::uint8_t> head(w.output.begin(), w.output.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{0x00, 0x80, 0x01, 0x00, 0xC8, 0x01}));
    ASSERT_EQ(w.output.size(), 6u + body.size() + 2u);
    // The checksum runs over the prefix as well as the body, starting from 0xC0C1, and is stored
    // low byte first. The last two bytes are left out of the sum because they hold it.
    const std::uint16_t crc =
        crc16(0xC0C1, std::span<const std::uint8_t>(w.output.data(), w.output.size() - 2));
    EXPECT_EQ(w.output[w.output.size() - 2], static_cast<std::uint8_t>(crc));
    EXPECT_EQ(w.output.back(), static_cast<std::uint8_t>(crc >> 8));
    // The same handle again leaves the output as it was.
    const std::size_t before = w.output.size();
    copy_raw_record(w, 0x77, body, 200);
    EXPECT_EQ(w.output.size(), before);
}

TEST(RecordFrame, HandleZeroIsWrittenWithoutEntryAndNeverDropped) {
    Document d = document_for(DwgVersion::AC1018);
    ObjectWriter w = writer_for(d);
    // Unlike a real handle, which is written once, handle 0 does not mark a record as already
    // written, so both rounds must add to the output.
    for (int i = 0; i < 2; ++i) {
        write_common_object_data(w, 80, 0, 0, {}, std::nullopt, std::nullopt, false);
        finish_object_record(w, 0);
    }
    EXPECT_TRUE(w.map_entries.empty());
    EXPECT_GT(w.output.size(), 0u);
    // Equal halves show that the second record is complete and that nothing from the first was
    // left in the streams.
    const std::size_t one = w.output.size() / 2;
    EXPECT_EQ(std::vector<std::uint8_t>(w.output.begin(), w.output.begin() + one),
              std::vector<std::uint8_t>(w.output.begin() + one, w.output.end()));
}

TEST(RecordFrame, AnnotativeAndTransparencyItems) {
    Document d = empty_document();
    EXPECT_FALSE(annotative_xdata(d, FormatFamily::AC15, true));  // no "AcadAnnotative" application
    AppId app;
    app.name = "AcadAnnotative";
    app.handle = 0x99;
    (void)add_app_id(d.app_ids, app);
    const auto a15 = annotative_xdata(d, FormatFamily::AC15, true);
    ASSERT_TRUE(a15);
    // A text item of 4 + 14 bytes is followed by 10 bytes: an opening brace (2), two shorts (3
    // each) and a closing brace (2). Without a code page argument the two code page bytes are
    // zero.
    EXPECT_EQ(a15->bytes.size(), 28u);
    EXPECT_EQ(std::vector<std::uint8_t>(a15->bytes.begin(), a15->bytes.begin() + 4),
              (std::vector<std::uint8_t>{0x00, 0x0E, 0x00, 0x00}));
    // With the drawing's code page, the item real AC1015 files hold.
    const auto real = annotative_xdata(d, FormatFamily::AC15, true, 30);
    ASSERT_TRUE(real);
    std::vector<std::uint8_t> want{0x00, 0x0E, 0x00, 0x1E};
    for (char ch : std::string_view("AnnotativeData")) want.push_back(static_cast<std::uint8_t>(ch));
    for (std::uint8_t b : {0x02, 0x00, 0x46, 0x01, 0x00, 0x46, 0x01, 0x00, 0x02, 0x01}) want.push_back(b);
    EXPECT_EQ(real->bytes, want);
    const auto a21 = annotative_xdata(d, FormatFamily::AC21, true);
    ASSERT_TRUE(a21);
    // In the Unicode form the text item takes 1 + 2 + 28 bytes, and the same 10 bytes follow,
    // which makes 41.
    EXPECT_EQ(a21->bytes.size(), 41u);
    EXPECT_FALSE(annotative_xdata(d, FormatFamily::AC21, false));
    // The long after code 71 is 0x020000CC, low byte first: its lowest byte is the opacity, 255 -
    // 0x33 = 0xCC. A transparency of 0 gives a plain zero long, without the 0x02 in the top byte.
    EXPECT_EQ(layer_transparency_xdata(0x33, 5).bytes, (std::vector<std::uint8_t>{71, 0xCC, 0x00, 0x00, 0x02}));
    EXPECT_EQ(layer_transparency_xdata(0, 5).bytes, (std::vector<std::uint8_t>{71, 0, 0, 0, 0}));
}

TEST(ExtendedData, BinaryPiecesAndTextForms) {
    Document d = document_for(DwgVersion::AC1015);
    ObjectWriter w15 = writer_for(d);
    std::vector<XDataValue> binary{XDataValue::binary(std::vector<std::uint8_t>(600, 7))};
    const auto b = encode_xdata_items(w15, binary);
    ASSERT_TRUE(b);
    // A piece's length is a single byte, so 600 bytes split into 255 + 255 + 90, each piece with
    // its own code 4 and length in front. The second piece therefore starts at 257 and the third
    // at 514.
    ASSERT_EQ(b->size(), 3u * 2 + 600);
    EXPECT_EQ((*b)[0], 4);
    EXPECT_EQ((*b)[1], 255);
    EXPECT_EQ((*b)[2 + 255], 4);
    EXPECT_EQ((*b)[3 + 255], 255);
    EXPECT_EQ((*b)[4 + 510], 4);
    EXPECT_EQ((*b)[5 + 510], 90);

    const std::vector<XDataValue> ab{XDataValue::string("ab")};
    const std::uint16_t cp = w15.code_page;
    EXPECT_EQ(*encode_xdata_items(w15, ab),
              (std::vector<std::uint8_t>{0, 2, static_cast<std::uint8_t>(cp >> 8), static_cast<std::uint8_t>(cp), 'a',
                                         'b'}));  // the code page high byte first, as real files hold it
    Document d21 = document_for(DwgVersion::AC1021);
    ObjectWriter w21 = writer_for(d21);
    EXPECT_EQ(*encode_xdata_items(w21, ab), (std::vector<std::uint8_t>{0, 2, 0, 'a', 0, 'b', 0}));

    const std::vector<XDataValue> braces{XDataValue::text(XDataValue::Tag::ControlString, "{"),
                                         XDataValue::text(XDataValue::Tag::ControlString, "}")};
    EXPECT_EQ(*encode_xdata_items(w15, braces), (std::vector<std::uint8_t>{2, 0, 2, 1}));
    const std::vector<XDataValue> layer{XDataValue::text(XDataValue::Tag::LayerName, "no such layer")};
    // A layer is stored as an eight-byte handle, not by name. A name that the drawing lacks keeps
    // its item, with the handle zero.
    EXPECT_EQ(*encode_xdata_items(w15, layer), (std::vector<std::uint8_t>{3, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ExtendedData, LongTextIsCutAtACharacterBoundary) {
    Document d = document_for(DwgVersion::AC1018);
    d.header.DWGCODEPAGE = "ANSI_936";
    ObjectWriter w = writer_for(d);
    // In a single-byte encoding no cut could split a character, so the test would prove nothing.
    ASSERT_NE(w.ctx.encoding, Encoding::Windows1252);
    std::string text;
    for (int i = 0; i < 200; ++i) text += "\xE4\xB8\xAD";  // a two-byte character in the code page
    const auto b = encode_xdata_items(w, std::vector<XDataValue>{XDataValue::string(text)});
    ASSERT_TRUE(b);
    EXPECT_EQ((*b)[1], 254);  // 127 whole characters
    // The text takes 400 bytes in the code page, and a cut at 255 would split the 128th character.
    // What lies past the cut is dropped, not carried into a second item.
    EXPECT_EQ(b->size(), 4u + 254u);
    // A text of single-byte characters is cut at 255.
    Document e = document_for(DwgVersion::AC1018);
    ObjectWriter w2 = writer_for(e);
    const auto c = encode_xdata_items(w2, std::vector<XDataValue>{XDataValue::string(std::string(300, 'x'))});
    EXPECT_EQ((*c)[1], 255);
}

TEST(ExtendedData, SourceItemsAreReencodedAcrossTheUnicodeBoundary) {
    // A text "ab" in code page 30 is followed by a short item (70). Only the text changes form,
    // and the short must be found after it and copied as it is.
    const std::vector<std::uint8_t> narrow{0, 2, 0, 30, 'a', 'b', 70, 1, 0};
    const auto wide = recode_xdata_item(narrow, false, true, Encoding::Windows1252, 30);
    ASSERT_TRUE(wide);
    EXPECT_EQ(*wide, (std::vector<std::uint8_t>{0, 2, 0, 'a', 0, 'b', 0, 70, 1, 0}));
    const auto back = recode_xdata_item(*wide, true, false, Encoding::Windows1252, 30);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, narrow);
    // A narrow item is read in its own code page (high byte first): DOS437's
    // 0x81 is "ü" whatever the target's encoding.
    const auto dos = recode_xdata_item(std::vector<std::uint8_t>{0, 1, 0, 11, 0x81}, false, true,
                                       Encoding::Windows1252, 30);
    ASSERT_TRUE(dos);
    EXPECT_EQ(*dos, (std::vector<std::uint8_t>{0, 1, 0, 0xFC, 0x00}));
    // An item that cannot be walked is left out rather than written broken.
    EXPECT_FALSE(recode_xdata_item(std::vector<std::uint8_t>{0, 9, 30}, false, true, Encoding::Windows1252, 30));
    // 99 is not a known item code, so its length cannot be told. The item before it announces nine
    // characters that its bytes do not hold.
    EXPECT_FALSE(recode_xdata_item(std::vector<std::uint8_t>{99}, false, true, Encoding::Windows1252, 30));
}

TEST(ExtendedData, EmptyIsOneShortZero) {
    Document d = document_for(DwgVersion::AC1015);
    ObjectWriter w = writer_for(d);
    // A reader takes one application's data after another until it meets a zero length, so the
    // zero is needed even when there is no data. As a bit short it is a two-bit code with no value
    // behind it.
    write_extended_data(w, {}, {});
    EXPECT_EQ(w.streams.data.position(), 2u);
    EXPECT_EQ(w.streams.data.pending(), 0x80);  // the bits 1, 0
}
