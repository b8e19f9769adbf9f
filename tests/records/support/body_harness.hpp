#pragma once
// Writes one object body through the write codec and reads it back through
// the read codec, the three streams kept apart as a framed record keeps
// them.
#include <cstdint>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_reader.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark::test {

inline constexpr DwgVersion kTargets[] = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021,
                                          DwgVersion::AC1024, DwgVersion::AC1027};

struct WrittenBody {
    std::vector<std::uint8_t> data, strings, handles;
    std::uint64_t data_bits = 0;
};

inline std::vector<std::uint8_t> whole_bytes(BitWriter& w) {
    w.align_to_byte();
    return w.take_buffer();
}

template <class K, class Write>
WrittenBody write_with(const RecordContext& ctx, const K& k, Write&& write) {
    MergedStreamWriter w(ctx.family, ctx.version, ctx.encoding);
    RecordWriteCodec c(w, ctx);
    write(c, k);
    WrittenBody out;
    out.data_bits = w.data.position();
    out.data = whole_bytes(w.data);
    out.strings = whole_bytes(w.strings);
    out.handles = whole_bytes(w.handles);
    return out;
}

// A reader over the written streams; `own_handle` is the base of relative references.
inline ObjectReader reader_over(const WrittenBody& body, const RecordContext& ctx, Handle own_handle = 0x100) {
    ObjectReader r;
    r.version = ctx.version;
    r.own_handle = own_handle;
    r.main = BitReader(share_bytes(body.data), body.data.size(), ctx.version, ctx.encoding);
    if (ctx.family >= FormatFamily::AC21) {
        r.strings = BitReader(share_bytes(body.strings), body.strings.size(), ctx.version, ctx.encoding);
        r.separate_strings = true;
    }
    // Handles are written into the handle stream in every version.
    r.handles = BitReader(share_bytes(body.handles), body.handles.size(), ctx.version, ctx.encoding);
    r.handles_start_bit = static_cast<std::int64_t>(body.data.size() * 8);
    r.main_end_bit = r.handles_start_bit;
    return r;
}

inline RecordContext context_for(DwgVersion v) { return make_record_context(v, Encoding::Windows1252); }

// read(write(k)) through the kind's read_body and write_body.
template <class K>
K round_trip(const K& k, DwgVersion v) {
    const RecordContext ctx = context_for(v);
    const WrittenBody body = write_with(ctx, k, [](RecordWriteCodec& c, const K& x) { write_body(c, x); });
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec rc(r, ctx);
    K out{};
    read_body(rc, out);
    return out;
}

}  // namespace tessark::test
