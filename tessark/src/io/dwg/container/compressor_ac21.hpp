#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tessark {

// Literal byte order of AC1021 compressed streams. A literal run is stored in
// blocks of 32 output bytes whose 8-byte groups come in reverse order; the
// remaining n bytes (1 to 31), and the short runs that follow a match, are
// stored so that output byte k of the remainder is stored byte
// kAc21LiteralOrder[n][k]. Row 0 and the entries beyond column n - 1 are 0.
using Ac21LiteralOrderTable = std::array<std::array<std::uint8_t, 32>, 32>;
extern const Ac21LiteralOrderTable kAc21LiteralOrder;

// The longest match the stream can express (the five-byte form).
inline constexpr std::size_t kAc21MaxMatchLength = 65791;

// Compresses bytes into an AC1021 stream. A pure function of its input: equal
// input always gives equal output. Inputs of 1 to 7 bytes come out as one
// literal run of 8 bytes (padded with zeros); decoding them gives 8 bytes, of
// which the caller keeps its own length.
std::vector<std::uint8_t> compress_ac21(std::span<const std::uint8_t> input);

// The same input as one literal run: a stream that decodes to it and is
// always longer than it (by its length opcode, a few bytes; inputs of 1 to
// 7 bytes come out as compress_ac21 gives them).
std::vector<std::uint8_t> literal_stream_ac21(std::span<const std::uint8_t> input);

}  // namespace tessark
