// The code-page converter: UTF-8, UTF-16 and the legacy encodings of the
// WHATWG Encoding Standard. Both builds use the same mapping tables (generated
// by scripts/gen_encoding_tables.py), so the same input gives the same bytes
// on Linux and on Windows.
#include "platform/encoding.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "encoding_internal.hpp"
#include "encoding_tables.hpp"

namespace platform {

namespace detail {

// Decodes one code point from p[i] and moves i past the bytes it used. The caller must make sure
// that i < n, as the lead byte is read without a check. At least that byte is consumed even on an
// error, so a loop that calls this until i reaches n ends.
char32_t next_code_point(const std::uint8_t* p, std::size_t n, std::size_t& i) {
    const std::uint8_t lead = p[i++];
    if (lead < 0x80) return lead;
    std::size_t needed = 0;
    char32_t cp = 0;
    // The range allowed for the next continuation byte. Only the first byte after the lead can
    // have a narrower range, so the loop widens it again after each accepted byte.
    std::uint8_t lower = 0x80;
    std::uint8_t upper = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII. They end in
    // the last branch, as do stray continuation bytes and F5 to FF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        if (lead == 0xE0) lower = 0xA0;  // no overlong forms
        if (lead == 0xED) upper = 0x9F;  // no surrogates
        needed = 2;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0) lower = 0x90;
        if (lead == 0xF4) upper = 0x8F;  // nothing above U+10FFFF
        needed = 3;
        cp = lead & 0x07u;
    } else {
        return kInvalidCodePoint;
    }
    // A truncated or broken sequence is one error covering its valid prefix
    // (the "maximal subpart"); the offending byte is looked at again.
    for (std::size_t k = 0; k < needed; ++k) {
        // For E2 82 41 this returns with i at 41: the first two bytes make one error and the next
        // call reads 'A'.
        if (i >= n || p[i] < lower || p[i] > upper) return kInvalidCodePoint;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (p[i] & 0x3Fu);
        ++i;
        lower = 0x80;
        upper = 0xBF;
    }
    return cp;
}

// The value is not checked. A surrogate would become three bytes that next_code_point rejects, so
// the UTF-16 readers below put U+FFFD in its place before they call this.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void append_reference(std::vector<std::uint8_t>& out, char32_t cp, Unencodable form) {
    if (form == Unencodable::UnicodeEscape) {
        // One escape per UTF-16 unit, as CAD programs write and read them: a
        // character beyond U+FFFF is the escapes of its two surrogates.
        if (cp > 0xFFFF) {
            // U+1F600 leaves 0xF600 after the subtraction, which gives D83D and DE00. Both halves
            // are below 0x10000, so the recursion goes one level deep.
            append_reference(out, static_cast<char32_t>(0xD800 + ((cp - 0x10000) >> 10)), form);
            append_reference(out, static_cast<char32_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)), form);
            return;
        }
        // "\U+" and four upper-case hexadecimal digits.
        std::array<char, 16> hex{};
        // to_chars writes lower-case digits with no leading zeros and no terminator. Hence the
        // length comes from res.ptr, and the loops below pad and raise the case: U+00E9 gives
        // "e9", written as "00E9". At most four digits arise here, so the buffer cannot run out.
        auto res = std::to_chars(hex.data(), hex.data() + hex.size(), static_cast<std::uint32_t>(cp), 16);
        const std::size_t n = static_cast<std::size_t>(res.ptr - hex.data());
        out.push_back('\\');
        out.push_back('U');
        out.push_back('+');
        for (std::size_t k = n; k < 4; ++k) out.push_back('0');
        for (std::size_t k = 0; k < n; ++k) {
            const char c = hex[k];
            out.push_back(static_cast<std::uint8_t>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c));
        }
        return;
    }
    // A 32-bit value has at most ten decimal digits, so the result of to_chars needs no error
    // check.
    std::array<char, 16> digits{};
    const auto res = std::to_chars(digits.data(), digits.data() + digits.size(),
                                   static_cast<std::uint32_t>(cp));
    out.push_back('&');
    out.push_back('#');
    out.insert(out.end(), digits.data(), res.ptr);
    out.push_back(';');
}

}  // namespace detail

