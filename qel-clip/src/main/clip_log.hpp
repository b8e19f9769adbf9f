#pragma once
#include <cstdint>
#include <string_view>

#include "clip_context.hpp"

namespace qel_clip {

inline constexpr std::string_view log_file_name = "qel_clip.log";
// A log that has grown past this many bytes is started afresh.
inline constexpr unsigned long long log_size_limit = 65536;

// The stamp of a log line from the clock's milliseconds since 1970: a clock
// set before 1970 wraps below zero in the unsigned count and gives 0.
std::uint64_t log_stamp(std::uint64_t unix_ms);

// Appends "<milliseconds since 1970> <message>\n" to "qel_clip.log" in the
// temporary folder; every failure is ignored.
void append_log_line(const ClipContext& ctx, std::string_view message);

}  // namespace qel_clip
