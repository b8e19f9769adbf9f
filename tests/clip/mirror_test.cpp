// Mirror of the CAD program's block and the "Ole Private Data" extension.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "clip_clipboard.hpp"
#include "clip_main.hpp"
#include "clip_mirror.hpp"
#include "clip_support.hpp"

namespace clip_test {
namespace {

namespace clip = platform::clip;
using qel_clip::mirror_targets;

std::uint32_t u32_at(const Bytes& b, std::size_t at) { return qel_clip::read_u32_le(b, at); }

class ClipMirror : public ClipTest {
protected:
    // Runs the whole helper on a one-letter text file.
    void run_helper() {
        const std::string file = write_file("copy.txt", std::string_view("x"));
        const std::vector<std::string> args = {"qel-clip", file};
        ASSERT_EQ(qel_clip::clip_main(args, ctx_), 0);
    }
    // Formats text comparisons: Wine adds synthesized text formats after
    // CF_UNICODETEXT, so only the start is compared there.
    static void expect_formats_text(const std::string& line, const std::string& start) {
        const std::string key = "formats=[";
        const auto at = line.find(key);
        ASSERT_NE(at, std::string::npos) << line;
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

TEST_F(ClipMirror, SevenTargetsAndOleEntriesForAnR22Source) {
    const Bytes source = cad_block(std::u16string(u"C:\\cad\\temp drawing.dwg"));
    const FormatId src = put("AutoCAD.r22", source);
    const FormatId other = register_name("Embed Source");
    const Bytes trailing = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    const Bytes old_ole = ole_block({other, src}, trailing);
    put("Ole Private Data", old_ole);
    run_helper();

    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "text set ok chars=2 replace=false");
    EXPECT_EQ(lines[1], "qel-dwg.exe not found next to helper; keeping original temp DWG");
    EXPECT_TRUE(lines[2].starts_with(
        fmt::format("mirror src=AutoCAD.r22 bytes={} set=7 ole+7 repointed=[] fails=[] formats=[", source.size())))
        << lines[2];
    expect_formats_text(lines[2], "AutoCAD.r22 Ole Private Data #13 ");
    EXPECT_EQ(lines[3], "mirror done attempt=0 count=7");

    std::vector<FormatId> ids;
    for (const auto target : mirror_targets) {
        EXPECT_EQ(get(target), source) << target;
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
        const std::size_t at = 24 + 48 * (2 + i);
        EXPECT_EQ(u32_at(*ole, at), ids[i] & 0xFFFF) << mirror_targets[i];
        // The rest of the new entry is the source's entry (the second one).
        EXPECT_TRUE(std::equal(ole->begin() + at + 4, ole->begin() + at + 48, old_ole.begin() + 24 + 48 + 4));
    }
    EXPECT_TRUE(std::equal(trailing.begin(), trailing.end(), ole->end() - 10)) << "trailing data follows the entries";
}

TEST_F(ClipMirror, SourceNameIsNotMirroredOntoItself) {
    const Bytes source = cad_block(std::u16string(u"C:\\a.dwg"));
    put("AutoCAD.r19", source);
    put("AutoCAD.r15", Bytes(600, 0x55));
    run_helper();
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[2].starts_with(fmt::format(
        "mirror src=AutoCAD.r19 bytes={} set=6 ole-skip(no ole private data (non-OLE clipboard)) repointed=[] fails=[]",
        source.size())))
        << lines[2];
    EXPECT_EQ(lines[3], "mirror done attempt=0 count=6");
    for (const auto target : mirror_targets) EXPECT_EQ(get(target), source) << target;
    // The replaced r15 keeps its place in the enumeration.
    const auto fs = formats();
    ASSERT_GE(fs.size(), 2u);
    EXPECT_EQ(fs[0], register_name("AutoCAD.r19"));
    EXPECT_EQ(fs[1], register_name("AutoCAD.r15"));
}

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
    put("autocad.r98", cad_block(std::u16string(u"C:\\a.dwg")));
    run_helper();
    const auto lines = log_lines();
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
    const Bytes source = cad_block(std::u16string(u"C:\\late.dwg"));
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
    EXPECT_TRUE(lines[5].starts_with("mirror src=AutoCAD.r20 ")) << lines[5];
    EXPECT_EQ(lines[6], "mirror done attempt=3 count=6");
}

TEST_F(ClipMirror, OleFailureTextsLeaveTheBlockAsItWas) {
    const FormatId src = register_name("AutoCAD.r22");
    const FormatId r15 = register_name("AutoCAD.r15");
    const FormatId r16 = register_name("AutoCAD.r16");
    auto with_word = [](Bytes b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return b;
    };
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
        ASSERT_TRUE(clip::open_clipboard());
        const auto r = qel_clip::extend_ole_private_data(src, new_ids);
        clip::close_clipboard();
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error(), c.want) << c.what;
        EXPECT_EQ(get("Ole Private Data"), c.ole) << c.what;
    }
}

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

#ifndef _WIN32
namespace standin = clip::standin;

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
    put("AutoCAD.r22", cad_block(std::u16string(u"C:\\a.dwg")));
    // The text step's SetClipboardData succeeds, then the first target's,
    // then the second target's fails.
    standin::inject_failure(standin::Call::set_data, 2, 1, 1418);
    run_helper();
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[2].find(" set=6 ole-skip(no ole private data (non-OLE clipboard)) repointed=[] "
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
    EXPECT_EQ(qel_clip::run_mirror(ctx_), 0);
    EXPECT_EQ(log_lines(), std::vector<std::string>{"mirror gave up after 12 attempts"});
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
        standin::inject_failure(c.call, c.skip, 1, 77);
        const std::vector<FormatId> ids = {r15};
        const auto r = qel_clip::extend_ole_private_data(src, ids);
        clip::close_clipboard();
        ASSERT_FALSE(r) << c.want;
        EXPECT_EQ(r.error(), c.want);
        EXPECT_EQ(get("Ole Private Data"), old);
    }
}
#endif

}  // namespace
}  // namespace clip_test
