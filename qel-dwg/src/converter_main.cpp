// The converter program's modes: check, DXF to DWG, and conversion into the
// five older versions.
#include <atomic>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <filesystem>
#include <system_error>
#include <vector>

#include "converter.hpp"
#include "io/dwg/dwg_document_read.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dwg/sections/objects_section_writer.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/kept_buffers.hpp"
#include "io/workers.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"
#include "platform/thread_pool.hpp"

namespace qel_dwg {

using tessark::CadError;
using tessark::Document;
using tessark::DwgVersion;
using tessark::Result;

namespace {

std::filesystem::path native_path(const std::string& utf8) {
    return std::filesystem::path(reinterpret_cast<const char8_t*>(utf8.c_str()));
}

CadError io_error_from_errno(int code) { return CadError::io(std::generic_category().message(code ? code : ENOENT)); }

Result<std::ifstream> open_input(const std::string& path) {
    errno = 0;
    std::ifstream in(native_path(path), std::ios::binary);
    if (!in.is_open()) {
        // A folder opens on some platforms; it is no input file either way.
        return tessark::fail(io_error_from_errno(errno));
    }
    std::error_code ec;
    if (std::filesystem::is_directory(native_path(path), ec)) return tessark::fail(io_error_from_errno(EISDIR));
    return in;
}

Result<ReadDrawing> read_dwg_file(const std::string& path) {
    auto in = open_input(path);
    if (!in) return tessark::fail(in.error());
    tessark::DwgReader reader;
    reader.file = &*in;
    auto read = tessark::read_dwg_document(reader);
    if (!read) return tessark::fail(read.error());
    return ReadDrawing{std::move(read->document), std::move(read->report)};
}

Result<Document> read_dxf_file(const std::string& path, const DxfProbe& probe, std::uint64_t capacity_hint) {
    auto in = open_input(path);
    if (!in) return tessark::fail(in.error());
    tessark::DxfReadOptions options;
    options.reader = tessark::make_pair_reader(std::make_unique<std::ifstream>(std::move(*in)),
                                               {probe.binary, probe.one_byte_group_codes});
    options.capacity_hint = capacity_hint;
    return tessark::read_dxf_document(std::move(options));
}

// Writes the check line as the whole check file; failures are ignored.
void write_check_file(const std::string& temp_folder, const std::string& line) {
    if (temp_folder.empty()) return;
    const std::string path = platform::join_path(temp_folder, "qel_dwg_check.txt");
    (void)platform::write_file(path, std::span<const std::uint8_t>(
                                         reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
}

// What a run has done so far: the line that a failure thrown out of the
// library (memory exhausted, most of all) ends with, and for a conversion
// what goes into its summary.
struct RunState {
    std::string failure_lead;       // the line without the failure's text
    std::string check_file_lead;    // check mode: the check file gets the line too
    std::string partial_output;     // an output being written: its partial file goes when the write is cut off
    std::optional<ConversionSummary> summary;  // conversion mode
};

std::uint64_t count_notes(const tessark::NotificationList& notes) { return notes.entries.size() + notes.dropped; }

std::uint64_t count_errors(const tessark::NotificationList& notes) {
    std::uint64_t errors = notes.dropped_errors;
    for (const tessark::Notification& n : notes.entries) errors += n.kind == tessark::NotificationKind::Error;
    return errors;
}

void log_notes(const std::string& temp_folder, const tessark::NotificationList& notes) {
    for (const std::string& line : note_lines(notes)) append_log(temp_folder, line);
}

// What a run read, kept until the process ends where the run is the
// process's last work: the holder is reachable from a static, never freed.
template <class T>
void leave_to_process_end(const ConverterServices& services, T& value) {
    if (!services.process_ends_after_run) return;
    static auto* kept = new std::vector<std::shared_ptr<void>>();
    kept->push_back(std::make_shared<T>(std::move(value)));
}

int run_check(const Invocation& inv, const std::string& temp_folder, const ConverterServices& services,
              RunState& state) {
    std::string line;
    int code = 0;
    state.failure_lead = "check " + inv.input + ": ERR ";
    state.check_file_lead = state.failure_lead;
    auto read = services.read_dwg(inv.input);
    if (read) {
        log_notes(temp_folder, read->document.notifications);
        line = "check " + inv.input + ": version=" + std::string(tessark::display_dwg_version(read->document.version)) +
               " entities=" + std::to_string(count_entities(read->document));
    } else {
        line = "check " + inv.input + ": ERR " + read.error().to_string();
        code = 1;
    }
    append_log(temp_folder, line);
    write_check_file(temp_folder, line);
    leave_to_process_end(services, read);
    return code;
}

// Reads the first bytes of the DXF input, enough to tell its form.
Result<DxfProbe> examine_dxf(const std::string& path, std::uint64_t& capacity_hint) {
    auto in = open_input(path);
    if (!in) return tessark::fail(in.error());
    in->seekg(0, std::ios::end);
    const std::streamoff length = in->tellg();
    capacity_hint = dxf_capacity_hint(length > 0 ? static_cast<std::uint64_t>(length) : 0);
    in->clear();
    in->seekg(0, std::ios::beg);
    if (!*in) return tessark::fail(CadError::io("cannot seek to the start of the input"));
    std::uint8_t head[24] = {};
    in->read(reinterpret_cast<char*>(head), sizeof head);
    const auto got = static_cast<std::size_t>(in->gcount());
    if (in->bad()) return tessark::fail(CadError::io("cannot read the input"));
    return probe_dxf(std::span<const std::uint8_t>(head, got));
}

int run_to_dwg(const Invocation& inv, const std::string& temp_folder, const ConverterServices& services,
               RunState& state) {
    state.failure_lead = "to-dwg read " + inv.input + " ERR ";
    std::uint64_t hint = 16;
    auto probe = examine_dxf(inv.input, hint);
    Result<Document> doc = probe ? services.read_dxf(inv.input, *probe, hint) : tessark::fail(probe.error());
    if (!doc) {
        append_log(temp_folder, "to-dwg read " + inv.input + " ERR " + doc.error().to_string());
        return 3;
    }
    log_notes(temp_folder, doc->notifications);
    const std::uint64_t notes = count_notes(doc->notifications);
    const std::uint64_t errors = count_errors(doc->notifications);
    doc->version = DwgVersion::AC1021;
    state.failure_lead = "to-dwg write " + inv.output + " ERR ";
    state.partial_output = inv.output;
    if (auto st = services.write_dwg(inv.output, *doc, doc->version, nullptr, nullptr); !st) {
        append_log(temp_folder, "to-dwg write " + inv.output + " ERR " + st.error().to_string());
        return 4;
    }
    state.partial_output.clear();
    const std::uint64_t entities = count_entities(*doc);
    append_log(temp_folder, "to-dwg wrote " + inv.output + " (" + std::to_string(entities) + " entities)");
    // Records that the DWG cannot take are left out of it: each kind is
    // named and counted, as in the conversion mode.
    std::uint64_t lost = 0;
    const auto counts = tessark::count_records_not_written(*doc);
    for (const auto& [kind, n] : counts) lost += n;
    for (const std::string& line : tessark::report_records_not_written(doc->notifications, counts, doc->version))
        append_log(temp_folder, "  " + line);
    append_log(temp_folder, "to-dwg done " + inv.output + ": " + std::to_string(entities) + " entities; " +
                                std::to_string(notes) + " read notes (" + std::to_string(errors) + " errors); " +
                                std::to_string(lost) + " records not written");
    leave_to_process_end(services, doc);
    return 0;
}

int run_convert(const Invocation& inv, const std::string& temp_folder, const ConverterServices& services,
                RunState& state) {
    state.failure_lead = "read " + inv.input + " ERR ";
    const double read_started_ms = platform::monotonic_ms();
    auto read = services.read_dwg(inv.input);
    const double read_ms = platform::monotonic_ms() - read_started_ms;
    if (!read) {
        append_log(temp_folder, "read " + inv.input + " ERR " + read.error().to_string());
        return 3;
    }
    // The read's section bytes and tables are gone: their memory goes back
    // to the system before the writes take theirs.
    platform::return_free_memory_to_system();
    Document& doc = read->document;
    // Conditions of the drawing that the writer works around are notes of
    // the run, logged with the read notes.
    (void)tessark::report_block_entity_notes(doc.notifications, doc);
    log_notes(temp_folder, doc.notifications);
    ConversionSummary& summary = state.summary.emplace();
    summary.input = inv.input;
    summary.read_notes = count_notes(doc.notifications);
    summary.read_errors = count_errors(doc.notifications);
    summary.lost = lost_most(read->report);
    // The five targets are written at the same time, each by its own writer
    // on the worker pool: writing only reads the document. What each write
    // gives is then logged and noted in target order, as if they had been
    // written one after the other.
    const std::span<const ConverterTarget> targets = converter_outputs();
    for (const ConverterTarget& target : targets)
        (void)platform::remove_file(platform::join_path(inv.output, target.file_name));
    struct TargetResult {
        std::map<std::string, std::size_t> not_written;
        tessark::Status status;
        tessark::WriteReport written;  // what the file holds
        std::exception_ptr failure;  // what cut the write off (memory exhausted, say)
    };
    std::vector<TargetResult> results(targets.size());
    // Each lane writes the next target not yet taken; the lanes are as many
    // as the workers and the memory budget allow.
    // A drawing read this quickly is written as quickly: threads would cost
    // it more than they save, so its targets follow one another. The choice
    // changes no byte and no log line.
    const std::size_t lanes =
        read_ms < kSerialWriteReadMs ? 1
                                     : concurrent_targets(doc.entities.size() + doc.objects.size(), targets.size(),
                                                          platform::worker_count());
    // What every target's write works out from the document alone, once.
    const tessark::SharedWriteWork shared = tessark::shared_write_work(doc);
    std::atomic<std::size_t> next_target{0};
    platform::parallel_for(lanes, [&](std::size_t) {
        for (std::size_t i = next_target++; i < targets.size(); i = next_target++) {
            TargetResult& r = results[i];
            try {
                const std::string path = platform::join_path(inv.output, targets[i].file_name);
                r.not_written = tessark::count_records_not_written(doc, targets[i].version, shared.writer_base.get());
                r.status = services.write_dwg(path, doc, targets[i].version, &shared, &r.written);
            } catch (...) {
                r.failure = std::current_exception();
            }
        }
        // No target is left to start: what the writes kept for a next one
        // goes.
        tessark::release_kept_buffers();
    });
    std::vector<std::pair<DwgVersion, tessark::WriteReport>> outputs;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const ConverterTarget& target = targets[i];
        TargetResult& r = results[i];
        const std::string path = platform::join_path(inv.output, target.file_name);
        const std::string version(tessark::display_dwg_version(target.version));
        if (r.failure) {
            // The run ends at the first target cut off: what the targets
            // after it wrote goes too, as if they had not been reached.
            for (std::size_t k = i + 1; k < targets.size(); ++k) {
                const std::string later = platform::join_path(inv.output, targets[k].file_name);
                (void)platform::remove_file(later);
                (void)platform::remove_file(later + ".part");
            }
            state.failure_lead = "write " + path + " " + version + " ERR ";
            state.partial_output = path;
            std::rethrow_exception(r.failure);
        }
        std::uint64_t lost = 0;
        for (const auto& [kind, n] : r.not_written) lost += n;
        summary.not_written.emplace_back(target.version, lost);
        if (!r.status) {
            append_log(temp_folder, "write " + path + " " + version + " ERR " + r.status.error().to_string());
            continue;
        }
        const std::uint64_t size = platform::file_size(path).value_or(0);
        summary.written.push_back(target.file_name);
        summary.entities.emplace_back(target.version, r.written.entities);
        outputs.emplace_back(target.version, r.written);
        append_log(temp_folder, "wrote " + path + " " + version + " (" + std::to_string(size) + " bytes)");
        // Records the target cannot take are left out of the file: they are
        // counted by kind in the notifications and in the log, never dropped
        // silently.
        for (const std::string& line : tessark::report_records_not_written(doc.notifications, r.not_written, target.version))
            append_log(temp_folder, "  " + line);
    }
    summary.lost = lost_most(read->report, outputs);
    append_log(temp_folder, summary_line(summary));
    leave_to_process_end(services, read);
    return summary.written.empty() ? 4 : 0;
}

// Ends a run that the library's failure cut off: the partial file of the
// output being written is removed, and the log gets the failure and, for a
// conversion, the summary of what was done. A further failure here ends the
// logging.
int end_cut_off_run(const std::string& temp_folder, RunState& state, std::string_view what) {
    try {
        // The writer renames its ".part" file to the output only when it is
        // complete: an earlier file under the output's name stays as it was.
        if (!state.partial_output.empty()) (void)platform::remove_file(state.partial_output + ".part");
        const std::string line = state.failure_lead + std::string(what);
        append_log(temp_folder, line);
        if (!state.check_file_lead.empty()) write_check_file(temp_folder, line);
        if (state.summary) {
            state.summary->stopped = std::string(what);
            append_log(temp_folder, summary_line(*state.summary));
        }
    } catch (...) {
    }
    return 3;
}

}  // namespace

std::uint64_t count_entities(const Document& document) { return tessark::count_drawn_entities(document); }

ConverterServices default_services() {
    ConverterServices s;
    s.read_dwg = read_dwg_file;
    s.read_dxf = read_dxf_file;
    s.write_dwg = [](const std::string& path, const Document& doc, DwgVersion version,
                     const tessark::SharedWriteWork* shared, tessark::WriteReport* report) {
        return tessark::write_dwg_file(path, doc, version, shared, report);
    };
    return s;
}

int converter_main(const std::vector<std::string>& user_args, const std::string& temp_folder,
                   const ConverterServices& services) {
    const Invocation inv = select_mode(user_args);
    if (inv.mode == Mode::TooFewArguments) return 2;
    // Before the library's first read: the pool is created then.
    if (inv.jobs != 0) tessark::set_worker_count(inv.jobs);
    start_log(temp_folder);
    // The library reports its failures as values; what it cannot catch
    // itself (memory exhausted, in the first place) ends the run here, with
    // a log line and exit 3, instead of ending the process without a word.
    RunState state;
    try {
        switch (inv.mode) {
            case Mode::TooFewArguments: return 2;
            case Mode::Check: return run_check(inv, temp_folder, services, state);
            case Mode::ToDwg: return run_to_dwg(inv, temp_folder, services, state);
            case Mode::Convert: return run_convert(inv, temp_folder, services, state);
        }
    } catch (const std::bad_alloc&) {
        return end_cut_off_run(temp_folder, state, "out of memory");
    } catch (const std::exception& e) {
        return end_cut_off_run(temp_folder, state, std::string("unexpected failure: ") + e.what());
    } catch (...) {
        return end_cut_off_run(temp_folder, state, "unexpected failure");
    }
    return 2;
}

int converter_main(const std::vector<std::string>& user_args, const std::string& temp_folder) {
    return converter_main(user_args, temp_folder, default_services());
}

}  // namespace qel_dwg
