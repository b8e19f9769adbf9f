#pragma once
// Small records built bit by bit for the framing and dispatch tests.
#include <cstdint>
#include <vector>

#include "io/dwg/dwg_stream_readers/object_record_reader.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"
#include "io/dwg/dwg_stream_writers/object_writer.hpp"
#include "io/dwg/record_contract.hpp"

namespace records_test {

using namespace tessark;

inline ObjectSectionContext section_of(std::vector<std::uint8_t> bytes, DwgVersion version) {
    ObjectSectionContext s;
    s.data = share_bytes(std::move(bytes));
    s.version = version;
    s.family = stream_format_family(version);
    return s;
}

// The record bytes with the MS size (and from R2010 the MC handle-stream
// size) in front, as they stand in a section.
inline std::vector<std::uint8_t> with_prefix(const std::vector<std::uint8_t>& record, DwgVersion version,
                                             std::uint64_t handle_bits = 0) {
    std::vector<std::uint8_t> out;
    append_ms_size(out, record.size());
    if (stream_format_family(version) >= FormatFamily::AC24) append_mc_size(out, handle_bits);
    out.insert(out.end(), record.begin(), record.end());
    return out;
}

inline BitWriter bits_for(DwgVersion v) { return BitWriter(stream_format_family(v), v, Encoding::Windows1252); }

}  // namespace records_test
