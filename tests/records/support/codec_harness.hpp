#pragma once
// Writes a field list with the writing codec and reads it back with the
// reading codec over the three streams, without record framing, so that a
// body's two directions can be compared field by field.
#include <memory>
#include <vector>

#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark::test {

struct WrittenStreams {
    SharedBytes data, strings, handles;
};

template <class Write>
WrittenStreams write_streams(DwgVersion version, Write&& write) {
    const RecordContext ctx = make_record_context(version, Encoding::Windows1252);
    MergedStreamWriter w(ctx.family, version, Encoding::Windows1252);
    RecordWriteCodec c(w, ctx);
    write(c);
    w.data.flush_pending_byte();
    w.strings.flush_pending_byte();
    w.handles.flush_pending_byte();
    return {share_bytes(w.data.take_buffer()), share_bytes(w.strings.take_buffer()),
            share_bytes(w.handles.take_buffer())};
}

inline ObjectReader reader_over(const WrittenStreams& s, DwgVersion version) {
    ObjectReader r;
    r.version = version;
    r.main = BitReader(s.data, s.data->size(), version, Encoding::Windows1252);
    if (stream_format_family(version) >= FormatFamily::AC21) {
        r.separate_strings = true;
        r.strings = BitReader(s.strings, s.strings->size(), version, Encoding::Windows1252);
    }
    r.handles = BitReader(s.handles, s.handles->size(), version, Encoding::Windows1252);
    return r;
}

// Writes `value` through `fields`, reads it back through the same `fields`.
template <class T, class Fields>
T round_trip(DwgVersion version, const T& value, Fields&& fields) {
    const WrittenStreams s = write_streams(version, [&](RecordWriteCodec& c) { fields(c, value); });
    ObjectReader r = reader_over(s, version);
    const RecordContext ctx = make_record_context(version, Encoding::Windows1252);
    RecordReadCodec c(r, ctx);
    T out{};
    fields(c, out);
    return out;
}

inline const DwgVersion kTargets[] = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021,
                                      DwgVersion::AC1024, DwgVersion::AC1027};
inline const DwgVersion kAllVersions[] = {DwgVersion::AC1012, DwgVersion::AC1014, DwgVersion::AC1015,
                                          DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                          DwgVersion::AC1027, DwgVersion::AC1032};

}  // namespace tessark::test
