// The multi-byte East Asian encodings: Shift_JIS, EUC-KR, GBK and Big5.
// For now only their ASCII range is converted; other bytes decode to U+FFFD
// and other characters encode as numeric character references.
#include "encoding_internal.hpp"

namespace platform::detail {

namespace {

std::string decode_ascii_only(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const std::uint8_t b : bytes) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            append_utf8(out, 0xFFFD);
        }
    }
    return out;
}

std::vector<std::uint8_t> encode_ascii_only(std::string_view utf8) {
    std::vector<std::uint8_t> out;
    const auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = next_code_point(p, utf8.size(), i);
        if (cp == kInvalidCodePoint) cp = 0xFFFD;
        if (cp < 0x80) {
            out.push_back(static_cast<std::uint8_t>(cp));
        } else {
            append_reference(out, cp);
        }
    }
    return out;
}

}  // namespace

std::string decode_shift_jis(std::span<const std::uint8_t> bytes) { return decode_ascii_only(bytes); }
std::string decode_euc_kr(std::span<const std::uint8_t> bytes) { return decode_ascii_only(bytes); }
std::string decode_gbk(std::span<const std::uint8_t> bytes) { return decode_ascii_only(bytes); }
std::string decode_big5(std::span<const std::uint8_t> bytes) { return decode_ascii_only(bytes); }
std::vector<std::uint8_t> encode_shift_jis(std::string_view utf8) { return encode_ascii_only(utf8); }
std::vector<std::uint8_t> encode_euc_kr(std::string_view utf8) { return encode_ascii_only(utf8); }
std::vector<std::uint8_t> encode_gbk(std::string_view utf8) { return encode_ascii_only(utf8); }
std::vector<std::uint8_t> encode_big5(std::string_view utf8) { return encode_ascii_only(utf8); }

}  // namespace platform::detail