void append_utf8(std::string& out, char32_t cp) { detail::append_utf8(out, cp); }

// Returns the number of bytes read, or 0 at the end of the text and for a broken sequence. On 0,
// cp keeps its old value and the caller has to choose how far to step, since the position reached
// is not reported.
std::size_t read_utf8_sequence(std::string_view text, std::size_t i, char32_t& cp) {
    if (i >= text.size()) return 0;
    std::size_t next = i;
    const char32_t c =
        detail::next_code_point(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), next);
    if (c == detail::kInvalidCodePoint) return 0;
    cp = c;
    return next - i;
}

namespace {

using detail::append_reference;
using detail::for_each_code_point;
using detail::kInvalidCodePoint;
using detail::next_code_point;

constexpr char32_t kReplacement = 0xFFFD;

// Indexed by the numeric value of Encoding, in both directions, so the order must follow the enum.
// The assertion below catches a wrong count but not two swapped names.
constexpr std::array<std::string_view, 41> kNames = {
    "UTF-8",        "UTF-16LE",     "UTF-16BE",     "windows-874",  "windows-1250",
    "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1255",
    "windows-1256", "windows-1257", "windows-1258", "ISO-8859-2",   "ISO-8859-3",
    "ISO-8859-4",   "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",
    "ISO-8859-10",  "ISO-8859-13",  "ISO-8859-14",  "ISO-8859-15",  "IBM866",
    "KOI8-R",       "KOI8-U",       "IBM437",       "IBM850",       "IBM852",
    "IBM855",       "IBM857",       "IBM860",       "IBM861",       "IBM863",
    "IBM865",       "IBM869",       "Shift_JIS",    "EUC-KR",       "GBK",
    "Big5",
};
static_assert(kNames.size() == static_cast<std::size_t>(Encoding::Big5) + 1);

// Relies on the single-byte encodings standing together in the enum, from Windows874 to Ibm869.
bool is_single_byte(Encoding e) {
    return e >= Encoding::Windows874 && e <= Encoding::Ibm869;
}

// The index into both the decoding tables and the reverse tables, with Windows874 at 0. Valid only
// where is_single_byte holds.
int single_byte_index(Encoding e) {
    return static_cast<int>(e) - static_cast<int>(Encoding::Windows874);
}

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// --- UTF-8 and UTF-16 -------------------------------------------------------

std::string decode_utf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Enough for valid input. A broken byte can grow to the three bytes of U+FFFD, and then the
    // string reallocates.
    out.reserve(bytes.size());
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            out.push_back(static_cast<char>(p[i++]));
            continue;
        }
        const char32_t cp = next_code_point(p, n, i);
        append_utf8(out, cp == kInvalidCodePoint ? kReplacement : cp);
    }
    return out;
}

std::string decode_utf16(std::span<const std::uint8_t> bytes, bool big_endian) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t k) -> char16_t {
        const std::uint8_t a = bytes[2 * k];
        const std::uint8_t b = bytes[2 * k + 1];
        return static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a);
    };
    for (std::size_t k = 0; k < units; ++k) {
        const char16_t u = unit(k);
        // A high surrogate counts only with a low one right after it: D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = U+1F600. Otherwise it becomes one U+FFFD and the following unit is
        // looked at on its own.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char16_t v = unit(k + 1);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (v - 0xDC00));
                // Skips the low surrogate, which would otherwise be read again as a lone one.
                ++k;
                continue;
            }
        }
        append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : char32_t{u});
    }
    if (bytes.size() % 2 != 0) append_utf8(out, kReplacement);  // a lone last byte
    return out;
}

// --- single-byte encodings ----------------------------------------------------

