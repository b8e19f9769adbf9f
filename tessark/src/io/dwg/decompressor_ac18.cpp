/*
 * Expands an AC18 compressed byte stream in which literal runs alternate with matches, copies of
 * output already produced. The entry function gives the decoder an empty vector, lets its loop
 * read one code at a time, then trims the vector to the bytes written. Literal and match copies go
 * through the same room check, which enforces the expected size and enlarges the buffer. Decoding
 * succeeds when that size is reached or an 0x11 code appears; input that runs out earlier is an
 * error.
 */
#include "io/dwg/decompressor_ac18.hpp"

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

// Borrows both the input bytes and the output vector, so both must outlive it. Throughout, pos_ <=
// size_ and produced_ <= limit_ <= expected_, which keeps the unsigned subtractions below from
// wrapping.
class StreamDecoder {
public:
    StreamDecoder(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out, std::uint64_t expected)
        : in_(input.data()), size_(input.size()), out_(out), expected_(expected) {
        // Sizes from a file are claims: the buffer starts at what the input
        // can plausibly give and grows with the bytes actually produced.
        limit_ = std::min(expected_, max_decompressed_size_ac18(size_));
        // For 100 input bytes and a claimed size of 1,000,000, limit_ is 25,500 and so is the
        // first buffer, since the limit wins over the 64 KiB floor.
        out_.resize(static_cast<std::size_t>(std::min(limit_, std::max<std::uint64_t>(kInitialCapacity, size_ * 8))));
    }

    Status run() {
        while (produced_ < expected_) {
            if (pos_ >= size_) return truncated();
            const std::uint32_t op = in_[pos_++];
            if (op < 0x10) {
                // Codes 0x01 to 0x0F give 4 to 18 literals. Code 0x00 takes a long value instead:
                // 00 05 means 23 bytes, 00 00 05 means 278.
                std::uint64_t count = op + 3;
                if (op == 0) {
                    auto v = long_value();
                    if (!v) return fail(v.error());
                    count = 18 + *v;
                }
                if (auto s = literals(count); !s) return s;
                continue;
            }
            // Must be tested before the match forms, because 0x11 also lies in the range of the
            // far match below.
            if (op == 0x11) return {};

            std::uint64_t length = 0;
            std::uint64_t offset = 0;
            std::uint32_t b1 = 0;
            if (op >= 0x40) {
                // Short match: length 3 to 14, offset 1 to 1024. Bytes 56 02 copy 4 bytes from 10
                // back, then take 2 literals.
                length = (op >> 4) - 1;
                if (pos_ >= size_) return truncated();
                b1 = in_[pos_++];
                offset = ((b1 << 2) | ((op >> 2) & 3)) + 1;
                if (auto s = copy_match(offset, length); !s) return s;
                if (auto s = literals(op & 3); !s) return s;
                continue;
            }
            if (op >= 0x20) {
                length = (op & 0x1F) + 2;
                if (op == 0x20) {
                    auto v = long_value();
                    if (!v) return fail(v.error());
                    length = 33 + *v;
                }
            } else {
                length = (op & 7) + 2;
                if ((op & 7) == 0) {
                    auto v = long_value();
                    if (!v) return fail(v.error());
                    length = 9 + *v;
                }
            }
            // The offset bytes follow any long length, so they can be read only after it.
            if (size_ - pos_ < 2) return truncated();
            b1 = in_[pos_];
            const std::uint32_t b2 = in_[pos_ + 1];
            pos_ += 2;
            if (op >= 0x20) {
                offset = ((b2 << 6) | (b1 >> 2)) + 1;
            } else {
                // Bit 3 of the code adds another 0x4000, so offsets run from 0x4000 to 0xBFFF.
                // Bytes 1A 05 01 copy 4 bytes from 0x8041 back, then take 1 literal.
                offset = 0x4000 + ((op & 8) << 11) + (b1 >> 2) + (b2 << 6);
            }
            if (auto s = copy_match(offset, length); !s) return s;
            if (auto s = literals(b1 & 3); !s) return s;
        }
        return {};
    }

