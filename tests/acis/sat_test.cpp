/*
 * Checks the path from SAT text to an AcisModel and back, with parsing, number and value
 * formatting, and the bridge between record layouts below and from version 7. Text goes through
 * parse_sat or parse_sat_record into records of typed values, and write_sat turns a model into
 * text again. Records below version 7 lack some values that the model holds, so
 * upgrade_legacy_record adds them and legacy_omitted_positions names the ones to leave out on
 * writing. The round-trip tests tie both directions together by comparing bytes. Tests that go on
 * to dereference a parse result assert it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "acis_test_support.hpp"
#include "entities/acis/parser.hpp"
#include "entities/acis/writer.hpp"

using namespace tessark;
using namespace acis_test;
using Kind = AcisValue::Kind;

namespace {

// Uses EXPECT rather than ASSERT because gtest's fatal assertions cannot be used in a function
// that returns a value. On failure the text is logged and an empty record comes back, so the
// caller's comparisons fail without reading an empty optional.
AcisRecord record_of(std::string_view text, std::uint32_t major) {
    auto r = parse_sat_record(text, major);
    EXPECT_TRUE(r.has_value()) << text;
    return r.value_or(AcisRecord{});
}

}  // namespace

TEST(AcisModel, VersionSplitsAndRecomposes) {
    struct Case {
        std::uint32_t v, major, minor, point;
    };
    // The last two digits are minor and point, the rest is major: 106 gives 1, 0 and 6, while
    // 21800 gives 218, 0 and 0.
    for (const Case c : {Case{700, 7, 0, 0}, Case{21800, 218, 0, 0}, Case{106, 1, 0, 6}, Case{400, 4, 0, 0}}) {
        AcisModel m;
        m.set_version(c.v);
        EXPECT_EQ(m.major_version, c.major);
        EXPECT_EQ(m.minor_version, c.minor);
        EXPECT_EQ(m.point_version, c.point);
        EXPECT_EQ(m.version(), c.v);
    }
}

TEST(AcisModel, LegacyUpgradeByRecordKind) {
    // The values are taken by copy because the upgrade changes the vector in place; the changed
    // copy is the result.
    auto upgraded = [](std::string_view type, std::vector<AcisValue> values) {
        upgrade_legacy_record(type, values);
        return values;
    };
    // A lump gets its null reference at index 1, or at the end when the record is shorter, so an
    // empty one becomes just that reference.
    EXPECT_EQ(upgraded("lump", {}), (std::vector{ref(-1)}));
    EXPECT_EQ(upgraded("lump", {ref(3), ref(4)}), (std::vector{ref(3), ref(-1), ref(4)}));
    // The shell's place for the null reference is index 2 (see the shell written in
    // HeaderAndRecordLines); with a single value it goes to the end instead.
    EXPECT_EQ(upgraded("shell", {ref(5)}), (std::vector{ref(5), ref(-1)}));
    EXPECT_EQ(upgraded("cone-surface", {num(1)}), (std::vector{ref(-1), num(1)}));
    EXPECT_EQ(upgraded("straight-curve", {num(1)}), (std::vector{ref(-1), num(1)}));
    EXPECT_EQ(upgraded("name_attrib-gen-attrib", {num(1)}), (std::vector{num(1)}));
    // Besides the null reference in front, an edge whose second value is a reference gets a 0
    // behind each of its first two references.
    EXPECT_EQ(upgraded("edge", {ref(3), ref(4), ref(5), ref(6), enum_word("forward")}),
              (std::vector{ref(-1), ref(3), real(0), ref(4), real(0), ref(5), ref(6), enum_word("forward")}));
    // A number in second place shows that the parameters are already there, so only the leading
    // null reference is added.
    EXPECT_EQ(upgraded("edge", {ref(3), num(4), ref(5)}), (std::vector{ref(-1), ref(3), num(4), ref(5)}));
}

TEST(AcisModel, LegacyOmissionInvertsTheUpgrade) {
    const std::vector<std::pair<std::string, std::vector<AcisValue>>> cases = {
        {"lump", {}},
        {"lump", {ref(1), ref(2), ref(0)}},
        {"shell", {}},
        {"shell", {ref(5)}},
        {"shell", {ref(1), ref(2), ref(3), ref(4)}},
        {"edge", {ref(3), ref(4)}},
        {"edge", {ref(3), ref(4), ref(5), ref(6), enum_word("forward")}},
        {"edge", {ref(3), num(4), ref(5)}},
        {"plane-surface", {num(0), num(1)}},
        {"vertex", {ref(1), ref(2)}},
        {"unknown_attrib", {num(1), num(2)}},
    };
    for (const auto& [type, original] : cases) {
        std::vector<AcisValue> values = original;
        upgrade_legacy_record(type, values);
        // The positions index the upgraded values, not the original ones. The lump {1, 2, 0}
        // becomes {1, -1, 2, 0}, and leaving out position 1 gives the original back.
        const auto omitted = legacy_omitted_positions(type, values);
        std::vector<AcisValue> back;
        // Index k moves on only when its position is met, so the omitted positions have to come in
        // ascending order; one out of order would leave its value in.
        for (std::size_t i = 0, k = 0; i < values.size(); ++i) {
            if (k < omitted.size() && omitted[k] == i) {
                ++k;
                continue;
            }
            back.push_back(values[i]);
        }
        EXPECT_EQ(back, original) << type << " with " << original.size() << " values";
    }
}

TEST(SatParser, HeaderForms) {
    // The first line holds version, record count, body count and history number, in that order.
    // Blanks around them and an empty second line are accepted.
    auto only_line1 = parse_sat("  700 12 3 1 \n\n");
    ASSERT_TRUE(only_line1);
    EXPECT_EQ(only_line1->major_version, 7u);
    EXPECT_EQ(only_line1->body_count, 3u);
    EXPECT_TRUE(only_line1->has_history());
    EXPECT_TRUE(only_line1->product_id.empty());
    // Without a reals line the unit scale is 1.
    EXPECT_EQ(only_line1->header_reals, (AcisHeaderReals{1, 1e-6, 1e-10}));
    EXPECT_EQ(only_line1->history, 1u);
    EXPECT_EQ(only_line1->record_count, 12u);
    EXPECT_TRUE(only_line1->records.empty());

    // A version alone is a complete header; the missing counts read as 0.
    auto bare = parse_sat("400");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->body_count, 0u);
    EXPECT_FALSE(bare->has_history());

    EXPECT_TRUE(parse_sat("+700 0 1 0"));
    // 4294967296 is 2^32, one more than 32 bits hold, and must be refused rather than wrap to 0.
    // The last input has a second line that stops after one text, which is refused although an
    // empty second line is not.
    for (const char* bad : {"", " \n\t ", "-700 0 1 0", "4294967296 0", "abc 0 1 0", "700 0 1 0\n@3 abc"})
        EXPECT_FALSE(parse_sat(bad)) << bad;

    // A "$" on line 2 makes it the first record line.
    auto no_header = parse_sat("700 0 1 0\nbody $-1 -1 $-1 $1 $-1 $-1 #\n");
    ASSERT_TRUE(no_header);
    EXPECT_TRUE(no_header->product_id.empty());
    ASSERT_EQ(no_header->records.size(), 1u);

    // Line 3 is always taken as the reals line: a record there is lost.
    auto lost = parse_sat("700 0 1 0\n@1 a @1 b @1 c\nbody x y #\nlump $-1 -1 #\n");
    ASSERT_TRUE(lost);
    // A reals line that is present but holds no numbers gives 1e-6 twice and no third value,
    // unlike a missing line, which gives 1, 1e-6 and 1e-10.
    EXPECT_EQ(lost->header_reals, (AcisHeaderReals{1e-6, 1e-6, std::nullopt}));
    ASSERT_EQ(lost->records.size(), 1u);
    EXPECT_EQ(lost->records[0].type_name, "lump");
}

TEST(SatParser, HeaderTexts) {
    // The cursor is read and advanced by the call, so the second read continues behind the first
    // text; it is set back to 0 wherever a new input starts.
    std::size_t cursor = 0;
    EXPECT_EQ(read_counted_text("5 hello 3 abc", cursor), "hello");
    EXPECT_EQ(read_counted_text("5 hello 3 abc", cursor), "abc");
    cursor = 0;
    // A count larger than what is left takes the rest without its trailing blanks, and the cursor
    // still ends behind them, at 10.
    EXPECT_EQ(read_counted_text("20 short  ", cursor), "short");
    EXPECT_EQ(cursor, 10u);
    cursor = 0;
    EXPECT_FALSE(read_at_counted_text("5 hello", cursor));
    cursor = 0;
    EXPECT_FALSE(read_counted_text("1 \xC3\xA9", cursor));  // would cut inside "é"

    auto model = parse_sat("400 0 1 0\n3 abc 2 de free text here \n1 2 3\n");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->product_id, "abc");
    EXPECT_EQ(model->version_text, "de");
    // After two counted texts "free" is no count, so the rest of the line is taken as it stands,
    // with the blank at its end removed.
    EXPECT_EQ(model->date_text, "free text here");
    EXPECT_EQ(model->header_reals, (AcisHeaderReals{1, 2, 3.0}));
}

TEST(SatParser, ValueKinds) {
    const AcisRecord r = record_of(
        "x $-1 -1 0 1 -7 1.0 2e3 99999999999999999999 inf NaN T t F TRUE false I FORWARD forward_v Unknown "
        "$ 12 $abc @5 a # b",
        7);
    // The first $-1 and -1 belong to the record's head, so the values start at 0. Twenty nines do
    // not fit a 64-bit integer and become a real. Only some spellings are booleans: "t" stays a
    // word. Direction words are lowered in case, "$ 12" is one reference and "$abc" a null one.
    // The NaN entry needs an AcisValue equality that holds between two NaNs.
    const std::vector<AcisValue> expected = {
        num(0), num(1), num(-7), real(1.0), real(2000.0), real(1e20),
        real(std::numeric_limits<double>::infinity()), real(std::numeric_limits<double>::quiet_NaN()),
        AcisValue::boolean(true, "T"), word("t"), AcisValue::boolean(false, "F"), AcisValue::boolean(true, "TRUE"),
        AcisValue::boolean(false, "false"), word("I"), enum_word("forward"), word("forward_v"), enum_word("unknown"),
        ref(12), ref(-1), AcisValue::counted_text("a # b")};
    // Has to stop the test on a mismatch, as the loop below indexes both vectors by the expected
    // size.
    ASSERT_EQ(r.values.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r.values[i], expected[i]) << i;
}

TEST(SatParser, RecordLayoutByVersion) {
    // From version 7 a leading negative number is the record's number and is skipped; the pointer
    // and the 7 behind the type name are not part of the values.
    const AcisRecord numbered = record_of("-12 body $-1 7 $1 $-1 $2", 7);
    EXPECT_EQ(numbered.type_name, "body");
    EXPECT_EQ(numbered.extra_id, 7);
    EXPECT_EQ(numbered.values, (std::vector{ref(1), ref(-1), ref(2)}));
    // Below 7 the number word is the type name and there is no extra id.
    const AcisRecord old = record_of("-12 body $-1 7", 4);
    EXPECT_EQ(old.type_name, "-12");
    EXPECT_EQ(old.extra_id, -1);
    // A record number with no type name behind it is no record.
    EXPECT_FALSE(parse_sat_record("-5", 7));
    EXPECT_FALSE(parse_sat_record("  ", 7));
    // Below 7 a "#" ends the values.
    EXPECT_EQ(record_of("vertex $-1 $1 # $2", 4).values, (std::vector{ref(-1), ref(1)}));
}

TEST(SatParser, RecordArea) {
    // Records may span lines and share lines; a line break separates words.
    auto spread = parse_sat(
        "700 0 1 0\n@1 a @1 b @1 c\n1 1e-6 1e-10\nbody $-1 -1 $-1\n$1 $-1 $2 # lump $-1 -1 $-1 $-1 $2 $0 #\n"
        "point $-1 -1 $-1 1\r\n2 3 #");
    auto plain = parse_sat(
        "700 0 1 0\n@1 a @1 b @1 c\n1 1e-6 1e-10\nbody $-1 -1 $-1 $1 $-1 $2 #\nlump $-1 -1 $-1 $-1 $2 $0 #\n"
        "point $-1 -1 $-1 1 2 3 #\n");
    ASSERT_TRUE(spread && plain);
    // Compares the whole models, so neither line breaks nor the carriage return may leave a trace
    // in any value.
    EXPECT_EQ(*spread, *plain);
    // The header's stored count is kept, also where it does not match.
    EXPECT_EQ(plain->record_count, 0u);
    EXPECT_EQ(parse_sat("700 1 1 0\n@1 a @1 b @1 c\n1 1e-6 1e-10\nbody $-1 -1 $-1 #\n")->record_count, 1u);
    // "x" is no count, and the result is 1, the number of records in the text.
    EXPECT_EQ(parse_sat("700 x 1 0\n@1 a @1 b @1 c\n1 1e-6 1e-10\nbody $-1 -1 $-1 #\n")->record_count, 1u);

    // A "#" inside a counted text stays in it; the record goes on behind it.
    auto counted = parse_sat("700 0 1 0\n@1 a @1 b @1 c\n1 1e-6 1e-10\nname $-1 -1 @6 ab # 5 $4 #\n");
    ASSERT_TRUE(counted);
    ASSERT_EQ(counted->records.size(), 1u);
    // The six counted bytes are "ab # 5"; only the "#" behind $4 ends the record.
    EXPECT_EQ(counted->records[0].values, (std::vector{AcisValue::counted_text("ab # 5"), ref(4)}));

    // Reading stops at the end marker, also without a "#" before it.
    auto stop = parse_sat(
        "700 0 1 0\n@1 a @1 b @1 c\n1 1e-6 1e-10\nbody $-1 -1 $-1 $1 $-1 $2 End-of-ACIS-data\nlump $-1 -1 #\n");
    ASSERT_TRUE(stop);
    ASSERT_EQ(stop->records.size(), 1u);
    // Four values means that the marker itself was not taken as one.
    EXPECT_EQ(stop->records[0].values.size(), 4u);
}

TEST(SatWriter, FormatSatNumber) {
    // Plain digits are used from 0.001 up to, but not including, 1e15. Outside that range the
    // exponent has a sign and at least three digits, so 0.000123 gives 1.23e-004. The sign of a
    // negative zero is kept.
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0"}, {-0.0, "-0"}, {123, "123"}, {-7, "-7"}, {999999999999999.0, "999999999999999"},
        {1e15, "1e+015"}, {0.001, "0.001"}, {0.0009, "9e-004"}, {0.0001, "1e-004"}, {0.000123, "1.23e-004"},
        {1e-6, "1e-006"}, {-2.5e20, "-2.5e+020"}, {1e-300, "1e-300"}, {0.5, "0.5"}, {123.25, "123.25"},
        {std::numeric_limits<double>::infinity(), "inf"}, {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"}};
    for (const auto& [x, text] : cases) EXPECT_EQ(format_sat_number(x), text) << text;
    // shortest_decimal spells these out where format_sat_number uses an exponent: 0.000001 here
    // against 1e-006 there.
    EXPECT_EQ(shortest_decimal(1e21), "1000000000000000000000");
    EXPECT_EQ(shortest_decimal(-0.0), "-0");
    EXPECT_EQ(shortest_decimal(0.000001), "0.000001");
}

TEST(SatWriter, RawValues) {
    auto raw = [](std::uint8_t tag, std::vector<std::uint8_t> b) { return write_sat_value(AcisValue::raw(tag, b)); };
    auto dbl = [](double d) {
        std::vector<std::uint8_t> b(8);
        std::memcpy(b.data(), &d, 8);
        return b;
    };
    EXPECT_EQ(raw(6, dbl(1.0)), "1");
    EXPECT_EQ(raw(6, dbl(0.5)), "0.5");
    // The double is 2^63, one above the largest signed 64-bit integer, so the whole-number form is
    // held at that limit instead of overflowing.
    EXPECT_EQ(raw(6, dbl(9223372036854775808.0)), "9223372036854775807");
    EXPECT_EQ(raw(2, {0xFF}), "-1");
    // The bytes are least significant first and signed: 0x8000 is -32768.
    EXPECT_EQ(raw(3, {0x00, 0x80}), "-32768");
    EXPECT_EQ(raw(4, {1, 0, 0, 0}), "1");
    // Tag 7 has a one-byte length in front of the text and tag 8 a two-byte one; tag 13 also has
    // one byte, but its text is written without "@" and count.
    EXPECT_EQ(raw(7, {3, 'a', 'b', 'c'}), "@3 abc");
    EXPECT_EQ(raw(8, {3, 0, 'a', 'b', 'c'}), "@3 abc");
    EXPECT_EQ(raw(13, {3, 'a', 'b', 'c'}), "abc");
    EXPECT_EQ(raw(15, {}), "{");
    EXPECT_EQ(raw(16, {}), "}");
    // Bytes that cannot be written as a value become a marker with the tag in hex and the byte
    // count, length byte included. Here the text is not valid UTF-8; below, a double has 2 bytes
    // instead of 8, and a length of 9 has one byte behind it.
    EXPECT_EQ(raw(7, {5, 0xFF, 0xFE, 0xFD, 0xFC, 0xFB}), "<sab:07:6>");
    EXPECT_EQ(raw(6, {1, 2}), "<sab:06:2>");
    EXPECT_EQ(raw(7, {9, 'a'}), "<sab:07:2>");
    EXPECT_EQ(raw(0xAB, {}), "<sab:AB:0>");
    std::vector<std::uint8_t> triple;
    for (double d : {1.5, -2.0, 1e-7}) {
        auto b = dbl(d);
        triple.insert(triple.end(), b.begin(), b.end());
    }
    // Three doubles in one value are written with blanks between them, and 1e-7 in plain digits,
    // not in the exponent form.
    EXPECT_EQ(raw(19, triple), "1.5 -2 0.0000001");
    EXPECT_EQ(write_sat_value(AcisValue::boolean(true)), "TRUE");
    EXPECT_EQ(write_sat_value(AcisValue::boolean(false)), "FALSE");
}

TEST(SatWriter, HeaderAndRecordLines) {
    AcisModel m;
    m.set_version(700);
    m.record_count = 12;
    m.body_count = 1;
    m.product_id = "abc";
    m.header_reals = {1, 1e-6, 1e-10};
    // The stored record count and history number are written as held.
    m.history = 26;
    // Empty texts are still written with a count of 0 and the blanks around them, which leaves a
    // blank at the line's end.
    EXPECT_EQ(write_sat(m), "700 12 1 26\n@3 abc @0  @0 \n1 1e-006 1e-010\nEnd-of-ACIS-data\n");
    m.history = 0;
    m.set_version(400);
    // Without a third real the line holds two numbers, not a default in its place.
    m.header_reals.third.reset();
    EXPECT_EQ(write_sat(m), "400 12 1 0\n3 abc 0  0 \n1 1e-006\nEnd-of-ACIS-data\n");

    m.set_version(700);
    m.records.push_back({"body", {ref(-1), ref(1), ref(-1), ref(2)}, -1, -1});
    EXPECT_NE(write_sat(m).find("\nbody $-1 -1 $-1 $1 $-1 $2 #\n"), std::string::npos);

    // Below 7 one value is left out by record kind.
    m.set_version(400);
    // The lump loses index 1, the shell index 2 and the plane surface index 0, so lump {1, -1, 2,
    // 0} is written as $1 $2 $0. The attribute keeps both values, and the empty face has nothing
    // to lose. The extra id is not written at this version either.
    m.records = {{"lump", {ref(1), ref(-1), ref(2), ref(0)}, -1, -1},
                 {"shell", {ref(1), ref(2), ref(-1), ref(3)}, -1, -1},
                 {"plane-surface", {ref(-1), num(0), num(1)}, -1, -1},
                 {"name_attrib-gen-attrib", {ref(-1), num(5)}, -1, -1},
                 {"face", {}, -1, -1}};
    const std::string text = write_sat(m);
    EXPECT_NE(text.find("\nlump $-1 $1 $2 $0 #\nshell $-1 $1 $2 $3 #\nplane-surface $-1 0 1 #\n"
                        "name_attrib-gen-attrib $-1 $-1 5 #\nface $-1 #\n"),
              std::string::npos)
        << text;
}

TEST(SatRoundTrip, TextModelTextIsByteIdentical) {
    for (const char* text : {kBody700, kBody400}) {
        auto model = parse_sat(text);
        ASSERT_TRUE(model);
        // Holds only for texts already in the writer's own form, such as 1e-006 for 1e-6, so
        // sample texts have to be spelled that way.
        EXPECT_EQ(write_sat(*model), text);
        auto again = parse_sat(write_sat(*model));
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *model);
    }
}

TEST(SatRoundTrip, BooleansAndCountedTextsKeepTheirForm) {
    const std::string text7 =
        "700 0 1 0\n@1 a @1 b @1 c\n1 1e-006 1e-010\nx_attrib $-1 -1 T F true FALSE @9 two  # sp #\nEnd-of-ACIS-data\n";
    auto m7 = parse_sat(text7);
    ASSERT_TRUE(m7);
    // The model keeps how a boolean was spelled, so T and true stay apart although both are true.
    // The nine counted bytes include two blanks and a "#".
    EXPECT_EQ(write_sat(*m7), text7);

    // Texts in the "@n text" form stay whole below version 7 too.
    const std::string text4 =
        "400 1 1 0\n1 a 1 b 1 c\n1 1e-006 1e-010\nx_attrib $-1 T @9 two  # sp #\nEnd-of-ACIS-data\n";
    auto m4 = parse_sat(text4);
    ASSERT_TRUE(m4);
    ASSERT_EQ(m4->records.size(), 1u);
    EXPECT_EQ(m4->records[0].values.back(), AcisValue::counted_text("two  # sp"));
    EXPECT_EQ(write_sat(*m4), text4);
}

TEST(SatParser, MalformedInputNeverFails) {
    // The last input is built with an explicit length, because a plain C string would end at its
    // first NUL.
    const std::vector<std::string> inputs = {
        "700 0 1 0\n@99999999999999999999999 x\n1\n", "700 0 1 0\n@5 \xC3\n1\nbody $-1 -1 @2 \xC3\xA9\xC3\xA9 #",
        "700 0 1 0\n@1 a @1 b @1 c\n1\n@", "700 0 1 0\n@1 a @1 b @1 c\n1\n@ 5", "700 0 1 0\n@1 a @1 b @1 c\n1\n$",
        "700 0 1 0\n@1 a @1 b @1 c\n1\n########", "700 0 1 0\n@1 a @1 b @1 c\n1\n-", "700\n$\n$\n$",
        "700 0 1 0\n@1 a @1 b @1 c\n1\nEnd-of-", std::string("700 0\n\0\0\0\n\0#\0", 14)};
    // Either parse result is accepted; what counts is that parsing, and writing whatever model
    // comes out, returns normally.
    for (const auto& input : inputs) {
        auto m = parse_sat(input);
        if (m) (void)write_sat(*m);
    }
    // A count that ends inside a multi-byte character keeps the character whole.
    auto m = parse_sat("700 0 1 0\n@1 a @1 b @1 c\n1 1\nx $-1 -1 @3 \xC3\xA9\xC3\xA9 $1 #");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->records.size(), 1u);
    // The count of 3 ends inside the second two-byte character, so four bytes are taken and
    // reading goes on at $1. read_counted_text refuses such a count instead.
    EXPECT_EQ(m->records[0].values, (std::vector{AcisValue::counted_text("\xC3\xA9\xC3\xA9"), ref(1)}));
}
