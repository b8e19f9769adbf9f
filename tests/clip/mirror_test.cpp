// Mirror of the CAD program's block and the "Ole Private Data" extension.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "clip_clipboard.hpp"
#include "clip_convert.hpp"
#include "clip_main.hpp"
#include "clip_mirror.hpp"
#include "clip_support.hpp"

namespace clip_test {
namespace {

namespace clip = platform::clip;
using qel_clip::mirror_targets;

std::uint32_t u32_at(const Bytes& b, std::size_t at) { return qel_clip::read_u32_le(b, at); }
std::uint64_t u64_at(const Bytes& b, std::size_t at) { return qel_clip::read_u64_le(b, at); }

class ClipMirror : public ClipTest {
protected:
    // A CAD block naming a drawing that exists, with the stand-in converter
    // beside the helper, so that every target gets a converted file.
    Bytes converted_source(const std::string& mode = "all") {
        install_fake_converter(mode);
        dwg_ = write_file("cad temp.dwg", std::string_view("AC1032 stand-in drawing"));
        return cad_block(dwg_);
    }
    std::string output_named(const Bytes& block) { return utf8_of(qel_clip::path_from_block(block)); }
    std::string dwg_;
    // Runs the whole helper on a one-letter text file.
    void run_helper() {
        const std::string file = write_file("copy.txt", std::string_view("x"));
        const std::vector<std::string> args = {"qel-clip", file};
        // A failed ASSERT here ends this function, not the test that called it, which then goes on
        // to its log checks.
        ASSERT_EQ(qel_clip::clip_main(args, ctx_), 0);
    }
    // Formats text comparisons: Wine adds synthesized text formats after
    // CF_UNICODETEXT, so only the start is compared there.
    static void expect_formats_text(const std::string& line, const std::string& start) {
        const std::string key = "formats=[";
        const auto at = line.find(key);
        ASSERT_NE(at, std::string::npos) << line;
        // The length leaves out the closing bracket: a line ending in "formats=[AutoCAD.r22 #13 ]"
        // gives "AutoCAD.r22 #13 " with its trailing space.
        const std::string text = line.substr(at + key.size(), line.size() - at - key.size() - 1);
        EXPECT_EQ(line.back(), ']');
        EXPECT_EQ(text.back(), ' ') << line;
#ifdef _WIN32
        EXPECT_TRUE(text.starts_with(start)) << line;
#else
        EXPECT_EQ(text, start) << line;
#endif
    }
};

// An OLE block has a 24-byte header with the total size at 4 and the entry count at 12, then
// 48-byte entries, then trailing data. The old block has 2 entries and 10 trailing bytes, 130 in
// all; seven new entries add 336, giving 466 bytes and a count of 9.
TEST_F(ClipMirror, SevenTargetsAndOleEntriesForAnR22Source) {
    const Bytes source = converted_source();
    const FormatId src = put("AutoCAD.r22", source);
    const FormatId other = register_name("Embed Source");
    const Bytes trailing = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    const Bytes old_ole = ole_block({other, src}, trailing);
    put("Ole Private Data", old_ole);
    run_helper();

    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "text set ok chars=2 replace=false");
    EXPECT_EQ(lines[1], fmt::format("qel-dwg {} -> exit code: 0", dwg_));
    EXPECT_TRUE(lines[2].starts_with(fmt::format(
        "mirror src=AutoCAD.r22 bytes={} set=7 ole+7 repointed=[r15=qel_r15.dwg r16=qel_r16.dwg r17=qel_r17.dwg "
        "r18=qel_r18.dwg r19=qel_r19.dwg r20=qel_r19.dwg r21=qel_r19.dwg ] fails=[] formats=[",
        source.size())))
        << lines[2];
    // The formats list shows what was there before the mirror set its blocks: the newly set older
    // names are missing from it.
    expect_formats_text(lines[2], "AutoCAD.r22 Ole Private Data #13 ");
    EXPECT_EQ(lines[3], "mirror done attempt=0 count=7");

