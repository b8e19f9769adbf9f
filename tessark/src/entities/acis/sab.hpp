#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/handle.hpp"
#include "entities/acis/modeler_data.hpp"
#include "entities/acis/types.hpp"

namespace tessark {

// A parsed piece of SAB data and the number of bytes it occupies: up to
// just behind the end marker's name, or all bytes when there is none.
struct SabParse {
    AcisModel model;
    std::size_t consumed_length = 0;
};

// Parses SAB bytes; none when the data is rejected. Bytes behind the end
// marker are not looked at.
std::optional<SabParse> parse_sab(std::span<const std::uint8_t> data);

// The model of an entity's stored modeler data: the SAB bytes when the data
// is marked binary, else the SAT text; none when that member is empty or
// does not parse.
std::optional<AcisModel> parse_acis_data(const ModelerData& data);

// A read position in SAB data; `failed` is set by any read past the end.
struct SabReader {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
    bool failed = false;

    bool has(std::size_t n) const { return !failed && data.size() - pos >= n; }
};

std::optional<std::int32_t> read_sab_i32(SabReader& reader);
// A tagged string (tags 7, 8, 9 and 18); none for another tag, a short read
// or text that is not UTF-8.
std::optional<std::string> read_sab_string(SabReader& reader);
// A double under tag 6.
std::optional<double> read_sab_double(SabReader& reader);
// The payload of a value under tag 8, 9 or 18: its count field and bytes.
std::optional<std::vector<std::uint8_t>> read_sab_counted_bytes(SabReader& reader, std::size_t count_width);

struct SabRecordRead {
    AcisRecord record;
    bool is_end_marker = false;
};
// One record; `version` is the header's version number (the extra id is
// read only in data of version 700 and later, where records carry one).
std::optional<SabRecordRead> read_sab_record(SabReader& reader, std::uint32_t version);

// The two words that the k-th boolean (counting from 0) of a record of the
// given type stands for in SAT text; none where the boolean stays a plain
// boolean. The reader and the writer share it, so that a word written as a
// boolean reads back as the same word.
struct SabBooleanWords {
    std::string_view if_true;
    std::string_view if_false;
};
std::optional<SabBooleanWords> sab_boolean_words(std::string_view record_type, std::size_t k);

// Turns the booleans under which SAB stores enumerations into their words,
// by record type, as SAT text reads them.
void resolve_sab_booleans(AcisRecord& record);

// The SAB bytes of a model: every record with its values, the header as
// held; numbers are packed into position and vector items where the record
// kind has them. Data older than version 700 is written in its own record
// layout, as SAT text is. None when a part of a type name does not fit its
// one-byte length.
std::optional<std::vector<std::uint8_t>> write_sab_model(const AcisModel& model);

// The SAB bytes for an entity's modeler data: its own SAB bytes when it is
// marked binary and has them, else its SAT text converted; none when there
// is nothing or it does not parse.
std::optional<std::vector<std::uint8_t>> sab_bytes_for(const ModelerData& data);

// Appends (handle, SAB bytes) to the writer's `modeler_blobs` list when the
// entity's modeler data can be written as SAB.
template <typename ObjectWriterT>
void write_sab(ObjectWriterT& writer, const ModelerData& data, Handle handle) {
    if (auto bytes = sab_bytes_for(data)) writer.modeler_blobs.emplace_back(handle, std::move(*bytes));
}

// Appends a tagged string: tag 7, 8 or 9 by length, the length, the bytes.
void write_sab_string(std::vector<std::uint8_t>& out, std::string_view text);

// Appends one value of a record of type `record_type`, whose booleans before
// it number `boolean_index`; Integer values are written as reals when
// `reals_for_integers` is set. Words become booleans where the record's
// booleans stand for them, identifiers otherwise; counted texts stay
// strings. Gives whether a boolean was written.
bool write_sab_value(std::vector<std::uint8_t>& out, const AcisValue& value, bool reals_for_integers,
                     std::string_view record_type = {}, std::size_t boolean_index = 0);

}  // namespace tessark