std::string decode_single_byte(Encoding e, std::span<const std::uint8_t> bytes) {
    const std::uint16_t* table = detail::kSingleByteTables[single_byte_index(e)];
    std::string out;
    out.reserve(bytes.size());
    for (const std::uint8_t b : bytes) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            // The tables hold only the upper half, so byte 0x80 is entry 0. An entry of 0 marks a
            // byte without a character.
            const std::uint16_t cp = table[b - 0x80];
            append_utf8(out, cp == 0 ? kReplacement : char32_t{cp});
        }
    }
    return out;
}

struct ReverseEntry {
    std::uint16_t code_point;
    std::uint8_t byte;
};
using ReverseTable = std::array<ReverseEntry, 128>;

// Code point -> byte for every single-byte encoding, sorted by code point so
// that a character is found by binary search. Built once, on first use.
const std::array<ReverseTable, detail::kSingleByteCount>& single_byte_reverse() {
    // The language runs this initializer once even when several threads arrive together;
    // afterwards the tables are only read, so workers can share them without a lock.
    static const auto tables = [] {
        std::array<ReverseTable, detail::kSingleByteCount> all{};
        for (int t = 0; t < detail::kSingleByteCount; ++t) {
            for (int b = 0; b < 128; ++b) {
                all[t][b] = {detail::kSingleByteTables[t][b], static_cast<std::uint8_t>(0x80 + b)};
            }
            // Unmapped bytes (code point 0) sort first and are never matched,
            // as code points below 0x80 never reach the lookup.
            std::stable_sort(all[t].begin(), all[t].end(),
                             [](const ReverseEntry& a, const ReverseEntry& b) {
                                 // The stable sort keeps equal code points in byte order, so if
                                 // two bytes stand for one character, the search finds the lower
                                 // byte.
                                 return a.code_point < b.code_point;
                             });
        }
        return all;
    }();
    return tables;
}

// --- encoding driver ----------------------------------------------------------

std::vector<std::uint8_t> encode_utf8(std::string_view utf8) {
    std::vector<std::uint8_t> out;
    out.reserve(utf8.size());
    // Kept outside the lambda and cleared for each character, so its storage is reused.
    std::string buffer;
    for_each_code_point(utf8, [&](char32_t cp) {
        buffer.clear();
        append_utf8(buffer, cp);
        out.insert(out.end(), buffer.begin(), buffer.end());
    });
    return out;
}

std::vector<std::uint8_t> encode_single_byte(Encoding e, std::string_view utf8, Unencodable form) {
    const ReverseTable& reverse = single_byte_reverse()[single_byte_index(e)];
    std::vector<std::uint8_t> out;
    out.reserve(utf8.size());
    for_each_code_point(utf8, [&](char32_t cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<std::uint8_t>(cp));
            return;
        }
        // Table entries are 16 bits wide, so a character above U+FFFF cannot be in them and goes
        // straight to the reference.
        if (cp <= 0xFFFF) {
            const auto it = std::lower_bound(
                reverse.begin(), reverse.end(), cp,
                [](const ReverseEntry& entry, char32_t c) { return entry.code_point < c; });
            // lower_bound gives the first entry that is not smaller, which may be a different
            // character, so equality has to be tested too.
            if (it != reverse.end() && it->code_point == cp) {
                out.push_back(it->byte);
                return;
            }
        }
        append_reference(out, cp, form);
    });
    return out;
}

}  // namespace

// A value outside the list gives an empty view.
std::string_view encoding_name(Encoding e) {
    const auto index = static_cast<std::size_t>(e);
    return index < kNames.size() ? kNames[index] : std::string_view{};
}

