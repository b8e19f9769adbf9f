#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessark {

// The match finder's hash table: 0x8000 slots (128 KiB) of input positions,
// each stored plus the table's `base`. Every input raises `base` past the
// values it stored by more than the longest match distance, so entries left
// by earlier inputs read as too far away, exactly as empty slots would: a
// table is reused from input to input without being refilled. One table per
// concurrent compression (a thread's own, or one per writer).
struct MatchTable {
    static constexpr std::size_t kSlots = 0x8000;
    // The base of a fresh table: farther than any match from the zero entries.
    static constexpr std::uint32_t kFreshBase = 0xC000;
    std::vector<std::uint32_t> slots = std::vector<std::uint32_t>(kSlots, 0);
    std::uint32_t base = kFreshBase;
};

// Compresses a byte run into the paged-layout stream (literal runs and
// back-references, ending with 11 00 00). The match search is a single-probe
// hash with one fallback slot for far candidates and greedy match choice, so
// the same input always gives the same bytes.
//
// An input of one to three bytes has no exact encoding in this stream; it is
// written as a four-byte literal run filled up with zero bytes, so it
// decompresses to the input followed by zeros (the container always pads its
// pages, which never hits this case).
std::vector<std::uint8_t> compress_ac18(MatchTable& table, std::span<const std::uint8_t> input);

// Appends one match code for a distance (1 to 0xBFFF), a length (at least 3)
// and the number of literals that follow it (folded into the code when 0 to 3).
void write_match_ac18(std::vector<std::uint8_t>& out, std::uint32_t distance, std::uint64_t length,
                      std::uint64_t literal_count);

// Appends the byte base | (value - 2) when value <= threshold, else the byte
// base followed by the long form of value - threshold (0x00 bytes worth 255
// each, then the non-zero remainder).
void write_length_ac18(std::vector<std::uint8_t>& out, std::uint8_t base, std::uint64_t value,
                       std::uint64_t threshold);

}  // namespace tessark
