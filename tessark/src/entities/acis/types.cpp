/*
 * Holds the rules that the text and binary forms of ACIS data share: version defaults, number and
 * UTF-8 checks, and the move between the old and the new record layout. upgrade_legacy_record adds
 * the values that records older than version 700 lack, and legacy_omitted_positions names the same
 * values for removal when such data is written. The two have to stay exact inverses, so a change
 * to one or to the position table calls for a change to the other. The functions keep no state,
 * and the parsing ones return none for a malformed word.
 */
#include "entities/acis/types.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace tessark {

namespace {

// Comparing bits makes a NaN equal to itself and keeps 0.0 apart from -0.0, so equality means that
// the stored number is identical.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// Only a Real with the bits of +0.0 counts, which is what the upgrade inserts; an Integer 0 or
// -0.0 was not put there by it.
bool is_zero_real(const AcisValue& v) { return v.kind == AcisValue::Kind::Real && same_bits(v.real, 0.0); }

bool is_reference(const AcisValue& v) { return v.kind == AcisValue::Kind::Reference; }

// Where the null reference of a record older than version 700 goes, by
// base name; -1 for records that are left as they are. -2 stands for "at the
// end of the list".
int legacy_reference_position(std::string_view base, std::size_t value_count) {
    // The place depends on how many values the old list has: a lump without values gets the
    // reference first, otherwise second. A shell gets it third, or last if fewer than two values
    // are there to stand before it.
    if (base == "lump") return value_count == 0 ? 0 : 1;
    if (base == "shell") return value_count < 2 ? -2 : 2;
    static constexpr std::array<std::string_view, 13> leading = {
        "body",  "wire",   "face",    "loop",   "edge",     "point",    "curve",
        "vertex", "coedge", "pcurve", "surface", "subshell", "transform"};
    for (std::string_view name : leading)
        if (base == name) return 0;
    return -1;
}

}  // namespace

bool AcisValue::operator==(const AcisValue& o) const {
    // All fields are compared whatever the kind is, so two values of one kind also differ if a
    // field that this kind does not use differs.
    return kind == o.kind && text == o.text && integer == o.integer && same_bits(real, o.real) && tag == o.tag &&
           bytes == o.bytes;
}

bool AcisHeaderReals::operator==(const AcisHeaderReals& o) const {
    if (!same_bits(first, o.first) || !same_bits(second, o.second)) return false;
    if (third.has_value() != o.third.has_value()) return false;
    return !third || same_bits(*third, *o.third);
}

std::string_view default_sab_signature(std::uint32_t version) {
    return version >= 22300 ? std::string_view("ASM BinaryFile4") : std::string_view("ACIS BinaryFile");
}

std::string_view default_end_marker(std::uint32_t version) {
    // The limit lies below the one for the signature: version 22000 gets the "ACIS BinaryFile"
    // signature together with the ASM end marker.
    return version >= 21800 ? kEndOfAsmData : kEndOfAcisData;
}

bool is_end_marker_name(std::string_view name) { return name == kEndOfAcisData || name == kEndOfAsmData; }

std::string_view acis_base_name(std::string_view type_name) {
    // The last dash counts, so "plane-surface" gives "surface"; a name without a dash is its own
    // base name.
    const std::size_t dash = type_name.rfind('-');
    return dash == std::string_view::npos ? type_name : type_name.substr(dash + 1);
}

// Must run once per record: a second run would insert a second reference, as nothing here tells an
// upgraded list from an old one.
void upgrade_legacy_record(std::string_view type_name, std::vector<AcisValue>& values) {
    const std::string_view base = acis_base_name(type_name);
    const std::size_t old_count = values.size();
    const int where = legacy_reference_position(base, old_count);
    if (where == -1) return;
    const std::size_t at = where == -2 ? old_count : static_cast<std::size_t>(where);
    values.insert(values.begin() + static_cast<std::ptrdiff_t>(at), AcisValue::reference(-1));
    if (base != "edge") return;
    // Index 0 is now the new reference, so 1 and 2 are the first two old values; an old count of
    // two or more keeps both in range. Two old values a, b become -1, a, 0.0, b, and three values
    // a, b, c become -1, a, 0.0, b, 0.0, c.
    if (old_count >= 2 && is_reference(values[1]) && is_reference(values[2])) {
        values.insert(values.begin() + 2, AcisValue::real_value(0.0));
        if (values.size() >= 5) values.insert(values.begin() + 4, AcisValue::real_value(0.0));
    }
}

