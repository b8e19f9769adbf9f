#pragma once
// The typed value of table cells, cell contents, custom-data items and
// fields, described once for both directions.
//
// From AC1021 a value starts with a flags word (bit 0: no value data) and
// ends with its unit type, format text and value text; before AC1021 it is
// the data-type word and the value alone. The data and unit types are kept
// as read beside their normalised form, so that a value is written back with
// the words it was read with.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "entities/kinds/cad_value.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "platform/encoding.hpp"

namespace tessark {

// The most bytes a value text takes from a record.
inline constexpr std::int32_t kMaxValueTextBytes = 100000;

// Whether `word` is one single bit among `lowest` to `highest`.
constexpr bool is_single_flag(std::uint32_t word, std::uint32_t lowest, std::uint32_t highest) {
    return word >= lowest && word <= highest && (word & (word - 1)) == 0;
}

// The data type a stored word stands for: with `keep_general` false the
// general bit (512) is not honoured; a word that is not one single known bit
// stands for 0.
constexpr std::uint32_t cad_value_dispatch_type(std::uint32_t raw, bool keep_general) {
    return keep_general ? raw : raw & ~CadValue::kGeneral;
}
constexpr std::uint32_t cad_value_data_type(std::uint32_t raw, bool keep_general) {
    const std::uint32_t d = cad_value_dispatch_type(raw, keep_general);
    return is_single_flag(d, 1, CadValue::kGeneral) ? d : 0;
}
constexpr std::uint32_t cad_value_unit_type(std::uint32_t raw) { return is_single_flag(raw, 1, 32) ? raw : 0; }

// The data-type word a value is written with: the word it was read with
// while that still stands for its data type; else its data type; else, for
// data type 0, the stored word unless that is a known single bit. Without
// `keep_general` a general value is written as a text value (4), so that its
// text survives in a record that cannot say "general", and the general bit
// is cleared from a computed word.
constexpr std::uint32_t cad_value_type_word(const CadValue& v, bool keep_general) {
    if (!keep_general && v.data_type == CadValue::kGeneral) return CadValue::kString;
    if (cad_value_data_type(v.raw_data_type, keep_general) == v.data_type &&
        (v.raw_data_type != 0 || v.data_type == 0))
        return v.raw_data_type;
    std::uint32_t word = v.data_type;
    if (word == 0 && !is_single_flag(v.raw_data_type, 1, CadValue::kGeneral)) word = v.raw_data_type;
    return keep_general ? word : word & ~CadValue::kGeneral;
}

// The unit-type word a value is written with, chosen like the data type.
constexpr std::uint32_t cad_value_unit_word(const CadValue& v) {
    if (cad_value_unit_type(v.raw_unit_type) == v.unit_type) return v.raw_unit_type;
    if (v.unit_type != 0) return v.unit_type;
    return is_single_flag(v.raw_unit_type, 1, 32) ? 0 : v.raw_unit_type;
}

// A number written as a long: truncated toward zero and held to the 32-bit
// range; NaN gives 0.
inline std::int32_t cad_value_long(double number) {
    if (std::isnan(number)) return 0;
    if (number <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (number >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(number);
}

// The text of a value text's bytes: before AC1021 in the record's code page
// without one closing zero byte; from AC1021 UTF-16LE without its closing
// unit (the last two bytes, whatever they hold), an odd byte dropped.
inline std::string decode_value_text(std::span<const std::uint8_t> bytes, bool unicode, Encoding encoding) {
    if (!unicode) {
        if (!bytes.empty() && bytes.back() == 0) bytes = bytes.first(bytes.size() - 1);
        return decode_text_bytes(encoding, bytes);
    }
    if (bytes.size() <= 3) return {};
    const std::size_t units = (bytes.size() - 2) / 2;
    std::u16string text(units, u'\0');
    for (std::size_t i = 0; i < units; ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | (static_cast<unsigned>(bytes[2 * i + 1]) << 8));
    return platform::utf16_to_utf8(text);
}

// The bytes a value text is written as, closing zero included.
inline std::vector<std::uint8_t> encode_value_text(const std::string& text, bool unicode, Encoding encoding) {
    std::vector<std::uint8_t> bytes;
    if (unicode) {
        const std::u16string units = platform::utf8_to_utf16(text);
        bytes.reserve(units.size() * 2 + 2);
        for (const char16_t u : units) {
            bytes.push_back(static_cast<std::uint8_t>(u));
            bytes.push_back(static_cast<std::uint8_t>(u >> 8));
        }
        bytes.push_back(0);
        bytes.push_back(0);
    } else {
        bytes = platform::encode(encoding, text, platform::Unencodable::UnicodeEscape);
        bytes.push_back(0);
    }
    return bytes;
}

// A value text: BL byte count, then the bytes at the current bit position.
// Reading takes at most `kMaxValueTextBytes` and no byte past the record.
template <class C, class S>
void value_text_fields(C& c, S& text) {
    const bool unicode = c.ctx().r2007_plus();
    if constexpr (C::kReading) {
        std::int32_t n = 0;
        c.bl(n);
        std::vector<std::uint8_t> bytes;
        c.bytes(bytes, static_cast<std::size_t>(std::clamp(n, 0, kMaxValueTextBytes)));
        text = decode_value_text(bytes, unicode, c.ctx().encoding);
    } else {
        const std::vector<std::uint8_t> bytes = encode_value_text(text, unicode, c.ctx().encoding);
        const auto n = static_cast<std::int32_t>(bytes.size());
        c.bl(n);
        c.bytes(bytes, bytes.size());
    }
}

// One value. `keep_general` says whether the general data type (512) is
// honoured: always for table data, for fields only from AC1021.
template <class C, class V>
void cad_value_fields(C& c, V& v, bool keep_general) {
    // The model's reference, whatever type the value says it is.
    if constexpr (C::kVisiting) c.h(v.handle, 4);
    const bool r2007 = c.ctx().r2007_plus();
    if (r2007) c.bl(v.flags);
    std::uint32_t word = 0;
    if constexpr (!C::kReading) word = cad_value_type_word(v, keep_general);
    c.bl(word);
    std::uint32_t dispatch = cad_value_dispatch_type(word, keep_general);
    if constexpr (C::kReading) {
        v.raw_data_type = word;
        v.data_type = cad_value_data_type(word, keep_general);
    }
    if (!(r2007 && (v.flags & 1u) != 0)) {
        switch (dispatch) {
            case 0:
            case CadValue::kLong: {
                std::int32_t n = 0;
                if constexpr (!C::kReading) n = cad_value_long(v.number);
                c.bl(n);
                if constexpr (C::kReading) v.number = static_cast<double>(n);
                break;
            }
            case CadValue::kDouble: c.bd(v.number); break;
            case CadValue::kString:
            case CadValue::kGeneral: value_text_fields(c, v.text); break;
            case CadValue::kDate: {
                std::int32_t n = 0;
                if constexpr (!C::kReading)
                    n = v.data_size <= 0 && v.date_bytes.empty() ? v.data_size
                                                                  : static_cast<std::int32_t>(v.date_bytes.size());
                c.bl(n);
                if constexpr (C::kReading) v.data_size = n;
                if (n > 0) c.bytes(v.date_bytes, static_cast<std::size_t>(n));
                break;
            }
            case CadValue::kPoint2d:
            case CadValue::kPoint3d: {
                const bool three = dispatch == CadValue::kPoint3d;
                std::int32_t n = 0;
                if constexpr (!C::kReading) n = v.data_size > 0 ? v.data_size : (three ? 24 : 16);
                c.bl(n);
                if constexpr (C::kReading) v.data_size = n;
                if (n > 0) {
                    if (three)
                        c.rd3(v.point);
                    else
                        c.rd2(v.point);
                }
                break;
            }
            case CadValue::kObjectHandle: {
                if constexpr (C::kReading) {
                    Handle h = 0;
                    c.h(h, 4);
                    v.handle = h;
                } else {
                    c.h(v.handle, 4);
                }
                break;
            }
            default: break;  // buffers, result buffers and unknown words carry nothing here
        }
    }
    if (!r2007) return;
    std::uint32_t unit = 0;
    if constexpr (!C::kReading) unit = cad_value_unit_word(v);
    c.bl(unit);
    if constexpr (C::kReading) {
        v.raw_unit_type = unit;
        v.unit_type = cad_value_unit_type(unit);
    }
    c.t(v.format_string);
    // A value of unit type 12 stores no value text.
    if (unit != 12) c.t(v.value_string);
}

}  // namespace tessark