    std::vector<FormatId> ids;
    for (const auto target : mirror_targets) {
        const auto block = get(target);
        ASSERT_TRUE(block) << target;
        EXPECT_EQ(output_named(*block), temp_ + std::string(qel_clip::output_for_target(target))) << target;
        ids.push_back(register_name(target));
    }
    const auto ole = get("Ole Private Data");
    ASSERT_TRUE(ole);
    ASSERT_EQ(ole->size(), old_ole.size() + 336);
    EXPECT_EQ(u32_at(*ole, 4), ole->size());
    EXPECT_EQ(u32_at(*ole, 12), 9u);
    EXPECT_EQ(u32_at(*ole, 0), 0x11111111u);
    EXPECT_EQ(u32_at(*ole, 8), 0x22222222u);
    EXPECT_TRUE(std::equal(ole->begin() + 16, ole->begin() + 24 + 96, old_ole.begin() + 16)) << "old entries kept";
    for (std::size_t i = 0; i < 7; ++i) {
        // New entries follow the two old ones in target order, so the one for r15 starts at 24 +
        // 96 = 120. Its first word is the format id cut to 16 bits.
        const std::size_t at = 24 + 48 * (2 + i);
        EXPECT_EQ(u32_at(*ole, at), ids[i] & 0xFFFF) << mirror_targets[i];
        // The rest of the new entry is the source's entry (the second one).
        EXPECT_TRUE(std::equal(ole->begin() + at + 4, ole->begin() + at + 48, old_ole.begin() + 24 + 48 + 4));
    }
    EXPECT_TRUE(std::equal(trailing.begin(), trailing.end(), ole->end() - 10)) << "trailing data follows the entries";
}

// r19 is itself one of the seven targets. As the source it is skipped, which leaves six, and its
// block must stay byte for byte. The block already under r15 is replaced, and missing OLE data
// skips the entry step without stopping the targets.
TEST_F(ClipMirror, SourceNameIsNotMirroredOntoItself) {
    const Bytes source = converted_source();
    put("AutoCAD.r19", source);
    put("AutoCAD.r15", Bytes(600, 0x55));
    run_helper();
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[2].starts_with(fmt::format(
        "mirror src=AutoCAD.r19 bytes={} set=6 ole-skip(no ole private data (non-OLE clipboard)) repointed=[r15=qel_r15.dwg "
        "r16=qel_r16.dwg r17=qel_r17.dwg r18=qel_r18.dwg r20=qel_r19.dwg r21=qel_r19.dwg ] fails=[]",
        source.size())))
        << lines[2];
    EXPECT_EQ(lines[3], "mirror done attempt=0 count=6");
    EXPECT_EQ(get("AutoCAD.r19"), source);
    for (const auto target : mirror_targets) {
        if (target == "AutoCAD.r19") continue;
        const auto block = get(target);
        ASSERT_TRUE(block) << target;
        EXPECT_EQ(output_named(*block), temp_ + std::string(qel_clip::output_for_target(target))) << target;
    }
    // The replaced r15 keeps its place in the enumeration.
    const auto fs = formats();
    ASSERT_GE(fs.size(), 2u);
    EXPECT_EQ(fs[0], register_name("AutoCAD.r19"));
    EXPECT_EQ(fs[1], register_name("AutoCAD.r15"));
}

// The order on the clipboard decides, not the version: r18 was put up first and wins over r22.
TEST_F(ClipMirror, FirstEnumeratedCandidateIsTheSource) {
    put("AutoCAD.r18", cad_block(std::u16string(u"C:\\r18.dwg")));
    put("AutoCAD.r22", cad_block(std::u16string(u"C:\\r22.dwg")));
    run_helper();
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[2].starts_with("mirror src=AutoCAD.r18 ")) << lines[2];
    EXPECT_EQ(get("AutoCAD.r22"), cad_block(std::u16string(u"C:\\r22.dwg"))) << "not a target";
}

TEST_F(ClipMirror, LowerCaseNameIsNoSourceAndTheLoopGivesUp) {
    // Registered names ignore case and keep their first spelling, so this needs a number not
    // registered elsewhere; with r22 the name could already exist as AutoCAD.r22 and be taken as a
    // source.
    put("autocad.r98", cad_block(std::u16string(u"C:\\a.dwg")));
    run_helper();
    const auto lines = log_lines();
    // One line for the text, twelve for the attempts and one for giving up; without a source there
    // is no converter line. The last attempt is followed by a pause too, hence twelve pauses.
    ASSERT_EQ(lines.size(), 14u);
    for (int i = 1; i <= 12; ++i) {
        EXPECT_TRUE(lines[i].starts_with("mirror: no readable AutoCAD.rNN yet formats=[")) << lines[i];
        expect_formats_text(lines[i], "autocad.r98 #13 ");
    }
    EXPECT_EQ(lines[13], "mirror gave up after 12 attempts");
    EXPECT_EQ(pauses_, std::vector<unsigned>(12, 150));
    EXPECT_FALSE(get("AutoCAD.r15"));
}

