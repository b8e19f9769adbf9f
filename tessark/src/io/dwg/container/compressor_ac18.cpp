#include "io/dwg/container/compressor_ac18.hpp"

#include <algorithm>
#include <limits>

#include "io/dwg/container/match_length.hpp"

namespace tessark {

namespace {

// Inputs shorter than this are written as one literal run.
constexpr std::size_t kTailReserve = 19;
constexpr std::size_t kMinScanLimit = 5;
constexpr std::uint32_t kMaxNearDistance = 0x400;
constexpr std::uint32_t kMaxFarDistance = 0xBFFF;

void append_literals(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t count) {
    if (count == 0) return;
    // A run of four or more carries its own code; shorter runs ride in the
    // literal count of the match before them.
    if (count >= 4) write_length_ac18(out, 0x00, count - 1, 17);
    out.insert(out.end(), data, data + count);
}

}  // namespace

void write_length_ac18(std::vector<std::uint8_t>& out, std::uint8_t base, std::uint64_t value,
                       std::uint64_t threshold) {
    if (value > threshold) {
        out.push_back(base);
        std::uint64_t rest = value - threshold;
        while (rest > 255) {
            out.push_back(0x00);
            rest -= 255;
        }
        out.push_back(static_cast<std::uint8_t>(rest));
    } else {
        out.push_back(static_cast<std::uint8_t>(base | (value - 2)));
    }
}

void write_match_ac18(std::vector<std::uint8_t>& out, std::uint32_t distance, std::uint64_t length,
                      std::uint64_t literal_count) {
    const std::uint8_t count = literal_count <= 3 ? static_cast<std::uint8_t>(literal_count) : 0;
    if (length <= 14 && distance <= kMaxNearDistance) {
        const std::uint32_t v = distance - 1;
        out.push_back(static_cast<std::uint8_t>(((length + 1) << 4) | ((v & 3) << 2) | count));
        out.push_back(static_cast<std::uint8_t>(v >> 2));
        return;
    }
    std::uint32_t v;
    if (distance <= 0x4000) {
        v = distance - 1;
        write_length_ac18(out, 0x20, length, 33);
    } else {
        v = distance - 0x4000;
        write_length_ac18(out, distance < 0x8000 ? 0x10 : 0x18, length, 9);
    }
    out.push_back(static_cast<std::uint8_t>(((v & 0x3F) << 2) | count));
    out.push_back(static_cast<std::uint8_t>((v >> 6) & 0xFF));
}

std::vector<std::uint8_t> compress_ac18(MatchTable& table, std::span<const std::uint8_t> input) {
    const std::uint8_t* const in = input.data();
    const std::size_t n = input.size();
    std::vector<std::uint8_t> out;
    out.reserve(n + 16);

    if (n >= 1 && n <= 3) {
        // No exact encoding exists: a four-byte literal run padded with zeros.
        out.push_back(0x01);
        out.insert(out.end(), in, in + n);
        out.insert(out.end(), 4 - n, 0x00);
        out.insert(out.end(), {0x11, 0x00, 0x00});
        return out;
    }

    // Positions are kept as signed 32-bit values; the search stops before
    // that range ends and the rest goes out as literals.
    std::size_t limit = n > kTailReserve ? n - kTailReserve : 0;
    limit = std::min<std::size_t>(limit, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()));

    // Entries below `base` are from earlier inputs (or the fresh table) and
    // lie more than kMaxFarDistance below every position of this one. When
    // this input's positions would not fit above the base, the table starts
    // afresh.
    constexpr std::uint64_t kBaseStep = std::uint64_t{kMaxFarDistance} + 1;
    if (table.slots.size() != MatchTable::kSlots ||
        std::uint64_t{table.base} + limit + kBaseStep > std::numeric_limits<std::uint32_t>::max()) {
        table.slots.assign(MatchTable::kSlots, 0);
        table.base = MatchTable::kFreshBase;
    }
    std::uint32_t* const slots = table.slots.data();
    const std::uint32_t base = table.base;
    table.base = static_cast<std::uint32_t>(base + limit + kBaseStep);

    std::size_t b = 0;  // start of the pending literal run
    bool pending = false;
    std::uint32_t pending_distance = 0;
    std::uint64_t pending_length = 0;

    if (limit >= kMinScanLimit) {
        std::size_t i = 4;
        while (i < limit) {
            const std::uint32_t c0 = in[i], c1 = in[i + 1], c2 = in[i + 2], c3 = in[i + 3];
            const std::uint32_t h = ((((c3 << 11) ^ (c2 << 5) ^ c1) << 5) ^ c0);
            std::uint32_t slot = (h + (h >> 5)) & 0x7FFF;
            const auto pos = static_cast<std::uint32_t>(base + i);
            std::uint32_t m = slots[slot];
            // An empty slot reads as too far away.
            if (pos - m > kMaxFarDistance) {
                slots[slot] = pos;
                ++i;
                continue;
            }
            if (pos - m > kMaxNearDistance && in[m - base + 3] != c3) {
                const std::uint32_t second = (slot & 0x7FF) ^ 0x401F;
                const std::uint32_t m2 = slots[second];
                if (pos - m2 > kMaxFarDistance || (pos - m2 > kMaxNearDistance && in[m2 - base + 3] != c3)) {
                    slots[second] = pos;
                    ++i;
                    continue;
                }
                m = m2;
                slot = second;
            }
            const std::size_t from = m - base;
            if (in[from] != c0 || in[from + 1] != c1 || in[from + 2] != c2) {
                slots[slot] = pos;
                ++i;
                continue;
            }
            const std::size_t length = 3 + equal_run_length(in + from + 3, in + i + 3, n - i - 3);
            slots[slot] = pos;
            const std::uint32_t distance = pos - m;

            if (pending) write_match_ac18(out, pending_distance, pending_length, i - b);
            append_literals(out, in + b, i - b);
            b = i + length;
            if (b >= limit) {
                write_match_ac18(out, distance, length, n - b);
                pending = false;
                break;
            }
            pending = true;
            pending_distance = distance;
            pending_length = length;
            i = b;
        }
    }
    if (pending) write_match_ac18(out, pending_distance, pending_length, n - b);
    append_literals(out, in + b, n - b);
    out.insert(out.end(), {0x11, 0x00, 0x00});
    return out;
}

}  // namespace tessark
