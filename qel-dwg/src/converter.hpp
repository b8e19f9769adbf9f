#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <functional>

#include "document/cad_error.hpp"
#include "document/document.hpp"
#include "document/version.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"

namespace qel_dwg {

// TooFewArguments stands for every unusable command line (exit code 2).
enum class Mode { TooFewArguments, Check, ToDwg, Convert };

struct Invocation {
    Mode mode = Mode::TooFewArguments;
    std::string input;
    std::string output;  // output DWG (DXF mode) or output folder (conversion mode)
    std::size_t jobs = 0;  // the worker count asked for; 0: the library's default
};

// The most workers `--jobs` may ask for.
inline constexpr std::size_t kMaxJobs = 1024;

// Picks the mode from the user arguments (the program name excluded). Before
// the mode's arguments may stand options, taken out before the mode is
// chosen: `--jobs N` or `--jobs=N`, N a decimal count of workers from 1 to
// `kMaxJobs` (the last one given counts). A `--jobs` without a valid count
// makes the command line unusable.
Invocation select_mode(const std::vector<std::string>& user_args);

struct ConverterTarget {
    std::string_view file_name;
    tessark::DwgVersion version;
};
// The five targets of the conversion mode, in writing order.
std::span<const ConverterTarget> converter_outputs();

// Starts the run's part of "qel_dwg.log" in the folder: a log past 65,536
// bytes is deleted, so that it does not grow without end. This is done once,
// before the run's first line, never between two lines of one run: a run's
// lines are always complete in the log. Every failure is ignored.
void start_log(const std::string& temp_folder);

// Appends one line to "qel_dwg.log" in the folder. Every failure is ignored.
void append_log(const std::string& temp_folder, std::string_view message);

// A note of the library as one log line: line breaks and other control
// characters become blanks, and a text longer than `kLoggedNoteBytes` is cut
// (at a character boundary) and marked with "...".
inline constexpr std::size_t kLoggedNoteBytes = 500;
std::string loggable_note(std::string_view message);

// The indented log lines of a document's notifications, one per entry, and
// a last one with the count of those that the list did not keep.
std::vector<std::string> note_lines(const tessark::NotificationList& notes);

// The "done" line that closes the log of a conversion run: which of the five
// targets were written (by file name), what was read and what was lost.
struct ConversionSummary {
    std::string input;
    std::vector<std::string_view> written;  // file names of `converter_outputs`, in order
    // Per target written, in order: the version and the entities its file holds.
    std::vector<std::pair<tessark::DwgVersion, std::uint64_t>> entities;
    std::uint64_t read_notes = 0;
    std::uint64_t read_errors = 0;
    // Per target tried, in order: the version and its records not written.
    std::vector<std::pair<tessark::DwgVersion, std::uint64_t>> not_written;
    std::string lost;     // why most of the drawing was lost; empty when it was not
    std::string stopped;  // why the run ended early; empty when it ran to its end
};
std::string summary_line(const ConversionSummary& summary);

// The lead of the "done" line for an input, up to the count of targets:
// "done <input>: wrote ".
std::string summary_lead(std::string_view input);

// Why a read drawing lost most of what its file held, from the reader's
// counts; empty when it did not: the object map was not read, or fewer
// records were read than were skipped.
std::string lost_most(const tessark::ReadReport& report);
// The same for what was written: also when an output holds fewer than half
// of the entities that the file lists (its object map's entity records, its
// blocks' entity lists) or of the records of its object map.
std::string lost_most(const tessark::ReadReport& report,
                      const std::vector<std::pair<tessark::DwgVersion, tessark::WriteReport>>& outputs);

// The DXF reader's capacity hint: file length / 300, at least 16.
std::uint64_t dxf_capacity_hint(std::uint64_t file_length);

// What the first bytes of a DXF file say about its form.
struct DxfProbe {
    bool binary = false;
    bool one_byte_group_codes = false;
    std::size_t data_offset = 0;  // where the first group pair starts
};
// Examines the start of a DXF file: binary when its first 18 bytes are
// "AutoCAD Binary DXF" (then the 22-byte sentinel must be complete and exact).
tessark::Result<DxfProbe> probe_dxf(std::span<const std::uint8_t> head);

// How many of the conversion's targets are written at the same time for a
// drawing of `records` records: one per worker, at most `targets`, and no
// more than the writers' memory budget holds at an estimated
// `kWriteBytesPerRecord` per record and target (section bytes, their
// compressed form, the object map); always at least one. The budget grows
// with the drawing, `kWriteBudgetPerRecord` a record: about what the build
// of a drawing of mixed kinds holds beside the document at its peak (330
// bytes a record at 10^6 records) and gives back before the writes, so that
// the writes of a large drawing take little more memory than its build took
// (its document stays while they run). It is never below
// `kSmallestWriteBudget`, so a small drawing writes all targets at once, nor
// above `kLargestWriteBudget`.
inline constexpr std::uint64_t kWriteBytesPerRecord = 100;
inline constexpr std::uint64_t kWriteBudgetPerRecord = 300;
inline constexpr std::uint64_t kSmallestWriteBudget = 64ull << 20;
inline constexpr std::uint64_t kLargestWriteBudget = 512ull << 20;
std::size_t concurrent_targets(std::uint64_t records, std::size_t targets, std::size_t workers);
// A drawing read in less time than this (milliseconds) has its targets
// written one after the other. Writing a target takes about as long as the
// read, so above a few milliseconds the threads save far more than they
// cost: every fixture drawing (reads of 4 to 23 ms) converts 10 to 45 %
// faster with its targets side by side than one after the other.
inline constexpr double kSerialWriteReadMs = 2;

// The number of entities other than block-begin and block-end records.
std::uint64_t count_entities(const tessark::Document& document);

// A DWG drawing as the reader gave it, with the reader's counts.
struct ReadDrawing {
    tessark::Document document;
    tessark::ReadReport report;
};

// The library calls the program makes; tests put their own in place.
struct ConverterServices {
    // Opens the DWG file at the path and reads it; the report gives the
    // reader's counts.
    std::function<tessark::Result<ReadDrawing>(const std::string& path)> read_dwg;
    // Reads an examined DXF file: the probe tells its form, the hint how
    // many entities to reserve room for.
    std::function<tessark::Result<tessark::Document>(const std::string& path, const DxfProbe& probe,
                                                     std::uint64_t capacity_hint)>
        read_dxf;
    // Writes the document as a file of the version to the path; nothing
    // stays under the path when the write fails. The conversion mode calls
    // it for its targets at the same time, from several threads: it must
    // only read the document. `shared` (or null) holds what the writes of
    // the one document share, worked out once before them.
    // `report` (or null) is told what the written file holds.
    std::function<tessark::Status(const std::string& path, const tessark::Document& document,
                                  tessark::DwgVersion version, const tessark::SharedWriteWork* shared,
                                  tessark::WriteReport* report)>
        write_dwg;
    // Set by the program, whose process ends with the run: what the run read
    // is then left for the end of the process to release at once, rather
    // than freed record by record (a fifth of a second for a million).
    bool process_ends_after_run = false;
};

// The library's own readers and writer.
ConverterServices default_services();

// Runs the program over the user arguments (the program name excluded) with
// the given temporary folder and returns the exit code: 0 done, 1 check
// failed, 2 too few arguments, 3 input not opened or read (or memory ran out,
// in any mode), 4 nothing written.
int converter_main(const std::vector<std::string>& user_args, const std::string& temp_folder,
                   const ConverterServices& services);
int converter_main(const std::vector<std::string>& user_args, const std::string& temp_folder);

}  // namespace qel_dwg
