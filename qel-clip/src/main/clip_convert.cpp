#include "clip_convert.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "clip_clipboard.hpp"
#include "clip_log.hpp"
#include "clip_mirror.hpp"
#include "platform/encoding.hpp"
#include "platform/files.hpp"

namespace qel_clip {

std::u16string path_from_block(std::span<const std::uint8_t> block) {
    std::u16string units;
    if (block.size() < path_area_bytes) return units;
    for (std::size_t i = 0; i < path_area_units; ++i) {
        const auto unit = static_cast<char16_t>(block[2 * i] | (block[2 * i + 1] << 8));
        if (unit == 0) break;
        units.push_back(unit);
    }
    return units;
}

std::string_view output_for_target(std::string_view target) {
    for (std::size_t i = 0; i < mirror_targets.size(); ++i) {
        if (mirror_targets[i] == target) return converter_outputs[std::min<std::size_t>(i, 4)];
    }
    return {};
}

std::optional<std::string> source_path_problem(std::string_view path, PathStyle style) {
    if (path.empty()) return "empty path";
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return "control character in path";
    }
    if (style == PathStyle::posix) {
        if (path.front() != '/') return "not an absolute path";
        return std::nullopt;
    }
    const auto is_separator = [](char c) { return c == '\\' || c == '/'; };
    if (is_separator(path[0])) return "UNC, device or drive-relative path";
    const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && is_separator(path[2]);
    if (!drive) return "not an absolute path on a drive";
    // Characters that no plain file name holds: a further ':' would name a
    // stream or device, the others are wildcards, redirections or quotes.
    if (path.find_first_of(":*?\"<>|", 2) != std::string_view::npos) return "character not allowed in a file path";
    return std::nullopt;
}

std::string status_text(const platform::ProcessOutcome& outcome, std::uint32_t timeout_ms) {
    using State = platform::ProcessOutcome::State;
    switch (outcome.state) {
        case State::exited:
            if (outcome.exit_code & 0x80000000u) return fmt::format("exit code: 0x{:x}", outcome.exit_code);
            return fmt::format("exit code: {}", outcome.exit_code);
        case State::timed_out:
            return fmt::format("no exit within {} ms; converter ended, outputs not used", timeout_ms);
        case State::start_failed:
        case State::wait_failed:
            break;
    }
    return outcome.error_text;
}

namespace {

// The path for a log line, with control characters shown as '?', so that a
// path from the clipboard cannot break a line of the log.
std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return out;
}

}  // namespace

bool run_converter(const std::string& dwg_path, const ClipContext& ctx) {
    if (ctx.helper_folder.empty()) return false;
    const std::string converter = platform::join_path(ctx.helper_folder, converter_file_name);
    if (!platform::is_regular_file(converter)) {
        append_log_line(ctx, "qel-dwg.exe not found next to helper; keeping original temp DWG");
        return false;
    }
    // The path comes from a clipboard block that any program can put up: only
    // an existing local drawing file is handed to the converter.
    auto problem = source_path_problem(dwg_path, native_path_style);
    if (!problem && !platform::is_regular_file(dwg_path)) problem = "not an existing regular file";
    if (problem) {
        append_log_line(ctx, fmt::format("temp DWG path rejected ({}): {}; keeping original temp DWG", *problem,
                                         printable(dwg_path)));
        return false;
    }
    for (const std::string_view name : converter_outputs) {
        (void)platform::remove_file(platform::join_path(ctx.temp_folder, name));
    }
    const std::vector<std::string> arguments = {dwg_path, ctx.temp_folder};
    const auto outcome = platform::run_process(converter, arguments, ctx.converter_timeout_ms);
    append_log_line(ctx, fmt::format("qel-dwg {} -> {}", dwg_path, status_text(outcome, ctx.converter_timeout_ms)));
    using State = platform::ProcessOutcome::State;
    return outcome.state == State::exited || outcome.state == State::wait_failed;
}

std::optional<std::size_t> next_existing_output(std::span<const std::string_view> remaining,
                                                const std::string& folder) {
    for (std::size_t i = 0; i < remaining.size(); ++i) {
        const std::string path = platform::join_path(folder, remaining[i]);
        if (!platform::is_regular_file(path)) continue;
        const auto size = platform::file_size(path);
        if (size && *size > 0) return i;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> repoint_blob(std::span<const std::uint8_t> source, std::u16string_view path) {
    if (source.size() < path_area_bytes || path.size() > repoint_path_units) return std::nullopt;
    std::vector<std::uint8_t> copy(source.begin(), source.end());
    std::fill_n(copy.begin(), path_area_bytes, std::uint8_t{0});
    for (std::size_t i = 0; i < path.size(); ++i) {
        copy[2 * i] = static_cast<std::uint8_t>(path[i] & 0xFF);
        copy[2 * i + 1] = static_cast<std::uint8_t>(path[i] >> 8);
    }
    return copy;
}

std::string convert_and_repoint(const std::string& source_name, std::span<const std::uint8_t> source,
                                const ClipContext& ctx) {
    std::string repointed;
    const std::u16string path_units = path_from_block(source);
    if (path_units.empty()) return repointed;
    const std::string dwg_path = platform::utf16_to_utf8(path_units);
    if (!run_converter(dwg_path, ctx)) return repointed;

    std::vector<std::string_view> existing;
    std::span<const std::string_view> rest(converter_outputs);
    while (const auto index = next_existing_output(rest, ctx.temp_folder)) {
        existing.push_back(rest[*index]);
        rest = rest.subspan(*index + 1);
    }
    if (existing.empty()) return repointed;

    for (const std::string_view target : mirror_targets) {
        if (ascii_iequal(target, source_name)) continue;
        const std::string_view output = output_for_target(target);
        if (std::find(existing.begin(), existing.end(), output) == existing.end()) continue;
        const std::string path = platform::join_path(ctx.temp_folder, output);
        const std::u16string units = platform::utf8_to_utf16(path);
        const auto copy = repoint_blob(source, units);
        if (!copy) {
            // A cut path would name another file: the target keeps the mirror.
            append_log_line(ctx, fmt::format("repoint {} skipped: path of {} units does not fit {}", target,
                                             units.size(), repoint_path_units));
            continue;
        }
        if (set_clipboard_bytes(target, *copy).id != 0) repointed += fmt::format("{}={} ", target.substr(8), output);
    }
    return repointed;
}

}  // namespace qel_clip