    std::uint64_t produced() const { return produced_; }

private:
    Status truncated() const {
        return fail(CadError::decompression(
            fmt::format("stream ends at byte {} inside a code, after {} of {} bytes", size_, produced_,
                        expected_)));
    }

    // The first nonzero byte ends the number and is added to it, so the result is at least 1.
    Result<std::uint64_t> long_value() {
        std::uint64_t value = 0;
        while (pos_ < size_ && in_[pos_] == 0) {
            value += 255;
            ++pos_;
        }
        if (pos_ >= size_) return fail(truncated().error());
        return value + in_[pos_++];
    }

    Status room_for(std::uint64_t count) const {
        if (count > expected_ - produced_) {
            return fail(CadError::decompression(fmt::format(
                "code at byte {} writes {} bytes past the expected size {}", pos_,
                count - (expected_ - produced_), expected_)));
        }
        // No code can pass the expansion bound of the input; the check keeps
        // the writes provably inside the buffer all the same.
        if (count > limit_ - produced_) return truncated();
        // Growing may move the buffer, so callers take pointers into it only after this check.
        // Doubling keeps repeated growth cheap.
        if (produced_ + count > out_.size()) {
            const std::uint64_t wanted = std::max<std::uint64_t>(produced_ + count, out_.size() * 2);
            out_.resize(static_cast<std::size_t>(std::min(limit_, wanted)));
        }
        return {};
    }

    Status literals(std::uint64_t count) {
        if (count == 0) return {};
        if (count > size_ - pos_) {
            return fail(CadError::decompression(fmt::format(
                "literal run of {} bytes at byte {} runs past the end of the stream ({} bytes)", count,
                pos_, size_)));
        }
        if (auto s = room_for(count); !s) return s;
        std::memcpy(out_.data() + produced_, in_ + pos_, count);
        pos_ += count;
        produced_ += count;
        return {};
    }

    Status copy_match(std::uint64_t offset, std::uint64_t length) {
        // Every match form yields an offset of at least 1, so with this check the source lies
        // inside the bytes already written.
        if (offset > produced_) {
            return fail(CadError::decompression(
                fmt::format("match at byte {} reaches {} bytes back, before the start of the output ({} bytes)",
                            pos_, offset, produced_)));
        }
        if (auto s = room_for(length); !s) return s;
        std::uint8_t* dst = out_.data() + produced_;
        const std::uint8_t* src = dst - offset;
        if (offset >= length) {
            std::memcpy(dst, src, length);
        } else if (offset == 1) {
            std::memset(dst, *src, length);
        } else {
            // Overlapping copy: the match repeats the bytes it produces.
            for (std::uint64_t k = 0; k < length; ++k) dst[k] = src[k];
        }
        produced_ += length;
        return {};
    }

    const std::uint8_t* in_;
    std::uint64_t size_;
    std::uint64_t pos_ = 0;
    std::vector<std::uint8_t>& out_;
    std::uint64_t limit_ = 0;
    std::uint64_t expected_;
    std::uint64_t produced_ = 0;
};

}  // namespace

std::uint64_t max_decompressed_size_ac18(std::uint64_t compressed_size) {
    // Saturates instead of wrapping, since a wrapped product would give a far too small limit.
    if (compressed_size > std::numeric_limits<std::uint64_t>::max() / kMaxExpansion) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return compressed_size * kMaxExpansion;
}

Result<std::vector<std::uint8_t>> decompress_ac18(std::span<const std::uint8_t> input,
                                                  std::uint64_t expected_size) {
    std::vector<std::uint8_t> out;
    // Empty input gives an empty result rather than an error, whatever size was expected.
    if (expected_size == 0 || input.empty()) return out;
    StreamDecoder decoder(input, out, expected_size);
    if (auto s = decoder.run(); !s) return fail(s.error());
    // Drops the unused tail of the buffer; after an 0x11 code the result can be shorter than
    // expected_size.
    out.resize(static_cast<std::size_t>(decoder.produced()));
    return out;
}

}  // namespace tessark
