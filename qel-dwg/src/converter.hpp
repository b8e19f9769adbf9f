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

namespace qel_dwg {

enum class Mode { TooFewArguments, Check, ToDwg, Convert };

struct Invocation {
    Mode mode = Mode::TooFewArguments;
    std::string input;
    std::string output;  // output DWG (DXF mode) or output folder (conversion mode)
};

// Picks the mode from the user arguments (the program name excluded).
Invocation select_mode(const std::vector<std::string>& user_args);

struct ConverterTarget {
    std::string_view file_name;
    tessark::DwgVersion version;
};
// The five targets of the conversion mode, in writing order.
std::span<const ConverterTarget> converter_outputs();

// Appends one line to "qel_dwg.log" in the folder; a log past 65,536 bytes is
// deleted first. Every failure is ignored.
void append_log(const std::string& temp_folder, std::string_view message);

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

// The number of entities other than block-begin and block-end records.
std::uint64_t count_entities(const tessark::Document& document);

// The library calls the program makes; tests put their own in place.
struct ConverterServices {
    // Opens the DWG file at the path and reads it.
    std::function<tessark::Result<tessark::Document>(const std::string& path)> read_dwg;
    // Reads an examined DXF file: the probe tells its form, the hint how
    // many entities to reserve room for.
    std::function<tessark::Result<tessark::Document>(const std::string& path, const DxfProbe& probe,
                                                     std::uint64_t capacity_hint)>
        read_dxf;
    // Writes the document in its version to the path; nothing stays under
    // the path when the write fails.
    std::function<tessark::Status(const std::string& path, const tessark::Document& document)> write_dwg;
};

// The library's own readers and writer.
ConverterServices default_services();

// Runs the program over the user arguments (the program name excluded) with
// the given temporary folder and returns the exit code: 0 done, 1 check
// failed, 2 too few arguments, 3 input not opened or read, 4 nothing written.
int converter_main(const std::vector<std::string>& user_args, const std::string& temp_folder,
                   const ConverterServices& services);
int converter_main(const std::vector<std::string>& user_args, const std::string& temp_folder);

}  // namespace qel_dwg
