// Writing of the object map ("AcDb:Handles").
#include "io/dwg/dwg_stream_writers/handle_writer.hpp"

#include <algorithm>
#include <limits>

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

namespace {

// Handles of one drawing are nearly dense: while the largest is at most
// this many times the number of entries (plus a little), the entries are put
// in handle order through a table indexed by handle.
constexpr std::uint64_t kDenseHandleFactor = 4;
constexpr std::uint64_t kDenseHandleSlack = 4096;

// Calls `visit` with every entry in handle order. Returns false, having
// called nothing, where the handles are too sparse or one comes twice (the
// caller's stable sort then keeps the entries of one handle in their order).
template <class Visit>
bool visit_dense_by_handle(std::span<const ObjectMapEntry> entries, Visit visit) {
    if (entries.size() >= std::numeric_limits<std::uint32_t>::max()) return false;
    Handle largest = 0;
    for (const ObjectMapEntry& e : entries) largest = std::max(largest, e.handle);
    if (largest > kDenseHandleFactor * entries.size() + kDenseHandleSlack) return false;
    // Each handle's slot holds its entry's position plus one; 0 is free.
    std::vector<std::uint32_t> slot(static_cast<std::size_t>(largest) + 1, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint32_t& s = slot[static_cast<std::size_t>(entries[i].handle)];
        if (s != 0) return false;
        s = static_cast<std::uint32_t>(i + 1);
    }
    for (const std::uint32_t s : slot)
        if (s != 0) visit(entries[s - 1]);
    return true;
}

}  // namespace

std::vector<std::uint8_t> build_handle_map_section(std::span<const ObjectMapEntry> entries, std::uint32_t base) {
    std::vector<std::uint8_t> out;
    out.reserve(64 + 4 * entries.size());
    out.push_back(0);
    out.push_back(0);
    std::size_t block_start = 0;
    Handle previous_handle = 0;
    std::uint32_t previous_offset = 0;
    const auto add = [&](const ObjectMapEntry& e) {
        const auto value = static_cast<std::uint32_t>(e.offset + base);
        std::uint8_t entry[2 * kMaxModularCharBytes];
        std::size_t length = 0;
        const auto encode = [&] {
            length = put_modular_char(entry, e.handle - previous_handle);
            // The delta of two 32-bit offsets, taken as a signed 32-bit value.
            length += put_signed_modular_char(entry + length, static_cast<std::int32_t>(value - previous_offset));
        };
        encode();
        if (out.size() - block_start + length > kHandleMapMaxBlock) {
            close_handle_map_section(out, block_start);
            block_start = out.size();
            out.insert(out.end(), {0, 0});
            previous_handle = 0;
            previous_offset = 0;
            encode();
        }
        out.insert(out.end(), entry, entry + length);
        previous_handle = e.handle;
        previous_offset = value;
    };
    if (!visit_dense_by_handle(entries, add)) {
        std::vector<ObjectMapEntry> sorted(entries.begin(), entries.end());
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const ObjectMapEntry& a, const ObjectMapEntry& b) { return a.handle < b.handle; });
        for (const ObjectMapEntry& e : sorted) add(e);
    }
    close_handle_map_section(out, block_start);
    block_start = out.size();
    out.insert(out.end(), {0, 0});
    close_handle_map_section(out, block_start);
    return out;
}

}  // namespace tessark