TEST_F(ClipMirror, BlockPutUpLateIsFoundByALaterAttempt) {
    const Bytes source = converted_source();
    // Attempts count from 0 and a pause follows a failed one, so a block put up in the third pause
    // is found by attempt 3. The log then holds the text line, three misses, the converter line
    // and two mirror lines. The count is 6 because the source, r20, is a target itself.
    ctx_.sleep_ms = [&](unsigned ms) {
        pauses_.push_back(ms);
#ifndef _WIN32
        EXPECT_FALSE(clip::standin::is_open()) << "the helper pauses with the clipboard closed";
#endif
        if (pauses_.size() == 3) put("AutoCAD.r20", source);  // the helper has closed the clipboard
    };
    run_helper();
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4], fmt::format("qel-dwg {} -> exit code: 0", dwg_));
    EXPECT_TRUE(lines[5].starts_with("mirror src=AutoCAD.r20 ")) << lines[5];
    EXPECT_EQ(lines[6], "mirror done attempt=3 count=6");
}

TEST_F(ClipMirror, OleFailureTextsLeaveTheBlockAsItWas) {
    const FormatId src = register_name("AutoCAD.r22");
    const FormatId r15 = register_name("AutoCAD.r15");
    const FormatId r16 = register_name("AutoCAD.r16");
    // Takes the block by value, so the word is changed in a copy and the valid block can serve the
    // next case.
    auto with_word = [](Bytes b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return b;
    };
    // A valid block of 24 + 2 * 48 = 120 bytes, from which broken ones are made. A count of 3
    // would need 168 bytes, the size of 0xFFFFFFFF entries does not fit in 32 bits, and a size
    // word of 121 goes one byte past the end. The 23-byte case is one byte short of a header.
    const Bytes two = ole_block({0xC7F1, src}, {});
    struct Case {
        const char* what;
        std::optional<Bytes> ole;
        std::string want;
    };
    const Case cases[] = {
        {"none", std::nullopt, "no ole private data (non-OLE clipboard)"},
        {"23 bytes", Bytes(23, 1), "priv lock"},
        {"count past the end", with_word(two, 12, 3), "priv layout cb=120 count=3 size=120"},
        {"count that would overflow", with_word(two, 12, 0xFFFFFFFFu), "priv layout cb=120 count=4294967295 size=120"},
        {"total past the end", with_word(two, 4, 121), "priv layout cb=121 count=2 size=120"},
        {"no entry for the source", ole_block({0xC7F1, 0xC7F2}, {1, 2}),
         fmt::format("template cf {} not in private list", src)},
    };
    const std::vector<FormatId> new_ids = {r15, r16};
    for (const Case& c : cases) {
        clear_clipboard();
        put_id(src, cad_block(std::u16string(u"C:\\a.dwg")));
        if (c.ole) put("Ole Private Data", *c.ole);
        // The function works on a clipboard its caller has opened, so the test opens it first and
        // closes it before reading the result back.
        ASSERT_TRUE(clip::open_clipboard());
        const auto r = qel_clip::extend_ole_private_data(src, new_ids);
        clip::close_clipboard();
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error(), c.want) << c.what;
        EXPECT_EQ(get("Ole Private Data"), c.ole) << c.what;
    }
}

// r15 has an entry already, so r16 alone gets one, and the returned number counts the entries
// added, not the ids passed in. The block grows from 120 to 168 bytes, with the new entry at 24 +
// 96 = 120.
TEST_F(ClipMirror, TargetWithAnEntryGetsNoSecondOne) {
    const FormatId src = register_name("AutoCAD.r22");
    const FormatId r15 = register_name("AutoCAD.r15");
    const FormatId r16 = register_name("AutoCAD.r16");
    put_id(src, cad_block(std::u16string(u"C:\\a.dwg")));
    const Bytes old = ole_block({src, r15}, {});
    put("Ole Private Data", old);
    ASSERT_TRUE(clip::open_clipboard());
    const std::vector<FormatId> new_ids = {r15, r16};
    const auto r = qel_clip::extend_ole_private_data(src, new_ids);
    clip::close_clipboard();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, 1u);
    const auto ole = get("Ole Private Data");
    ASSERT_TRUE(ole);
    EXPECT_EQ(ole->size(), old.size() + 48);
    EXPECT_EQ(u32_at(*ole, 12), 3u);
    EXPECT_EQ(u32_at(*ole, 24 + 96), r16 & 0xFFFF);
}

