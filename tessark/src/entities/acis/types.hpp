#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessark {

// The names of the end-marker record.
inline constexpr std::string_view kEndOfAcisData = "End-of-ACIS-data";
inline constexpr std::string_view kEndOfAsmData = "End-of-ASM-data";

// One value of an ACIS record, as read from SAT text or SAB bytes.
struct AcisValue {
    enum class Kind : std::uint8_t { Word, Reference, Integer, Real, CountedText, True, False, EnumWord, Raw };

    Kind kind = Kind::Word;
    // Word, CountedText and EnumWord: the text. True and False: the spelling
    // the SAT text used ("T", "true", ...), empty when none was read.
    std::string text;
    // Reference: the record position (-1 for none). Integer: the value.
    std::int64_t integer = 0;
    double real = 0.0;
    // Raw: the SAB tag byte and its payload bytes as stored.
    std::uint8_t tag = 0;
    std::vector<std::uint8_t> bytes;

    static AcisValue word(std::string t) { return with_text(Kind::Word, std::move(t)); }
    static AcisValue enum_word(std::string t) { return with_text(Kind::EnumWord, std::move(t)); }
    static AcisValue counted_text(std::string t) { return with_text(Kind::CountedText, std::move(t)); }
    static AcisValue reference(std::int32_t index) {
        AcisValue v;
        v.kind = Kind::Reference;
        v.integer = index;
        return v;
    }
    static AcisValue integer_value(std::int64_t n) {
        AcisValue v;
        v.kind = Kind::Integer;
        v.integer = n;
        return v;
    }
    static AcisValue real_value(double x) {
        AcisValue v;
        v.kind = Kind::Real;
        v.real = x;
        return v;
    }
    static AcisValue boolean(bool b, std::string spelling = {}) {
        return with_text(b ? Kind::True : Kind::False, std::move(spelling));
    }
    static AcisValue raw(std::uint8_t tag, std::vector<std::uint8_t> payload) {
        AcisValue v;
        v.kind = Kind::Raw;
        v.tag = tag;
        v.bytes = std::move(payload);
        return v;
    }

    bool is_number() const { return kind == Kind::Integer || kind == Kind::Real; }
    bool is_boolean() const { return kind == Kind::True || kind == Kind::False; }
    // The reference index; only meaningful for Reference values.
    std::int32_t index() const { return static_cast<std::int32_t>(integer); }
    double as_real() const { return kind == Kind::Integer ? static_cast<double>(integer) : real; }

    // Reals compare by their bits, so that NaN values of equal parses are equal.
    bool operator==(const AcisValue& o) const;

private:
    static AcisValue with_text(Kind k, std::string t) {
        AcisValue v;
        v.kind = k;
        v.text = std::move(t);
        return v;
    }
};

// One entity record of ACIS data, always in the value layout of version 700
// and later.
struct AcisRecord {
    std::string type_name;
    std::vector<AcisValue> values;
    std::int32_t attribute = -1;
    std::int32_t extra_id = -1;
    bool operator==(const AcisRecord&) const = default;
};

// The header reals: two numbers and an optional third, in stored order. The
// first is the unit scale; data whose header has no reals line (ACIS 1.x)
// has the unit scale 1 and the usual resolution and tolerance.
struct AcisHeaderReals {
    double first = 1.0;
    double second = 1e-6;
    std::optional<double> third = 1e-10;
    bool operator==(const AcisHeaderReals& o) const;
};

// One parsed piece of modeler data; built for one operation and dropped.
struct AcisModel {
    std::uint32_t major_version = 0;
    std::uint32_t minor_version = 0;
    std::uint32_t point_version = 0;
    // The record count of the header as stored (real data of version 700
    // and later stores 0 in SAB and the count in SAT text).
    std::uint64_t record_count = 0;
    std::uint64_t body_count = 0;
    // The header's history number, kept as stored.
    std::uint32_t history = 0;
    std::string product_id;
    std::string version_text;
    std::string date_text;
    AcisHeaderReals header_reals;
    std::vector<AcisRecord> records;
    // The 15-byte SAB signature and the end marker's name as read; data
    // without them (SAT text is stored without its end-marker line) gets
    // those of real data of its version.
    std::string sab_signature;
    std::string end_marker;

    void set_version(std::uint32_t v) {
        major_version = v / 100;
        minor_version = (v % 100) / 10;
        point_version = v % 10;
    }
    // The version number recomposed from its parts (wraps like 32-bit arithmetic).
    std::uint32_t version() const {
        return major_version * 100u + minor_version * 10u + point_version;
    }
    bool has_history() const { return history != 0; }
    // Data of ACIS 1.x (versions below 200) has no header text and reals lines.
    bool has_header_lines() const { return version() >= kFirstVersionWithHeaderLines; }
    bool operator==(const AcisModel&) const = default;

    static constexpr std::uint32_t kFirstVersionWithHeaderLines = 200;
};

// What real data of a version uses: "ACIS BinaryFile" before version 22300,
// "ASM BinaryFile4" from it on; "End-of-ACIS-data" before version 21800,
// "End-of-ASM-data" from it on.
std::string_view default_sab_signature(std::uint32_t version);
std::string_view default_end_marker(std::uint32_t version);
// Whether a name is one of the two end-marker names.
bool is_end_marker_name(std::string_view name);

// The part of a record type after its last "-" ("surface" for "cone-surface").
std::string_view acis_base_name(std::string_view type_name);

// Gives the values of one record of data older than version 700 the layout
// of later data: a null reference is inserted by record kind, and edges get
// their two parameters.
void upgrade_legacy_record(std::string_view type_name, std::vector<AcisValue>& values);

// The inverse of `upgrade_legacy_record` for writers of data older than
// version 700: the positions of `values` to leave out, in increasing order.
std::vector<std::size_t> legacy_omitted_positions(std::string_view type_name, const std::vector<AcisValue>& values);

// Number syntax shared by the SAT parser and the transform reader; none of
// them depends on the locale. Each takes the whole word.
std::optional<std::uint64_t> parse_acis_unsigned(std::string_view word, std::uint64_t max);
std::optional<std::int64_t> parse_acis_signed(std::string_view word);
std::optional<double> parse_acis_real(std::string_view word);

// Whether `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

}  // namespace tessark
