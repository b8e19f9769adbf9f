// The clipboard format list and its dumps.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "clip_list.hpp"
#include "clip_main.hpp"
#include "clip_support.hpp"
#include "platform/files.hpp"

namespace clip_test {
namespace {

namespace clip = platform::clip;

// Puts known blocks on the clipboard, runs the helper in its list mode inside the test process,
// and compares the text file and dumps it leaves in the temporary folder. A list line holds the
// format id, its name or # and the id, then a size, a dash, or null with an error number,
// separated by tabs. The clipboard has to be filled before run_list, which hands back the list
// text.
class ClipList : public ClipTest {
protected:
    std::string run_list() {
        const std::vector<std::string> args = {"qel-clip", "--list"};
        EXPECT_EQ(qel_clip::clip_main(args, ctx_), 0);
        EXPECT_FALSE(platform::exists(temp_ + "qel_clip.log")) << "the list mode does not log";
        return read_text(temp_ + "qel_clip_list.txt");
    }
    // The search is anchored to a line start, so "13" cannot match inside a longer id such as
    // 49313; callers end their text with a newline to pin the end as well.
    static bool has_line(const std::string& list, const std::string& line) {
        return list.starts_with(line) || list.find("\n" + line) != std::string::npos;
    }
};

TEST(ClipDumpName, OnlyLettersDigitsAndDotsStay) {
    EXPECT_EQ(qel_clip::dump_file_name(u"Ole Private Data"), "qel_clip_Ole_Private_Data.bin");
    EXPECT_EQ(qel_clip::dump_file_name(u"AutoCAD.r22"), "qel_clip_AutoCAD.r22.bin");
    // The last three characters give one underscore each: the emoji is two UTF-16 units but counts
    // as one character.
    EXPECT_EQ(qel_clip::dump_file_name(u"a/b\\c\u00FC\U0001F600:"), "qel_clip_a_b_c___.bin");
}

TEST_F(ClipList, ListsFormatsWithSizesAndDumpsThree) {
    const Bytes r22 = cad_block(std::u16string(u"C:\\a.dwg"));
    const Bytes r19(600, 0x19);
    const Bytes ole = ole_block({register_name("AutoCAD.r22")}, {1, 2, 3});
    const FormatId id22 = put("AutoCAD.r22", r22);
    const FormatId id19 = put("AutoCAD.r19", r19);
    const FormatId idole = put("Ole Private Data", ole);
    put_id(clip::cf_unicodetext, Bytes{'h', 0, 'i', 0, 0, 0});
    put_id(clip::cf_locale, Bytes{9, 4, 0, 0});
    write_file("qel_clip_list.txt", std::string_view("from an earlier run\n"));
    write_file("qel_clip_AutoCAD.r17.bin", std::string_view("earlier dump"));

    const std::string list = run_list();
    EXPECT_FALSE(list.starts_with("from an earlier run")) << "the list file is replaced";
    EXPECT_TRUE(list.starts_with(fmt::format("{}\tAutoCAD.r22\t{}\n", id22, r22.size()))) << list;
    EXPECT_TRUE(has_line(list, fmt::format("{}\tAutoCAD.r19\t600\n", id19))) << list;
    EXPECT_TRUE(has_line(list, fmt::format("{}\tOle Private Data\t{}\n", idole, ole.size()))) << list;
    EXPECT_TRUE(has_line(list, "13\t#13\t6\n")) << list;
    // The locale block holds 4 bytes, yet its line shows a dash instead of a size.
    EXPECT_TRUE(has_line(list, "16\t#16\t-\n")) << list;
#ifndef _WIN32
    EXPECT_EQ(list, fmt::format("{}\tAutoCAD.r22\t584\n{}\tAutoCAD.r19\t600\n{}\tOle Private Data\t{}\n13\t#13\t6\n"
                                "16\t#16\t-\n",
                                id22, id19, idole, ole.size()));
#endif
    const auto dump22 = platform::read_file(temp_ + "qel_clip_AutoCAD.r22.bin");
    ASSERT_TRUE(dump22);
    EXPECT_EQ(*dump22, r22);
    const auto dump_ole = platform::read_file(temp_ + "qel_clip_Ole_Private_Data.bin");
    ASSERT_TRUE(dump_ole);
    EXPECT_EQ(*dump_ole, ole);
    EXPECT_FALSE(platform::exists(temp_ + "qel_clip_AutoCAD.r19.bin")) << "r19 is listed, not dumped";
    EXPECT_EQ(read_text(temp_ + "qel_clip_AutoCAD.r17.bin"), "earlier dump") << "an earlier dump stays";
}

#ifndef _WIN32
namespace standin = clip::standin;

TEST_F(ClipList, LowerCaseEmptyAndMissingBlocks) {
    // Format names ignore case and keep their first spelling, so registering AutoCAD.r17 later
    // gives this same id, while the list and the dump file show the lower-case name.
    put("autocad.r17", Bytes{7, 7, 7});
    put_id(clip::cf_bitmap, Bytes{1});
    const FormatId delayed = register_name("Delayed Thing");
    ASSERT_TRUE(clip::open_clipboard());
    // A format put up without data, as delayed rendering does.
    EXPECT_EQ(clip::set_clipboard_data(delayed, nullptr), nullptr);
    const FormatId empty22 = register_name("AutoCAD.r22");
    ASSERT_NE(clip::set_clipboard_data(empty22, clip::global_alloc_moveable(0)), nullptr);
    ASSERT_TRUE(clip::close_clipboard());
    const FormatId ole = put("Ole Private Data", Bytes(24, 0));
    // Three get_data calls pass and the fourth fails with 1168. The r17 block, the delayed format
    // and r22 use up the three, so the failure lands on Ole Private Data; the bitmap gets its dash
    // without a call.
    standin::inject_failure(standin::Call::get_data, 3, 1, 1168);

    const std::string list = run_list();
    const std::string delayed_line = fmt::format("{}\tDelayed Thing\tnull(err ", delayed);
    const auto at = list.find(delayed_line);
    ASSERT_NE(at, std::string::npos) << list;
    // The delayed format's error number is left open, so the text before and after that line is
    // compared instead.
    const auto after = list.find(")\n", at);
    ASSERT_NE(after, std::string::npos);
    EXPECT_EQ(list.substr(0, at), fmt::format("{}\tautocad.r17\t3\n2\t#2\t-\n", register_name("AutoCAD.r17")));
    EXPECT_EQ(list.substr(after + 2),
              fmt::format("{}\tAutoCAD.r22\t0\n{}\tOle Private Data\tnull(err 1168)\n", empty22, ole));
    EXPECT_EQ(read_text(temp_ + "qel_clip_autocad.r17.bin"), "\x07\x07\x07");
    EXPECT_FALSE(platform::exists(temp_ + "qel_clip_AutoCAD.r22.bin")) << "no dump of an empty block";
}

TEST_F(ClipList, BusyClipboardLeavesOneLine) {
    standin::set_foreign_holder(true);
    EXPECT_EQ(run_list(), "open fail 5\n");
    EXPECT_EQ(pauses_.size(), 40u);
}

TEST_F(ClipList, FailedCloseEndsTheList) {
    const FormatId id = put("AutoCAD.r22", Bytes(600, 1));
    // Injected after put, so that the failure is left for the helper's own close. The format line
    // is already written by then and stays.
    standin::inject_failure(standin::Call::close, 0, 1, clip::error_clipboard_not_open);
    EXPECT_EQ(run_list(), fmt::format("{}\tAutoCAD.r22\t600\nclose fail 1418\n", id));
    ASSERT_TRUE(clip::close_clipboard());  // the refused close left it open
}
#endif

}  // namespace
}  // namespace clip_test