// Bytes 8 to 15 of an entry hold the offset of its device record, counted from the start of the
// block. Seven entries put in before the trailing data move the records by 7 * 48 = 336 bytes, so
// the offsets in old and copied entries must grow by as much or they would name the wrong bytes.
// Zero means no device and is not moved.
TEST_F(ClipMirror, DeviceOffsetsMoveWithTheTrailingDataAndTheSizeWordEndsIt) {
    const FormatId src = register_name("AutoCAD.r22");
    const FormatId other = register_name("Embed Source");
    const FormatId plain = register_name("Object Descriptor");
    const DeviceBlock d = device_block(other, src, plain);
    put_id(src, cad_block(std::u16string(u"C:\\a.dwg")));
    put("Ole Private Data", d.bytes);
    std::vector<FormatId> new_ids;
    for (const auto target : mirror_targets) new_ids.push_back(register_name(target));
    ASSERT_TRUE(clip::open_clipboard());
    const auto r = qel_clip::extend_ole_private_data(src, new_ids);
    clip::close_clipboard();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, 7u);

    const auto ole = get("Ole Private Data");
    ASSERT_TRUE(ole);
    const std::size_t shift = 7 * 48;
    // Copied up to the size word: the bytes past it are not data.
    EXPECT_EQ(ole->size(), d.total + shift);
    EXPECT_EQ(u32_at(*ole, 4), d.total + shift);
    EXPECT_EQ(u32_at(*ole, 12), 10u);
    EXPECT_EQ(u64_at(*ole, 24 + 8), d.device_a + shift) << "old entry";
    EXPECT_EQ(u64_at(*ole, 24 + 48 + 8), d.device_b + shift) << "old entry of the source";
    EXPECT_EQ(u64_at(*ole, 24 + 96 + 8), 0u) << "an entry without a device keeps 0";
    // The copies start at index 3, after the old entries, and share the source's device record
    // instead of getting their own.
    for (std::size_t i = 0; i < 7; ++i) {
        const std::size_t at = 24 + 48 * (3 + i);
        EXPECT_EQ(u32_at(*ole, at), new_ids[i] & 0xFFFF);
        EXPECT_EQ(u64_at(*ole, at + 8), d.device_b + shift) << "copy " << i;
    }
    // Every offset names its device record in the moved trailing data.
    const auto record_at = [&](std::uint64_t offset, std::size_t n) {
        return Bytes(ole->begin() + static_cast<std::ptrdiff_t>(offset),
                     ole->begin() + static_cast<std::ptrdiff_t>(offset + n));
    };
    EXPECT_EQ(record_at(u64_at(*ole, 24 + 8), d.record_a.size()), d.record_a);
    EXPECT_EQ(record_at(u64_at(*ole, 24 + 48 * 9 + 8), d.record_b.size()), d.record_b);
}

TEST_F(ClipMirror, DeviceOffsetOutsideTheTrailingDataLeavesTheBlock) {
    const FormatId src = register_name("AutoCAD.r22");
    const FormatId r15 = register_name("AutoCAD.r15");
    const DeviceBlock d = device_block(register_name("Embed Source"), src, register_name("Object Descriptor"));
    // A usable offset lies in the trailing data and before the end given by the size word. These
    // fall in the header (8), in the second entry (72), one byte before the first record, at the
    // end, one past it, and at 2^63, which turns negative if read as a signed number.
    const std::uint64_t bad_offsets[] = {8, 24 + 48, d.device_a - 1, d.total, d.total + 1, std::uint64_t{1} << 63};
    for (const std::uint64_t offset : bad_offsets) {
        Bytes bytes = d.bytes;
        put_u64(bytes, 24 + 48 + 8, offset);
        clear_clipboard();
        put_id(src, cad_block(std::u16string(u"C:\\a.dwg")));
        put("Ole Private Data", bytes);
        ASSERT_TRUE(clip::open_clipboard());
        const std::vector<FormatId> ids = {r15};
        const auto r = qel_clip::extend_ole_private_data(src, ids);
        clip::close_clipboard();
        ASSERT_FALSE(r) << offset;
        EXPECT_EQ(r.error(), fmt::format("priv device entry=1 offset={} cb={}", offset, d.total));
        EXPECT_EQ(get("Ole Private Data"), bytes);
    }
    // A size word that ends inside the entries is no layout either.
    Bytes short_word = d.bytes;
    // The size word now says 72, room for one entry, while the count of 3 needs 24 + 144 = 168
    // bytes. The block itself is long enough, but the size word decides.
    put_u32(short_word, 4, 24 + 48);
    clear_clipboard();
    put_id(src, cad_block(std::u16string(u"C:\\a.dwg")));
    put("Ole Private Data", short_word);
    ASSERT_TRUE(clip::open_clipboard());
    const std::vector<FormatId> ids = {r15};
    const auto r = qel_clip::extend_ole_private_data(src, ids);
    clip::close_clipboard();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), fmt::format("priv layout cb=72 count=3 size={}", d.bytes.size()));
}

