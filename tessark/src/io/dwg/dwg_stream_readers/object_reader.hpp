#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/version.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"

namespace tessark {

// One framed object record: up to three readers over the record's bytes
// (main data, strings from R2007, handles), the record's own handle and the
// stream boundaries. The readers may borrow the bytes from a larger buffer
// (the record inside its section); `bytes_owner` then holds that buffer,
// unless the caller keeps it alive for as long as the reader lives.
//
// Texts come from the string stream when the record has one, handles from the
// handle stream when it has one, everything else from the main stream.
struct ObjectReader {
    BitReader main;
    std::optional<BitReader> strings;
    std::optional<BitReader> handles;
    std::uint64_t handle_stream_bits = 0;  // R2010 and later; 0 before
    Handle own_handle = 0;                 // base of relative handle references
    std::int64_t handles_start_bit = 0;    // the end of the object data
    std::int64_t main_end_bit = 0;         // start of the string data, else handles_start_bit
    bool separate_strings = false;
    DwgVersion version = DwgVersion::Unknown;
    SharedBytes bytes_owner;

    // The reader that texts come from, and the one that handles come from.
    BitReader& text_reader() { return strings ? *strings : main; }
    BitReader& handle_reader() { return handles ? *handles : main; }

    Handle read_handle() { return handle_reader().read_handle_reference(own_handle); }
    HandleReference read_handle_with_code() { return handle_reader().read_handle_reference_with_code(own_handle); }
    std::string read_text() { return text_reader().read_text(); }

    bool read_bit() { return main.read_bit(); }
    std::uint8_t read_raw_char() { return main.read_raw_char(); }
    double read_raw_double() { return main.read_raw_double(); }
    Vector2 read_2bit_double() { return main.read_2bit_double(); }
    Vector3 read_3bit_double() { return main.read_3bit_double(); }

    // The CMC form of AC1018 and later whatever the version; the colour name
    // and book name are read (from the text reader) and dropped.
    Color read_full_cmc_color();
    // CMC in the form of the record's version: the colour number before
    // AC1018, else the full form with its names taken from the text reader.
    Color read_cmc_color() { return version < DwgVersion::AC1018 ? main.read_cmc_color() : read_full_cmc_color(); }
    // One bit of the string stream; the main position does not move.
    bool read_string_stream_bit() { return strings ? strings->read_string_stream_bit() : main.read_string_stream_bit(); }

    // The first n bytes of the record (all of them when it is shorter).
    std::vector<std::uint8_t> copy_record_bytes(std::size_t n) const;
    // All bytes of the record.
    std::vector<std::uint8_t> copy_record_bytes() const { return copy_record_bytes(main.end()); }
};

}  // namespace tessark
