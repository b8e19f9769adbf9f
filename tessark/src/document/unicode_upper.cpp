/*
 * Upper-cases UTF-8 by copying the leading ASCII run, then walking the rest one sequence at a time
 * and binary-searching each code point in a constant table built from the included rows.
 */
#include "document/unicode_upper.hpp"
#include "platform/encoding.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace tessark {

namespace {

struct UpperMapping {
    std::uint32_t code_point;
    std::array<std::uint32_t, 3> upper;  // 0 = unused
};

constexpr UpperMapping kUpper[] = {
#include "document/unicode_upper_table.inc"
};

// The binary search below needs ascending code points, so a misplaced row stops the build; equal
// neighbours would still pass.
static_assert(std::is_sorted(std::begin(kUpper), std::end(kUpper),
                             [](const UpperMapping& a, const UpperMapping& b) { return a.code_point < b.code_point; }));

}  // namespace

std::string to_upper_full(std::string_view utf8) {
    // The ASCII part before the first other byte (most names are all of
    // it) is upper-cased in place in one pass.
    std::size_t i = 0;
    while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80) ++i;
    std::string out(utf8.substr(0, i));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (i == utf8.size()) return out;
    out.reserve(utf8.size());
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : static_cast<char>(b));
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = platform::read_utf8_sequence(utf8, i, cp);
        // Zero means nothing was decoded at i; stepping one byte keeps the loop moving and retries
        // at the next.
        if (len == 0) {
            out.push_back(utf8[i]);
            ++i;
            continue;
        }
        const auto* it = std::lower_bound(std::begin(kUpper), std::end(kUpper), cp,
                                          [](const UpperMapping& m, char32_t c) { return m.code_point < c; });
        // On a miss, lower_bound gives the next greater entry or the end, hence both tests.
        if (it != std::end(kUpper) && it->code_point == cp) {
            // "ß" yields 0x53, 0x53, and the unused zero slot is skipped.
            for (std::uint32_t u : it->upper)
                if (u != 0) platform::append_utf8(out, u);
        } else {
            out.append(utf8.substr(i, len));
        }
        i += len;
    }
    return out;
}

}  // namespace tessark
