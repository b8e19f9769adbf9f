/*
 * Turns a record into bit streams and back, so that a test can compare what went in with what came
 * out. codec_round_trip runs one field description twice under a shared RecordContext: first over
 * the image with the writing codec, then over `start` with the reading codec. reader_over stands
 * between the two passes and turns the writer's finished streams into readers.
 */
#pragma once
// Writes a record image with the writing codec and reads it back with the
// reading codec over the three written streams.
#include "io/dwg/records/tables/table_records.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace builder_test {

inline tessark::ObjectReader reader_over(tessark::MergedStreamWriter& w, tessark::DwgVersion v,
                                         tessark::Encoding e) {
    using namespace tessark;
    auto stream = [&](BitWriter& s) {
        // The last field may end partway through a byte, so the padding comes before the buffer
        // and its size are taken.
        s.align_to_byte();
        auto bytes = share_bytes(s.buffer());
        return new_bit_reader(bytes, bytes->size(), v, e);
    };
    ObjectReader r;
    r.version = v;
    const FormatFamily family = stream_format_family(v);
    r.main = stream(w.data);
    if (family >= FormatFamily::AC21) {
        r.strings = stream(w.strings);
        r.separate_strings = true;
    }
    r.handles = stream(w.handles);
    return r;
}

// read(write(image)) for the version, starting the read from `start`.
template <class R, class F>
R codec_round_trip(const R& image, tessark::DwgVersion v, F fields, R start = R{},
                   tessark::Encoding e = tessark::Encoding::Windows1252) {
    using namespace tessark;
    const RecordContext ctx = make_record_context(v, e);
    MergedStreamWriter w = new_merged_stream_writer(ctx.family, v, e);
    RecordWriteCodec wc(w, ctx);
    fields(wc, image);
    ObjectReader r = reader_over(w, v, e);
    RecordReadCodec rc(r, ctx);
    // A field that the description skips for this version keeps its value from `start`.
    R out = std::move(start);
    fields(rc, out);
    return out;
}

inline const tessark::DwgVersion kTargets[] = {tessark::DwgVersion::AC1012, tessark::DwgVersion::AC1014,
                                               tessark::DwgVersion::AC1015, tessark::DwgVersion::AC1018,
                                               tessark::DwgVersion::AC1021, tessark::DwgVersion::AC1024,
                                               tessark::DwgVersion::AC1027, tessark::DwgVersion::AC1032};

}  // namespace builder_test
