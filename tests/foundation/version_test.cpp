/*
 * Pins down, by tables of expected values, how DWG version codes and drawing code pages turn into
 * enum values, stored numbers and text encodings. A code page can be looked up by number or by
 * name, and a name yields an encoding and a number through two separate functions that need not
 * agree. For writing, a third function returns both at once, and there they must agree. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "document/version.hpp"

using namespace tessark;

// A code has to match in full and in upper case: "AC101" is too short, "AC10150" too long, and
// "ac1015" and "Ad1015" differ only in case. The AD spelling yields the same version as its AC
// twin, so "AD1015" and "AC1015" both give 3, while "AD1019" fails just as "AC1019" does.
TEST(Version, ParsesCodesAndTheDForm) {
    struct Case {
        std::string_view code;
        // The raw value of the parsed version: 1 to 8 in release order, or 255 when the code is
        // not recognised.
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
    // A family can span versions and need not carry the version's own digits: AC1014 belongs to
    // AC12 and AC1027 to AC24.
    EXPECT_EQ(*format_family_of(DwgVersion::AC1014), FormatFamily::AC12);
    EXPECT_EQ(*format_family_of(DwgVersion::AC1015), FormatFamily::AC15);
    EXPECT_EQ(*format_family_of(DwgVersion::AC1018), FormatFamily::AC18);
    EXPECT_EQ(*format_family_of(DwgVersion::AC1021), FormatFamily::AC21);
    EXPECT_EQ(*format_family_of(DwgVersion::AC1027), FormatFamily::AC24);
    auto unknown = format_family_of(DwgVersion::Unknown);
    // Stops the test if a family came back, because the error read next exists only when there is
    // no value.
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error().to_string(), "Unsupported CAD version: Unknown");
    EXPECT_EQ(display_format_family(FormatFamily::AC21), "AC21");
}

// The lookup by number has an answer for every row, falling back to Windows1252 for 0, 45 and
// 0xFFFF. It cannot be inverted, since several numbers share an encoding: 22 and 38 are both
// ShiftJis, 31 and 39 both Gbk.
TEST(CodePages, NumbersToEncodings) {
    struct Case {
        std::uint16_t number;
        Encoding expected;
    };
    // Number 19 is the gap in the DOS run from 11 to 21: it gives Windows1252, as does the name
    // "dos864" that maps to it.
    const Case cases[] = {
        {0, Encoding::Windows1252},  {45, Encoding::Windows1252}, {29, Encoding::Windows1251},
        {43, Encoding::Utf8},        {1, Encoding::Windows1252},  {24, Encoding::Big5},
        // Each DOS code page with its own table.
        {11, Encoding::Ibm437},      {12, Encoding::Ibm850},      {13, Encoding::Ibm852},
        {14, Encoding::Ibm855},      {15, Encoding::Ibm857},      {16, Encoding::Ibm860},
        {17, Encoding::Ibm861},      {18, Encoding::Ibm863},      {20, Encoding::Ibm865},
        {21, Encoding::Ibm869},
        {38, Encoding::ShiftJis},    {27, Encoding::Ibm866},      {19, Encoding::Windows1252},
        {22, Encoding::ShiftJis},    {31, Encoding::Gbk},         {39, Encoding::Gbk},
        {40, Encoding::EucKr},       {41, Encoding::Big5},
        {0xFFFF, Encoding::Windows1252}, {4, Encoding::Iso8859_3},
    };
    for (const auto& c : cases) EXPECT_EQ(encoding_for_code_page(c.number), c.expected) << c.number;
}

// Shows where the two name lookups part. "ansi1251", without the underscore, gets number 29 but
// encoding Windows1252, although 29 itself decodes as Windows1251. Letter case makes no
// difference: "aNsI_1251" equals "ANSI_1251".
TEST(CodePages, NamesToEncodingsAndNumbers) {
    struct Case {
        std::string_view name;
        // Empty for "UTF-8" and "ascii", which is a different answer from the Windows1252 given to
        // an empty or unknown name.
        std::optional<Encoding> encoding;
        // Always present, with 30 as the fallback. A name may therefore have an encoding its
        // number cannot express: "koi8-u" gives Koi8U, yet 30 reads as Windows1252.
        std::uint16_t number;
    };
    const Case cases[] = {
        {"ANSI_1251", Encoding::Windows1251, 29},
        {"aNsI_1251", Encoding::Windows1251, 29},
        {"DOS437", Encoding::Ibm437, 11},
        {"dos850", Encoding::Ibm850, 12},
        {"DOS852", Encoding::Ibm852, 13},
        {"dos855", Encoding::Ibm855, 14},
        {"dos857", Encoding::Ibm857, 15},
        {"dos860", Encoding::Ibm860, 16},
        {"dos861", Encoding::Ibm861, 17},
        {"dos863", Encoding::Ibm863, 18},
        {"dos865", Encoding::Ibm865, 20},
        {"dos866", Encoding::Ibm866, 27},
        {"dos869", Encoding::Ibm869, 21},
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

// The number a writer stores always names the encoding of the bytes it
// writes, so that reading them back decodes them as they were written.
TEST(CodePages, TheWrittenLabelNamesTheEncodingOfTheBytes) {
    struct Case {
        std::string_view name;
        // Not optional here, since a writer must pick some encoding: "ascii" becomes Utf8 with
        // number 43, although its plain number lookup gives 1.
        Encoding encoding;
        std::uint16_t number;
    };
    const Case cases[] = {
        {"ANSI_1252", Encoding::Windows1252, 30}, {"UTF-8", Encoding::Utf8, 43},
        {"unicode", Encoding::Utf8, 43},          {"ascii", Encoding::Utf8, 43},
        {"ANSI_1251", Encoding::Windows1251, 29}, {"ansi1251", Encoding::Windows1252, 30},
        {"DOS437", Encoding::Ibm437, 11},         {"dos866", Encoding::Ibm866, 27},
        {"iso_8859-15", Encoding::Windows1252, 30}, {"koi8-r", Encoding::Windows1252, 30},
        {"iso8859-9", Encoding::Windows1254, 10}, {"", Encoding::Windows1252, 30},
        // A CJK drawing is labelled with the number that R2000 and later
        // files of its language store, whichever name its source used.
        {"ANSI_932", Encoding::ShiftJis, 38},     {"dos932", Encoding::ShiftJis, 38},
        {"ANSI_936", Encoding::Gbk, 39},          {"GB2312", Encoding::Gbk, 39},
        {"ANSI_949", Encoding::EucKr, 40},        {"KOREAN", Encoding::EucKr, 40},
        {"JOHAB", Encoding::EucKr, 40},           {"ANSI_950", Encoding::Big5, 41},
        {"BIG5", Encoding::Big5, 41},
    };
    for (const Case& c : cases) {
        const CodePageForWriting w = code_page_for_writing(c.name);
        EXPECT_EQ(w.encoding, c.encoding) << c.name;
        EXPECT_EQ(w.number, c.number) << c.name;
        // Uses the returned pair, not the expected one, to prove the label decodes its own bytes.
        // Storing 29 beside Windows1252 for "ansi1251" would fail here, because a reader would
        // decode the text as Windows1251.
        EXPECT_EQ(encoding_for_code_page(w.number), w.encoding) << c.name;
    }
}

// The code-page names that real DWG and DXF files carry in their headers:
// the R2000 "ANSI_" names, the R13/R14 "dos" names and the older language
// names, each with its text encoding and the number a file of that name
// stores; the name of each number a file stores reads as the same encoding.
TEST(CodePages, TheSpellingsOfRealFiles) {
    struct Case {
        std::string_view name;
        Encoding encoding;
        std::uint16_t number;
    };
    // These are the numbers as read, not as written: "dos932" stays 22 here, while the writing
    // lookup moves it to 38.
    const Case cases[] = {
        {"dos932", Encoding::ShiftJis, 22},     {"DOS932", Encoding::ShiftJis, 22},
        {"ANSI_932", Encoding::ShiftJis, 38},   {"ansi_936", Encoding::Gbk, 39},
        {"GB2312", Encoding::Gbk, 31},          {"ANSI_949", Encoding::EucKr, 40},
        {"KOREAN", Encoding::EucKr, 25},        {"ANSI_950", Encoding::Big5, 41},
        {"BIG5", Encoding::Big5, 24},           {"dos950", Encoding::Big5, 24},
        {"ANSI_1361", Encoding::EucKr, 42},     {"JOHAB", Encoding::EucKr, 26},
        {"ANSI_1250", Encoding::Windows1250, 28}, {"ANSI_1251", Encoding::Windows1251, 29},
        {"ANSI_1252", Encoding::Windows1252, 30}, {"ANSI_1253", Encoding::Windows1253, 32},
        {"ANSI_1254", Encoding::Windows1254, 33}, {"ANSI_1255", Encoding::Windows1255, 34},
        {"ANSI_1256", Encoding::Windows1256, 35}, {"ANSI_1257", Encoding::Windows1257, 36},
        {"ANSI_874", Encoding::Windows874, 37},   {"ANSI_1258", Encoding::Windows1258, 44},
        {"DOS866", Encoding::Ibm866, 27},         {"dos852", Encoding::Ibm852, 13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encoding_for_code_page_name(c.name), c.encoding) << c.name;
        EXPECT_EQ(code_page_number_for_name(c.name), c.number) << c.name;
        // Closes the triangle: name to encoding must equal name to number to encoding, which the
        // looser spellings tested earlier do not satisfy.
        EXPECT_EQ(encoding_for_code_page(c.number), c.encoding) << c.name;
    }
    // The names of the numbers 38 to 42 are their own "ANSI_" names, so that
    // a drawing read from a file keeps the number it had.
    for (std::uint16_t n = 38; n <= 42; ++n)
        EXPECT_EQ(code_page_number_for_name(code_page_name(n)), n) << code_page_name(n);
    // Both ShiftJis numbers need names of their own: "DOS932" leads back to 22, whereas "ANSI_932"
    // would turn it into 38.
    EXPECT_EQ(code_page_name(22), "DOS932");
    // The name "GB2312" would not do for 39, because it reads back as 31.
    EXPECT_EQ(code_page_name(39), "ANSI_936");
}
