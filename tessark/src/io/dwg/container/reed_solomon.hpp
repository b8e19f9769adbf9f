#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "document/cad_error.hpp"

namespace tessark {

// Code words are 255 bytes: k data bytes, then 255 - k parity bytes.
inline constexpr std::size_t kRsCodeWord = 255;
// File header and system pages.
inline constexpr std::size_t kRsSystemDataBytes = 239;
inline constexpr std::uint16_t kRsSystemPolynomial = 0x169;
// Data pages.
inline constexpr std::size_t kRsDataPageDataBytes = 251;
inline constexpr std::uint16_t kRsDataPagePolynomial = 0x11D;

// GF(256) arithmetic for one field polynomial (with its x^8 term), by tables:
// the exponent table is held twice over so a sum of two logarithms needs no
// reduction.
struct GaloisField {
    explicit GaloisField(std::uint16_t polynomial);
    std::uint8_t mul(std::uint8_t a, std::uint8_t b) const {
        return (a == 0 || b == 0) ? 0 : exp[std::size_t{log[a]} + log[b]];
    }
    std::uint8_t pow_alpha(std::size_t e) const { return exp[e % 255]; }
    std::array<std::uint8_t, 510> exp{};
    std::array<std::uint8_t, 256> log{};
};

// The generator polynomial (x - a^k)(x - a^(k+1)) ... (x - a^254), from its
// leading coefficient (1) down to the constant term: 256 - k coefficients.
std::vector<std::uint8_t> rs_generator(const GaloisField& field, std::size_t k);

// Encodes `blocks` interleaved systematic code words: code word j carries the
// data bytes j*k .. j*k+k-1 (zero past the data) followed by its parity, and
// byte t of code word j lands at output position j + t*blocks. The output
// must be exactly blocks*255 bytes and the data at most blocks*k bytes.
Status rs_encode(std::span<const std::uint8_t> data, std::span<std::uint8_t> output, std::size_t blocks,
                 std::size_t k, std::uint16_t polynomial);

// The data bytes of interleaved code words: the first `data_length` bytes of
// code words 0, 1, ... in turn, k from each; parity is not read and nothing
// is corrected. Coded bytes missing at the end of `coded` read as zero.
std::vector<std::uint8_t> rs_deinterleave(std::span<const std::uint8_t> coded, std::size_t data_length,
                                          std::size_t blocks, std::size_t k);

// Corrects the interleaved code words in place (code word j holds the bytes
// j + t*blocks, t = 0..254): each code word whose parity does not check is
// mended when it holds at most (255 - k) / 2 wrong bytes; one with more is
// left as it is. Code words cut off by the end of `coded` are not touched.
// Gives the number of code words mended and of those left damaged.
struct RsCorrection {
    std::size_t mended = 0;
    std::size_t damaged = 0;
};
RsCorrection rs_correct(std::span<std::uint8_t> coded, std::size_t blocks, std::size_t k, std::uint16_t polynomial);

// The largest output that `compressed_size` bytes of an AC1021 stream can
// produce (every five bytes one match of 65791 bytes), plus the 64 bytes of
// slack that decoders add. A claimed size beyond it can only be damage.
std::uint64_t ac21_max_decoded_size(std::uint64_t compressed_size);

// Recovers one page: de-interleaves `data_length` data bytes from the coded
// bytes, then either keeps the first min(compressed_size, data_length) bytes
// (a page stored uncompressed: both sizes equal) or decompresses
// `compressed_size` bytes into `uncompressed_size` bytes. Fails when the
// stream is malformed or the claimed uncompressed size is more than the
// compressed bytes could hold.
Result<std::vector<std::uint8_t>> decode_page_ac21(std::span<const std::uint8_t> coded, std::size_t data_length,
                                                   std::size_t blocks, std::size_t k, std::uint64_t compressed_size,
                                                   std::uint64_t uncompressed_size);

}  // namespace tessark
