#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "clip_context.hpp"
#include "platform/process.hpp"

namespace qel_clip {

// The files that the converter writes into the temporary folder, in order.
inline constexpr std::array<std::string_view, 5> converter_outputs = {
    "qel_r15.dwg", "qel_r16.dwg", "qel_r17.dwg", "qel_r18.dwg", "qel_r19.dwg",
};
#ifdef _WIN32
inline constexpr std::string_view converter_file_name = "qel-dwg.exe";
#else
inline constexpr std::string_view converter_file_name = "qel-dwg";
#endif

// The block's first 520 bytes hold the temporary DWG path: UTF-16LE units
// ended by a unit 0, at most 260 of them.
inline constexpr std::size_t path_area_bytes = 520;
inline constexpr std::size_t path_area_units = 260;
// A repointed path keeps at least one terminating unit inside the area.
inline constexpr std::size_t repoint_path_units = 259;

// The path in a block's path area; empty when the block is shorter than 520
// bytes or the area begins with a unit 0.
std::u16string path_from_block(std::span<const std::uint8_t> block);

// The converted file for a mirror target ("AutoCAD.r19" to "AutoCAD.r21"
// share "qel_r19.dwg"); empty for a name that is not a target.
std::string_view output_for_target(std::string_view target);

enum class PathStyle : std::uint8_t { windows, posix };
#ifdef _WIN32
inline constexpr PathStyle native_path_style = PathStyle::windows;
#else
inline constexpr PathStyle native_path_style = PathStyle::posix;
#endif

// Why a path taken from a clipboard block must not be handed to the
// converter, or none when its form is acceptable: it must be an absolute
// path on a local drive (no UNC or device path, no relative path, nothing
// that could be read as an option) without control characters.
std::optional<std::string> source_path_problem(std::string_view path, PathStyle style);

// The status text of a converter run for the log.
std::string status_text(const platform::ProcessOutcome& outcome, std::uint32_t timeout_ms);

// The converter's log in the temporary folder; a run notes there every
// output it wrote and, as its last line, a summary that names them.
inline constexpr std::string_view converter_log_name = "qel_dwg.log";

// What the helper knows of one converter run.
struct ConverterRun {
    std::string dwg_path;        // the drawing that the converter was given
    std::uint64_t start_ms = 0;  // the clock (milliseconds since 1970) just before the converter started
    // Per output: no file was left at its path after the old outputs were deleted.
    std::array<bool, converter_outputs.size()> cleared{};
    std::string log;  // the lines that the converter added to its log during the run
};

// The evidence that an output file is this run's work.
struct OutputEvidence {
    bool cleared = false;                      // no older file was left at its path
    std::optional<std::uint64_t> modified_ms;  // its last write, when known
    bool logged = false;                       // the run's log lines report it as written
};

// An output is this run's when the converter logged it as written and either
// no older file was left at its path or it was written after the run began.
bool output_of_this_run(const OutputEvidence& evidence, std::uint64_t start_ms);

// Whether the log lines hold "wrote <target path> <version> (<n> bytes)".
bool logged_as_written(std::string_view log, std::string_view target_path);

// The outputs that the last summary line of a conversion of the drawing in
// the log lines names as written ("done <drawing>: wrote <k> of 5 [<file
// names>]; ..."), in their order; none when no such complete line is there.
std::optional<std::vector<std::string_view>> summarised_outputs(std::string_view log, std::string_view dwg_path);

// The part of the converter's log that a run added: `before` is the log as
// it was when the run started, `after` as the run left it. The converter
// starts its log afresh when it has grown too large; a log that shrank, or
// no longer begins as it did, is all the run's.
std::string run_part_of_log(std::string_view before, std::string after);

// Checks for the converter, deletes the old outputs, runs the converter on
// the temporary DWG and logs its outcome. None when the converter did not
// run, or did not run to its end, so that no output may be used; else what is
// known of the run (also when only the wait for it failed).
std::optional<ConverterRun> run_converter(const std::string& dwg_path, const ClipContext& ctx);

// The index of the next name, in order, whose file in the folder is a
// regular file with a size above 0; none when no name is left.
std::optional<std::size_t> next_existing_output(std::span<const std::string_view> remaining,
                                                const std::string& folder);

// The outputs, in order, that exist with a size above 0 and are this run's.
std::vector<std::string_view> outputs_of_run(const ConverterRun& run, const std::string& folder);

// A copy of the block whose path area names the path; none when the block
// is shorter than the path area or the path does not fit in 259 units.
std::optional<std::vector<std::uint8_t>> repoint_blob(std::span<const std::uint8_t> source, std::u16string_view path);

// A mirror target's block: the source block naming the target's converted
// file.
struct ConvertedBlock {
    std::string_view target;
    std::string_view output;
    std::vector<std::uint8_t> bytes;
};

// Runs the converter on the source block's drawing and gives, in target
// order, the block for every mirror target (except the source name) whose
// release has a converted file of this run. Empty when there is none: the
// older names then stay as the CAD program put them.
std::vector<ConvertedBlock> convert_for_targets(const std::string& source_name, std::span<const std::uint8_t> source,
                                                const ClipContext& ctx);

}  // namespace qel_clip
