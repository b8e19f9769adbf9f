#include "io/dwg/container/reed_solomon.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "io/dwg/container/decompressor_ac21.hpp"

namespace tessark {

GaloisField::GaloisField(std::uint16_t polynomial) {
    unsigned x = 1;
    for (std::size_t i = 0; i < 255; ++i) {
        exp[i] = static_cast<std::uint8_t>(x);
        exp[i + 255] = static_cast<std::uint8_t>(x);
        log[x] = static_cast<std::uint8_t>(i);
        x <<= 1;
        if (x & 0x100) x ^= polynomial;
    }
}

std::vector<std::uint8_t> rs_generator(const GaloisField& field, std::size_t k) {
    std::vector<std::uint8_t> g{1};
    for (std::size_t e = k; e < 255; ++e) {
        const std::uint8_t root = field.pow_alpha(e);
        g.push_back(0);
        for (std::size_t i = g.size() - 1; i > 0; --i) g[i] ^= field.mul(root, g[i - 1]);
    }
    return g;
}

namespace {

// Systematic encoding of every block; `Parity` fixes the register length at
// compile time for the two codes of the format (0: given at run time).
template <std::size_t Parity>
void encode_blocks(std::span<const std::uint8_t> data, std::span<std::uint8_t> output, std::size_t blocks,
                   std::size_t k, const std::uint8_t* products, std::size_t runtime_parity = 0) {
    const std::size_t parity = Parity != 0 ? Parity : runtime_parity;
    std::array<std::uint8_t, kRsCodeWord> reg{};
    for (std::size_t j = 0; j < blocks; ++j) {
        std::fill_n(reg.begin(), parity, 0);
        const std::size_t first = j * k;
        const std::size_t have = first < data.size() ? std::min(k, data.size() - first) : 0;
        for (std::size_t t = 0; t < k; ++t) {
            const std::uint8_t m = t < have ? data[first + t] : 0;
            output[j + t * blocks] = m;
            // Shift the register one place and add f * g.
            const std::uint8_t* row = products + std::size_t{static_cast<std::uint8_t>(m ^ reg[0])} * parity;
            for (std::size_t i = 0; i + 1 < parity; ++i) reg[i] = reg[i + 1] ^ row[i];
            reg[parity - 1] = row[parity - 1];
        }
        for (std::size_t i = 0; i < parity; ++i) output[j + (k + i) * blocks] = reg[i];
    }
}

}  // namespace

Status rs_encode(std::span<const std::uint8_t> data, std::span<std::uint8_t> output, std::size_t blocks,
                 std::size_t k, std::uint16_t polynomial) {
    if (output.size() != blocks * kRsCodeWord)
        return fail(CadError::other(fmt::format("buffer must be factor({}) × 255 = {} bytes, got {}", blocks,
                                                blocks * kRsCodeWord, output.size())));
    if (data.size() > blocks * k)
        return fail(CadError::other(fmt::format("data length {} exceeds factor({}) × block_size({}) = {}",
                                                data.size(), blocks, k, blocks * k)));
    if (blocks == 0) return {};
    if (k == 0 || k >= kRsCodeWord) return fail(CadError::other(fmt::format("block_size({}) out of range", k)));

    const GaloisField field(polynomial);
    const std::vector<std::uint8_t> g = rs_generator(field, k);
    const std::size_t parity = kRsCodeWord - k;
    // products[f][i] = f * g[i + 1]: one row per feedback value, so each
    // message byte costs one pass over the parity register.
    std::vector<std::uint8_t> products(256 * parity, 0);
    for (std::size_t f = 1; f < 256; ++f)
        for (std::size_t i = 0; i < parity; ++i)
            products[f * parity + i] = field.mul(static_cast<std::uint8_t>(f), g[i + 1]);

    switch (parity) {
        case 4: encode_blocks<4>(data, output, blocks, k, products.data()); break;
        case 16: encode_blocks<16>(data, output, blocks, k, products.data()); break;
        default: encode_blocks<0>(data, output, blocks, k, products.data(), parity);
    }
    return {};
}

std::vector<std::uint8_t> rs_deinterleave(std::span<const std::uint8_t> coded, std::size_t data_length,
                                          std::size_t blocks, std::size_t k) {
    std::vector<std::uint8_t> data(data_length, 0);
    std::size_t filled = 0;
    for (std::size_t j = 0; j < blocks && filled < data_length; ++j) {
        const std::size_t take = std::min(k, data_length - filled);
        for (std::size_t t = 0; t < take; ++t) {
            const std::size_t pos = j + t * blocks;
            if (pos >= coded.size()) break;
            data[filled + t] = coded[pos];
        }
        filled += take;
    }
    return data;
}

std::uint64_t ac21_max_decoded_size(std::uint64_t compressed_size) {
    // 65791 bytes per five input bytes, rounded up, with room for the slack.
    constexpr std::uint64_t kPerByte = 13159;
    if (compressed_size > (UINT64_MAX - 64) / kPerByte) return UINT64_MAX;
    return compressed_size * kPerByte + 64;
}

Result<std::vector<std::uint8_t>> decode_page_ac21(std::span<const std::uint8_t> coded, std::size_t data_length,
                                                   std::size_t blocks, std::size_t k, std::uint64_t compressed_size,
                                                   std::uint64_t uncompressed_size) {
    if (compressed_size == uncompressed_size) {
        const auto keep = static_cast<std::size_t>(std::min<std::uint64_t>(compressed_size, data_length));
        return rs_deinterleave(coded, keep, blocks, k);
    }
    if (compressed_size > UINT32_MAX || uncompressed_size > ac21_max_decoded_size(compressed_size) ||
        uncompressed_size > SIZE_MAX - 64)
        return fail(CadError::decompression(fmt::format(
            "AC21 page of {} compressed bytes cannot hold {} bytes", compressed_size, uncompressed_size)));

    // Only the compressed bytes and the opcode bytes just past them are read;
    // recovering more of the data area than that changes nothing.
    const std::size_t recover = std::min<std::size_t>(data_length, static_cast<std::size_t>(compressed_size) + 64);
    std::vector<std::uint8_t> source = rs_deinterleave(coded, recover, blocks, k);
    source.resize(recover + 64, 0);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(uncompressed_size) + 64, 0);
    auto produced = decompress_ac21_to(source, 0, static_cast<std::uint32_t>(compressed_size), out);
    if (!produced) return fail(produced.error());
    out.resize(static_cast<std::size_t>(uncompressed_size));
    return out;
}

}  // namespace tessark
