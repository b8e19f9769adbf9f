// Writing of the object map ("AcDb:Handles").
#include "io/dwg/dwg_stream_writers/handle_writer.hpp"

#include <algorithm>

#include "io/dwg/container/crc.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

namespace tessark {


void close_handle_map_section(std::vector<std::uint8_t>& buffer, std::size_t block_start) {
    const std::size_t size = buffer.size() - block_start;
    buffer[block_start] = static_cast<std::uint8_t>(size >> 8);
    buffer[block_start + 1] = static_cast<std::uint8_t>(size);
    const std::uint16_t crc =
        crc16(kCrc16Seed, std::span<const std::uint8_t>(buffer.data() + block_start, size));
    buffer.push_back(static_cast<std::uint8_t>(crc >> 8));
    buffer.push_back(static_cast<std::uint8_t>(crc));
}

std::vector<std::uint8_t> build_handle_map_section(std::span<const ObjectMapEntry> entries, std::uint32_t base) {
    std::vector<ObjectMapEntry> sorted(entries.begin(), entries.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ObjectMapEntry& a, const ObjectMapEntry& b) { return a.handle < b.handle; });
    std::vector<std::uint8_t> out;
    out.reserve(64 + 4 * sorted.size());
    out.push_back(0);
    out.push_back(0);
    std::size_t block_start = 0;
    Handle previous_handle = 0;
    std::uint32_t previous_offset = 0;
    std::vector<std::uint8_t> entry;
    for (const auto& e : sorted) {
        const auto value = static_cast<std::uint32_t>(e.offset + base);
        const auto encode = [&] {
            entry.clear();
            write_modular_char(entry, e.handle - previous_handle);
            // The delta of two 32-bit offsets, taken as a signed 32-bit value.
            write_signed_modular_char(entry, static_cast<std::int32_t>(value - previous_offset));
        };
        encode();
        if (out.size() - block_start + entry.size() > kHandleMapMaxBlock) {
            close_handle_map_section(out, block_start);
            block_start = out.size();
            out.insert(out.end(), {0, 0});
            previous_handle = 0;
            previous_offset = 0;
            encode();
        }
        out.insert(out.end(), entry.begin(), entry.end());
        previous_handle = e.handle;
        previous_offset = value;
    }
    close_handle_map_section(out, block_start);
    block_start = out.size();
    out.insert(out.end(), {0, 0});
    close_handle_map_section(out, block_start);
    return out;
}

}  // namespace tessark
