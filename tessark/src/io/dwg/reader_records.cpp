/*
 * Gives the DWG readers bounds-checked reads at absolute offsets, and progress reports. The
 * DwgReader overload checks for an open file and hands over to the stream overload, which asks
 * file_length for the limit before it allocates.
 */
#include "io/dwg/reader_records.hpp"

#include <fmt/format.h>

#include <limits>

namespace tessark {

// Three things can be missing: the optional's value, the shared pointer's target and the function
// inside it. Calling an empty std::function would throw.
void report_progress(const DwgReader& reader, std::uint16_t thousandths) {
    if (reader.progress && *reader.progress && **reader.progress) (**reader.progress)(thousandths);
}

Result<std::vector<std::uint8_t>> read_exact_at(std::istream& file, std::uint64_t offset, std::size_t count) {
    file.clear();
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::streamoff>::max()))
        return fail(CadError::io(fmt::format("seek to offset {} failed", offset)));
    file.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    if (!file) {
        file.clear();
        return fail(CadError::io(fmt::format("seek to offset {} failed", offset)));
    }
    // The length is checked against the file before the buffer is sized, so a
    // damaged count cannot cause a huge allocation.
    auto length = file_length(file);
    if (!length) return fail(length.error());
    // The offset is tested first so that the subtraction cannot wrap. In a 100-byte file, 20 bytes
    // at offset 90 fail because only 10 remain; 0 bytes at offset 100 succeed.
    if (offset > *length || count > *length - offset) {
        return fail(CadError::io(fmt::format("short read: {} bytes at offset {} of a {}-byte file", count, offset,
                                             *length)));
    }
    file.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    std::vector<std::uint8_t> bytes(count);
    if (count > 0) file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    if (!file || static_cast<std::size_t>(file.gcount()) != count) {
        file.clear();
        return fail(CadError::io(fmt::format("short read: {} bytes at offset {}", count, offset)));
    }
    return bytes;
}

Result<std::vector<std::uint8_t>> read_exact_at(DwgReader& reader, std::uint64_t offset, std::size_t count) {
    if (reader.file == nullptr) return fail(CadError::io("no file is open"));
    return read_exact_at(*reader.file, offset, count);
}

// Measures by seeking to the end, then returns to the earlier position if that was known.
Result<std::uint64_t> file_length(std::istream& file) {
    file.clear();
    const auto here = file.tellg();
    file.seekg(0, std::ios::end);
    const auto end = file.tellg();
    if (!file || end < 0) {
        file.clear();
        return fail(CadError::io("cannot determine the file length"));
    }
    if (here >= 0) file.seekg(here, std::ios::beg);
    return static_cast<std::uint64_t>(end);
}

}  // namespace tessark
