#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/cad_error.hpp"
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

// Runs the program over the user arguments with the given temporary folder
// and returns the exit code.
int converter_main(const std::vector<std::string>& user_args, const std::string& temp_folder);

}  // namespace qel_dwg
