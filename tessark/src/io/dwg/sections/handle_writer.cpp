// Writing of the object map ("AcDb:Handles").
#include "io/dwg/sections/handle_writer.hpp"

#include <algorithm>
#include <limits>
#include <memory>

#include "io/dwg/container/crc.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

namespace tessark {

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

// Calls `visit` with every entry in handle order, the entries of one handle
// in their order. The entries' places are sorted rather than a copy of the
// entries: a quarter of the memory, and no buffer for a stable sort (the
// place breaks ties).
template <class Visit>
void visit_sorted_by_handle(std::span<const ObjectMapEntry> entries, Visit visit) {
    if (entries.size() >= std::numeric_limits<std::uint32_t>::max()) {
        std::vector<ObjectMapEntry> sorted(entries.begin(), entries.end());
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const ObjectMapEntry& a, const ObjectMapEntry& b) { return a.handle < b.handle; });
        for (const ObjectMapEntry& e : sorted) visit(e);
        return;
    }
    std::vector<std::uint32_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return entries[a].handle != entries[b].handle ? entries[a].handle < entries[b].handle : a < b;
    });
    for (const std::uint32_t i : order) visit(entries[i]);
}

}  // namespace

std::vector<std::uint8_t> build_handle_map_section(std::span<const ObjectMapEntry> entries, std::uint32_t base) {
    // The entries are encoded into a buffer of the largest size they can
    // take (its untouched part costs nothing), then copied out once: no
    // capacity check per byte.
    constexpr std::size_t kEntryBytes = 2 * kMaxModularCharBytes;
    constexpr std::size_t kBlockBytes = 4;  // a block's size and its CRC
    const std::size_t most = 2 * kBlockBytes + entries.size() * (kEntryBytes + kBlockBytes);
    const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[most]);
    std::uint8_t* const start = buffer.get();
    std::uint8_t* at = start;
    std::uint8_t* block = at;
    at += 2;
    Handle previous_handle = 0;
    std::uint32_t previous_offset = 0;
    // A block starts with its size (its own two bytes included, big-endian)
    // and ends with the CRC of the two and its entries.
    const auto close_block = [&] {
        const auto size = static_cast<std::size_t>(at - block);
        block[0] = static_cast<std::uint8_t>(size >> 8);
        block[1] = static_cast<std::uint8_t>(size);
        const std::uint16_t crc = crc16(kCrc16Seed, std::span<const std::uint8_t>(block, size));
        *at++ = static_cast<std::uint8_t>(crc >> 8);
        *at++ = static_cast<std::uint8_t>(crc);
    };
    const auto add = [&](const ObjectMapEntry& e) {
        const auto value = static_cast<std::uint32_t>(e.offset + base);
        const auto encode = [&] {
            std::size_t length = put_modular_char(at, e.handle - previous_handle);
            // The delta of two 32-bit offsets, taken as a signed 32-bit value.
            length += put_signed_modular_char(at + length, static_cast<std::int32_t>(value - previous_offset));
            return length;
        };
        std::size_t length = encode();
        if (static_cast<std::size_t>(at - block) + length > kHandleMapMaxBlock) {
            close_block();
            block = at;
            at += 2;
            previous_handle = 0;
            previous_offset = 0;
            length = encode();
        }
        at += length;
        previous_handle = e.handle;
        previous_offset = value;
    };
    if (!visit_dense_by_handle(entries, add)) visit_sorted_by_handle(entries, add);
    close_block();
    // The closing block holds no entry.
    block = at;
    at += 2;
    close_block();
    return std::vector<std::uint8_t>(start, at);
}

}  // namespace tessark
