#pragma once
// Shared pieces of the code-page converter's source files.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

// Returned by next_code_point for a malformed sequence.
inline constexpr char32_t kInvalidCodePoint = 0x110000;

// Reads one UTF-8 sequence at p[i] (i < n) and advances i past it. A malformed
// sequence gives kInvalidCodePoint and advances past its longest valid prefix
// (at least one byte), so that one error is reported per broken sequence.
char32_t next_code_point(const std::uint8_t* p, std::size_t n, std::size_t& i);

void append_utf8(std::string& out, char32_t cp);

// Appends the decimal numeric character reference "&#N;".
void append_reference(std::vector<std::uint8_t>& out, char32_t cp);

std::string decode_shift_jis(std::span<const std::uint8_t> bytes);
std::string decode_euc_kr(std::span<const std::uint8_t> bytes);
std::string decode_gbk(std::span<const std::uint8_t> bytes);
std::string decode_big5(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> encode_shift_jis(std::string_view utf8);
std::vector<std::uint8_t> encode_euc_kr(std::string_view utf8);
std::vector<std::uint8_t> encode_gbk(std::string_view utf8);
std::vector<std::uint8_t> encode_big5(std::string_view utf8);

}  // namespace platform::detail
