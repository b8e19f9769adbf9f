#pragma once
#include <array>
#include <string>
#include <string_view>

#include "clip_context.hpp"

namespace qel_clip {

inline constexpr std::string_view list_file_name = "qel_clip_list.txt";
// Formats whose raw block is dumped, compared ignoring ASCII case.
inline constexpr std::array<std::string_view, 3> dump_names = {"Ole Private Data", "AutoCAD.r22", "AutoCAD.r17"};

// "qel_clip_<name>.bin" with every character of the name other than an ASCII
// letter, digit or '.' replaced by one '_'.
std::string dump_file_name(std::u16string_view format_name);

// Writes one line per clipboard format (id, name, size) into
// "qel_clip_list.txt" and dumps the blocks of the dump names; every failure
// only shortens the output.
void list_clipboard_formats(const ClipContext& ctx);

}  // namespace qel_clip
