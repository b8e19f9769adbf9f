// Command line, text step and log of the clipboard helper.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "clip_clipboard.hpp"
#include "clip_log.hpp"
#include "clip_main.hpp"
#include "clip_support.hpp"
#include "clip_text.hpp"
#include "platform/files.hpp"

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace clip_test {
namespace {

namespace clip = platform::clip;
using qel_clip::clip_main;

std::u16string text_units(const Bytes& bytes) { return qel_clip::decode_text(bytes).value_or(u"<none>"); }

TEST(ClipDecode, MarksValidUtf8AndAnsiFallback) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::u16string units;  // without the terminator
    };
    const Case cases[] = {
        {"empty file", {}, u""},
        {"mark alone", {0xEF, 0xBB, 0xBF}, u""},
        {"five characters in six bytes", {'a', 'b', 0xC3, 0xA9, 'c', 'd'}, u"ab\u00E9cd"},
        {"mark then text", {0xEF, 0xBB, 0xBF, 'h', 'i'}, u"hi"},
        {"stray 0xE9 is read in the ANSI code page", {'c', 'a', 'f', 0xE9}, u"caf\u00E9"},
        {"mark then invalid UTF-8 stays UTF-8", {0xEF, 0xBB, 0xBF, 'x', 0xE9}, u"x\uFFFD"},
        {"UTF-16LE with its mark", {0xFF, 0xFE, 'S', 0, 't', 0, 0xDF, 0, 0x3D, 0xD8, 0x00, 0xDE}, u"St\u00DF\U0001F600"},
        {"UTF-16BE with its mark", {0xFE, 0xFF, 0, 'S', 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00}, u"S\u20AC\U0001F600"},
        {"UTF-16 mark alone", {0xFF, 0xFE}, u""},
        {"UTF-16 with an odd last byte", {0xFF, 0xFE, 'a', 0, 'b'}, u"a\uFFFD"},
        {"UTF-16 line breaks stay", {0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 'b', 0}, u"a\r\nb"},
    };
    for (const Case& c : cases) {
        const std::u16string got = text_units(c.bytes);
        ASSERT_FALSE(got.empty()) << c.what;
        EXPECT_EQ(got.back(), u'\0') << c.what;
        EXPECT_EQ(got.substr(0, got.size() - 1), c.units) << c.what;
    }
}

class ClipText : public ClipTest {};

TEST_F(ClipText, ArgumentErrorsEndBeforeTheClipboard) {
    const std::vector<std::string> none = {"qel-clip"};
    EXPECT_EQ(clip_main(none, ctx_), 2);
    const std::vector<std::string> replace_only = {"qel-clip", "--replace"};
    EXPECT_EQ(clip_main(replace_only, ctx_), 3);
    const std::vector<std::string> missing = {"qel-clip", temp_ + "no such file.txt"};
    EXPECT_EQ(clip_main(missing, ctx_), 3);
    EXPECT_FALSE(platform::exists(temp_ + "qel_clip.log"));
    EXPECT_TRUE(formats().empty());
}

TEST_F(ClipText, ReplaceEmptiesTheClipboardAndSkipsTheMirror) {
    put("AutoCAD.r22", cad_block(std::u16string(u"C:\\x.dwg")));
    const std::string file = write_file("text.txt", Bytes{'a', 'b', 0xC3, 0xA9, 'c', 'd'});
    const std::vector<std::string> args = {"qel-clip", file, "--replace"};
    EXPECT_EQ(clip_main(args, ctx_), 0);
    EXPECT_EQ(log_lines(), std::vector<std::string>{"text set ok chars=6 replace=true"});
    const auto text = get_id(clip::cf_unicodetext);
    ASSERT_TRUE(text);
    const std::u16string want = u"ab\u00E9cd";
    ASSERT_EQ(text->size(), 12u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text->data()), 6), std::u16string(want + u'\0'));
    EXPECT_FALSE(get("AutoCAD.r22")) << "--replace must empty the clipboard";
    EXPECT_FALSE(get("AutoCAD.r15")) << "no mirror with --replace";
}

TEST_F(ClipText, ReplaceFlagMayStandAnywhere) {
    const std::string file = write_file("t.txt", std::string_view("x"));
    const std::vector<std::string> args = {"--replace", file};
    EXPECT_EQ(clip_main(args, ctx_), 0);
    EXPECT_EQ(log_lines(), std::vector<std::string>{"text set ok chars=2 replace=true"});
}

