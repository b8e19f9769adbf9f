#pragma once
#include <cstdint>
#include <span>

#include "document/cad_error.hpp"

namespace tessark {

// Decodes the `count` compressed bytes that begin at `start` of `source` into
// `destination` from its first byte on, and returns the output position that
// the stream reached. A match reaching back before the first output byte
// copies nothing and one running past the destination is cut there; both
// still advance the output position by their full length, so the bytes
// concerned keep what the destination held. Opcode bytes past the end of the
// stream are read as long as they lie inside `source`.
//
// A literal run or an opcode that would read beyond `source`, or a literal
// run that would write beyond `destination`, is malformed input: the call
// stops with a Decompression error and touches nothing outside the buffers.
Result<std::size_t> decompress_ac21(std::span<const std::uint8_t> source, std::uint32_t start, std::uint32_t count,
                                    std::span<std::uint8_t> destination);

// The same for destinations of any length: one shorter than 32 bytes is
// decoded into a zero-filled 32-byte scratch area whose first bytes are then
// copied into it.
Result<std::size_t> decompress_ac21_to(std::span<const std::uint8_t> source, std::uint32_t start,
                                       std::uint32_t count, std::span<std::uint8_t> destination);

// Copies one literal remainder of n bytes (1 to 31) from the source at
// `source_pos` to the destination at `out_pos`, in the stream's literal order.
Status copy_literal_run_ac21(std::span<const std::uint8_t> source, std::size_t source_pos,
                             std::span<std::uint8_t> destination, std::size_t out_pos, std::size_t n);

}  // namespace tessark
