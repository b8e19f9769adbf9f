// The converter program's modes: check, DXF to DWG, and conversion into the
// five older versions.
#include <fstream>
#include <filesystem>
#include <system_error>

#include "converter.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_stream_writers/objects_section_writer.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "platform/files.hpp"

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

Result<Document> read_dwg_file(const std::string& path) {
    auto in = open_input(path);
    if (!in) return tessark::fail(in.error());
    tessark::DwgReader reader;
    reader.file = &*in;
    auto read = tessark::read_dwg(reader);
    if (!read) return tessark::fail(read.error());
    return std::move(read->document);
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

int run_check(const Invocation& inv, const std::string& temp_folder, const ConverterServices& services) {
    std::string line;
    int code = 0;
    auto doc = services.read_dwg(inv.input);
    if (doc) {
        line = "check " + inv.input + ": version=" + std::string(tessark::display_dwg_version(doc->version)) +
               " entities=" + std::to_string(count_entities(*doc));
    } else {
        line = "check " + inv.input + ": ERR " + doc.error().to_string();
        code = 1;
    }
    append_log(temp_folder, line);
    write_check_file(temp_folder, line);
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

int run_to_dwg(const Invocation& inv, const std::string& temp_folder, const ConverterServices& services) {
    std::uint64_t hint = 16;
    auto probe = examine_dxf(inv.input, hint);
    Result<Document> doc = probe ? services.read_dxf(inv.input, *probe, hint) : tessark::fail(probe.error());
    if (!doc) {
        append_log(temp_folder, "to-dwg read " + inv.input + " ERR " + doc.error().to_string());
        return 3;
    }
    doc->version = DwgVersion::AC1021;
    if (auto st = services.write_dwg(inv.output, *doc); !st) {
        append_log(temp_folder, "to-dwg write " + inv.output + " ERR " + st.error().to_string());
        return 4;
    }
    append_log(temp_folder,
               "to-dwg wrote " + inv.output + " (" + std::to_string(count_entities(*doc)) + " entities)");
    (void)tessark::report_records_not_written(doc->notifications, tessark::count_records_not_written(*doc),
                                              doc->version);
    return 0;
}

int run_convert(const Invocation& inv, const std::string& temp_folder, const ConverterServices& services) {
    auto doc = services.read_dwg(inv.input);
    if (!doc) {
        append_log(temp_folder, "read " + inv.input + " ERR " + doc.error().to_string());
        return 3;
    }
    // Conditions of the drawing that the writer works around are notes of
    // the run, as the records left out are.
    for (const std::string& line : tessark::report_block_entity_notes(doc->notifications, *doc))
        append_log(temp_folder, "  " + line);
    bool any_written = false;
    for (const ConverterTarget& target : converter_outputs()) {
        const std::string path = platform::join_path(inv.output, target.file_name);
        const std::string version(tessark::display_dwg_version(target.version));
        (void)platform::remove_file(path);
        doc->version = target.version;
        if (auto st = services.write_dwg(path, *doc); !st) {
            append_log(temp_folder, "write " + path + " " + version + " ERR " + st.error().to_string());
            continue;
        }
        const std::uint64_t size = platform::file_size(path).value_or(0);
        any_written = true;
        append_log(temp_folder, "wrote " + path + " " + version + " (" + std::to_string(size) + " bytes)");
        // Records the target cannot take are left out of the file: they are
        // counted by kind in the notifications and in the log, never dropped
        // silently.
        for (const std::string& line : tessark::report_records_not_written(
                 doc->notifications, tessark::count_records_not_written(*doc), target.version))
            append_log(temp_folder, "  " + line);
    }
    return any_written ? 0 : 4;
}

}  // namespace

std::uint64_t count_entities(const Document& document) { return tessark::count_drawn_entities(document); }

ConverterServices default_services() {
    ConverterServices s;
    s.read_dwg = read_dwg_file;
    s.read_dxf = read_dxf_file;
    s.write_dwg = [](const std::string& path, const Document& doc) { return tessark::write_dwg_file(path, doc); };
    return s;
}

int converter_main(const std::vector<std::string>& user_args, const std::string& temp_folder,
                   const ConverterServices& services) {
    const Invocation inv = select_mode(user_args);
    switch (inv.mode) {
        case Mode::TooFewArguments: return 2;
        case Mode::Check: return run_check(inv, temp_folder, services);
        case Mode::ToDwg: return run_to_dwg(inv, temp_folder, services);
        case Mode::Convert: return run_convert(inv, temp_folder, services);
    }
    return 2;
}

int converter_main(const std::vector<std::string>& user_args, const std::string& temp_folder) {
    return converter_main(user_args, temp_folder, default_services());
}

}  // namespace qel_dwg
