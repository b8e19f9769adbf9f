// The multi-byte East Asian encodings: Shift_JIS, EUC-KR, GBK and Big5, with
// the decoders and encoders of the WHATWG Encoding Standard over its indexes.
//
// Decoding: a lead byte whose trail does not form a mapped pair gives one
// U+FFFD; an ASCII trail byte is then read again on its own, so that a broken
// pair never swallows a following ASCII character. A lead byte at the end of
// the input gives U+FFFD.
#include <algorithm>
#include <cstddef>
#include <optional>

#include "encoding_internal.hpp"
#include "encoding_tables.hpp"

namespace platform::detail {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code point -> pointer of one index, sorted by code point for binary search.
// Built once, on first use of an encoder.
class ReverseIndex {
public:
    // Pointers below first_pointer or for which skip(pointer) holds are left
    // out; where a code point has several pointers the lowest one is kept,
    // or the highest where prefer_last(code point) holds.
    template <typename T, typename Skip, typename PreferLast>
    ReverseIndex(const T* table, std::size_t count, std::size_t first_pointer, Skip skip,
                 PreferLast prefer_last) {
        std::vector<Pair> all;
        all.reserve(count);
        for (std::size_t p = first_pointer; p < count; ++p) {
            if (table[p] != 0 && !skip(p)) {
                all.push_back({static_cast<std::uint32_t>(table[p]), static_cast<std::uint16_t>(p)});
            }
        }
        // Stable: the pointers of one code point stay in ascending order.
        std::stable_sort(all.begin(), all.end(),
                         [](const Pair& a, const Pair& b) { return a.code_point < b.code_point; });
        for (std::size_t k = 0; k < all.size();) {
            std::size_t end = k + 1;
            while (end < all.size() && all[end].code_point == all[k].code_point) ++end;
            pairs_.push_back(prefer_last(all[k].code_point) ? all[end - 1] : all[k]);
            k = end;
        }
    }

    std::optional<std::size_t> find(char32_t cp) const {
        const auto it = std::lower_bound(
            pairs_.begin(), pairs_.end(), cp,
            [](const Pair& pair, char32_t c) { return pair.code_point < c; });
        if (it == pairs_.end() || it->code_point != cp) return std::nullopt;
        return it->pointer;
    }

private:
    struct Pair {
        std::uint32_t code_point;
        std::uint16_t pointer;
    };
    std::vector<Pair> pairs_;
};

constexpr auto kSkipNone = [](std::size_t) { return false; };
constexpr auto kFirstAlways = [](char32_t) { return false; };

void push(std::vector<std::uint8_t>& out, std::size_t lead, std::size_t trail) {
    out.push_back(static_cast<std::uint8_t>(lead));
    out.push_back(static_cast<std::uint8_t>(trail));
}

bool is_ascii(std::uint8_t b) { return b < 0x80; }

// --- Shift_JIS --------------------------------------------------------------

constexpr std::size_t kJisEudcFirst = 8836;  // user-defined area -> U+E000...
constexpr std::size_t kJisEudcLast = 10715;

const ReverseIndex& shift_jis_reverse() {
    // The NEC-selected IBM rows (0xED, 0xEE) duplicate the IBM rows (0xFA..)
    // and are never produced.
    static const ReverseIndex index(
        kJis0208, std::size(kJis0208), 0,
        [](std::size_t p) { return p >= 8272 && p <= 8835; }, kFirstAlways);
    return index;
}

// --- Big5 -------------------------------------------------------------------

constexpr std::size_t kBig5FirstEncoded = (0xA1 - 0x81) * 157;  // HKSCS rows decode only

const ReverseIndex& big5_reverse() {
    static const ReverseIndex index(kBig5, std::size(kBig5), kBig5FirstEncoded, kSkipNone,
                                    [](char32_t cp) {
                                        return cp == 0x2550 || cp == 0x255E || cp == 0x2561 ||
                                               cp == 0x256A || cp == 0x5341 || cp == 0x5345;
                                    });
    return index;
}

// --- GBK / GB18030 ----------------------------------------------------------

const ReverseIndex& gbk_reverse() {
    static const ReverseIndex index(kGb18030, std::size(kGb18030), 0, kSkipNone, kFirstAlways);
    return index;
}

char32_t gb18030_range_code_point(std::uint32_t pointer) {
    if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
    if (pointer == 7457) return 0xE7C7;
    if (pointer >= 189000) return 0x10000 + pointer - 189000;
    const auto* first = std::begin(kGb18030Ranges);
    const auto* last = std::end(kGb18030Ranges);
    const auto* it = std::upper_bound(first, last, pointer,
                                      [](std::uint32_t p, const std::uint32_t(&range)[2]) {
                                          return p < range[0];
                                      });
    // The first range starts at pointer 0, so `it` is past it.
    const auto& range = *(it - 1);
    return range[1] + (pointer - range[0]);
}

// --- EUC-KR -----------------------------------------------------------------

const ReverseIndex& euc_kr_reverse() {
    static const ReverseIndex index(kEucKr, std::size(kEucKr), 0, kSkipNone, kFirstAlways);
    return index;
}

// --- shared drivers -----------------------------------------------------------

// Decodes an encoding of single bytes and lead-trail pairs. single(b, out)
// appends the character of a byte that stands alone and returns true, or
// returns false when b is not a single-byte character. is_lead(b) tells lead
// bytes; pair(lead, trail, out) appends the pair's character(s) and returns
// true, or returns false when the pair maps to nothing. Any other byte is an
// error.
template <typename Single, typename IsLead, typename Pair>
std::string decode_double_byte(std::span<const std::uint8_t> bytes, Single single, IsLead is_lead,
                               Pair pair) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = bytes[i];
        if (is_ascii(b)) {
            out.push_back(static_cast<char>(b));
            ++i;
        } else if (single(b, out)) {
            ++i;
        } else if (is_lead(b)) {
            if (i + 1 >= n) {
                append_utf8(out, kReplacement);
                break;
            }
            const std::uint8_t t = bytes[i + 1];
            if (pair(b, t, out)) {
                i += 2;
            } else {
                append_utf8(out, kReplacement);
                i += is_ascii(t) ? 1 : 2;
            }
        } else {
            append_utf8(out, kReplacement);
            ++i;
        }
    }
    return out;
}

