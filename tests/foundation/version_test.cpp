#include <gtest/gtest.h>

#include "document/version.hpp"

using namespace tessark;

TEST(Version, ParsesCodesAndTheDForm) {
    struct Case {
        std::string_view code;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {"AC1012", 1}, {"AC1014", 2}, {"AC1015", 3}, {"AD1015", 3}, {"AC1018", 4}, {"AC1021", 5},
        {"AC1024", 6}, {"AC1027", 7}, {"AC1032", 8}, {"AD1032", 8}, {"ac1015", 255}, {"AC101", 255},
        {"AC10150", 255}, {"AC1019", 255}, {"AD1019", 255}, {"", 255}, {"Ad1015", 255},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_dwg_version(c.code), c.expected) << c.code;
}

TEST(Version, TextsAndFamilies) {
    EXPECT_EQ(display_dwg_version(DwgVersion::Unknown), "Unknown");
    EXPECT_EQ(display_dwg_version(DwgVersion::AC1018), "AC1018");
    EXPECT_EQ(display_dwg_version(DwgVersion::AC1032), "AC1032");
    EXPECT_EQ(*format_family_of(DwgVersion::AC1014), FormatFamily::AC12);
    EXPECT_EQ(*format_family_of(DwgVersion::AC1015), FormatFamily::AC15);
    EXPECT_EQ(*format_family_of(DwgVersion::AC1018), FormatFamily::AC18);
    EXPECT_EQ(*format_family_of(DwgVersion::AC1021), FormatFamily::AC21);
    EXPECT_EQ(*format_family_of(DwgVersion::AC1027), FormatFamily::AC24);
    auto unknown = format_family_of(DwgVersion::Unknown);
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error().to_string(), "Unsupported CAD version: Unknown");
    EXPECT_EQ(display_format_family(FormatFamily::AC21), "AC21");
}

TEST(CodePages, NumbersToEncodings) {
    struct Case {
        std::uint16_t number;
        Encoding expected;
    };
    const Case cases[] = {
        {0, Encoding::Windows1252},  {45, Encoding::Windows1252}, {29, Encoding::Windows1251},
        {43, Encoding::Windows1252}, {1, Encoding::Windows1252},  {24, Encoding::Big5},
        {38, Encoding::ShiftJis},    {27, Encoding::Ibm866},      {19, Encoding::Windows1252},
        {0xFFFF, Encoding::Windows1252}, {4, Encoding::Iso8859_3},
    };
    for (const auto& c : cases) EXPECT_EQ(encoding_for_code_page(c.number), c.expected) << c.number;
}

TEST(CodePages, NamesToEncodingsAndNumbers) {
    struct Case {
        std::string_view name;
        std::optional<Encoding> encoding;
        std::uint16_t number;
    };
    const Case cases[] = {
        {"ANSI_1251", Encoding::Windows1251, 29},
        {"aNsI_1251", Encoding::Windows1251, 29},
        {"DOS437", Encoding::Ibm866, 11},
        {"ansi1251", Encoding::Windows1252, 29},
        {"iso_8859-10", Encoding::Iso8859_10, 30},
        {"", Encoding::Windows1252, 30},
        {"UTF-8", std::nullopt, 43},
        {"ascii", std::nullopt, 1},
        {"dos864", Encoding::Windows1252, 19},
        {"MAC-ROMAN", Encoding::Windows1252, 23},
        {"ISO8859-5", Encoding::Iso8859_5, 6},
        {"iso_8859-9", Encoding::Windows1254, 10},
        {"ANSI_1257", Encoding::Windows1257, 36},
        {"ansi1253", Encoding::Windows1252, 32},
        {"gb2312", Encoding::Gbk, 31},
        {"JOHAB", Encoding::EucKr, 26},
        {"ISO8859-15", Encoding::Iso8859_15, 30},
        {"koi8-u", Encoding::Koi8U, 30},
        {"averyveryverylongname", Encoding::Windows1252, 30},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encoding_for_code_page_name(c.name), c.encoding) << c.name;
        EXPECT_EQ(code_page_number_for_name(c.name), c.number) << c.name;
    }
}
