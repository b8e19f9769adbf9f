// Command-line, log and DXF-probe helpers of the converter program.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "converter.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "platform/files.hpp"

namespace qel_dwg {

using tessark::CadError;
using tessark::DwgVersion;

namespace {

// A worker count of `--jobs`: decimal digits only, 1 to kMaxJobs.
std::optional<std::size_t> job_count(std::string_view text) {
    std::size_t n = 0;
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first character that is not a digit, so "8x" yields 8 with `end`
    // short of the text's end and is refused. A number too large for size_t comes back as an
    // error, and "0" and "1025" fail the range test.
    if (error != std::errc() || end != text.data() + text.size() || n < 1 || n > kMaxJobs) return std::nullopt;
    return n;
}

}  // namespace

// Options are consumed from the front, and `first` ends up at the first argument that belongs to
// the mode. Any early return hands back the default mode, TooFewArguments, which converter_main
// turns into exit code 2.
Invocation select_mode(const std::vector<std::string>& user_args) {
    Invocation inv;
    constexpr std::string_view kJobs = "--jobs";
    std::size_t first = 0;
    while (first < user_args.size() && user_args[first].starts_with(kJobs)) {
        const std::string_view option = user_args[first];
        std::optional<std::size_t> n;
        if (option == kJobs) {
            if (first + 1 < user_args.size()) n = job_count(user_args[first + 1]);
            // With "--jobs" as the last argument this moves `first` past the end. That does no
            // harm, because `n` is then empty and the function returns before `first` is used
            // again.
            first += 2;
        } else if (option[kJobs.size()] == '=') {
            // The option starts with "--jobs" and is longer than it, so the character after the
            // prefix exists. "--jobs=" leaves an empty text, which job_count refuses.
            n = job_count(option.substr(kJobs.size() + 1));
            first += 1;
        } else {
            break;  // not this option: a file whose name starts so
        }
        if (!n) return inv;
        inv.jobs = *n;
    }
    // Here `first` is at most the argument count, as subspan requires: a step of two survives the
    // check above only if the second argument was there.
    const std::span<const std::string> args = std::span(user_args).subspan(first);
    if (args.size() < 2) return inv;
    if (args[0] == "--check") {
        inv.mode = Mode::Check;
        inv.input = args[1];
    } else if (args[0] == "--to-dwg" && args.size() >= 3) {
        inv.mode = Mode::ToDwg;
        inv.input = args[1];
        inv.output = args[2];
    } else {
        inv.mode = Mode::Convert;
        inv.input = args[0];
        inv.output = args[1];
    }
    return inv;
}

std::span<const ConverterTarget> converter_outputs() {
    // The array is static because the returned span, and the file names that a summary keeps as
    // string views, outlive this call. run_convert stores its results by index into this order and
    // logs them in it.
    static constexpr std::array<ConverterTarget, 5> targets = {{
        {"qel_r15.dwg", DwgVersion::AC1015},
        {"qel_r16.dwg", DwgVersion::AC1018},
        {"qel_r17.dwg", DwgVersion::AC1021},
        {"qel_r18.dwg", DwgVersion::AC1024},
        {"qel_r19.dwg", DwgVersion::AC1027},
    }};
    return targets;
}

void start_log(const std::string& temp_folder) {
    if (temp_folder.empty()) return;
    const std::string path = platform::join_path(temp_folder, "qel_dwg.log");
    // A log of exactly 65,536 bytes is kept. The size is looked at only here, so one run may take
    // the log well past that limit.
    if (auto size = platform::file_size(path); size && *size > 65536) (void)platform::remove_file(path);
}

void append_log(const std::string& temp_folder, std::string_view message) {
    if (temp_folder.empty()) return;
    const std::string path = platform::join_path(temp_folder, "qel_dwg.log");
    // The newline is joined to the text first, so that the whole line goes out in a single append.
    std::string line(message);
    line += '\n';
    (void)platform::append_file(path, line);
}

std::string loggable_note(std::string_view message) {
    std::string out;
    std::size_t end = message.size();
    if (end > kLoggedNoteBytes) {
        // `message[end]` is the first byte left out. If it is a continuation byte, the cut would
        // split a character, so `end` moves back to that character's lead byte. A three-byte
        // character at bytes 498 to 500 is dropped whole, leaving 498 bytes before the dots.
        end = kLoggedNoteBytes;
        // Back to the start of a UTF-8 character.
        while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80) --end;
    }
    out.reserve(end + 3);
    for (std::size_t i = 0; i < end; ++i) {
        // The byte is compared as unsigned: where char is signed, the bytes of non-ASCII
        // characters would be negative, fall below 0x20 and be blanked.
        const auto u = static_cast<unsigned char>(message[i]);
        out.push_back(u < 0x20 || u == 0x7F ? ' ' : message[i]);
    }
    if (end < message.size()) out += "...";
    return out;
}

std::vector<std::string> note_lines(const tessark::NotificationList& notes) {
    std::vector<std::string> lines;
    lines.reserve(notes.entries.size() + 1);
    for (const tessark::Notification& n : notes.entries) {
        std::string_view kind = "note";
        if (n.kind == tessark::NotificationKind::Error) kind = "error";
        if (n.kind == tessark::NotificationKind::NotSupported) kind = "not supported";
        lines.push_back("  read " + std::string(kind) + ": " + loggable_note(n.message));
    }
    if (notes.dropped > 0)
        lines.push_back("  read notes: " + std::to_string(notes.dropped) + " more not kept (" +
                        std::to_string(notes.dropped_errors) + " errors)");
    return lines;
}