constexpr auto kNoSingles = [](std::uint8_t, std::string&) { return false; };

// Appends a code point when it is mapped (not 0).
bool append_mapped(std::string& out, char32_t cp) {
    if (cp == 0) return false;
    append_utf8(out, cp);
    return true;
}

// Encodes every character with map(cp, out), which appends its bytes and
// returns true, or returns false for a character the encoding lacks; such a
// character becomes the replacement of `form`. ASCII maps to itself.
template <typename Map>
std::vector<std::uint8_t> encode_with(std::string_view utf8, Unencodable form, Map map) {
    std::vector<std::uint8_t> out;
    out.reserve(utf8.size());
    for_each_code_point(utf8, [&](char32_t cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<std::uint8_t>(cp));
        } else if (!map(cp, out)) {
            append_reference(out, cp, form);
        }
    });
    return out;
}

}  // namespace

std::string decode_shift_jis(std::span<const std::uint8_t> bytes) {
    return decode_double_byte(
        bytes,
        [](std::uint8_t b, std::string& out) {
            if (b == 0x80) return append_mapped(out, 0x80);
            if (b >= 0xA1 && b <= 0xDF) return append_mapped(out, 0xFF61 - 0xA1 + char32_t{b});
            return false;
        },
        [](std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); },
        [](std::uint8_t b, std::uint8_t t, std::string& out) {
            if (!((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC))) return false;
            const std::size_t pointer = std::size_t(b - (b < 0xA0 ? 0x81 : 0xC1)) * 188 +
                                        std::size_t(t - (t < 0x7F ? 0x40 : 0x41));
            if (pointer >= kJisEudcFirst && pointer <= kJisEudcLast) {
                return append_mapped(out, static_cast<char32_t>(0xE000 + pointer - kJisEudcFirst));
            }
            return append_mapped(out, kJis0208[pointer]);
        });
}

std::vector<std::uint8_t> encode_shift_jis(std::string_view utf8, Unencodable form) {
    const ReverseIndex& reverse = shift_jis_reverse();
    return encode_with(utf8, form, [&](char32_t cp, std::vector<std::uint8_t>& out) {
        if (cp == 0x80) {
            out.push_back(0x80);
        } else if (cp == 0xA5) {
            out.push_back(0x5C);
        } else if (cp == 0x203E) {
            out.push_back(0x7E);
        } else if (cp >= 0xFF61 && cp <= 0xFF9F) {
            out.push_back(static_cast<std::uint8_t>(cp - 0xFF61 + 0xA1));
        } else if (const auto pointer = reverse.find(cp == 0x2212 ? 0xFF0D : cp)) {
            const std::size_t lead = *pointer / 188;
            const std::size_t trail = *pointer % 188;
            push(out, lead + (lead < 0x1F ? 0x81 : 0xC1), trail + (trail < 0x3F ? 0x40 : 0x41));
        } else {
            return false;
        }
        return true;
    });
}

std::string decode_euc_kr(std::span<const std::uint8_t> bytes) {
    return decode_double_byte(
        bytes, kNoSingles, [](std::uint8_t b) { return b >= 0x81 && b <= 0xFE; },
        [](std::uint8_t b, std::uint8_t t, std::string& out) {
            return t >= 0x41 && t <= 0xFE &&
                   append_mapped(out, kEucKr[std::size_t(b - 0x81) * 190 + (t - 0x41)]);
        });
}