TEST_F(ClipText, TextIsAddedBesideTheOtherFormats) {
    put("Some Format", Bytes{1, 2, 3});
    const std::string file = write_file("empty.txt", Bytes{});
    const std::vector<std::string> args = {"qel-clip", file};
    EXPECT_EQ(clip_main(args, ctx_), 0);
    const auto lines = log_lines();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "text set ok chars=1 replace=false");
    EXPECT_EQ(get("Some Format"), (Bytes{1, 2, 3}));
    EXPECT_EQ(get_id(clip::cf_unicodetext), (Bytes{0, 0}));
}

TEST_F(ClipText, LogKeepsItsSizeLimitAndStamps) {
    const std::string log = temp_ + "qel_clip.log";
    write_file("qel_clip.log", std::string(65536, 'k'));
    qel_clip::append_log_line(ctx_, "kept");
    EXPECT_EQ(read_text(log), std::string(65536, 'k') + "1700000000123 kept\n");
    write_file("qel_clip.log", std::string(65537, 'k'));
    qel_clip::append_log_line(ctx_, "fresh");
    EXPECT_EQ(read_text(log), "1700000000123 fresh\n");
}

TEST(ClipLogStamp, ClockBefore1970GivesZero) {
    EXPECT_EQ(qel_clip::log_stamp(1700000000123ull), 1700000000123ull);
    // One second before 1970, as the clock's unsigned count wraps it.
    EXPECT_EQ(qel_clip::log_stamp(static_cast<std::uint64_t>(-1000)), 0u);
}

TEST_F(ClipText, LogFailureIsIgnored) {
    qel_clip::ClipContext ctx = ctx_;
    ctx.temp_folder = temp_ + "missing folder/";
    qel_clip::append_log_line(ctx, "lost");  // must not throw or crash
    const std::string file = write_file("t.txt", std::string_view("x"));
    const std::vector<std::string> args = {"qel-clip", file, "--replace"};
    EXPECT_EQ(clip_main(args, ctx), 0);
}

TEST_F(ClipText, Utf16FileWithItsMarkBecomesItsText) {
    const std::string file = write_file("utf16.txt", Bytes{0xFF, 0xFE, 'S', 0, 't', 0, 'r', 0, 'a', 0, 0xDF, 0, 'e', 0});
    const std::vector<std::string> args = {"qel-clip", file, "--replace"};
    EXPECT_EQ(clip_main(args, ctx_), 0);
    EXPECT_EQ(log_lines(), std::vector<std::string>{"text set ok chars=7 replace=true"});
    const auto text = get_id(clip::cf_unicodetext);
    ASSERT_TRUE(text);
    ASSERT_GE(text->size(), 14u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text->data()), 7), std::u16string(u"Stra\u00DFe\0", 7));
}

TEST_F(ClipText, TextTooLargeToConvertLeavesTheClipboardAsItWas) {
    // The limit stands for the 2 GiB that one conversion takes; a file one
    // byte past it is refused before the clipboard is touched, also with the
    // replace flag.
    ctx_.max_text_bytes = 16;
    put("AutoCAD.r22", cad_block(std::u16string(u"C:\\x.dwg")));
    const std::string big = write_file("big.txt", std::string(17, 'a'));
    const std::vector<std::string> args = {"qel-clip", big, "--replace"};
    EXPECT_EQ(clip_main(args, ctx_), 4);
    EXPECT_EQ(log_lines(), std::vector<std::string>{"text set FAIL file of 17 bytes is larger than the 16 bytes that "
                                                    "can be converted; clipboard left unchanged"});
    EXPECT_EQ(get("AutoCAD.r22"), cad_block(std::u16string(u"C:\\x.dwg")));
    EXPECT_FALSE(get_id(clip::cf_unicodetext));

    const std::string fits = write_file("fits.txt", std::string(16, 'a'));
    const std::vector<std::string> fit_args = {"qel-clip", fits, "--replace"};
    EXPECT_EQ(clip_main(fit_args, ctx_), 0);
    EXPECT_EQ(log_lines().back(), "text set ok chars=17 replace=true");
    EXPECT_EQ(qel_clip::default_context().max_text_bytes, 0x7FFFFFFFu);
}

