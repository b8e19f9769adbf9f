#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "document/cad_error.hpp"
#include "platform/encoding.hpp"

namespace tessark {

enum class DwgVersion : std::uint8_t {
    Unknown = 0,
    AC1012 = 1,
    AC1014 = 2,
    AC1015 = 3,
    AC1018 = 4,
    AC1021 = 5,
    AC1024 = 6,
    AC1027 = 7,
    AC1032 = 8,
};

// The byte value that stands for "no version".
inline constexpr std::uint8_t kNoDwgVersion = 255;

// The file layout of a version; layouts compare by these numbers.
enum class FormatFamily : std::uint8_t { AC12 = 0, AC15 = 1, AC18 = 2, AC21 = 3, AC24 = 4 };

using platform::Encoding;

// Six bytes of a version code ("AC1015", also "AD1015") to a version, or 255.
std::uint8_t parse_dwg_version(std::span<const std::uint8_t> code);
std::uint8_t parse_dwg_version(std::string_view code);
std::string_view display_dwg_version(DwgVersion v);
Result<FormatFamily> format_family_of(DwgVersion v);
std::string_view display_format_family(FormatFamily f);

// The DWG code-page number's name (1..44; everything else is "ANSI_1252").
std::string_view code_page_name(std::uint16_t number);
// None means UTF-8: the text needs no legacy conversion.
std::optional<Encoding> encoding_for_code_page_name(std::string_view name);
Encoding encoding_for_code_page(std::uint16_t number);
std::uint16_t code_page_number_for_name(std::string_view name);

// The number that R2000 and later files store for texts in `encoding` (the
// "ANSI_" numbers of the Windows code pages; 30 when no number names it).
std::uint16_t code_page_number_for_encoding(Encoding encoding);

// What a writer stores for a drawing's code-page name: the encoding of the
// texts it writes and the DWG code-page number it labels them with. The
// number always names that encoding (encoding_for_code_page(number) ==
// encoding), so a reader decodes the bytes as they were written.
struct CodePageForWriting {
    Encoding encoding = Encoding::Windows1252;
    std::uint16_t number = 30;
};
CodePageForWriting code_page_for_writing(std::string_view name);

}  // namespace tessark
