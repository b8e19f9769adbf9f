#pragma once
// Shared pieces of the code-page converter's source files.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/encoding.hpp"

namespace platform::detail {

// Returned by next_code_point for a malformed sequence.
inline constexpr char32_t kInvalidCodePoint = 0x110000;

// Reads one UTF-8 sequence at p[i] (i < n) and advances i past it. A malformed
// sequence gives kInvalidCodePoint and advances past its longest valid prefix
// (at least one byte), so that one error is reported per broken sequence.
char32_t next_code_point(const std::uint8_t* p, std::size_t n, std::size_t& i);

void append_utf8(std::string& out, char32_t cp);

// Appends the decimal numeric character reference "&#N;".
void append_reference(std::vector<std::uint8_t>& out, char32_t cp, Unencodable form);

// Calls fn with every code point of the UTF-8 text; a malformed sequence is
// passed as U+FFFD.
template <typename PerCodePoint>
void for_each_code_point(std::string_view utf8, PerCodePoint&& fn) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const char32_t cp = next_code_point(p, n, i);
        fn(cp == kInvalidCodePoint ? char32_t{0xFFFD} : cp);
    }
}

std::string decode_shift_jis(std::span<const std::uint8_t> bytes);
std::string decode_euc_kr(std::span<const std::uint8_t> bytes);
std::string decode_gbk(std::span<const std::uint8_t> bytes);
std::string decode_big5(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> encode_shift_jis(std::string_view utf8, Unencodable form);
std::vector<std::uint8_t> encode_euc_kr(std::string_view utf8, Unencodable form);
std::vector<std::uint8_t> encode_gbk(std::string_view utf8, Unencodable form);
std::vector<std::uint8_t> encode_big5(std::string_view utf8, Unencodable form);

}  // namespace platform::detail
