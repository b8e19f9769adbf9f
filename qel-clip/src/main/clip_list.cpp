#include "clip_list.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "clip_clipboard.hpp"
#include "platform/encoding.hpp"
#include "platform/files.hpp"

namespace qel_clip {

namespace clip = platform::clip;

std::string dump_file_name(std::u16string_view format_name) {
    std::string out = "qel_clip_";
    for (std::size_t i = 0; i < format_name.size(); ++i) {
        const char16_t c = format_name[i];
        const bool keep = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.';
        if (keep) {
            out += static_cast<char>(c);
            continue;
        }
        // A surrogate pair is one character.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < format_name.size() && format_name[i + 1] >= 0xDC00 &&
            format_name[i + 1] <= 0xDFFF)
            ++i;
        out += '_';
    }
    out += ".bin";
    return out;
}

void list_clipboard_formats(const ClipContext& ctx) {
    const std::string list_path = platform::join_path(ctx.temp_folder, list_file_name);
    if (!platform::write_file(list_path, {})) return;
    const OpenResult open = open_clipboard_retry(ctx);
    if (!open.ok) {
        (void)platform::append_file(list_path, fmt::format("open fail {}\n", open.error));
        return;
    }
    std::string lines;
    for (const FormatId id : clipboard_formats()) {
        const std::u16string units = format_name_units(id);
        const std::string name = units.empty() ? fmt::format("#{}", id) : platform::utf16_to_utf8(units);
        std::string size_text = "-";
        if (id == clip::cf_text || id == clip::cf_oemtext || id == clip::cf_unicodetext || id > 0xBFFF) {
            MemHandle block = clip::get_clipboard_data(id);
            if (block == nullptr) {
                size_text = fmt::format("null(err {})", clip::get_last_error());
            } else {
                const std::size_t size = clip::global_size(block);
                size_text = fmt::format("{}", size);
                const bool dump = !units.empty() && std::any_of(dump_names.begin(), dump_names.end(),
                                                                [&](std::string_view d) { return ascii_iequal(d, name); });
                if (dump && size > 0) {
                    if (const auto bytes = copy_block(block)) {
                        (void)platform::write_file(platform::join_path(ctx.temp_folder, dump_file_name(units)), *bytes);
                    }
                }
            }
        }
        lines += fmt::format("{}\t{}\t{}\n", id, name, size_text);
    }
    // Another program may have taken the clipboard meanwhile; the list then
    // says so after the lines it holds.
    if (!clip::close_clipboard()) lines += fmt::format("close fail {}\n", clip::get_last_error());
    (void)platform::append_file(list_path, lines);
}

}  // namespace qel_clip
