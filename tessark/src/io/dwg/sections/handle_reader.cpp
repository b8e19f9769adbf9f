#include "io/dwg/sections/handle_reader.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "io/dwg/container/crc.hpp"

namespace tessark {

namespace {

// An unsigned modular char from [pos, end); stops at `end` when the last byte
// read still has its continuation bit. Groups beyond 64 bits are dropped.
std::uint64_t modular_unsigned(std::span<const std::uint8_t> b, std::size_t& pos, std::size_t end) {
    std::uint64_t value = 0;
    unsigned shift = 0;
    while (pos < end) {
        const std::uint8_t byte = b[pos++];
        if (shift < 64) value |= static_cast<std::uint64_t>(byte & 0x7Fu) << shift;
        shift += 7;
        if ((byte & 0x80u) == 0) break;
    }
    return value;
}

// A signed modular char: 7-bit groups with the continuation bit, the last
// byte 6 bits of value and the sign in 0x40.
std::int64_t modular_signed(std::span<const std::uint8_t> b, std::size_t& pos, std::size_t end) {
    std::uint64_t magnitude = 0;
    unsigned shift = 0;
    bool negative = false;
    while (pos < end) {
        const std::uint8_t byte = b[pos++];
        if (byte & 0x80u) {
            if (shift < 64) magnitude |= static_cast<std::uint64_t>(byte & 0x7Fu) << shift;
            shift += 7;
            continue;
        }
        if (shift < 64) magnitude |= static_cast<std::uint64_t>(byte & 0x3Fu) << shift;
        negative = (byte & 0x40u) != 0;
        break;
    }
    // Keep the magnitude within the signed range so that negation is defined.
    magnitude &= 0x7FFFFFFFFFFFFFFFull;
    const auto m = static_cast<std::int64_t>(magnitude);
    return negative ? -m : m;
}

std::int64_t add_wrapping(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// The entries the map's blocks hold, as their bytes that end a modular char
// tell (two per entry); entries that run past a block's end are not counted.
std::size_t count_map_entries(std::span<const std::uint8_t> bytes) {
    const std::size_t n = bytes.size();
    std::size_t ends = 0;
    for (std::size_t pos = 0; n - pos >= 2;) {
        const std::size_t size = (static_cast<std::size_t>(bytes[pos]) << 8) | bytes[pos + 1];
        if (size <= 2 || size >= 2049) break;
        const std::size_t end = std::min(n, pos + size);
        for (std::size_t at = pos + 2; at < end; ++at) ends += (bytes[at] & 0x80u) == 0 ? 1 : 0;
        pos = end;
        if (n - pos < 2) break;
        pos += 2;
    }
    return ends / 2;
}

}  // namespace

ObjectHandleMap read_handle_map(std::span<const std::uint8_t> bytes, std::size_t* crc_failures) {
    ObjectHandleMap map;
    const std::size_t n = bytes.size();
    // Room for the entries up front: their count is that of the blocks'
    // bytes that end a modular char, two per entry. (Reserving for one entry
    // per two bytes, the most there can be, took twice the room a drawing's
    // map needs and had every later walk over the table cross it.)
    map.reserve(count_map_entries(bytes));
    if (crc_failures) *crc_failures = 0;
    // A block's entries are decoded first, then entered in their order, each
    // with the slots of one a few entries on asked for ahead: the table is
    // far larger than the cache, and entering the entries one miss at a
    // time was most of the map's read.
    constexpr std::size_t kAhead = 64;
    std::vector<std::pair<Handle, std::int64_t>> entries;
    std::size_t pos = 0;
    while (n - pos >= 2) {
        const std::size_t size = (static_cast<std::size_t>(bytes[pos]) << 8) | bytes[pos + 1];
        if (size <= 2 || size >= 2049) break;
        const std::size_t end = std::min(n, pos + size);
        std::size_t at = pos + 2;
        Handle handle = 0;
        std::int64_t offset = 0;
        entries.clear();
        while (at < end) {
            handle += modular_unsigned(bytes, at, n);
            offset = add_wrapping(offset, modular_signed(bytes, at, n));
            entries.emplace_back(handle, offset);
        }
        for (std::size_t k = 0; k < std::min(kAhead, entries.size()); ++k) map.prefetch(entries[k].first);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (k + kAhead < entries.size()) map.prefetch(entries[k + kAhead].first);
            map.insert_or_assign(entries[k].first, entries[k].second);
        }
        if (crc_failures) {
            if (pos + size + 2 > n) {
                ++*crc_failures;
            } else {
                const std::uint16_t stored = static_cast<std::uint16_t>((bytes[pos + size] << 8) | bytes[pos + size + 1]);
                if (crc16(kCrc16Seed, bytes.subspan(pos, size)) != stored) ++*crc_failures;
            }
        }
        // The entries may run past the block's end; the CRC follows them.
        pos = std::max(end, at);
        if (n - pos < 2) break;
        pos += 2;
    }
    return map;
}

}  // namespace tessark
