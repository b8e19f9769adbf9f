#pragma once
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "io/byte_io.hpp"
#include "document/header_variables.hpp"
#include "document/summary_info.hpp"
#include "document/version.hpp"

namespace tessark {

// Byte runs for the byte-level sections the writer builds; numbers go
// through the shared little-endian writers.
// Grows the buffer and copies, rather than a range insert, which g++ 12
// misreads at -O2 as a write past an empty buffer.
inline void append_bytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    const std::size_t at = out.size();
    out.resize(at + bytes.size());
    std::memcpy(out.data() + at, bytes.data(), bytes.size());
}
inline void append_fill(std::vector<std::uint8_t>& out, std::size_t count, std::uint8_t value) {
    out.insert(out.end(), count, value);
}

// A text as a 16-bit count (code units + 1), its UTF-16LE units and a zero unit.
void write_counted_utf16(std::vector<std::uint8_t>& out, std::string_view utf8);

// "AcDb:SummaryInfo": eight texts (a 16-bit count of characters with the
// closing NUL, bytes in the drawing's code page before AC1021, UTF-16 units
// from AC1021), 24 bytes of times, the custom properties (16-bit count, then
// name and value texts) and two 32-bit values. Without properties of a
// drawing: eight empty texts, 58 bytes before AC1021, 66 from AC1021.
std::vector<std::uint8_t> build_summary_info_section(DwgVersion version, const std::optional<SummaryInfo>& info,
                                                     Encoding encoding);
// Reads the section; none when it is cut short or a count runs past it.
std::optional<SummaryInfo> read_summary_info_section(std::span<const std::uint8_t> bytes, DwgVersion version,
                                                     Encoding encoding);

// "AcDb:AppInfo": the writing program's name, version and description.
std::vector<std::uint8_t> build_app_info_section(DwgVersion version);

// "AcDb:AuxHeader" (123 bytes; 129 for AC1032) from the header prepared for
// writing: version numbers, creation and update dates, handle seed.
std::vector<std::uint8_t> build_aux_header_section(DwgVersion version, const HeaderVariables& header);

// The fixed small sections.
std::vector<std::uint8_t> build_rev_history_section();
std::vector<std::uint8_t> build_obj_free_space_section(std::uint64_t object_count);
// "AcDb:Template": an empty description and the drawing's measurement system
// (RS MEASUREMENT: 0 English, 1 metric), as real files of the version hold
// it: before AC1021 the description is RS 0; from AC1021 it is RS 1 and one
// UTF-16 terminator, so the section is 6 bytes.
std::vector<std::uint8_t> build_template_section(std::int16_t measurement, DwgVersion version);
// The measurement system of a template section: RS description length, the
// description (bytes before AC1021, UTF-16 units from AC1021), RS value. None
// when the section is too short for what it claims or the value is neither
// 0 nor 1.
std::optional<std::int16_t> read_template_measurement(std::span<const std::uint8_t> bytes, DwgVersion version);
std::vector<std::uint8_t> build_file_dep_list_section();

}  // namespace tessark