std::vector<std::size_t> legacy_omitted_positions(std::string_view type_name, const std::vector<AcisValue>& values) {
    const std::string_view base = acis_base_name(type_name);
    if (values.empty()) return {};
    // The exact inverse of the upgrade, also for the short lists where the
    // upgrade put the reference first or last.
    std::size_t position = 0;
    // The counts here are those after the upgrade, one higher than legacy_reference_position saw.
    // A shell that had one value now has two, with the reference last at index 1.
    if (base == "lump")
        position = values.size() == 1 ? 0 : 1;
    else if (base == "shell")
        position = values.size() < 3 ? values.size() - 1 : 2;
    else if (legacy_reference_position(base, values.size()) != 0)
        return {};
    if (base != "edge") return {position};
    // The two parameters that the upgrade gives an edge are left out again
    // when they stand where the upgrade put them.
    const bool pattern = values.size() >= 4 && is_reference(values[1]) && is_zero_real(values[2]) &&
                         is_reference(values[3]);
    // Four values come from two, and six or more from three or more; the upgrade does not produce
    // five. If the second parameter is not zero, as in -1, a, 0.0, b, 1.5, c, only the reference
    // is left out, so that no real parameter is lost.
    if (pattern && values.size() == 4) return {0, 2};
    if (pattern && values.size() >= 6 && is_zero_real(values[4])) return {0, 2, 4};
    return {0};
}

std::optional<std::uint64_t> parse_acis_unsigned(std::string_view word, std::uint64_t max) {
    // from_chars does not accept a plus sign, so one is removed first. The digit test then refuses
    // a minus sign or a second plus.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    if (word.empty()) return std::nullopt;
    for (char c : word)
        if (!is_digit(c)) return std::nullopt;
    std::uint64_t value = 0;
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // A number too large for 64 bits is refused like one above `max`; `max` itself is allowed.
    if (ec != std::errc{} || ptr != word.data() + word.size() || value > max) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parse_acis_signed(std::string_view word) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    // The minus sign stays in the word for from_chars, which lets the lowest 64-bit value through;
    // only the digit test skips it. A sign without digits is refused.
    std::size_t first_digit = (!word.empty() && word.front() == '-') ? 1 : 0;
    if (first_digit >= word.size()) return std::nullopt;
    for (std::size_t i = first_digit; i < word.size(); ++i)
        if (!is_digit(word[i])) return std::nullopt;
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc{} || ptr != word.data() + word.size()) return std::nullopt;
    return value;
}

std::optional<double> parse_acis_real(std::string_view word) {
    // The sign is taken off here and applied at the end, so "-0" gives -0.0 and an overflow of
    // "-1e400" gives negative infinity.
    bool negative = false;
    std::string_view body = word;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (body.empty()) return std::nullopt;
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (equals_ignoring_case(body, "nan"))
        return negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();

    // digits [. digits] [e [sign] digits], at least one mantissa digit.
    std::size_t i = 0;
    std::size_t integer_digits = 0, fraction_digits = 0;
    // Leading zeros add nothing to the size of the number; they are counted so that the range
    // decision further down can subtract them.
    std::size_t leading_zeros = 0;
    bool significant = false;
    while (i < body.size() && is_digit(body[i])) {
        if (!significant && body[i] == '0') ++leading_zeros;
        else significant = true;
        ++i;
        ++integer_digits;
    }
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && is_digit(body[i])) {
            ++i;
            ++fraction_digits;
        }
    }
    // "5." and ".5" pass, a lone "." does not.
    if (integer_digits + fraction_digits == 0) return std::nullopt;
    std::int64_t exponent = 0;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        bool exponent_negative = false;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
            exponent_negative = body[i] == '-';
            ++i;
        }
        const std::size_t start = i;
        while (i < body.size() && is_digit(body[i])) {
            // The exponent stops growing once it reaches 100000, which keeps a long digit string
            // from overflowing the integer and is still far outside the range of doubles.
            if (exponent < 100000) exponent = exponent * 10 + (body[i] - '0');
            ++i;
        }
        if (i == start) return std::nullopt;
        if (exponent_negative) exponent = -exponent;
    }
    if (i != body.size()) return std::nullopt;

    double value = 0.0;
    const char* begin = body.data();
    const auto [ptr, ec] = std::from_chars(begin, begin + body.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Beyond the range of doubles: overflow gives infinity, underflow zero.
        const std::int64_t magnitude = static_cast<std::int64_t>(integer_digits - leading_zeros) + exponent;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc{} || ptr != begin + body.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// Decodes each sequence to its code point, since the byte pattern alone does not show whether the
// code is allowed. Empty text is valid.
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        // The lead bytes C0 and C1 could only encode codes that fit one byte, and those above F4
        // only codes past 10FFFF, so they are refused here along with stray continuation bytes.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            code = b & 0x1Fu;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            code = b & 0x0Fu;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            code = b & 0x07u;
        } else {
            return false;
        }
        if (n - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0u) != 0x80u) return false;
            // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 130 and ends
            // as 0x20AC.
            code = (code << 6) | (c & 0x3Fu);
        }
        // Refuses codes written longer than needed and the surrogates: E0 80 80 decodes to 0, ED
        // A0 80 to 0xD800. Two-byte sequences need no test, as their lead byte starts at C2.
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

}  // namespace tessark
