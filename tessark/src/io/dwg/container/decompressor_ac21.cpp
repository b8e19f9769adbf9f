/*
 * Decodes the AC21 byte stream, which alternates literal runs with one or more back-references. A
 * Decoder carries the read position ip and write position op through the whole call, and its
 * methods advance both. decompress_ac21 drives it: a literal run first, then matches until an
 * opcode or a follow count starts the next run. decompress_ac21_to adds a scratch buffer for small
 * destinations, and copy_literal_run_ac21 exposes the remainder ordering alone.
 */
#include "io/dwg/container/decompressor_ac21.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include <fmt/format.h>

#include "io/dwg/container/compressor_ac21.hpp"

namespace tessark {

namespace {

CadError malformed(std::string_view what, std::size_t position) {
    return CadError::decompression(fmt::format("AC21 stream {} at byte {}", what, position));
}

// ip is an offset into the whole source, not into the compressed part. op can move beyond
// dst.size(), because copy_match advances by the full match length, so each writer compares op
// with the size before using it.
struct Decoder {
    std::span<const std::uint8_t> src;
    std::span<std::uint8_t> dst;
    std::size_t ip = 0;
    std::size_t op = 0;

    // The next byte of the source; reading outside it is malformed input.
    Result<std::uint8_t> byte() {
        if (ip >= src.size()) return fail(malformed("ends inside an opcode", ip));
        return src[ip++];
    }

    // Length of a literal run whose length opcode is c (c already consumed).
    Result<std::size_t> literal_length(std::uint8_t c) {
        // Opcodes 0x00 to 0x0E give 8 to 22 bytes. After 0x0F one byte extends this to 23 to 277,
        // and 0xFF there switches to 16-bit little-endian chunks added to 278, where a chunk of
        // 0xFFFF means another follows. For example 0x0F 0xFF 0x02 0x01 gives 278 + 258 = 536.
        if (c != 0x0F) return std::size_t{c} + 8;
        auto w = byte();
        if (!w) return fail(w.error());
        if (*w < 0xFF) return std::size_t{*w} + 23;
        std::size_t n = 278;
        for (;;) {
            auto lo = byte();
            if (!lo) return fail(lo.error());
            auto hi = byte();
            if (!hi) return fail(hi.error());
            const std::size_t chunk = std::size_t{*lo} | (std::size_t{*hi} << 8);
            n += chunk;
            if (chunk != 0xFFFF) return n;
        }
    }

    // Copies a literal run of n bytes: 32-byte blocks with their 8-byte groups
    // reversed, then the remainder in table order.
    Status literal(std::size_t n) {
        // Both bounds are tested by subtraction, because ip + n or op + n could wrap for a huge n.
        // The min keeps the subtraction itself from going below zero.
        if (n > src.size() - std::min(ip, src.size()) || ip > src.size())
            return fail(malformed("literal run reads past the source", ip));
        if (op > dst.size() || n > dst.size() - op)
            return fail(malformed("literal run writes past the destination", ip));
        const std::uint8_t* s = src.data() + ip;
        std::uint8_t* d = dst.data() + op;
        std::size_t done = 0;
        for (; n - done >= 32; done += 32) {
            std::memcpy(d + done + 24, s + done, 8);
            std::memcpy(d + done + 16, s + done + 8, 8);
            std::memcpy(d + done + 8, s + done + 16, 8);
            std::memcpy(d + done, s + done + 24, 8);
        }
        if (done < n) {
            const std::size_t rest = n - done;
            // rest is 1 to 31 here and selects the table row; row[k] is the offset within the
            // remainder of the source byte that becomes output byte k.
            const auto& row = kAc21LiteralOrder[rest];
            for (std::size_t k = 0; k < rest; ++k) d[done + k] = s[done + row[k]];
        }
        ip += n;
        op += n;
        return {};
    }