// With mode "fail" there is no output to point at, so no target is set and no entry is added. The
// run still ends at attempt 0: a failed conversion is not retried, unlike a missing source.
TEST_F(ClipMirror, FailedConversionLeavesTheOlderNamesAsTheCadProgramPutThem) {
    const Bytes source = converted_source("fail");
    put("AutoCAD.r22", source);
    put("AutoCAD.r15", Bytes(600, 0x55));
    const Bytes old_ole = ole_block({register_name("AutoCAD.r22")}, {1, 2, 3});
    put("Ole Private Data", old_ole);
    run_helper();
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], fmt::format("qel-dwg {} -> exit code: 4", dwg_));
    EXPECT_TRUE(lines[2].starts_with(
        fmt::format("mirror src=AutoCAD.r22 bytes={} set=0 ole+0 repointed=[] fails=[] formats=[", source.size())))
        << lines[2];
    EXPECT_EQ(lines[3], "mirror done attempt=0 count=0");
    EXPECT_EQ(get("AutoCAD.r15"), Bytes(600, 0x55)) << "the CAD program's own block stays";
    for (const auto target : mirror_targets) {
        if (target == "AutoCAD.r15") continue;
        EXPECT_FALSE(get(target)) << target << " would name a drawing it cannot read";
    }
    EXPECT_EQ(get("Ole Private Data"), old_ole);
}

#ifndef _WIN32
namespace standin = clip::standin;

TEST_F(ClipMirror, ClipboardTakenMeanwhileIsLoggedAsItIs) {
    // Another program takes (and empties) the clipboard right after the
    // second target was set: the later targets fail and the close too.
    put("AutoCAD.r22", converted_source());
    standin::seize_after_set_data(2, true);  // the text, r15, then r16
    run_helper();
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 5u);
    // A failed target does not stop the loop: r17 to r21 are still tried and recorded with 1418,
    // the error for a clipboard that is not open. The repointed list names the two that were set,
    // though both are gone by then.
    EXPECT_NE(lines[2].find(" set=2 ole-skip(no ole private data (non-OLE clipboard)) repointed=[r15=qel_r15.dwg "
                            "r16=qel_r16.dwg ] fails=[AutoCAD.r17:1418 AutoCAD.r18:1418 AutoCAD.r19:1418 "
                            "AutoCAD.r20:1418 AutoCAD.r21:1418 ] "),
              std::string::npos)
        << lines[2];
    // After a failed close the blocks are counted again on the clipboard, so the final count is 0
    // and not the 2 that were set.
    EXPECT_EQ(lines[3], "mirror close FAIL err=1418: 0 of 2 blocks still on the clipboard");
    EXPECT_EQ(lines[4], "mirror done attempt=0 count=0");
    EXPECT_TRUE(formats().empty());
}

TEST_F(ClipMirror, ClipboardTakenButKeptCountsWhatIsThere) {
    put("AutoCAD.r22", converted_source());
    standin::seize_after_set_data(7, false);  // after the text and all seven targets
    run_helper();
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[2].find(" set=7 "), std::string::npos) << lines[2];
    // The close fails here too, but the contents were left alone, so counting again finds all
    // seven.
    EXPECT_EQ(lines[3], "mirror close FAIL err=1418: 7 of 7 blocks still on the clipboard");
    EXPECT_EQ(lines[4], "mirror done attempt=0 count=7");
}

