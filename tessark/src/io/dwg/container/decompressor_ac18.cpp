#include "io/dwg/container/decompressor_ac18.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include <fmt/format.h>

namespace tessark {

namespace {

// Every code produces at most 255 bytes per byte it occupies in the stream
// (a long value's 0x00 bytes are worth 255 each), which bounds the output.
constexpr std::uint64_t kMaxExpansion = 255;
constexpr std::uint64_t kInitialCapacity = 0x10000;

enum class Fault { None, Truncated, LiteralsPastInput, PastExpectedSize, BeforeStart };

// The decoding loop. All state lives in locals so that the hot path is a
// handful of compares per code; a fault stops the loop and is turned into
// an error text by the caller.
struct Decoder {
    const std::uint8_t* in;
    std::size_t size;
    std::size_t pos = 0;
    std::vector<std::uint8_t>& out;
    std::uint64_t expected;
    std::uint64_t limit;  // min(expected, expansion bound of the input)
    std::uint64_t produced = 0;
    std::uint64_t fault_value = 0;

    // Makes room for count more bytes, growing the buffer with real output.
    Fault reserve(std::uint64_t count) {
        if (count > expected - produced) {
            fault_value = count;
            return Fault::PastExpectedSize;
        }
        // No code can pass the expansion bound of the input; the check keeps
        // the writes provably inside the buffer all the same.
        if (count > limit - produced) return Fault::Truncated;
        if (produced + count > out.size()) {
            const std::uint64_t wanted = std::max<std::uint64_t>(produced + count, out.size() * 2);
            out.resize(static_cast<std::size_t>(std::min(limit, wanted)));
        }
        return Fault::None;
    }

    Fault long_value(std::uint64_t& value) {
        value = 0;
        while (pos < size && in[pos] == 0) {
            value += 255;
            ++pos;
        }
        if (pos >= size) return Fault::Truncated;
        value += in[pos++];
        return Fault::None;
    }

    Fault literals(std::uint64_t count) {
        if (count == 0) return Fault::None;
        if (count > size - pos) {
            fault_value = count;
            return Fault::LiteralsPastInput;
        }
        if (Fault f = reserve(count); f != Fault::None) return f;
        std::memcpy(out.data() + produced, in + pos, static_cast<std::size_t>(count));
        pos += static_cast<std::size_t>(count);
        produced += count;
        return Fault::None;
    }

    Fault match(std::uint64_t offset, std::uint64_t length) {
        if (offset > produced) {
            fault_value = offset;
            return Fault::BeforeStart;
        }
        if (Fault f = reserve(length); f != Fault::None) return f;
        std::uint8_t* dst = out.data() + produced;
        const std::uint8_t* src = dst - offset;
        if (offset >= length) {
            std::memcpy(dst, src, static_cast<std::size_t>(length));
        } else if (offset == 1) {
            std::memset(dst, *src, static_cast<std::size_t>(length));
        } else {
            // Overlapping: the match repeats its own output, in chunks of
            // the distance, each a plain copy of bytes already there.
            std::uint64_t done = 0;
            while (done < length) {
                const std::uint64_t n = std::min(offset, length - done);
                std::memcpy(dst + done, src + done, static_cast<std::size_t>(n));
                done += n;
            }
        }
        produced += length;
        return Fault::None;
    }

    Fault run() {
        while (produced < expected) {
            if (pos >= size) return Fault::Truncated;
            const std::uint32_t op = in[pos++];
            Fault f = Fault::None;
            if (op >= 0x40) {
                // Short match: length and distance in the opcode and one byte.
                if (pos >= size) return Fault::Truncated;
                const std::uint32_t b1 = in[pos++];
                f = match(((b1 << 2) | ((op >> 2) & 3)) + 1, (op >> 4) - 1);
                if (f == Fault::None) f = literals(op & 3);
            } else if (op >= 0x20 || (op >= 0x10 && op != 0x11)) {
                std::uint64_t length;
                if (op >= 0x20) {
                    length = (op & 0x1F) + 2;
                    if (op == 0x20) {
                        if ((f = long_value(length)) != Fault::None) return f;
                        length += 33;
                    }
                } else {
                    length = (op & 7) + 2;
                    if ((op & 7) == 0) {
                        if ((f = long_value(length)) != Fault::None) return f;
                        length += 9;
                    }
                }
                if (size - pos < 2) return Fault::Truncated;
                const std::uint32_t b1 = in[pos];
                const std::uint32_t b2 = in[pos + 1];
                pos += 2;
                const std::uint64_t offset = op >= 0x20 ? ((b2 << 6) | (b1 >> 2)) + 1
                                                        : 0x4000 + ((op & 8) << 11) + (b1 >> 2) + (b2 << 6);
                f = match(offset, length);
                if (f == Fault::None) f = literals(b1 & 3);
            } else if (op == 0x11) {
                return Fault::None;
            } else {
                // Literal run: 4 to 18 bytes in the opcode, or 18 + a long value.
                std::uint64_t count = op + 3;
                if (op == 0) {
                    if ((f = long_value(count)) != Fault::None) return f;
                    count += 18;
                }
                f = literals(count);
            }
            if (f != Fault::None) return f;
        }
        return Fault::None;
    }
};

}  // namespace

std::uint64_t max_decompressed_size_ac18(std::uint64_t compressed_size) {
    if (compressed_size > std::numeric_limits<std::uint64_t>::max() / kMaxExpansion) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return compressed_size * kMaxExpansion;
}

Result<std::vector<std::uint8_t>> decompress_ac18(std::span<const std::uint8_t> input,
                                                  std::uint64_t expected_size) {
    std::vector<std::uint8_t> out;
    if (expected_size == 0 || input.empty()) return out;
    // Sizes from a file are claims: the buffer starts at what the input can
    // plausibly give and grows with the bytes actually produced.
    const std::uint64_t limit = std::min(expected_size, max_decompressed_size_ac18(input.size()));
    out.resize(static_cast<std::size_t>(
        std::min(limit, std::max<std::uint64_t>(kInitialCapacity, std::uint64_t{input.size()} * 8))));
    Decoder d{input.data(), input.size(), 0, out, expected_size, limit};
    switch (d.run()) {
        case Fault::None:
            out.resize(static_cast<std::size_t>(d.produced));
            return out;
        case Fault::Truncated:
            return fail(CadError::decompression(fmt::format(
                "stream ends at byte {} inside a code, after {} of {} bytes", d.size, d.produced, expected_size)));
        case Fault::LiteralsPastInput:
            return fail(CadError::decompression(
                fmt::format("literal run of {} bytes at byte {} runs past the end of the stream ({} bytes)",
                            d.fault_value, d.pos, d.size)));
        case Fault::PastExpectedSize:
            return fail(CadError::decompression(fmt::format("code at byte {} writes {} bytes past the expected size {}",
                                                            d.pos, d.fault_value - (expected_size - d.produced),
                                                            expected_size)));
        case Fault::BeforeStart:
            return fail(CadError::decompression(
                fmt::format("match at byte {} reaches {} bytes back, before the start of the output ({} bytes)",
                            d.pos, d.fault_value, d.produced)));
    }
    return fail(CadError::decompression("unknown fault"));
}

}  // namespace tessark