std::vector<std::uint8_t> encode_euc_kr(std::string_view utf8, Unencodable form) {
    const ReverseIndex& reverse = euc_kr_reverse();
    return encode_with(utf8, form, [&](char32_t cp, std::vector<std::uint8_t>& out) {
        const auto pointer = reverse.find(cp);
        if (pointer) push(out, *pointer / 190 + 0x81, *pointer % 190 + 0x41);
        return pointer.has_value();
    });
}

// The GB18030 decoder: one-, two- and four-byte sequences.
std::string decode_gbk(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t n = bytes.size();
    auto is_digit = [](std::uint8_t b) { return b >= 0x30 && b <= 0x39; };
    auto is_lead = [](std::uint8_t b) { return b >= 0x81 && b <= 0xFE; };
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = bytes[i];
        if (is_ascii(b)) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        if (b == 0x80) {
            append_utf8(out, 0x20AC);
            ++i;
            continue;
        }
        if (!is_lead(b)) {
            append_utf8(out, kReplacement);  // 0xFF
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            append_utf8(out, kReplacement);
            break;
        }
        const std::uint8_t b2 = bytes[i + 1];
        if (is_digit(b2)) {
            // Four bytes: lead, digit, lead, digit. An incomplete sequence at
            // the end is one error; a wrong third or fourth byte is an error
            // after which reading goes on at the second byte.
            const std::size_t left = n - i;
            const bool third_ok = left > 2 && is_lead(bytes[i + 2]);
            if (!third_ok || left < 4 || !is_digit(bytes[i + 3])) {
                append_utf8(out, kReplacement);
                if (left == 2 || (third_ok && left == 3)) break;
                i += 1;
                continue;
            }
            const std::uint8_t b3 = bytes[i + 2];
            const std::uint8_t b4 = bytes[i + 3];
            const std::uint32_t pointer = ((std::uint32_t(b - 0x81) * 10 + (b2 - 0x30)) * 126 +
                                           (b3 - 0x81)) * 10 + (b4 - 0x30);
            const char32_t cp = gb18030_range_code_point(pointer);
            append_utf8(out, cp != 0 ? cp : kReplacement);
            i += 4;
            continue;
        }
        char32_t cp = 0;
        if ((b2 >= 0x40 && b2 <= 0x7E) || (b2 >= 0x80 && b2 <= 0xFE)) {
            cp = kGb18030[std::size_t(b - 0x81) * 190 + (b2 - (b2 < 0x7F ? 0x40 : 0x41))];
        }
        append_utf8(out, cp != 0 ? cp : kReplacement);
        i += (cp == 0 && is_ascii(b2)) ? 1 : 2;
    }
    return out;
}

// GBK encodes with one- and two-byte codes only; everything else becomes a
// numeric character reference. 0x80 is the euro sign.
std::vector<std::uint8_t> encode_gbk(std::string_view utf8, Unencodable form) {
    const ReverseIndex& reverse = gbk_reverse();
    return encode_with(utf8, form, [&](char32_t cp, std::vector<std::uint8_t>& out) {
        if (cp == 0x20AC) {
            out.push_back(0x80);
            return true;
        }
        const auto pointer = cp != 0xE5E5 ? reverse.find(cp) : std::nullopt;
        if (!pointer) return false;
        const std::size_t trail = *pointer % 190;
        push(out, *pointer / 190 + 0x81, trail + (trail < 0x3F ? 0x40 : 0x41));
        return true;
    });
}

std::string decode_big5(std::span<const std::uint8_t> bytes) {
    return decode_double_byte(
        bytes, kNoSingles, [](std::uint8_t b) { return b >= 0x81 && b <= 0xFE; },
        [](std::uint8_t b, std::uint8_t t, std::string& out) {
            if (!((t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE))) return false;
            const std::size_t pointer = std::size_t(b - 0x81) * 157 + (t - (t < 0x7F ? 0x40 : 0x62));
            // Four pointers stand for a letter with a combining mark.
            switch (pointer) {
                case 1133: append_utf8(out, 0xCA); return append_mapped(out, 0x304);
                case 1135: append_utf8(out, 0xCA); return append_mapped(out, 0x30C);
                case 1164: append_utf8(out, 0xEA); return append_mapped(out, 0x304);
                case 1166: append_utf8(out, 0xEA); return append_mapped(out, 0x30C);
                default: return append_mapped(out, kBig5[pointer]);
            }
        });
}

std::vector<std::uint8_t> encode_big5(std::string_view utf8, Unencodable form) {
    const ReverseIndex& reverse = big5_reverse();
    return encode_with(utf8, form, [&](char32_t cp, std::vector<std::uint8_t>& out) {
        const auto pointer = reverse.find(cp);
        if (!pointer) return false;
        const std::size_t trail = *pointer % 157;
        push(out, *pointer / 157 + 0x81, trail + (trail < 0x3F ? 0x40 : 0x62));
        return true;
    });
}

}  // namespace platform::detail
