#include "clip_log.hpp"

#include <chrono>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "platform/files.hpp"

namespace qel_clip {

ClipContext default_context() {
    ClipContext ctx;
    ctx.temp_folder = platform::temp_folder();
    ctx.helper_folder = platform::executable_folder();
    ctx.sleep_ms = [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    ctx.now_ms = [] { return log_stamp(platform::unix_time_ms()); };
    return ctx;
}

std::uint64_t log_stamp(std::uint64_t unix_ms) { return unix_ms > (std::uint64_t{1} << 62) ? 0 : unix_ms; }

void append_log_line(const ClipContext& ctx, std::string_view message) {
    const std::string path = platform::join_path(ctx.temp_folder, log_file_name);
    if (platform::exists(path)) {
        const auto size = platform::file_size(path);
        if (size && *size > log_size_limit) (void)platform::remove_file(path);
    }
    const std::uint64_t stamp = ctx.now_ms ? ctx.now_ms() : 0;
    (void)platform::append_file(path, fmt::format("{} {}\n", stamp, message));
}

}  // namespace qel_clip
