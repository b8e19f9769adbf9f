#pragma once
#include <cstdint>

#include "document/header_variables.hpp"
#include "document/version.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"
#include "io/dwg/dwg_stream_writers/bit_writer.hpp"

namespace tessark {

// The readers of the header variables: one stream before AC1021; from AC1021
// texts come from the string stream (the data reader's string position) and
// handles other than HANDSEED from a separate handle reader.
struct HeaderStreamReader {
    BitReader data;
    BitReader handles;
    bool merged = false;

    BitReader& handle_reader() { return merged ? handles : data; }
};

// One byte from the data reader at its bit position; 0 past the end.
std::uint8_t header_read_byte(HeaderStreamReader& reader);

// Reads the variable sequence of `version` into `header` (already at its
// defaults); variables the version does not carry keep their values.
void read_header_variables(HeaderStreamReader& reader, DwgVersion version, HeaderVariables& header);

// Writes the variable sequence of `version`, with the fixed values of the
// file's slots that the record does not keep.
void write_header_variables(HeaderStreamWriter& writer, DwgVersion version, const HeaderVariables& header);

// The 32-bit flags word of line weight, end caps, joins and five flags.
std::uint32_t header_flags_word(const HeaderVariables& header);
void apply_header_flags_word(HeaderVariables& header, std::uint32_t word);

// The colour that the header writes for INTERSECTIONCOLOR from AC1021.
Color intersection_color(std::int16_t number);

// Days and milliseconds of a date, as the header stores it.
struct HeaderDate {
    std::int32_t days = 0;
    std::int32_t milliseconds = 0;
};
HeaderDate split_header_date(double value);

}  // namespace tessark
