#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "entities/acis/types.hpp"

namespace tessark {

// Parses SAT text (already decoded, with or without its end-marker line).
// Gives none only for an empty text, an unreadable version number and a
// header text line without the line of header reals behind it; everything
// else that cannot be read is skipped or given a default.
std::optional<AcisModel> parse_sat(std::string_view text);

// Parses the text of one record (without its closing "#"); none when the
// text holds no type name.
std::optional<AcisRecord> parse_sat_record(std::string_view record_text, std::uint32_t major_version);

// A position inside one record text.
struct SatCursor {
    std::string_view text;
    std::size_t pos = 0;
};

struct SatToken {
    enum class Kind : std::uint8_t { Value, RecordEnd };
    Kind kind = Kind::Value;
    AcisValue value;
};

// The next value of a record, the record end at a "#", or none at the end
// of the text.
std::optional<SatToken> tokenize_sat_record(SatCursor& cursor);

// The value a word of a record stands for (integer, real, boolean,
// enumeration word or plain word), as the tokenizer reads it.
AcisValue sat_word_value(std::string_view word);

// The reals of the third header line; never fails.
AcisHeaderReals parse_sat_header_reals(std::string_view line);

// One header text of the second header line ("n text" or "@n text"); both
// move the cursor behind what they read.
std::optional<std::string> read_counted_text(std::string_view line, std::size_t& cursor);
std::optional<std::string> read_at_counted_text(std::string_view line, std::size_t& cursor);

}  // namespace tessark
