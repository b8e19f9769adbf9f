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

namespace {

// One code word (byte t the coefficient of x^(254 - t)) whose generator has
// the roots a^k .. a^254. Returns false when it holds more errors than its
// parity can mend (then it is unchanged).
bool correct_code_word(const GaloisField& f, std::array<std::uint8_t, kRsCodeWord>& c,
                       const std::vector<std::uint8_t>& syndromes, std::size_t k) {
    const std::size_t n_sym = syndromes.size();
    // Berlekamp-Massey: the error locator, lowest degree first.
    std::vector<std::uint8_t> locator{1}, previous{1};
    std::size_t errors = 0;
    std::uint8_t last_discrepancy = 1;
    std::size_t shift = 1;
    const auto inverse = [&](std::uint8_t a) { return f.exp[255 - f.log[a]]; };
    for (std::size_t r = 0; r < n_sym; ++r) {
        std::uint8_t d = syndromes[r];
        for (std::size_t i = 1; i <= errors && i < locator.size(); ++i) d ^= f.mul(locator[i], syndromes[r - i]);
        if (d == 0) {
            ++shift;
            continue;
        }
        const std::uint8_t scale = f.mul(d, inverse(last_discrepancy));
        std::vector<std::uint8_t> next = locator;
        if (next.size() < previous.size() + shift) next.resize(previous.size() + shift, 0);
        for (std::size_t i = 0; i < previous.size(); ++i) next[i + shift] ^= f.mul(scale, previous[i]);
        if (2 * errors <= r) {
            previous = locator;
            errors = r + 1 - errors;
            last_discrepancy = d;
            shift = 1;
        } else {
            ++shift;
        }
        locator = std::move(next);
    }
    while (locator.size() > 1 && locator.back() == 0) locator.pop_back();
    if (errors != locator.size() - 1 || 2 * errors > n_sym) return false;
    // Chien search: byte t is wrong when the locator vanishes at a^-(254 - t).
    std::vector<std::size_t> positions;
    for (std::size_t t = 0; t < kRsCodeWord; ++t) {
        const std::size_t inv = (255 - (254 - t) % 255) % 255;
        std::uint8_t v = 0;
        for (std::size_t i = 0; i < locator.size(); ++i) v ^= f.mul(locator[i], f.pow_alpha(inv * i));
        if (v == 0) positions.push_back(t);
    }
    if (positions.size() != errors) return false;
    // Forney: the magnitudes from the evaluator S(x)L(x) mod x^n_sym.
    std::vector<std::uint8_t> evaluator(n_sym, 0);
    for (std::size_t i = 0; i < n_sym; ++i)
        for (std::size_t j = 0; j < locator.size() && i + j < n_sym; ++j)
            evaluator[i + j] ^= f.mul(syndromes[i], locator[j]);
    std::array<std::uint8_t, kRsCodeWord> mended = c;
    for (const std::size_t t : positions) {
        const std::size_t e = 254 - t;                 // X = a^e
        const std::size_t x_inv = (255 - e % 255) % 255;  // X^-1 = a^x_inv
        std::uint8_t omega = 0;
        for (std::size_t i = 0; i < evaluator.size(); ++i) omega ^= f.mul(evaluator[i], f.pow_alpha(x_inv * i));
        std::uint8_t derivative = 0;  // the odd terms of the locator's derivative
        for (std::size_t i = 1; i < locator.size(); i += 2)
            derivative ^= f.mul(locator[i], f.pow_alpha(x_inv * (i - 1)));
        if (derivative == 0) return false;
        // X^(1 - k) with the first root a^k.
        const std::uint8_t x_power = f.pow_alpha((e * (255 + 1 - k % 255)) % 255);
        mended[t] ^= f.mul(f.mul(x_power, omega), inverse(derivative));
    }
    c = mended;
    return true;
}

}  // namespace

