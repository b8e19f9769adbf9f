// Stand-in for the platform's code-page converter while it is not yet part of
// this branch: UTF-8, UTF-16 and windows-1252 only. The definitions are weak,
// so the real ones take over as soon as they are linked.
#include <array>

#include "platform/encoding.hpp"

namespace platform {

namespace {

// Indexed by byte minus 0x80 and covering bytes 0x80 to 0x9F, so byte 0x80 gives entry 0, U+20AC.
// 0xFFFD marks bytes without a character, and encode has to pass over those entries.
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Appends one to four bytes depending on the size of the code point. U+20AC takes the three-byte
// branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
void put_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes without ever failing: a byte that starts no complete sequence becomes one U+FFFD and
// only that byte is skipped, so decoding picks up again at the very next one. E2 82 41 gives
// U+FFFD, U+FFFD and "A".
std::u32string utf8_points(std::string_view s) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n;
        char32_t c;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if ((b >> 5) == 6) {
            // n is the number of continuation bytes still to come, and c starts with the payload
            // bits of the lead byte.
            n = 1, c = b & 0x1F;
        } else if ((b >> 4) == 14) {
            n = 2, c = b & 0x0F;
        } else if ((b >> 3) == 30) {
            n = 3, c = b & 0x07;
        } else {
            // Reached by a continuation byte without a lead and by lead values from 0xF8 up.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (std::size_t k = 1; ok && k <= n; ++k) {
            // The bounds test comes first, so a sequence cut off by the end of the input counts as
            // malformed and nothing past the end is read.
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += n + 1;
    }
    return out;
}

}  // namespace

__attribute__((weak)) std::string utf16_to_utf8(std::u16string_view t) {
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char32_t c = t[i];
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A high
        // half at the very end has no partner to look at and falls through to the replacement
        // below, as does any other lone half.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
            // Steps over the low half, which would otherwise be replaced as a lone surrogate in
            // the next round.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        put_utf8(out, c);
    }
    return out;
}

__attribute__((weak)) std::u16string utf8_to_utf16(std::string_view t) {
    std::u16string out;
    for (char32_t c : utf8_points(t)) {
        if (c >= 0x10000) {
            // The reverse split: U+1F600 minus 0x10000 is 0xF600, whose upper bits 0x3D and lower
            // ten bits 0x200 give D83D DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// Returns the encoding together with the length of the mark in bytes, or nothing when the data
// starts with none. The size tests come before the byte tests so that short or empty input is
// never indexed.
__attribute__((weak)) std::optional<BomMatch> detect_bom(std::span<const std::uint8_t> b) {
    if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return BomMatch{Encoding::Utf8, 3};
    if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) return BomMatch{Encoding::Utf16LE, 2};
    if (b.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) return BomMatch{Encoding::Utf16BE, 2};
    return std::nullopt;
}

__attribute__((weak)) std::string decode(Encoding e, std::span<const std::uint8_t> b) {
    std::string out;
    if (e == Encoding::Utf8) {
        std::string s(b.begin(), b.end());
        // Going through code points instead of copying the bytes turns malformed sequences into
        // U+FFFD.
        for (char32_t c : utf8_points(s)) put_utf8(out, c);
        return out;
    }
    if (e == Encoding::Utf16LE || e == Encoding::Utf16BE) {
        std::u16string u;
        for (std::size_t i = 0; i + 1 < b.size(); i += 2)
            u.push_back(static_cast<char16_t>(e == Encoding::Utf16LE ? b[i] | (b[i + 1] << 8) : (b[i] << 8) | b[i + 1]));
        out = utf16_to_utf8(u);
        // The loop takes whole pairs only; an odd last byte is reported as one replacement
        // character, not dropped.
        if (b.size() % 2) put_utf8(out, 0xFFFD);
        return out;
    }
    // Any other encoding value is read as windows-1252. Outside 0x80 to 0x9F a byte equals its
    // code point, so only that range needs the table.
    for (std::uint8_t c : b) put_utf8(out, c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
    return out;
}

__attribute__((weak)) std::vector<std::uint8_t> encode(Encoding e, std::string_view utf8) {
    std::vector<std::uint8_t> out;
    if (e == Encoding::Utf8 || e == Encoding::Utf16LE || e == Encoding::Utf16BE) return {utf8.begin(), utf8.end()};
    for (char32_t c : utf8_points(utf8)) {
        // U+0080 to U+009F are left out because the bytes of that range stand for the characters
        // in the table.
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
            out.push_back(static_cast<std::uint8_t>(c));
            continue;
        }
        bool found = false;
        for (std::size_t k = 0; k < kCp1252High.size(); ++k) {
            // Without the second test U+FFFD would match the first unassigned entry and be written
            // as byte 0x81.
            if (kCp1252High[k] == c && c != 0xFFFD) {
                out.push_back(static_cast<std::uint8_t>(0x80 + k));
                found = true;
                break;
            }
        }
        if (!found) {
            // Characters the code page lacks become decimal references: U+4E2D is written as
            // "&#20013;".
            const std::string ref = "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
            out.insert(out.end(), ref.begin(), ref.end());
        }
    }
    return out;
}

}  // namespace platform
