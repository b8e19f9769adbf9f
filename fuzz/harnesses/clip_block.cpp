// The clipboard helper's parsers: the path area of the CAD program's block,
// its repointed copies, the converter's log lines, and the "Ole Private Data"
// list extended on the clipboard (the in-process stand-in; not on Windows,
// where it would be the user's clipboard).
//
// Input: a 16-bit little-endian length, the CAD program's block of that
// length, then the "Ole Private Data" block (also read as log text).
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clip_clipboard.hpp"
#include "clip_convert.hpp"
#include "clip_mirror.hpp"
#include "harness.hpp"
#include "platform/clipboard.hpp"

namespace {

namespace clip = platform::clip;

std::string narrow(const std::u16string& units) {
    std::string s;
    for (const char16_t u : units) s.push_back(u < 0x80 ? static_cast<char>(u) : '?');
    return s;
}

#if !defined(_WIN32)
clip::FormatId put_block(std::string_view name, std::span<const std::uint8_t> bytes) {
    return qel_clip::set_clipboard_bytes(name, bytes).id;
}
#endif

}  // namespace

TESSARK_FUZZ_ENTRY(clip_block) {
    if (size < 2) return 0;
    std::size_t length = data[0] | (std::size_t{data[1]} << 8);
    if (length > size - 2) length = size - 2;
    const std::span<const std::uint8_t> block(data + 2, length);
    const std::span<const std::uint8_t> ole(data + 2 + length, size - 2 - length);

    const std::string path = narrow(qel_clip::path_from_block(block));
    (void)qel_clip::source_path_problem(path, qel_clip::PathStyle::windows);
    (void)qel_clip::source_path_problem(path, qel_clip::PathStyle::posix);
    (void)qel_clip::repoint_blob(block, u"C:\\Users\\user\\AppData\\Local\\Temp\\qel_r15.dwg");
    const std::string_view log(reinterpret_cast<const char*>(ole.data()), ole.size());
    (void)qel_clip::summarised_outputs(log, path);
    (void)qel_clip::logged_as_written(log, path);

#if !defined(_WIN32)
    clip::standin::reset();
    if (clip::open_clipboard()) {
        const clip::FormatId source = put_block("AutoCAD.r22", block);
        (void)put_block(qel_clip::ole_private_data, ole);
        std::vector<clip::FormatId> ids;
        for (const std::string_view target : qel_clip::mirror_targets) {
            const std::u16string name = qel_clip::to_wide_nul(target);
            ids.push_back(clip::register_clipboard_format(name.c_str()));
        }
        if (source != 0) (void)qel_clip::extend_ole_private_data(source, ids);
        (void)clip::close_clipboard();
    }
    clip::standin::reset();
#endif
    return 0;
}
