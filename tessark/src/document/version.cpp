#include "document/version.hpp"

#include <array>
#include <string>
#include <utility>

namespace tessark {
namespace {

constexpr std::array<std::string_view, 9> kVersionTexts = {"Unknown", "AC1012", "AC1014", "AC1015", "AC1018",
                                                           "AC1021", "AC1024", "AC1027", "AC1032"};

constexpr std::array<std::string_view, 44> kCodePageNames = {
    "ASCII",     "ISO8859-1", "ISO8859-2", "ISO8859-3", "ISO8859-4", "ISO8859-5", "ISO8859-6", "ISO8859-7",
    "ISO8859-8", "ISO8859-9", "DOS437",    "DOS850",    "DOS852",    "DOS855",    "DOS857",    "DOS860",
    "DOS861",    "DOS863",    "DOS864",    "DOS865",    "DOS869",    "DOS932",    "MAC-ROMAN", "BIG5",
    "KOREAN",    "JOHAB",     "DOS866",    "ANSI_1250", "ANSI_1251", "ANSI_1252", "GB2312",    "ANSI_1253",
    "ANSI_1254", "ANSI_1255", "ANSI_1256", "ANSI_1257", "ANSI_874",  "ANSI_932",  "ANSI_936",  "ANSI_949",
    "ANSI_950",  "ANSI_1361", "UTF-8",     "ANSI_1258"};

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::uint8_t parse_dwg_version(std::span<const std::uint8_t> code) {
    if (code.size() != 6) return kNoDwgVersion;
    static constexpr std::array<std::pair<std::string_view, DwgVersion>, 8> codes = {{
        {"AC1012", DwgVersion::AC1012},
        {"AC1014", DwgVersion::AC1014},
        {"AC1015", DwgVersion::AC1015},
        {"AC1018", DwgVersion::AC1018},
        {"AC1021", DwgVersion::AC1021},
        {"AC1024", DwgVersion::AC1024},
        {"AC1027", DwgVersion::AC1027},
        {"AC1032", DwgVersion::AC1032},
    }};
    for (const auto& [text, version] : codes) {
        bool plain = true;
        bool with_d = true;
        for (std::size_t i = 0; i < 6; ++i) {
            const auto expected = static_cast<std::uint8_t>(text[i]);
            if (code[i] != expected) plain = false;
            if (code[i] != (i == 1 ? static_cast<std::uint8_t>('D') : expected)) with_d = false;
        }
        if (plain || with_d) return static_cast<std::uint8_t>(version);
    }
    return kNoDwgVersion;
}

std::uint8_t parse_dwg_version(std::string_view code) {
    return parse_dwg_version(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(code.data()), code.size()));
}

std::string_view display_dwg_version(DwgVersion v) {
    const auto i = static_cast<std::size_t>(v);
    return i < kVersionTexts.size() ? kVersionTexts[i] : kVersionTexts[0];
}

Result<FormatFamily> format_family_of(DwgVersion v) {
    switch (v) {
        case DwgVersion::AC1012:
        case DwgVersion::AC1014: return FormatFamily::AC12;
        case DwgVersion::AC1015: return FormatFamily::AC15;
        case DwgVersion::AC1018: return FormatFamily::AC18;
        case DwgVersion::AC1021: return FormatFamily::AC21;
        case DwgVersion::AC1024:
        case DwgVersion::AC1027:
        case DwgVersion::AC1032: return FormatFamily::AC24;
        case DwgVersion::Unknown: break;
    }
    return fail(CadError::unsupported_version("Unknown"));
}

std::string_view display_format_family(FormatFamily f) {
    switch (f) {
        case FormatFamily::AC12: return "AC12";
        case FormatFamily::AC15: return "AC15";
        case FormatFamily::AC18: return "AC18";
        case FormatFamily::AC21: return "AC21";
        case FormatFamily::AC24: return "AC24";
    }
    return "AC12";
}

std::string_view code_page_name(std::uint16_t number) {
    const auto index = static_cast<std::uint16_t>(number - 1);
    return index <= 43 ? kCodePageNames[index] : std::string_view("ANSI_1252");
}

std::optional<Encoding> encoding_for_code_page_name(std::string_view name) {
    if (name.empty()) return Encoding::Windows1252;
    const std::string n = ascii_lower(name);
    static const std::array<std::pair<std::string_view, Encoding>, 47> table = {{
        {"ansi_1250", Encoding::Windows1250}, {"dos852", Encoding::Ibm852},
        {"ansi_1251", Encoding::Windows1251}, {"ansi_1252", Encoding::Windows1252},
        {"dos850", Encoding::Ibm850},         {"dos860", Encoding::Ibm860},
        {"dos861", Encoding::Ibm861},         {"dos863", Encoding::Ibm863},
        {"dos865", Encoding::Ibm865},         {"iso8859-1", Encoding::Windows1252},
        {"iso_8859-1", Encoding::Windows1252}, {"ansi_1253", Encoding::Windows1253},
        {"dos869", Encoding::Ibm869},         {"ansi_1254", Encoding::Windows1254},
        {"dos857", Encoding::Ibm857},         {"iso8859-9", Encoding::Windows1254},
        {"iso_8859-9", Encoding::Windows1254}, {"ansi_1255", Encoding::Windows1255},
        {"ansi_1256", Encoding::Windows1256}, {"ansi_1257", Encoding::Windows1257},
        {"ansi_1258", Encoding::Windows1258}, {"ansi_874", Encoding::Windows874},
        {"ansi_932", Encoding::ShiftJis},     {"ansi_936", Encoding::Gbk},
        {"gb2312", Encoding::Gbk},            {"ansi_949", Encoding::EucKr},
        {"korean", Encoding::EucKr},          {"johab", Encoding::EucKr},
        {"ansi_950", Encoding::Big5},         {"big5", Encoding::Big5},
        // The names of R13 and R14 files for the same code pages, and the
        // R2000 name of Johab (read, like "johab", as the Korean code page).
        {"dos932", Encoding::ShiftJis},       {"dos950", Encoding::Big5},
        {"ansi_1361", Encoding::EucKr},
        {"dos437", Encoding::Ibm437},         {"dos855", Encoding::Ibm855},
        {"dos866", Encoding::Ibm866},         {"koi8-r", Encoding::Koi8R},
        {"koi8-u", Encoding::Koi8U},          {"iso8859-10", Encoding::Iso8859_10},
        {"iso8859-13", Encoding::Iso8859_13}, {"iso8859-14", Encoding::Iso8859_14},
        {"iso8859-15", Encoding::Iso8859_15}, {"iso_8859-10", Encoding::Iso8859_10},
        {"iso_8859-13", Encoding::Iso8859_13}, {"iso_8859-14", Encoding::Iso8859_14},
        {"iso_8859-15", Encoding::Iso8859_15}, {"", Encoding::Windows1252},
    }};
    if (n == "utf8" || n == "utf-8" || n == "unicode" || n == "ascii") return std::nullopt;
    for (const auto& [key, enc] : table)
        if (!key.empty() && key == n) return enc;
    // "iso8859-2" .. "iso8859-8" and "iso_8859-2" .. "iso_8859-8".
    for (std::string_view prefix : {std::string_view("iso8859-"), std::string_view("iso_8859-")}) {
        if (n.size() == prefix.size() + 1 && n.starts_with(prefix)) {
            const char d = n.back();
            if (d >= '2' && d <= '8') return static_cast<Encoding>(static_cast<int>(Encoding::Iso8859_2) + (d - '2'));
        }
    }
    return Encoding::Windows1252;
}

Encoding encoding_for_code_page(std::uint16_t number) {
    // Code page 43 is UTF-8. "ASCII" (1) is read as windows-1252, whose
    // first half it is, so that stray bytes of a legacy drawing keep a
    // meaning.
    if (number == 43) return Encoding::Utf8;
    return encoding_for_code_page_name(code_page_name(number)).value_or(Encoding::Windows1252);
}

namespace {

// The number that files of R2000 and later store for the text encodings of
// the Windows code pages: the "ANSI_" numbers. The CJK code pages also have
// numbers from R13 and R14 files (22, 24, 25, 26, 31) that newer files never
// store and that other readers do not decode as the language's code page.
std::optional<std::uint16_t> ansi_number_of(Encoding e) {
    switch (e) {
        case Encoding::Windows1250: return 28;
        case Encoding::Windows1251: return 29;
        case Encoding::Windows1252: return 30;
        case Encoding::Windows1253: return 32;
        case Encoding::Windows1254: return 33;
        case Encoding::Windows1255: return 34;
        case Encoding::Windows1256: return 35;
        case Encoding::Windows1257: return 36;
        case Encoding::Windows874: return 37;
        case Encoding::ShiftJis: return 38;
        case Encoding::Gbk: return 39;
        case Encoding::EucKr: return 40;
        case Encoding::Big5: return 41;
        case Encoding::Utf8: return 43;
        case Encoding::Windows1258: return 44;
        default: return std::nullopt;
    }
}

bool is_cjk(Encoding e) {
    return e == Encoding::ShiftJis || e == Encoding::Gbk || e == Encoding::EucKr || e == Encoding::Big5;
}

}  // namespace

std::uint16_t code_page_number_for_encoding(Encoding encoding) {
    if (const auto n = ansi_number_of(encoding)) return *n;
    for (std::uint16_t n = 2; n <= 44; ++n)
        if (encoding_for_code_page(n) == encoding) return n;
    return 30;
}

CodePageForWriting code_page_for_writing(std::string_view name) {
    const std::optional<Encoding> by_name = encoding_for_code_page_name(name);
    const Encoding wanted = by_name.value_or(Encoding::Utf8);
    // Every target is R2000 or later: a CJK drawing is labelled as such
    // files of its language are, whatever number its source stored.
    if (is_cjk(wanted)) return {wanted, code_page_number_for_encoding(wanted)};
    const std::uint16_t number = code_page_number_for_name(name);
    if (encoding_for_code_page(number) == wanted) return {wanted, number};
    // The name's number would be read with another encoding ("ascii" is
    // written as UTF-8, "ansi1251" read as windows-1252): take the first
    // number that is read with the encoding of the bytes (30 first; never
    // "ASCII", which does not hold the upper half).
    if (encoding_for_code_page(30) == wanted) return {wanted, 30};
    for (std::uint16_t n = 2; n <= 44; ++n)
        if (encoding_for_code_page(n) == wanted) return {wanted, n};
    // No number names the encoding (ISO-8859-15, KOI8-R): the bytes follow
    // the number.
    return {encoding_for_code_page(number), number};
}

std::uint16_t code_page_number_for_name(std::string_view name) {
    if (name.size() < 4 || name.size() > 10) return 30;
    const std::string n = ascii_lower(name);
    // The "ANSI_" names of the CJK code pages have numbers of their own
    // (38 to 42), apart from those of the R13/R14 names.
    static const std::array<std::pair<std::string_view, std::uint16_t>, 38> table = {{
        {"ascii", 1},      {"dos437", 11},    {"dos850", 12},    {"dos852", 13},    {"dos855", 14},
        {"dos857", 15},    {"dos860", 16},    {"dos861", 17},    {"dos863", 18},    {"dos864", 19},
        {"dos865", 20},    {"dos869", 21},    {"dos932", 22},    {"ansi_932", 38},  {"mac-roman", 23},
        {"big5", 24},      {"dos950", 24},    {"ansi_950", 41},  {"korean", 25},    {"ansi_949", 40},
        {"johab", 26},     {"dos866", 27},    {"ansi_1250", 28}, {"ansi1250", 28},  {"ansi_1251", 29},
        {"ansi1251", 29},  {"ansi_1252", 30}, {"ansi1252", 30},  {"gb2312", 31},    {"ansi_936", 39},
        {"ansi_874", 37},  {"ansi_1361", 42}, {"utf8", 43},      {"utf-8", 43},     {"unicode", 43},
        {"ansi_1258", 44}, {"ansi1258", 44},  {"", 30},
    }};
    for (const auto& [key, number] : table)
        if (!key.empty() && key == n) return number;
    for (std::string_view prefix : {std::string_view("iso8859-"), std::string_view("iso_8859-")}) {
        if (n.size() == prefix.size() + 1 && n.starts_with(prefix)) {
            const char d = n.back();
            if (d >= '1' && d <= '9') return static_cast<std::uint16_t>(d - '0' + 1);
        }
    }
    for (std::string_view prefix : {std::string_view("ansi_125"), std::string_view("ansi125")}) {
        if (n.size() == prefix.size() + 1 && n.starts_with(prefix)) {
            const char d = n.back();
            if (d >= '3' && d <= '7') return static_cast<std::uint16_t>(32 + (d - '3'));
        }
    }
    return 30;
}

}  // namespace tessark
