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

bool output_of_this_run(const OutputEvidence& evidence, std::uint64_t start_ms) {
    if (!evidence.logged) return false;
    return evidence.cleared || (evidence.modified_ms && *evidence.modified_ms >= start_ms);
}

bool logged_as_written(std::string_view log, std::string_view target_path) {
    const std::string lead = fmt::format("wrote {} ", target_path);
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        if (end == std::string_view::npos) end = log.size();
        const std::string_view line = log.substr(at, end - at);
        if (line.starts_with(lead) && line.ends_with(" bytes)")) return true;
        at = end + 1;
    }
    return false;
}

std::optional<std::vector<std::string_view>> summarised_outputs(std::string_view log, std::string_view dwg_path) {
    const std::string lead = fmt::format("done {}: wrote ", dwg_path);
    std::optional<std::string_view> summary;
    std::size_t at = 0;
    while (at < log.size()) {
        const std::size_t end = log.find('\n', at);
        if (end == std::string_view::npos) break;  // a line without its end is not complete
        const std::string_view line = log.substr(at, end - at);
        if (line.starts_with(lead)) summary = line.substr(lead.size());
        at = end + 1;
    }
    if (!summary) return std::nullopt;
    // "<k> of 5 [<names>]; ...": the names must be as many as the count says.
    const std::size_t open = summary->find(" [");
    const std::size_t close = summary->find("];");
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    std::size_t count = 0;
    for (const char c : summary->substr(0, summary->find(' '))) {
        if (c < '0' || c > '9' || count > converter_outputs.size()) return std::nullopt;
        count = count * 10 + static_cast<std::size_t>(c - '0');
    }
    std::vector<std::string_view> names;
    std::string_view list = summary->substr(open + 2, close - open - 2);
    while (!list.empty()) {
        const std::size_t blank = list.find(' ');
        const std::string_view name = list.substr(0, blank);
        const auto known = std::find(converter_outputs.begin(), converter_outputs.end(), name);
        if (known == converter_outputs.end()) return std::nullopt;
        names.push_back(*known);
        list = blank == std::string_view::npos ? std::string_view() : list.substr(blank + 1);
    }
    if (names.size() != count) return std::nullopt;
    return names;
}

std::string run_part_of_log(std::string_view before, std::string after) {
    // The beginning of the log tells an older log that the run appended to
    // from one the run started afresh.
    const std::string_view head = before.substr(0, std::min<std::size_t>(before.size(), 512));
    if (after.size() < before.size() || !std::string_view(after).starts_with(head)) return after;
    return after.substr(before.size());
}

namespace {

// The converter's log as it is now; empty when there is none.
std::string read_converter_log(const ClipContext& ctx) {
    const auto bytes = platform::read_file(platform::join_path(ctx.temp_folder, converter_log_name));
    if (!bytes) return {};
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

std::optional<ConverterRun> run_converter(const std::string& dwg_path, const ClipContext& ctx) {
    if (ctx.helper_folder.empty()) return std::nullopt;
    const std::string converter = platform::join_path(ctx.helper_folder, converter_file_name);
    if (!platform::is_regular_file(converter)) {
        append_log_line(ctx, "qel-dwg.exe not found next to helper; keeping original temp DWG");
        return std::nullopt;
    }
    // The path comes from a clipboard block that any program can put up: only
    // an existing local drawing file is handed to the converter.
    auto problem = source_path_problem(dwg_path, native_path_style);
    if (!problem && !platform::is_regular_file(dwg_path)) problem = "not an existing regular file";
    if (problem) {
        append_log_line(ctx, fmt::format("temp DWG path rejected ({}): {}; keeping original temp DWG", *problem,
                                         printable(dwg_path)));
        return std::nullopt;
    }
    ConverterRun run;
    run.dwg_path = dwg_path;
    for (std::size_t i = 0; i < converter_outputs.size(); ++i) {
        // A file that another program holds open may not go away: it is then
        // an earlier copy's output until this run proves otherwise.
        const std::string path = platform::join_path(ctx.temp_folder, converter_outputs[i]);
        (void)platform::remove_file(path);
        run.cleared[i] = !platform::exists(path);
    }
    // The converter appends to its log; what it adds now is this run's.
    const std::string log_before = read_converter_log(ctx);
    const std::vector<std::string> arguments = {dwg_path, ctx.temp_folder};
    run.start_ms = platform::unix_time_ms();
    const auto outcome = platform::run_process(converter, arguments, ctx.converter_timeout_ms);
    append_log_line(ctx, fmt::format("qel-dwg {} -> {}", dwg_path, status_text(outcome, ctx.converter_timeout_ms)));
    using State = platform::ProcessOutcome::State;
    if (outcome.state != State::exited && outcome.state != State::wait_failed) return std::nullopt;
    run.log = run_part_of_log(log_before, read_converter_log(ctx));
    return run;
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

std::vector<std::string_view> outputs_of_run(const ConverterRun& run, const std::string& folder) {
    std::vector<std::string_view> out;
    // The run's summary names what it wrote; a converter that writes none
    // is taken by its "wrote" lines.
    const auto summarised = summarised_outputs(run.log, run.dwg_path);
    std::span<const std::string_view> rest(converter_outputs);
    while (const auto index = next_existing_output(rest, folder)) {
        const std::string_view name = rest[*index];
        rest = rest.subspan(*index + 1);
        const std::size_t slot = converter_outputs.size() - rest.size() - 1;
        const std::string path = platform::join_path(folder, name);
        OutputEvidence evidence;
        evidence.cleared = run.cleared[slot];
        if (const auto modified = platform::file_modified_ms(path)) evidence.modified_ms = *modified;
        evidence.logged = summarised ? std::find(summarised->begin(), summarised->end(), name) != summarised->end()
                                     : logged_as_written(run.log, path);
        if (output_of_this_run(evidence, run.start_ms)) out.push_back(name);
    }
    return out;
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

std::vector<ConvertedBlock> convert_for_targets(const std::string& source_name, std::span<const std::uint8_t> source,
                                                const ClipContext& ctx) {
    std::vector<ConvertedBlock> blocks;
    const std::u16string path_units = path_from_block(source);
    if (path_units.empty()) return blocks;
    const std::string dwg_path = platform::utf16_to_utf8(path_units);
    const auto run = run_converter(dwg_path, ctx);
    if (!run) return blocks;
    const std::vector<std::string_view> existing = outputs_of_run(*run, ctx.temp_folder);
    if (existing.empty()) return blocks;

    for (const std::string_view target : mirror_targets) {
        if (ascii_iequal(target, source_name)) continue;
        const std::string_view output = output_for_target(target);
        if (std::find(existing.begin(), existing.end(), output) == existing.end()) continue;
        const std::string path = platform::join_path(ctx.temp_folder, output);
        const std::u16string units = platform::utf8_to_utf16(path);
        auto copy = repoint_blob(source, units);
        if (!copy) {
            // A cut path would name another file: the target is not offered.
            append_log_line(ctx, fmt::format("repoint {} skipped: path of {} units does not fit {}", target,
                                             units.size(), repoint_path_units));
            continue;
        }
        blocks.push_back(ConvertedBlock{target, output, std::move(*copy)});
    }
    return blocks;
}

}  // namespace qel_clip
