// Command-line, log and DXF-probe helpers of the converter program.
#include <array>
#include <cstring>

#include "converter.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "platform/files.hpp"

namespace qel_dwg {

using tessark::CadError;
using tessark::DwgVersion;

Invocation select_mode(const std::vector<std::string>& user_args) {
    Invocation inv;
    if (user_args.size() < 2) return inv;
    if (user_args[0] == "--check") {
        inv.mode = Mode::Check;
        inv.input = user_args[1];
    } else if (user_args[0] == "--to-dwg" && user_args.size() >= 3) {
        inv.mode = Mode::ToDwg;
        inv.input = user_args[1];
        inv.output = user_args[2];
    } else {
        inv.mode = Mode::Convert;
        inv.input = user_args[0];
        inv.output = user_args[1];
    }
    return inv;
}

std::span<const ConverterTarget> converter_outputs() {
    static constexpr std::array<ConverterTarget, 5> targets = {{
        {"qel_r15.dwg", DwgVersion::AC1015},
        {"qel_r16.dwg", DwgVersion::AC1018},
        {"qel_r17.dwg", DwgVersion::AC1021},
        {"qel_r18.dwg", DwgVersion::AC1024},
        {"qel_r19.dwg", DwgVersion::AC1027},
    }};
    return targets;
}

void append_log(const std::string& temp_folder, std::string_view message) {
    if (temp_folder.empty()) return;
    const std::string path = platform::join_path(temp_folder, "qel_dwg.log");
    if (auto size = platform::file_size(path); size && *size > 65536) (void)platform::remove_file(path);
    std::string line(message);
    line += '\n';
    (void)platform::append_file(path, line);
}

std::uint64_t dxf_capacity_hint(std::uint64_t file_length) {
    const std::uint64_t hint = file_length / 300;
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

}  // namespace qel_dwg