std::string summary_lead(std::string_view input) { return "done " + std::string(input) + ": wrote "; }

// Must also cope with a half-filled summary, since end_cut_off_run logs one when a conversion is
// interrupted. `not_written` can be longer than `written` and `entities`, because a target whose
// write failed is still counted there.
std::string summary_line(const ConversionSummary& s) {
    std::string line = summary_lead(s.input) + std::to_string(s.written.size()) + " of " +
                       std::to_string(converter_outputs().size()) + " [";
    for (std::size_t i = 0; i < s.written.size(); ++i) {
        if (i > 0) line += ' ';
        line += s.written[i];
    }
    line += "]; ";
    // What the outputs hold: one count when they all hold the same, else
    // one per target written.
    const bool same = std::all_of(s.entities.begin(), s.entities.end(),
                                  [&](const auto& e) { return e.second == s.entities.front().second; });
    // With no target written, `same` is true, as all_of is on an empty range, and the count
    // printed is 0.
    if (same) {
        line += std::to_string(s.entities.empty() ? 0 : s.entities.front().second) + " entities; ";
    } else {
        line += "entities:";
        for (std::size_t i = 0; i < s.entities.size(); ++i)
            line += std::string(i == 0 ? " " : ", ") + std::string(tessark::display_dwg_version(s.entities[i].first)) +
                    " " + std::to_string(s.entities[i].second);
        line += "; ";
    }
    line += std::to_string(s.read_notes) + " read notes (" +
            std::to_string(s.read_errors) + " errors); records not written:";
    // Empty when the run was cut off before the first target's result was noted.
    if (s.not_written.empty()) line += " none tried";
    for (std::size_t i = 0; i < s.not_written.size(); ++i) {
        line += i == 0 ? " " : ", ";
        line += std::string(tessark::display_dwg_version(s.not_written[i].first)) + " " +
                std::to_string(s.not_written[i].second);
    }
    if (!s.lost.empty()) line += "; most of the drawing was lost: " + s.lost;
    if (!s.stopped.empty()) line += "; stopped: " + s.stopped;
    return line;
}

std::string lost_most(const tessark::ReadReport& report) {
    if (!report.objects_built) return "its objects could not be read";
    // Equal counts do not count as a loss. With 60 skipped and 40 read the text is "60 of 100
    // records could not be read".
    if (report.records_skipped > report.records_read)
        return std::to_string(report.records_skipped) + " of " +
               std::to_string(report.records_skipped + report.records_read) + " records could not be read";
    return {};
}

std::string lost_most(const tessark::ReadReport& report,
                      const std::vector<std::pair<DwgVersion, tessark::WriteReport>>& outputs) {
    // A loss on the read side is reported first, whatever the outputs hold.
    if (std::string why = lost_most(report); !why.empty()) return why;
    // The output that holds the least, against what the file lists.
    for (const auto& [version, written] : outputs) {
        const std::string target(tessark::display_dwg_version(version));
        // Doubling avoids the rounding of an integer half: 2 of 5 listed entities gives 4 < 5, a
        // loss, while 5 / 2 would round to 2 and miss it. A listed count of 0 never triggers. The
        // first output below half, in target order, is the one named.
        if (written.entities * 2 < report.entities_listed)
            return "the " + target + " output holds " + std::to_string(written.entities) + " of the " +
                   std::to_string(report.entities_listed) + " entities the file lists";
        if (written.records * 2 < report.handle_count)
            return "the " + target + " output holds " + std::to_string(written.records) + " of the " +
                   std::to_string(report.handle_count) + " records of the file's object map";
    }
    return {};
}

std::uint64_t dxf_capacity_hint(std::uint64_t file_length) {
    const std::uint64_t hint = file_length / 300;
    // The minimum applies below 4,800 bytes, and to the 0 that examine_dxf passes when it gets no
    // length. A file of 30,000 bytes gives 100.
    return hint < 16 ? 16 : hint;
}

tessark::Result<DxfProbe> probe_dxf(std::span<const std::uint8_t> head) {
    auto form = tessark::probe_dxf_form(head);
    if (!form) return tessark::fail(form.error());
    DxfProbe probe;
    probe.binary = form->binary;
    probe.one_byte_group_codes = form->one_byte_group_codes;
    probe.data_offset = form->binary ? tessark::kBinaryDxfSentinel.size() : 0;
    return probe;
}

std::size_t concurrent_targets(std::uint64_t records, std::size_t targets, std::size_t workers) {
    // Counting at least one record keeps the division below from dividing by zero.
    const std::uint64_t counted = std::max<std::uint64_t>(1, records);
    const std::uint64_t budget = std::clamp(counted * kWriteBudgetPerRecord, kSmallestWriteBudget, kLargestWriteBudget);
    // For 1,000,000 records the budget is 300,000,000 bytes at 100,000,000 a target, so 3 lanes.
    // For 100,000 the smallest budget applies and gives 6, which the target count then limits.
    const std::uint64_t by_memory = budget / (counted * kWriteBytesPerRecord);
    const std::uint64_t lanes = std::min<std::uint64_t>({by_memory, targets, workers});
    // For 10,000,000 records the largest budget is less than one target's estimate and the
    // division gives 0, yet one lane must still run to write anything.
    return static_cast<std::size_t>(std::max<std::uint64_t>(1, lanes));
}

}  // namespace qel_dwg