#ifndef _WIN32
namespace standin = clip::standin;

TEST(ClipDecodeLimit, MoreBytesThanOneConversionTakesGiveNone) {
    // A mapping of 2 GiB + 1 bytes that is never touched: the size alone
    // must stop the conversion.
    const std::size_t size = platform::clip::max_conversion_bytes + 1;
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    const std::span<const std::uint8_t> huge(static_cast<const std::uint8_t*>(map), size);
    EXPECT_FALSE(clip::multi_byte_to_wide(clip::CodePage::utf8, huge));
    EXPECT_FALSE(clip::multi_byte_to_wide(clip::CodePage::ansi, huge));
    EXPECT_TRUE(clip::multi_byte_to_wide(clip::CodePage::utf8, huge.first(3)));
    munmap(map, size);
}

TEST_F(ClipText, ClipboardTakenBeforeTheCloseIsCheckedAndLogged) {
    const std::string file = write_file("t.txt", std::string_view("x"));
    const std::vector<std::string> args = {"qel-clip", file, "--replace"};
    // The other program empties the clipboard: the text is gone.
    standin::seize_after_set_data(0, true);
    EXPECT_EQ(clip_main(args, ctx_), 4);
    EXPECT_EQ(log_lines(), std::vector<std::string>{"text set FAIL close err=1418: the text is no longer on the clipboard"});
    // The other program leaves the text: it is set, and the log says how.
    (void)platform::remove_file(temp_ + "qel_clip.log");
    standin::seize_after_set_data(0, false);
    EXPECT_EQ(clip_main(args, ctx_), 0);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"text close FAIL err=1418: the text is still on the clipboard",
                                                     "text set ok chars=2 replace=true"}));
    EXPECT_EQ(get_id(clip::cf_unicodetext), (Bytes{'x', 0, 0, 0}));
}

TEST_F(ClipText, BusyClipboardGivesExit4AfterFortyTries) {
    const std::string file = write_file("t.txt", std::string_view("x"));
    standin::set_foreign_holder(true);
    const int opens_before = standin::call_count(standin::Call::open);
    const std::vector<std::string> args = {"qel-clip", file};
    EXPECT_EQ(clip_main(args, ctx_), 4);
    EXPECT_EQ(standin::call_count(standin::Call::open) - opens_before, 40);
    EXPECT_EQ(pauses_, std::vector<unsigned>(40, 25));
    EXPECT_FALSE(platform::exists(temp_ + "qel_clip.log"));
}

TEST_F(ClipText, OpenSucceedsOnALaterTry) {
    const std::string file = write_file("t.txt", std::string_view("x"));
    standin::inject_failure(standin::Call::open, 0, 39, clip::error_access_denied);
    const std::vector<std::string> args = {"qel-clip", file, "--replace"};
    EXPECT_EQ(clip_main(args, ctx_), 0);
    EXPECT_EQ(pauses_.size(), 39u);
}

TEST_F(ClipText, RefusedTextLogsTheErrorTakenBeforeClosing) {
    const std::string file = write_file("t.txt", std::string_view("x"));
    // The stand-in's CloseClipboard clears the error code: the line shows
    // the refusal's code only when it was read before the close.
    standin::inject_failure(standin::Call::set_data, 0, 1, 1234);
    const std::vector<std::string> args = {"qel-clip", file};
    EXPECT_EQ(clip_main(args, ctx_), 4);
    EXPECT_EQ(log_lines(), std::vector<std::string>{"text set FAIL err=1234"});
}

TEST_F(ClipText, SilentExit4Causes) {
    const std::string file = write_file("t.txt", std::string_view("x"));
    const std::vector<std::string> args = {"qel-clip", file, "--replace"};
    for (const standin::Call call : {standin::Call::empty, standin::Call::alloc, standin::Call::lock}) {
        standin::reset();
        standin::inject_failure(call, 0, 1, clip::error_not_enough_memory);
        EXPECT_EQ(clip_main(args, ctx_), 4) << static_cast<int>(call);
        EXPECT_FALSE(standin::is_open());
        EXPECT_EQ(standin::loose_blocks(), 0);
    }
    EXPECT_FALSE(platform::exists(temp_ + "qel_clip.log"));
}
#endif

}  // namespace
}  // namespace clip_test