// Compares with the names in kNames only, so an alias such as "utf8" without the hyphen gives
// nothing, as does blank text.
std::optional<Encoding> encoding_from_name(std::string_view whatwg_name) {
    // Surrounding ASCII white space is ignored and letters match in any case,
    // as for the labels of the Encoding Standard.
    constexpr std::string_view kSpace = " \t\n\f\r";
    const auto first = whatwg_name.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return std::nullopt;
    // A non-blank character is known to exist here, so the second search succeeds. For " utf-8 "
    // first is 1 and last is 5, which leaves five characters.
    whatwg_name = whatwg_name.substr(first, whatwg_name.find_last_not_of(kSpace) - first + 1);
    for (std::size_t k = 0; k < kNames.size(); ++k) {
        const std::string_view name = kNames[k];
        // The sizes must be compared first, because std::equal reads as many characters from
        // whatwg_name as name has.
        if (name.size() == whatwg_name.size() &&
            std::equal(name.begin(), name.end(), whatwg_name.begin(),
                       [](char a, char b) { return ascii_lower(a) == ascii_lower(b); })) {
            return static_cast<Encoding>(k);
        }
    }
    return std::nullopt;
}

std::string decode(Encoding e, std::span<const std::uint8_t> bytes) {
    switch (e) {
        case Encoding::Utf8: return decode_utf8(bytes);
        case Encoding::Utf16LE: return decode_utf16(bytes, false);
        case Encoding::Utf16BE: return decode_utf16(bytes, true);
        case Encoding::ShiftJis: return detail::decode_shift_jis(bytes);
        case Encoding::EucKr: return detail::decode_euc_kr(bytes);
        case Encoding::Gbk: return detail::decode_gbk(bytes);
        case Encoding::Big5: return detail::decode_big5(bytes);
        default: break;
    }
    if (is_single_byte(e)) return decode_single_byte(e, bytes);
    // A value that matches no known encoding is read as UTF-8; encode falls back in the same way.
    return decode_utf8(bytes);
}

std::string decode(Encoding e, std::string_view bytes) {
    return decode(e, std::span<const std::uint8_t>(
                         reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<std::uint8_t> encode(Encoding e, std::string_view utf8, Unencodable form) {
    switch (e) {
        case Encoding::Utf8:
        case Encoding::Utf16LE:
        // The UTF-16 encodings also give UTF-8 bytes, as the Encoding Standard has no UTF-16
        // encoder. Code that needs UTF-16 units calls utf8_to_utf16.
        case Encoding::Utf16BE: return encode_utf8(utf8);
        case Encoding::ShiftJis: return detail::encode_shift_jis(utf8, form);
        case Encoding::EucKr: return detail::encode_euc_kr(utf8, form);
        case Encoding::Gbk: return detail::encode_gbk(utf8, form);
        case Encoding::Big5: return detail::encode_big5(utf8, form);
        default: break;
    }
    if (is_single_byte(e)) return encode_single_byte(e, utf8, form);
    return encode_utf8(utf8);
}

// Reports the mark and its length but removes nothing. decode_utf8 and decode_utf16 would keep it
// as U+FEFF, so a caller that does not want it skips that many bytes first.
std::optional<BomMatch> detect_bom(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        return BomMatch{Encoding::Utf8, 3};
    }
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        return BomMatch{Encoding::Utf16LE, 2};
    }
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        return BomMatch{Encoding::Utf16BE, 2};
    }
    return std::nullopt;
}

// Pairs surrogates by the same rules as decode_utf16, but on whole units, so byte order and a lone
// last byte play no part.
std::string utf16_to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char16_t u = text[k];
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < text.size() && text[k + 1] >= 0xDC00 &&
            text[k + 1] <= 0xDFFF) {
            append_utf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (text[k + 1] - 0xDC00));
            ++k;
        } else {
            append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : char32_t{u});
        }
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    // Valid UTF-8 never needs more UTF-16 units than it has bytes: four bytes become two units,
    // and shorter sequences one.
    out.reserve(text.size());
    for_each_code_point(text, [&](char32_t cp) {
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    });
    return out;
}

// Stops at the first broken sequence; empty input is valid. It uses the same reader as
// decode_utf8, so true means that decoding would insert no replacement character.
bool is_valid_utf8(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
        } else if (next_code_point(p, n, i) == kInvalidCodePoint) {
            return false;
        }
    }
    return true;
}

}  // namespace platform
