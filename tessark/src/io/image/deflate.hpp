#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace tessark {

// A zlib stream (RFC 1950 header, one deflate block, Adler-32 trailer) of the
// bytes. The block uses LZ77 matches found through hash chains over a 32 KB
// window, coded with Huffman codes built for them or with the fixed codes,
// whichever is shorter: images with large flat areas, such as drawing
// previews, shrink to a small fraction of their size.
std::vector<std::uint8_t> zlib_compress(std::span<const std::uint8_t> bytes);

}  // namespace tessark
