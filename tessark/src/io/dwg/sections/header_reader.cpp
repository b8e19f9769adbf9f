/*
 * Turns the bytes of a header section into a HeaderVariables record, and checks the CRC and end
 * sentinel as a separate step. The layout is a 16-byte start sentinel, a 4-byte size, a second
 * 4-byte word where has_high_size_word says so, the data, a 2-byte CRC and a 16-byte end sentinel.
 * read_header_section checks the start sentinel and the size, copies the data, sets up the bit
 * readers and leaves the order of the variables to read_header_variables. It does not call
 * check_sized_section_frame, so a caller that wants the CRC checked has to call both.
 */
#include "io/dwg/sections/header_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "io/byte_io.hpp"
#include "io/dwg/container/crc.hpp"
#include "io/dwg/container/file_header_ac18.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/sections/header_variable_order.hpp"

namespace tessark {

bool has_high_size_word(DwgVersion version, std::uint8_t maintenance_version) {
    return version == DwgVersion::AC1032 ||
           ((version == DwgVersion::AC1024 || version == DwgVersion::AC1027) && maintenance_version > 3);
}

Status check_sized_section_frame(std::span<const std::uint8_t> bytes, DwgVersion version,
                                 std::uint8_t maintenance_version, std::span<const std::uint8_t, 16> end_sentinel) {
    // 20 bytes cover the sentinel and the first size word, which is what the load at byte 16
    // needs.
    if (bytes.size() < 20) return fail(CadError::parse("section too short for its frame"));
    const std::uint64_t size = load_u32_le(bytes.data() + 16);
    const std::size_t start = has_high_size_word(version, maintenance_version) ? 24 : 20;
    // The order of the two tests matters: the first proves that start + size lies inside the
    // section before the second adds them. The 18 bytes are the CRC (2) and the end sentinel (16).
    if (!le::fits(bytes.size(), start, size) || !le::fits(bytes.size(), start + size, 18))
        return fail(CadError::parse("section too short for its CRC and end sentinel"));
    const auto data_end = static_cast<std::size_t>(start + size);
    const std::uint16_t computed = crc16(kCrc16Seed, bytes.subspan(16, data_end - 16));
    const std::uint16_t stored = le::u16(bytes, data_end);
    if (computed != stored) return fail(CadError::checksum_mismatch(stored, computed));
    if (!std::equal(end_sentinel.begin(), end_sentinel.end(), bytes.begin() + static_cast<std::ptrdiff_t>(data_end + 2)))
        return fail(CadError::invalid_sentinel("end sentinel mismatch"));
    return {};
}

Result<HeaderVariables> read_header_section(std::span<const std::uint8_t> bytes, DwgVersion version,
                                            std::uint8_t maintenance_version, Encoding encoding) {
    // At least 36 bytes from here on, so the subtraction of start (20 or 24) further down cannot
    // wrap around.
    if (bytes.size() <= 35) return fail(CadError::parse("Header section too short"));
    if (std::memcmp(bytes.data(), kHeaderStartSentinel, 16) != 0)
        return fail(CadError::invalid_sentinel("Header section start sentinel mismatch"));
    if (version == DwgVersion::Unknown) return fail(CadError::unsupported_version("Unknown"));
    const auto size = static_cast<std::int32_t>(load_u32_le(bytes.data() + 16));
    const std::size_t start = has_high_size_word(version, maintenance_version) ? 24 : 20;
    // The data must lie within the section; a negative or overlong size is damage.
    if (size < 0 || static_cast<std::uint64_t>(size) > bytes.size() - start)
        return fail(CadError::parse(fmt::format("Header section size {} does not fit the {}-byte section", size,
                                                bytes.size())));
    // The copy holds the data alone, so bit positions count from the byte after the size words and
    // the readers' length excludes the CRC and end sentinel.
    SharedBytes data = share_bytes(
        std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(start + static_cast<std::size_t>(size))));
    const std::size_t length = data->size();

    HeaderStreamReader reader;
    reader.data = new_bit_reader(data, length, version, encoding);
    if (version >= DwgVersion::AC1021) {
        reader.merged = true;
        // This read also moves the data reader past the 32-bit value, to where the variables
        // begin.
        const std::uint32_t end_bits = reader.data.read_raw_long();
        const std::uint64_t data_bits = static_cast<std::uint64_t>(length) * 8;
        // The string part must end inside the data, after the 32-bit value
        // itself; otherwise the section has no string stream and every text
        // reads as empty, and handles read from the end (zeros).
        BitReader strings = new_bit_reader(data, length, version, encoding);
        std::int64_t string_start = -1;
        if (end_bits > 32 && end_bits <= data_bits) {
            strings.locate_string_stream(static_cast<std::int64_t>(end_bits) - 1);
            string_start = strings.string_bit_pos();
        }
        reader.data.set_string_bit_pos(string_start >= 0 ? string_start : static_cast<std::int64_t>(data_bits));
        reader.handles = new_bit_reader(data, length, version, encoding);
        // With 100 bytes of data (800 bits) and end_bits 700, the string search starts at bit 699
        // and handles at bit 700. With end_bits 900 handles start at bit 800, the end.
        reader.handles.set_position(end_bits <= data_bits ? end_bits : data_bits);
    }
    HeaderVariables header = default_header_variables();
    read_header_variables(reader, version, header);
    return header;
}

}  // namespace tessark
