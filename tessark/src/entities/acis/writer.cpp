/*
 * Turns an AcisModel into SAT text. write_sat lays out the header, the record lines and the end
 * marker, and asks write_sat_value for the text of the values it keeps. Real values go on to
 * format_sat_number, Raw values to raw_text, which decodes the stored SAB payload by its tag. No
 * function here reports an error: a payload that cannot be decoded becomes a visible placeholder.
 * major_version chooses between the two record layouts, while version() decides whether the text
 * and reals lines exist and which default end marker applies.
 */
#include "entities/acis/writer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "entities/acis/byte_order.hpp"

namespace tessark {

namespace {

template <typename T>
void append_integer(std::string& out, T value) {
    // A 64-bit integer needs at most 20 characters, sign included, so the conversion cannot run
    // out of room and its error code is not looked at.
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

using acis_bytes::load_le;

// A SAB double as SAT writes it: integral values as integers (saturating at
// the 64-bit limits), others in shortest decimal form.
std::string sab_double_text(double x) {
    // 2^63 is exact as a double but one above the largest int64, so casting it would be undefined;
    // exactly that value becomes 9223372036854775807. -2^63 still fits the cast, and larger
    // magnitudes go to shortest_decimal, which writes out their digits.
    constexpr double two_to_63 = 9223372036854775808.0;
    if (x == 0 && std::signbit(x)) return "-0";
    if (std::isfinite(x) && std::trunc(x) == x && std::fabs(x) <= two_to_63) {
        std::string out;
        if (x >= two_to_63)
            append_integer(out, std::numeric_limits<std::int64_t>::max());
        else
            append_integer(out, static_cast<std::int64_t>(x));
        return out;
    }
    return shortest_decimal(x);
}

// Keeps only the tag and the payload size, not the payload: tag 13 with 5 bytes gives
// "<sab:0D:5>".
std::string unrepresentable(const AcisValue& v) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "<sab:";
    out.push_back(hex[v.tag >> 4]);
    out.push_back(hex[v.tag & 0x0F]);
    out.push_back(':');
    append_integer(out, v.bytes.size());
    out.push_back('>');
    return out;
}

// The text of a counted SAB string whose count field is `width` bytes wide;
// none when the count does not match the payload or the text is no UTF-8.
std::optional<std::string_view> sab_counted_text(const AcisValue& v, std::size_t width) {
    // The size test must come first, since the loop below reads `width` bytes and the later
    // subtraction would wrap.
    if (v.bytes.size() < width) return std::nullopt;
    std::uint64_t count = 0;
    // The count is little-endian and has to cover the rest of the payload exactly: with width 2,
    // the bytes 03 00 61 62 63 give count 3 and the text "abc". The returned view points into
    // `v.bytes` and lives no longer than they do.
    for (std::size_t i = 0; i < width; ++i) count |= static_cast<std::uint64_t>(v.bytes[i]) << (8 * i);
    if (count != v.bytes.size() - width) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(v.bytes.data()) + width, v.bytes.size() - width);
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

// The number is the length in bytes, not in characters, so a two-byte UTF-8 letter is announced as
// "@2 ". The text itself is copied without escaping.
void append_counted(std::string& out, std::string_view text) {
    out.push_back('@');
    append_integer(out, text.size());
    out.push_back(' ');
    out.append(text);
}

// A `break` in this switch means that the payload does not have the size or content its tag calls
// for; control then reaches the placeholder at the end. The sizes are checked before any load, so
// no load reads past the payload.
std::string raw_text(const AcisValue& v) {
    const std::size_t n = v.bytes.size();
    const std::uint8_t* p = v.bytes.data();
    std::string out;
    switch (v.tag) {
        case 2:
            if (n != 1) break;
            append_integer(out, static_cast<int>(static_cast<std::int8_t>(p[0])));
            return out;
        case 3:
            if (n != 2) break;
            append_integer(out, static_cast<int>(load_le<std::int16_t>(p)));
            return out;
        case 4:
        case 21:
            if (n != 4) break;
            append_integer(out, load_le<std::int32_t>(p));
            return out;
        case 23:
            if (n != 8) break;
            append_integer(out, load_le<std::int64_t>(p));
            return out;
        case 5:
            if (n != 4) break;
            return sab_double_text(static_cast<double>(load_le<float>(p)));
        case 6:
            if (n != 8) break;
            return sab_double_text(load_le<double>(p));
        // Two or three doubles in one payload become that many numbers separated by spaces, so a
        // single value can fill several SAT fields.
        case 19:
        case 20:
        case 22: {
            const std::size_t count = v.tag == 22 ? 2 : 3;
            if (n != count * 8) break;
            for (std::size_t i = 0; i < count; ++i) {
                if (i) out.push_back(' ');
                out += shortest_decimal(load_le<double>(p + 8 * i));
            }
            return out;
        }
        // These tags give the bare text without the "@" and count that the counted tags below
        // receive.
        case 13:
        case 14:
            if (auto text = sab_counted_text(v, 1)) return std::string(*text);
            break;
        case 7:
        case 8:
        case 9:
        case 18: {
            const std::size_t width = v.tag == 7 ? 1 : v.tag == 8 ? 2 : 4;
            if (auto text = sab_counted_text(v, width)) {
                append_counted(out, *text);
                return out;
            }
            break;
        }
        case 15:
            if (n == 0) return "{";
            break;
        case 16:
            if (n == 0) return "}";
            break;
        default:
            break;
    }
    return unrepresentable(v);
}

}  // namespace

// Fixed notation spells out every zero, which is why the buffer is so large: the smallest doubles
// need over 320 characters. NaN and the infinities are answered first with fixed spellings; the
// sign of a NaN is dropped.
std::string shortest_decimal(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}

std::string format_sat_number(double x) {
    // Negative zero keeps its sign, so that it reads back as itself.
    if (x == 0.0) return std::signbit(x) ? "-0" : "0";
    const double magnitude = std::fabs(x);
    // Below 1e15 the cast to a 64-bit integer is exact, so 42.0 becomes "42". NaN fails this
    // comparison and both of the next test, and so ends up in shortest_decimal.
    if (magnitude < 1e15 && std::trunc(x) == x) {
        std::string out;
        append_integer(out, static_cast<std::int64_t>(x));
        return out;
    }
    // Very small and very large numbers get an exponent with a sign and at least three digits:
    // 0.0001 becomes "1e-004" and 1.5e20 becomes "1.5e+020". Infinity also lands here and must
    // leave before the search for 'e', which its text lacks.
    if (magnitude < 0.001 || magnitude >= 1e15) {
        if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
        std::array<char, 64> buffer{};
        const auto result =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::scientific);
        const std::string_view scientific(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
        const std::size_t e = scientific.find('e');
        std::string_view mantissa = scientific.substr(0, e);
        if (mantissa.find('.') != std::string_view::npos) {
            while (mantissa.ends_with('0')) mantissa.remove_suffix(1);
            while (mantissa.ends_with('.')) mantissa.remove_suffix(1);
        }
        int exponent = 0;
        std::string_view exponent_text = scientific.substr(e + 1);
        // std::from_chars takes a minus sign but rejects a leading plus, which std::to_chars
        // writes for positive exponents.
        if (exponent_text.starts_with('+')) exponent_text.remove_prefix(1);
        std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
        std::string out(mantissa);
        out += exponent < 0 ? "e-" : "e+";
        std::string digits;
        append_integer(digits, exponent < 0 ? -exponent : exponent);
        if (digits.size() < 3) out.append(3 - digits.size(), '0');
        out += digits;
        return out;
    }
    return shortest_decimal(x);
}

// write_sat uses this for values of every kind, Real and CountedText included. A boolean keeps the
// spelling it was read with and falls back to upper case when there is none; a null reference
// comes out as "$-1".
std::string write_sat_value(const AcisValue& v) {
    std::string out;
    switch (v.kind) {
        case AcisValue::Kind::Word:
        case AcisValue::Kind::EnumWord:
            return v.text;
        case AcisValue::Kind::Reference:
            out.push_back('$');
            append_integer(out, v.index());
            return out;
        case AcisValue::Kind::Integer:
            append_integer(out, v.integer);
            return out;
        case AcisValue::Kind::True:
            return v.text.empty() ? "TRUE" : v.text;
        case AcisValue::Kind::False:
            return v.text.empty() ? "FALSE" : v.text;
        case AcisValue::Kind::Real:
            return format_sat_number(v.real);
        case AcisValue::Kind::CountedText:
            append_counted(out, v.text);
            return out;
        case AcisValue::Kind::Raw:
            return raw_text(v);
    }
    return out;
}

std::string write_sat(const AcisModel& model) {
    const bool modern = model.major_version >= 7;
    std::string out;
    append_integer(out, model.version());
    out.push_back(' ');
    // The counts are written as the model stores them and are not recomputed from `records`.
    append_integer(out, model.record_count);
    out.push_back(' ');
    append_integer(out, model.body_count);
    out.push_back(' ');
    append_integer(out, model.history);
    out.push_back('\n');

    // Data of ACIS 1.x has no header text and reals lines.
    if (model.has_header_lines()) {
        bool first_text = true;
        for (const std::string* text : {&model.product_id, &model.version_text, &model.date_text}) {
            if (!first_text) out.push_back(' ');
            first_text = false;
            // From major version 7 on, header strings carry the "@" prefix: "abc" is written "@3
            // abc", in older data "3 abc".
            if (modern) out.push_back('@');
            append_integer(out, text->size());
            out.push_back(' ');
            out += *text;
        }
        out.push_back('\n');

        out += format_sat_number(model.header_reals.first);
        out.push_back(' ');
        out += format_sat_number(model.header_reals.second);
        if (model.header_reals.third) {
            out.push_back(' ');
            out += format_sat_number(*model.header_reals.third);
        }
        out.push_back('\n');
    }

    for (const AcisRecord& record : model.records) {
        out += record.type_name;
        out += " $";
        append_integer(out, record.attribute);
        if (modern) {
            out.push_back(' ');
            append_integer(out, record.extra_id);
        }
        std::vector<std::size_t> omitted;
        // Records are held in the layout of version 700 and later, so older data must drop the
        // positions that layout added. One cursor is enough because the positions arrive in
        // increasing order: with {0, 3} omitted from five values, those at 1, 2 and 4 are written.
        if (!modern) omitted = legacy_omitted_positions(record.type_name, record.values);
        std::size_t next_omitted = 0;
        for (std::size_t i = 0; i < record.values.size(); ++i) {
            if (next_omitted < omitted.size() && omitted[next_omitted] == i) {
                ++next_omitted;
                continue;
            }
            out.push_back(' ');
            out += write_sat_value(record.values[i]);
        }
        out += " #\n";
    }
    // A recognised marker name is kept as read; anything else, including an empty one, is replaced
    // by the default for the version.
    out += is_end_marker_name(model.end_marker) ? std::string_view(model.end_marker)
                                                : default_end_marker(model.version());
    out.push_back('\n');
    return out;
}

}  // namespace tessark