// r22 comes first and has a handle but no bytes to read, so the search must go on to r18 within
// the same attempt. The formats list still names the empty one.
TEST_F(ClipMirror, EmptyCandidateIsPassedOver) {
    // A block of 0 bytes cannot be locked, so it is put up unfilled.
    ASSERT_TRUE(clip::open_clipboard());
    ASSERT_NE(clip::set_clipboard_data(register_name("AutoCAD.r22"), clip::global_alloc_moveable(0)), nullptr);
    ASSERT_TRUE(clip::close_clipboard());
    const Bytes source = cad_block(std::u16string(u"C:\\b.dwg"));
    put("AutoCAD.r18", source);
    run_helper();
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[2].starts_with("mirror src=AutoCAD.r18 ")) << lines[2];
    expect_formats_text(lines[2], "AutoCAD.r22 AutoCAD.r18 #13 ");
}

TEST_F(ClipMirror, FailedTargetIsRecordedAndTheOthersAreSet) {
    put("AutoCAD.r22", converted_source());
    // The text step's SetClipboardData succeeds, then the first target's,
    // then the second target's fails.
    standin::inject_failure(standin::Call::set_data, 2, 1, 1418);
    run_helper();
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[2].find(" set=6 ole-skip(no ole private data (non-OLE clipboard)) repointed=[r15=qel_r15.dwg "
                            "r17=qel_r17.dwg r18=qel_r18.dwg r19=qel_r19.dwg r20=qel_r19.dwg r21=qel_r19.dwg ] "
                            "fails=[AutoCAD.r16:1418 ] "),
              std::string::npos)
        << lines[2];
    EXPECT_EQ(lines[3], "mirror done attempt=0 count=6");
    EXPECT_FALSE(get("AutoCAD.r16"));
}

TEST_F(ClipMirror, BusyClipboardCostsEveryAttempt) {
    put("AutoCAD.r22", cad_block(std::u16string(u"C:\\a.dwg")));
    ASSERT_TRUE(clip::open_clipboard());
    ASSERT_TRUE(clip::close_clipboard());
    standin::set_foreign_holder(true);
    // Called directly, so that the log and the pauses hold nothing from the text step. Giving up
    // still returns 0.
    EXPECT_EQ(qel_clip::run_mirror(ctx_), 0);
    EXPECT_EQ(log_lines(), std::vector<std::string>{"mirror gave up after 12 attempts"});
    // An attempt pauses 40 times while trying to open the clipboard, then once for 150 ms: 12 * 41
    // = 492. The line about no readable block is missing because the clipboard was not opened.
    EXPECT_EQ(pauses_.size(), 12u * 41u);
    EXPECT_EQ(std::count(pauses_.begin(), pauses_.end(), 150u), 12);
}

TEST_F(ClipMirror, OleAllocLockAndSetFailures) {
    const FormatId src = register_name("AutoCAD.r22");
    const FormatId r15 = register_name("AutoCAD.r15");
    struct Case {
        standin::Call call;
        int skip;
        std::string want;
    };
    // The number is how many calls pass before the failing one. The lock case needs 1: the first
    // lock is for reading the old block, the second for filling the new one. The code 77 shows up
    // in the text of the set case alone.
    const Case cases[] = {
        {standin::Call::register_format, 0, "priv fmt"},
        {standin::Call::alloc, 0, "priv alloc"},
        {standin::Call::lock, 1, "priv lock2"},
        {standin::Call::set_data, 0, "priv set err 77"},
    };
    const Bytes old = ole_block({src}, {});
    for (const Case& c : cases) {
        clear_clipboard();
        put_id(src, cad_block(std::u16string(u"C:\\a.dwg")));
        put("Ole Private Data", old);
        ASSERT_TRUE(clip::open_clipboard());
        // Injected after the test has put up its own blocks and opened the clipboard, so that
        // those steps do not use up the failure.
        standin::inject_failure(c.call, c.skip, 1, 77);
        const std::vector<FormatId> ids = {r15};
        const auto r = qel_clip::extend_ole_private_data(src, ids);
        clip::close_clipboard();
        ASSERT_FALSE(r) << c.want;
        EXPECT_EQ(r.error(), c.want);
        // The old block must survive even when the last step, setting the new one, fails.
        EXPECT_EQ(get("Ole Private Data"), old);
    }
}
#endif

}  // namespace
}  // namespace clip_test