    // Copies a match of length len at distance dist; see the header for the
    // rules at the buffer ends.
    void copy_match(std::size_t len, std::size_t dist) {
        // A distance of 0, which the short form of opcode 2 can encode, copies nothing, since
        // there is no earlier byte to repeat.
        if (dist != 0 && op >= dist && op < dst.size()) {
            const std::size_t m = std::min(len, dst.size() - op);
            std::uint8_t* out = dst.data() + op;
            const std::uint8_t* from = out - dist;
            if (dist >= m) {
                std::memcpy(out, from, m);
            } else {
                // Overlapping copy: the output repeats with period dist, so a
                // stretch already written can be copied in doubling chunks.
                std::size_t copied = 0;
                // from stays fixed while the finished stretch grows. With dist 3 and m 10 the
                // chunks are 3, 6 and 1. A chunk is at most dist + copied, so it ends where
                // writing starts and memcpy gets no overlapping ranges.
                while (copied < m) {
                    const std::size_t chunk = std::min(m - copied, dist + copied);
                    std::memcpy(out + copied, from, chunk);
                    copied += chunk;
                }
            }
        }
        op += len;
    }
};

}  // namespace

Status copy_literal_run_ac21(std::span<const std::uint8_t> source, std::size_t source_pos,
                             std::span<std::uint8_t> destination, std::size_t out_pos, std::size_t n) {
    if (n == 0 || n > 31) return fail(malformed("literal remainder has a wrong length", source_pos));
    Decoder d{source, destination, source_pos, out_pos};
    return d.literal(n);
}

Result<std::size_t> decompress_ac21(std::span<const std::uint8_t> source, std::uint32_t start, std::uint32_t count,
                                    std::span<std::uint8_t> destination) {
    // The sum is formed in size_t so that start + count does not wrap at 32 bits. A count of 0 or
    // 1 yields no output.
    const std::size_t end = std::size_t{start} + count;
    if (std::size_t{start} + 1 >= end) return std::size_t{0};
    Decoder d{source, destination, start, 0};

    auto first = d.byte();
    if (!first) return fail(first.error());
    std::uint8_t c = *first;
    std::size_t pending = 0;
    if ((c & 0xF0) == 0x20) {
        // Four-byte lead-in: bytes 1 and 2 are ignored, byte 3 may carry a
        // literal count.
        if (std::size_t{start} + 3 >= source.size()) return fail(malformed("ends inside the lead-in", start));
        pending = source[std::size_t{start} + 3] & 7u;
        d.ip = std::size_t{start} + 4;
    }
    if (d.ip >= end) return std::size_t{0};

    for (;;) {
        // Literal step: a follow-count run, or a run with a length opcode c.
        std::size_t run = pending;
        if (run == 0) {
            auto len = d.literal_length(c);
            if (!len) return fail(len.error());
            run = *len;
        }
        pending = 0;
        if (auto st = d.literal(run); !st) return fail(st.error());
        // The end test sits after the run and again after the match, so a stream may finish with
        // either. The returned op can exceed the destination size when a match was cut.
        if (d.ip >= end) return d.op;

        auto next = d.byte();
        if (!next) return fail(next.error());
        c = *next;
        // Matches until a literal run starts.
        for (;;) {
            std::size_t len = 0;
            std::size_t dist = 0;
            // The final byte of each match opcode keeps its low three bits for the number of
            // literal bytes that follow, so every branch must set it.
            std::uint8_t last = 0;
            const unsigned hi = c >> 4;
            if (hi == 0) {
                auto b1 = d.byte();
                if (!b1) return fail(b1.error());
                auto b2 = d.byte();
                if (!b2) return fail(b2.error());
                // Length 19 to 50, distance 1 to 4096. For c 0x03, b1 0x10, b2 0x8A: 3 + 19 + 16 =
                // 38 bytes at distance 16 + 256 + 1 = 273, with 2 literals after it.
                len = (c & 0x0Fu) + 19u + 16u * (*b2 >> 7);
                dist = *b1 + (std::size_t{(*b2 >> 3) & 0x0Fu} << 8) + 1;
                last = *b2;
            } else if (hi == 1) {
                auto b1 = d.byte();
                if (!b1) return fail(b1.error());
                auto b2 = d.byte();
                if (!b2) return fail(b2.error());
                len = (c & 0x0Fu) + 3u;
                dist = *b1 + (static_cast<std::size_t>(*b2 >> 3) << 8) + 1;
                last = *b2;
            } else if (hi == 2) {
                std::array<std::uint8_t, 4> b{};
                // Bit 3 of the opcode selects the form: three more bytes for lengths up to 255, or
                // four for lengths from 256. The short form stores the distance itself, the long
                // form the distance less one.
                const std::size_t extra = (c & 0x08) ? 4 : 3;
                for (std::size_t i = 0; i < extra; ++i) {
                    auto v = d.byte();
                    if (!v) return fail(v.error());
                    b[i] = *v;
                }
                if ((c & 0x08) == 0) {
                    len = (b[2] & 0xF8u) + (c & 7u);
                    dist = b[0] + 256u * b[1];
                    last = b[2];
                } else {
                    len = 256u + (c & 7u) + 8u * b[2] + (std::size_t{b[3] & 0xF8u} << 8);
                    dist = b[0] + 256u * b[1] + 1u;
                    last = b[3];
                }
            } else {
                auto b1 = d.byte();
                if (!b1) return fail(b1.error());
                // Opcodes 0x30 and up hold the length, 3 to 15, in the high nibble. The distance
                // is 1 to 512: c 0x5A with b1 0x12 copies 5 bytes from 10 + 32 + 1 = 43 back.
                len = hi;
                dist = (c & 0x0Fu) + (static_cast<std::size_t>(*b1 >> 3) << 4) + 1;
                last = *b1;
            }
            d.copy_match(len, dist);

            const std::size_t follow = last & 7u;
            if (d.ip >= end) return d.op;
            if (follow != 0) {
                pending = follow;
                break;
            }
            auto b = d.byte();
            if (!b) return fail(b.error());
            c = *b;
            // After a match, 0x00 to 0x0F means a literal run, so the long match form is written
            // 0xF0 to 0xFF here and mapped back to high nibble 0. Directly after a literal run no
            // second run can start, and 0x0n is taken as the match itself.
            if (c >= 0xF0) {
                c &= 0x0F;  // long-length form
            } else if (c < 0x10) {
                break;  // literal-run length opcode
            }
        }
    }
}

Result<std::size_t> decompress_ac21_to(std::span<const std::uint8_t> source, std::uint32_t start,
                                       std::uint32_t count, std::span<std::uint8_t> destination) {
    if (destination.size() >= 32) return decompress_ac21(source, start, count, destination);
    std::array<std::uint8_t, 32> scratch{};
    // Decoding into scratch leaves the destination untouched on an error. The count returned is
    // the decoder's and may be larger than the destination.
    auto produced = decompress_ac21(source, start, count, scratch);
    if (!produced) return produced;
    std::copy_n(scratch.begin(), destination.size(), destination.begin());
    return produced;
}

}  // namespace tessark
