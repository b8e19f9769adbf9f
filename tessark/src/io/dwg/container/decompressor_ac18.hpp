#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "document/cad_error.hpp"

namespace tessark {

// Decompresses a paged-layout stream into at most expected_size bytes.
//
// Every code is checked against both buffers: a stream that ends inside a
// code or before its end code, a back-reference reaching before the start of
// the output, or a code that would write past expected_size is a
// Decompression error; nothing is read or written outside the buffers. The
// stream may stop without its end code once expected_size bytes are out; a
// stream that reaches its end code earlier gives the shorter result (the
// caller judges the length where it matters).
//
// The output buffer starts small and grows with the bytes actually produced,
// never beyond expected_size or what the input can expand to, so a size
// taken from a damaged file never drives a large allocation.
Result<std::vector<std::uint8_t>> decompress_ac18(std::span<const std::uint8_t> input,
                                                  std::uint64_t expected_size);

// The most bytes a stream of the given length can produce.
std::uint64_t max_decompressed_size_ac18(std::uint64_t compressed_size);

}  // namespace tessark
