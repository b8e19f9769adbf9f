#include "io/dwg/records/codec/record_codec.hpp"

#include <algorithm>
#include <memory>
#include <string_view>

#include "io/dwg/records/codec/record_contract.hpp"
#include "platform/thread_pool.hpp"

namespace tessark {

CodecTrace*& codec_trace_slot() {
    thread_local CodecTrace* trace = nullptr;
    return trace;
}

namespace {

// A list of references this long or longer is encoded on the pool, in
// slices of kHandleSlice.
constexpr std::size_t kParallelHandleList = 65536;
constexpr std::size_t kHandleSlice = 16384;

// References to consecutive handles of one or two bytes repeat no run of
// three bytes, the shortest that the AC1021 compressor can copy: a list of
// them that fills a data page alone (more than 0xF800 bytes of three-byte
// references) leaves that page no shorter compressed, and no way of storing
// such a page is read alike by other programs. In an AC1021 file the handles
// of such a list take three bytes at least, whose repeated leading bytes
// compress.
constexpr std::size_t kPageFillingHandleList = 0xF800 / 3;
constexpr unsigned kCompressibleHandleBytes = 3;

}  // namespace

void RecordWriteCodec::handle_items(const std::vector<Handle>& v, std::size_t n, std::uint8_t code) {
    n = std::min(n, v.size());
    const std::size_t slices = (n + kHandleSlice - 1) / kHandleSlice;
    const unsigned min_bytes =
        ctx().version == DwgVersion::AC1021 && n > kPageFillingHandleList ? kCompressibleHandleBytes : 0;
    // A traced write records a step per reference; a short list, or one
    // pool worker, goes one reference at a time.
    if (trace_ || n < kParallelHandleList || platform::worker_count() < 2) {
        for (std::size_t i = 0; i < n; ++i) {
            note("h", CodecStream::Handles, code);
            handles().write_handle_reference(code, reference(v[i]), min_bytes);
        }
        return;
    }
    struct Slice {
        std::vector<std::uint8_t> bytes;
        std::uint64_t dropped = 0;
    };
    std::vector<Slice> parts(slices);
    const auto encode = [&](std::size_t k) {
        const std::size_t first = k * kHandleSlice, end = std::min(n, first + kHandleSlice);
        Slice& part = parts[k];
        // Each thread encodes into room of its own, kept from slice to slice
        // (never zero-filled), and the slice keeps only the bytes it took.
        thread_local std::unique_ptr<std::uint8_t[]> room;
        if (!room)
            room = std::make_unique_for_overwrite<std::uint8_t[]>(kHandleSlice * BitWriter::kMaxHandleReferenceBytes);
        std::size_t at = 0;
        for (std::size_t i = first; i < end; ++i) {
            const bool kept = filter_.keeps(v[i]);
            part.dropped += kept ? 0 : 1;
            at += BitWriter::encode_handle_reference(code, kept ? v[i] : 0, room.get() + at, min_bytes);
        }
        part.bytes.assign(room.get(), room.get() + at);
    };
    if (!platform::parallel_for(slices, encode)) {
        for (std::size_t i = 0; i < n; ++i) h(v[i], code);
        return;
    }
    for (const Slice& part : parts) {
        handles().write_raw_bytes(part.bytes);
        if (filter_.dropped) *filter_.dropped += part.dropped;
    }
}

RecordContext make_record_context(DwgVersion version, Encoding encoding) {
    RecordContext ctx;
    ctx.version = version;
    ctx.family = stream_format_family(version);
    ctx.encoding = encoding;
    return ctx;
}

bool photometric_flag_from_text(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return false;
    const auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1) == "2";
}

}  // namespace tessark