RsCorrection rs_correct(std::span<std::uint8_t> coded, std::size_t blocks, std::size_t k, std::uint16_t polynomial) {
    RsCorrection result;
    if (blocks == 0 || k == 0 || k >= kRsCodeWord || coded.size() / kRsCodeWord < blocks) return result;
    const GaloisField field(polynomial);
    const std::size_t n_sym = kRsCodeWord - k;
    // Multiplying by each root, by table: one look-up per byte and root.
    std::vector<std::array<std::uint8_t, 256>> by_root(n_sym);
    for (std::size_t i = 0; i < n_sym; ++i)
        for (unsigned a = 0; a < 256; ++a)
            by_root[i][a] = field.mul(static_cast<std::uint8_t>(a), field.pow_alpha(k + i));
    // The code words of a data page (four parity bytes) are checked first by
    // encoding their data again, all at once in the order the bytes lie in,
    // with the parity register in one 32-bit word: one look-up per byte.
    // Only those whose parity differs are decoded.
    std::vector<std::uint8_t> suspect(blocks, 1);
    if (n_sym == 4) {
        const std::vector<std::uint8_t> g = rs_generator(field, k);
        std::array<std::uint32_t, 256> rows{};
        for (unsigned m = 1; m < 256; ++m)
            for (std::size_t i = 0; i < 4; ++i)
                rows[m] |= std::uint32_t{field.mul(static_cast<std::uint8_t>(m), g[i + 1])} << (24 - 8 * i);
        std::vector<std::uint32_t> reg(blocks, 0);
        for (std::size_t t = 0; t < k; ++t) {
            const std::uint8_t* row = coded.data() + t * blocks;
            for (std::size_t j = 0; j < blocks; ++j) reg[j] = (reg[j] << 8) ^ rows[row[j] ^ (reg[j] >> 24)];
        }
        for (std::size_t j = 0; j < blocks; ++j) {
            std::uint32_t stored = 0;
            for (std::size_t i = 0; i < 4; ++i) stored = (stored << 8) | coded[j + (k + i) * blocks];
            suspect[j] = stored != reg[j];
        }
    }
    std::vector<std::uint8_t> syndromes(n_sym);
    std::array<std::uint8_t, kRsCodeWord> word{};
    for (std::size_t j = 0; j < blocks; ++j) {
        if (!suspect[j]) continue;
        for (std::size_t t = 0; t < kRsCodeWord; ++t) word[t] = coded[j + t * blocks];
        bool clean = true;
        for (std::size_t i = 0; i < n_sym; ++i) {
            std::uint8_t s = 0;
            for (const std::uint8_t b : word) s = by_root[i][s] ^ b;
            syndromes[i] = s;
            clean = clean && s == 0;
        }
        if (clean) continue;
        if (!correct_code_word(field, word, syndromes, k)) {
            ++result.damaged;
            continue;
        }
        for (std::size_t t = 0; t < kRsCodeWord; ++t) coded[j + t * blocks] = word[t];
        ++result.mended;
    }
    return result;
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

Result<std::vector<std::uint8_t>> decode_page_ac21(std::span<const std::uint8_t> given, std::size_t data_length,
                                                   std::size_t blocks, std::size_t k, std::uint64_t compressed_size,
                                                   std::uint64_t uncompressed_size) {
    // The parity of each code word mends the few bytes a damaged page may
    // have wrong before its data are taken.
    std::vector<std::uint8_t> mended;
    std::span<const std::uint8_t> coded = given;
    const std::uint16_t polynomial = k == kRsSystemDataBytes ? kRsSystemPolynomial : kRsDataPagePolynomial;
    if (blocks > 0 && given.size() / kRsCodeWord >= blocks) {
        mended.assign(given.begin(), given.begin() + static_cast<std::ptrdiff_t>(blocks * kRsCodeWord));
        if (rs_correct(mended, blocks, k, polynomial).mended > 0) coded = mended;
    }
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
