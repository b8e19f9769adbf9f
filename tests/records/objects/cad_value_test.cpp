/*
 * Checks the bits a CadValue takes in a record and how they change with the drawing version. One
 * function, cad_value_fields, serves both directions: given a read codec it fills the value, given
 * a write codec it emits it. The tests therefore approach it three ways: hand-built bits that are
 * read, values whose written bits are compared with hand-built ones, and round trips. AC1021 is
 * the dividing line, since from there a flags word comes first and a unit type and two texts
 * follow the value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/support/record_harness.hpp"
#include "io/dwg/records/objects/cad_value_fields.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

// The body must be built for the same version as the context, because the fields pick their layout
// from it. Reader and codec work on the locals declared before them, so the filled value is
// returned by value.
CadValue read_value(const KnownBits& main, DwgVersion v, bool keep_general, const KnownBits& strings = {}) {
    const RecordContext ctx = context_for(v);
    const WrittenBody body = body_of(main, {}, strings);
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec c(r, ctx);
    CadValue out;
    cad_value_fields(c, out, keep_general);
    return out;
}

WrittenBody write_value(const CadValue& value, DwgVersion v, bool keep_general) {
    return write_streams(v, [&](RecordWriteCodec& c) { cad_value_fields(c, value, keep_general); });
}

// A value text's byte count and bytes.
KnownBits payload(std::vector<std::uint8_t> bytes) {
    KnownBits k;
    // The count is in bytes, not characters: "ab" with its closing unit in UTF-16 counts 6.
    k.bl(static_cast<std::int32_t>(bytes.size()));
    for (const std::uint8_t b : bytes) k.byte(b);
    return k;
}

}  // namespace

TEST(CadValues, ValueTextPayloads) {
    struct Case {
        const char* what;
        DwgVersion version;
        std::vector<std::uint8_t> bytes;
        // A std::string rather than a C string, because one case expects a zero byte inside the
        // text and needs the explicit length 3.
        std::string text;
    };
    // In the first case 7 bytes make the units A, B and C plus an odd byte; the odd byte goes,
    // then C goes as the closing unit, which leaves "AB".
    const Case cases[] = {
        // From AC1021 the closing unit goes whatever it holds, and an odd byte with it.
        {"7 UTF-16 bytes", DwgVersion::AC1021, {'A', 0, 'B', 0, 'C', 0, 0}, "AB"},
        {"2 UTF-16 bytes", DwgVersion::AC1024, {'A', 0}, ""},
        {"3 UTF-16 bytes", DwgVersion::AC1024, {'A', 0, 0}, ""},
        // Before AC1021 one closing zero byte goes, a second one stays.
        {"AB and a zero", DwgVersion::AC1018, {'A', 'B', 0}, "AB"},
        {"AB and two zeros", DwgVersion::AC1015, {'A', 'B', 0, 0}, std::string("AB\0", 3)},
        {"AB without zero", DwgVersion::AC1018, {'A', 'B'}, "AB"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        const bool r2007 = t.version >= DwgVersion::AC1021;
        KnownBits main;
        // The flags word comes before the data type; 0 means the value data are present.
        if (r2007) main.bl(0);
        main.bl(4);
        const KnownBits text = payload(t.bytes);
        main.bits(text.text());
        if (r2007) main.bl(0);  // the unit type; the two texts are in the (empty) string stream
        const CadValue v = read_value(main, t.version, true);
        EXPECT_EQ(v.data_type, CadValue::kString);
        EXPECT_EQ(v.text, t.text);
    }
}

TEST(CadValues, KnownReadValues) {
    // A long of -5.
    {
        KnownBits main;
        main.bl(1).bl(-5);
        const CadValue v = read_value(main, DwgVersion::AC1018, true);
        EXPECT_EQ(v.data_type, CadValue::kLong);
        EXPECT_EQ(v.number, -5.0);
    }
    // Before AC1021 a field's general value (512) is read as a long, 516 as text;
    // the word read is kept.
    {
        KnownBits main;
        main.bl(512).bl(77);
        const CadValue v = read_value(main, DwgVersion::AC1018, false);
        EXPECT_EQ(v.data_type, 0u);
        // The 512 is taken off data_type but stays in the raw word: 512 leaves 0, and 516 below
        // leaves 4, the string type.
        EXPECT_EQ(v.raw_data_type, 512u);
        EXPECT_EQ(v.number, 77.0);
    }
    {
        KnownBits main;
        main.bl(516).bits(payload({'x', 0}).text());
        const CadValue v = read_value(main, DwgVersion::AC1015, false);
        EXPECT_EQ(v.data_type, CadValue::kString);
        EXPECT_EQ(v.raw_data_type, 516u);
        EXPECT_EQ(v.text, "x");
    }
    // Unit type 12 stores the format text and no value text.
    {
        // Flags 1 (no value data), type double, unit 12, then the two texts.
        const RecordContext ctx = context_for(DwgVersion::AC1024);
        // Written step by step instead of through cad_value_fields, so that the string stream can
        // hold a text the fields must leave alone.
        const WrittenBody body = write_streams(ctx, [&](RecordWriteCodec& c) {
            std::uint32_t word = 1;
            c.bl(word);
            word = 2;
            c.bl(word);
            word = 12;
            c.bl(word);
            const std::string format = "%lu2", value = "must not be read";
            c.t(format);
            c.t(value);
        });
        ObjectReader r = reader_over(body, ctx);
        RecordReadCodec c(r, ctx);
        CadValue v;
        cad_value_fields(c, v, true);
        EXPECT_EQ(v.unit_type, 0u);
        EXPECT_EQ(v.raw_unit_type, 12u);
        EXPECT_EQ(v.format_string, "%lu2");
        EXPECT_EQ(v.value_string, "");
        std::string next;
        // Must use the same codec, since its place in the string stream is what is being tested.
        c.t(next);
        EXPECT_EQ(next, "must not be read");  // the value text was left for the next field
    }
}

TEST(CadValues, KnownWrittenBits) {
    auto long_value = [](double n) {
        CadValue v;
        v.data_type = v.raw_data_type = CadValue::kLong;
        v.number = n;
        return v;
    };
    auto text_value = [](std::string s) {
        CadValue v;
        v.data_type = v.raw_data_type = CadValue::kString;
        v.text = std::move(s);
        return v;
    };
    CadValue raw_six;  // data type 0, raw word 6: not one single bit
    // The expected bits are the word 6 alone: the raw word is what gets written, and no value
    // follows it.
    raw_six.raw_data_type = 6;
    struct Case {
        const char* what;
        CadValue value;
        DwgVersion version;
        KnownBits main;
    };
    // A long drops its fraction, so 3.7 gives 3, and is held to the 32-bit range, so -1e12 gives
    // the lowest value. That value is spelled as a subtraction because 2147483648 does not fit an
    // int. Text gains its closing zero on writing: "ab" counts 3 bytes before AC1021 and 6 from it
    // on.
    const Case cases[] = {
        {"3.7 as a long", long_value(3.7), DwgVersion::AC1018, KnownBits().bl(1).bl(3)},
        {"-1e12 as a long", long_value(-1e12), DwgVersion::AC1015, KnownBits().bl(1).bl(-2147483647 - 1)},
        {"ab before AC1021", text_value("ab"), DwgVersion::AC1018, KnownBits().bl(4).bits(payload({'a', 'b', 0}).text())},
        {"ab from AC1021", text_value("ab"), DwgVersion::AC1021,
         KnownBits().bl(0).bl(4).bits(payload({'a', 0, 'b', 0, 0, 0}).text()).bl(0)},
        {"raw word 6", raw_six, DwgVersion::AC1018, KnownBits().bl(6)},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        const WrittenBody w = write_value(t.value, t.version, true);
        // Compares the main data bits; the format and value texts from AC1021 are in the string
        // stream and so do not appear in the expected bits.
        EXPECT_EQ(bit_text(w.data, w.data_bits), t.main.text());
    }
}

TEST(CadValues, GeneralValueOfAFieldKeepsItsTextBeforeAC1021) {
    CadValue general;
    general.data_type = general.raw_data_type = CadValue::kGeneral;
    general.text = "Sheet 3";
    for (const DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1018}) {
        // The lambda is generic because the same call has to take the write codec with a constant
        // value and the read codec with one to fill.
        const CadValue back = round_trip(v, general, [](auto& c, auto& x) { cad_value_fields(c, x, false); });
        EXPECT_EQ(back.text, "Sheet 3");
        EXPECT_EQ(back.data_type, CadValue::kString);
    }
    const CadValue kept = round_trip(DwgVersion::AC1021, general, [](auto& c, auto& x) { cad_value_fields(c, x, true); });
    EXPECT_EQ(kept, general);
}

TEST(CadValues, RoundTripEveryTypeAndVersion) {
    std::vector<CadValue> values;
    auto add = [&](std::uint32_t type, auto fill) {
        CadValue v;
        v.data_type = v.raw_data_type = type;
        fill(v);
        values.push_back(v);
    };
    add(CadValue::kLong, [](CadValue& v) { v.number = -42; });
    add(CadValue::kDouble, [](CadValue& v) { v.number = 2.5; });
    // A letter outside ASCII exercises the text conversion, which plain letters could pass by
    // luck.
    add(CadValue::kString, [](CadValue& v) { v.text = "Zähler"; });
    add(CadValue::kDate, [](CadValue& v) {
        v.date_bytes = {1, 2, 3, 4, 5, 6, 7, 8};
        v.data_size = 8;
    });
    add(CadValue::kPoint2d, [](CadValue& v) {
        v.point = {1.5, -2, 0};
        // Two doubles of 8 bytes; the 3D point below has three, hence 24.
        v.data_size = 16;
    });
    add(CadValue::kPoint3d, [](CadValue& v) {
        v.point = {1, 2, 3};
        v.data_size = 24;
    });
    add(CadValue::kObjectHandle, [](CadValue& v) { v.handle = Handle{0x2A}; });
    add(CadValue::kBuffer, [](CadValue&) {});
    for (const DwgVersion version : kAllVersions) {
        // Taken by copy, so the unit and texts set below for one version do not carry over into
        // the next.
        for (CadValue v : values) {
            SCOPED_TRACE(std::to_string(static_cast<int>(version)) + " type " + std::to_string(v.data_type));
            // Earlier versions store no unit or texts, so setting them there would make the
            // comparison fail. Unit 2 is used because unit 12 would leave out the value text.
            if (version >= DwgVersion::AC1021) {
                v.unit_type = v.raw_unit_type = 2;
                v.format_string = "%lu6";
                v.value_string = "shown";
            }
            const CadValue back = round_trip(version, v, [](auto& c, auto& x) { cad_value_fields(c, x, true); });
            EXPECT_EQ(back, v);
        }
    }
}
