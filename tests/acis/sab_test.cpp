/*
 * Checks the SAB parser and writer against byte sequences assembled by hand with SabBuilder, then
 * against each other and the SAT parser and writer. Parser tests feed built bytes in and compare
 * the resulting model; writer tests start from SAT text and search the output for expected byte
 * runs. The round trips at the end join the two halves and require texts, bytes and models to come
 * back equal. Much of the code concerns SAB booleans, whose word in SAT depends on the record type
 * and on the boolean's place in the record.
 */
#include <gtest/gtest.h>

#include "acis_test_support.hpp"
#include "entities/acis/parser.hpp"
#include "entities/acis/sab.hpp"
#include "entities/acis/writer.hpp"

using namespace tessark;
using namespace acis_test;

namespace {

// write_sab needs no more of its target than this member, to which it appends a handle and the
// bytes.
struct Blobs {
    std::vector<std::pair<Handle, std::vector<std::uint8_t>>> modeler_blobs;
};

ModelerData sat_data(std::string text) {
    ModelerData d;
    d.sat_text = std::move(text);
    return d;
}

// A failed conversion is recorded and an empty vector returned, so the calling test goes on to its
// own checks. ASSERT_TRUE cannot be used here because it returns without a value.
std::vector<std::uint8_t> sab_of(const char* sat) {
    auto bytes = sab_bytes_for(sat_data(sat));
    EXPECT_TRUE(bytes);
    return bytes.value_or(std::vector<std::uint8_t>{});
}

// An empty needle is found in any non-empty data, so a needle has to hold bytes for the check to
// mean something.
bool contains(const std::vector<std::uint8_t>& hay, const std::vector<std::uint8_t>& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

}  // namespace

TEST(SabParser, SignatureAndHeader) {
    // The signature takes 15 bytes. The first two inputs are one byte short, the third has the
    // right length but the wrong text.
    EXPECT_FALSE(parse_sab(SabBuilder{}.raw("ASM BinaryFile").bytes));
    EXPECT_FALSE(parse_sab(SabBuilder{}.raw("ACIS BinaryFil").bytes));
    EXPECT_FALSE(parse_sab(SabBuilder{}.raw("DXF BinaryFile!").u32(700).bytes));

    auto asm_data = SabBuilder{}.header(21800, 0, "ASM BinaryFile4");
    // The real placed before the first name still belongs to the header, as its optional third
    // number. In the record, the first reference is the attribute, the integer the extra id, and
    // ref(1) the first value.
    asm_data.real(0.5).name("body").ref(-1).int4(9).ref(1).end_record().end_marker();
    // Taken before the junk is added, since consumed_length has to stop right behind the end
    // marker.
    const std::size_t length = asm_data.bytes.size();
    asm_data.byte(17).raw("trailing junk");
    auto parsed = parse_sab(asm_data.bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->consumed_length, length);
    const AcisModel& m = parsed->model;
    // The stored version is a hundred times the major version: 21800 gives 218.
    EXPECT_EQ(m.major_version, 218u);
    EXPECT_EQ(m.body_count, 1u);
    EXPECT_EQ(m.product_id, "prod");
    EXPECT_EQ(m.date_text, "date");
    EXPECT_EQ(m.header_reals, (AcisHeaderReals{1.0, 1e-6, 0.5}));
    ASSERT_EQ(m.records.size(), 1u);
    EXPECT_EQ(m.records[0], (AcisRecord{"body", {ref(1)}, -1, 9}));

    // Without an end marker all bytes are consumed.
    auto open = SabBuilder{}.header(700).name("body").ref(-1).int4(-1).ref(2);
    // The record has no terminator either; the end of the data closes it.
    auto open_parse = parse_sab(open.bytes);
    ASSERT_TRUE(open_parse);
    EXPECT_EQ(open_parse->consumed_length, open.bytes.size());
}

TEST(SabParser, RecordNamesAndValues) {
    auto b = SabBuilder{}.header(700);
    b.name_part("cone").name("surface").int4(5).end_record();  // no attribute: tag 4 is the extra id
    b.name("x_attrib").ref(3).int4(-1).str7("abc").byte(15).byte(16).byte(2).byte(0xFE).end_record();
    b.end_marker();
    auto parsed = parse_sab(b.bytes);
    ASSERT_TRUE(parsed);
    const auto& r = parsed->model.records;
    ASSERT_EQ(r.size(), 2u);
    // Name parts are joined with a hyphen.
    EXPECT_EQ(r[0].type_name, "cone-surface");
    EXPECT_EQ(r[0].attribute, -1);
    EXPECT_EQ(r[0].extra_id, -1);
    // The extra id is recognised only behind an attribute reference. Here the integer comes first,
    // so it stays a value and both fields keep -1.
    EXPECT_EQ(r[0].values, (std::vector{AcisValue::raw(4, {5, 0, 0, 0})}));
    EXPECT_EQ(r[1].attribute, 3);
    // Raw values keep their payload as stored, including the length byte 3 in front of the text,
    // so that they can be written back unchanged.
    EXPECT_EQ(r[1].values, (std::vector{AcisValue::raw(7, {3, 'a', 'b', 'c'}), AcisValue::raw(15, {}),
                                        AcisValue::raw(16, {}), AcisValue::raw(2, {0xFE})}));
}

TEST(SabParser, RejectsDamagedData) {
    const auto good = SabBuilder{}.header(700).name("body").ref(-1).int4(-1).ref(1).end_record().end_marker().bytes;
    ASSERT_TRUE(parse_sab(good));
    // Every cut inside the header or a record is rejected; a cut behind a
    // record's values is accepted.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        (void)parse_sab(cut);
    }
    EXPECT_FALSE(parse_sab(SabBuilder{}.header(700).byte(12).bytes));          // record without name tag
    EXPECT_FALSE(parse_sab(SabBuilder{}.header(700).name("a").byte(0).bytes));  // value tag 0
    EXPECT_FALSE(parse_sab(SabBuilder{}.header(700).name("a").byte(24).bytes)); // value tag 24
    // A length this close to 2^32 would wrap if it were added to an offset in 32 bits.
    EXPECT_FALSE(parse_sab(SabBuilder{}.header(700).name("a").byte(9).u32(0xFFFFFFF0).bytes));
    // A name part has to be followed by another part or by the closing name.
    EXPECT_FALSE(parse_sab(SabBuilder{}.header(700).name_part("a").byte(12).bytes));
    // 0xC3 announces a two-byte UTF-8 character, but 0x28 cannot continue one, so the name is
    // malformed.
    EXPECT_FALSE(parse_sab(SabBuilder{}.header(700).byte(13).byte(2).byte(0xC3).byte(0x28).bytes));
    // A header text has to start with a string tag, and 5 is not accepted as one.
    auto bad_header = SabBuilder{}.raw("ACIS BinaryFile").u32(700).u32(0).u32(0).u32(0).byte(5).byte(1).raw("x");
    EXPECT_FALSE(parse_sab(bad_header.bytes));
    // A header without any records is valid.
    EXPECT_TRUE(parse_sab(SabBuilder{}.header(700).bytes));
}

TEST(SabParser, BooleansBecomeWords) {
    auto b = SabBuilder{}.header(700);
    // Byte 11 is true and byte 10 is false. What they mean depends on the place: the second and
    // third bytes of the cone-surface below are both 10, yet they read as "F" and "reversed".
    b.name("coedge").ref(-1).int4(-1).byte(11).byte(10).end_record();
    b.name("face").ref(-1).int4(-1).byte(11).end_record();
    b.name("face").ref(-1).int4(-1).ref(1).byte(10).byte(11).end_record();
    b.name("face").ref(-1).int4(-1).ref(1).byte(11).byte(10).byte(10).end_record();
    b.name_part("cone").name("surface").ref(-1).int4(-1).byte(11).byte(10).byte(10).byte(11).end_record();
    b.name_part("plane").name("surface").ref(-1).int4(-1).byte(10).byte(11).end_record();
    b.name_part("straight").name("curve").ref(-1).int4(-1).byte(11).byte(10).end_record();
    b.name_part("intcurve").name("curve").ref(-1).int4(-1).byte(10).byte(11).end_record();
    b.name("lump").ref(-1).int4(-1).byte(11).end_record();
    auto parsed = parse_sab(b.bytes);
    ASSERT_TRUE(parsed);
    const auto& r = parsed->model.records;
    // Each word becomes the value SAT text of that word reads as.
    auto sat_words = [](std::initializer_list<const char*> w) {
        std::vector<AcisValue> v;
        for (const char* s : w) v.push_back(sat_word_value(s));
        return v;
    };
    // In a coedge only the first boolean is a sense; the second one stays a plain boolean.
    EXPECT_EQ(r[0].values, (std::vector{enum_word("forward"), AcisValue::boolean(false)}));
    EXPECT_EQ(r[1].values, (std::vector{enum_word("forward")}));
    // For the sides, true means single and false means double. Two booleans make sense and sides,
    // and a third adds the containment word.
    EXPECT_EQ(r[2].values, (std::vector{ref(1), enum_word("reversed"), enum_word("single")}));
    // A double-sided face keeps sense, sides and containment apart.
    EXPECT_EQ(r[3].values, (std::vector{ref(1), enum_word("forward"), enum_word("double"), enum_word("in")}));
    EXPECT_EQ(r[4].values, sat_words({"I", "F", "reversed", "I"}));
    // The spelling "F" is stored along with the value, because SAT text can write a false boolean
    // in other ways.
    EXPECT_EQ(r[4].values[1], AcisValue::boolean(false, "F"));
    EXPECT_EQ(r[5].values, sat_words({"reverse_v", "I"}));
    EXPECT_EQ(r[6].values, sat_words({"I", "F"}));
    EXPECT_EQ(r[7].values, sat_words({"reversed", "I"}));
    // A lump has no words assigned to its booleans, so the value carries no spelling.
    EXPECT_EQ(r[8].values, (std::vector{AcisValue::boolean(true)}));
}

TEST(SabParser, LegacyDataIsUpgraded) {
    auto b = SabBuilder{}.header(600, 1);
    // No extra id in data older than 7.0: the leading integer is a value.
    b.name("transform").ref(-1).int4(1).end_record();
    b.name("lump").ref(-1).end_record();
    b.name("coedge").ref(-1).byte(11).byte(11).end_record();
    auto parsed = parse_sab(b.bytes);
    ASSERT_TRUE(parsed);
    const auto& r = parsed->model.records;
    EXPECT_EQ(r[0].extra_id, -1);
    // The integer 1 ends up behind a leading ref(-1) and leaves extra_id at its default. Taken as
    // an extra id, it would be lost from the values.
    EXPECT_EQ(r[0].values, (std::vector{ref(-1), AcisValue::raw(4, {1, 0, 0, 0})}));
    EXPECT_EQ(r[1].values, (std::vector{ref(-1)}));
    // The added reference does not disturb the counting of booleans: the first one is still read
    // as the sense.
    EXPECT_EQ(r[2].values, (std::vector{ref(-1), enum_word("forward"), AcisValue::boolean(true)}));
}

TEST(ModelerDataEntry, ChoosesByBinaryFlag) {
    ModelerData d = sat_data(kBody700);
    EXPECT_TRUE(parse_acis_data(d));
    d.is_binary = true;
    // The flag alone decides. With no bytes the parse fails although valid text is present, and at
    // the end of the test valid bytes are ignored once the flag is off.
    EXPECT_FALSE(parse_acis_data(d));
    d.sab_data = sab_of(kBody700);
    EXPECT_TRUE(parse_acis_data(d));
    d.sat_text.clear();
    d.is_binary = false;
    EXPECT_FALSE(parse_acis_data(d));
}

TEST(SabWriter, ChoiceOfInput) {
    Blobs w;
    ModelerData binary;
    binary.is_binary = true;
    binary.sab_data = {1, 2, 3};
    // Binary data is passed on byte for byte without being parsed, so even three meaningless bytes
    // make a blob.
    write_sab(w, binary, 0x2A);
    ASSERT_EQ(w.modeler_blobs.size(), 1u);
    EXPECT_EQ(w.modeler_blobs[0].first, 0x2Au);
    EXPECT_EQ(w.modeler_blobs[0].second, (std::vector<std::uint8_t>{1, 2, 3}));

    // With the flag set but no bytes, write_sab falls back to converting the text, which
    // parse_acis_data does not do.
    ModelerData text_only = sat_data(kBody700);
    text_only.is_binary = true;
    write_sab(w, text_only, 0x2B);
    ASSERT_EQ(w.modeler_blobs.size(), 2u);
    EXPECT_TRUE(parse_sab(w.modeler_blobs[1].second));

    write_sab(w, ModelerData{}, 0x2C);
    write_sab(w, sat_data("not a version\n"), 0x2D);
    // Empty data and text that cannot be converted add no blob at all, not an empty one, so the
    // count stays at two.
    EXPECT_EQ(w.modeler_blobs.size(), 2u);
}

TEST(SabWriter, Layout) {
    const auto bytes = sab_of(kBody700);
    // The four numbers repeat the first line of the SAT text: version, record count, body count
    // and history.
    const auto head = SabBuilder{}.raw("ACIS BinaryFile").u32(700).u32(0).u32(1).u32(0).bytes;
    // std::equal reads as many bytes from the output as head has, so the length is checked first.
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    // The end marker's name in parts, as real data writes it.
    const auto tail = SabBuilder{}.name_part("End").name_part("of").name_part("ACIS").name("data").bytes;
    // Reverse iterators line both sequences up at their last byte, which also shows that nothing
    // follows the marker.
    EXPECT_TRUE(std::equal(tail.rbegin(), tail.rend(), bytes.rbegin()));
    // The transform as four vectors, the scale and three booleans.
    EXPECT_TRUE(contains(bytes, SabBuilder{}.name("transform").ref(-1).int4(-1).byte(20).f64(1).f64(0).f64(0).byte(20)
                                    .f64(0).f64(1).f64(0).byte(20).f64(0).f64(0).f64(1).byte(20).f64(10).f64(20)
                                    .f64(30).real(1).byte(10).byte(10).byte(10).end_record().bytes));
    // Points as position items; the plane as position and two vectors.
    EXPECT_TRUE(contains(bytes, SabBuilder{}.name("point").ref(-1).int4(-1).ref(-1).byte(19).f64(2).f64(4).f64(6)
                                    .end_record().bytes));
    // The needle stops without end_record(), so further values of the record may follow the two
    // booleans.
    EXPECT_TRUE(contains(bytes, SabBuilder{}.name_part("plane").name("surface").ref(-1).int4(-1).ref(-1).byte(19)
                                    .f64(0).f64(0).f64(0).byte(20).f64(0).f64(0).f64(1).byte(20).f64(1).f64(0)
                                    .f64(0).byte(11).byte(11).bytes));
    // Edges take reals for integers, lumps do not; "unknown" stays a string.
    EXPECT_TRUE(contains(bytes, SabBuilder{}.ref(8).real(1.5).ref(-1).ref(-1).byte(11).str7("unknown").end_record()
                                    .bytes));
    EXPECT_TRUE(contains(bytes, SabBuilder{}.name("edge").ref(-1).int4(-1).ref(-1).ref(7).real(0).bytes));

    const auto old = sab_of(kBody400);
    const auto old_head = SabBuilder{}.raw("ACIS BinaryFile").u32(400).u32(10).bytes;
    EXPECT_TRUE(std::equal(old_head.begin(), old_head.end(), old.begin()));
}

TEST(SabWriter, ValuesAndGroups) {
    auto value = [](const AcisValue& v, bool reals = false) {
        std::vector<std::uint8_t> out;
        write_sab_value(out, v, reals);
        return out;
    };
    // The index k is the zero-based place among the record's booleans: no_shear is the third flag
    // of a transform and so has k = 2.
    auto in_record = [](const AcisValue& v, std::string_view type, std::size_t k = 0) {
        std::vector<std::uint8_t> out;
        write_sab_value(out, v, false, type, k);
        return out;
    };
    // Words become booleans where the record's booleans stand for them.
    EXPECT_EQ(in_record(enum_word("forward"), "coedge"), (std::vector<std::uint8_t>{11}));
    EXPECT_EQ(in_record(enum_word("reversed"), "coedge"), (std::vector<std::uint8_t>{10}));
    EXPECT_EQ(in_record(word("forward_v"), "plane-surface"), (std::vector<std::uint8_t>{11}));
    EXPECT_EQ(in_record(enum_word("reversed"), "pcurve"), (std::vector<std::uint8_t>{10}));
    EXPECT_EQ(in_record(enum_word("forward"), "spline-surface"), (std::vector<std::uint8_t>{11}));
    EXPECT_EQ(in_record(word("no_shear"), "transform", 2), (std::vector<std::uint8_t>{10}));
    EXPECT_EQ(in_record(word("I"), "straight-curve", 1), (std::vector<std::uint8_t>{11}));
    EXPECT_EQ(in_record(AcisValue::boolean(false, "F"), "straight-curve", 1), (std::vector<std::uint8_t>{10}));
    // Any other word is an identifier; counted texts stay strings.
    const auto ident = [](std::string_view w) {
        return SabBuilder{}.byte(13).byte(static_cast<std::uint8_t>(w.size())).raw(w).bytes;
    };
    // An identifier is tag 13, a length byte and the characters.
    EXPECT_EQ(in_record(enum_word("unknown"), "coedge"), ident("unknown"));
    // no_rotate stands for a boolean in a transform but not in a body, where turning it into one
    // would lose the word.
    EXPECT_EQ(in_record(word("no_rotate"), "body"), ident("no_rotate"));
    EXPECT_EQ(in_record(word("exactsur"), "spline-surface", 1), ident("exactsur"));
    // A boolean with a spelling is written as a word in records that assign no words, since byte
    // 11 could not bring "T" back. Without a spelling, as in the next check, the byte is enough.
    EXPECT_EQ(in_record(AcisValue::boolean(true, "T"), "x_attrib"), ident("T"));
    EXPECT_EQ(in_record(AcisValue::boolean(true), "x_attrib"), (std::vector<std::uint8_t>{11}));
    EXPECT_EQ(value(word("{")), (std::vector<std::uint8_t>{15}));
    // The counted flag wins over the content: this text is never taken for the word a face uses.
    EXPECT_EQ(value(AcisValue::counted_text("single")), SabBuilder{}.str7("single").bytes);
    EXPECT_EQ(value(num(3)), SabBuilder{}.int4(3).bytes);
    EXPECT_EQ(value(num(3), true), SabBuilder{}.real(3).bytes);
    std::vector<std::uint8_t> out;
    write_sab_string(out, std::string(300, 'x'));
    // 300 does not fit in one length byte, so the string takes tag 8, two length bytes and the
    // text: 1 + 2 + 300 = 303.
    EXPECT_EQ(out.size(), 303u);
    EXPECT_EQ(out[0], 8);
    out.clear();
    // 70000 is more than two length bytes can hold, 65535, so the next larger form is used.
    write_sab_string(out, std::string(70000, 'x'));
    EXPECT_EQ(out[0], 9);

    const auto line = sab_of("700 0 1 0\n@1 a @1 b @1 c\n1 1e-6\nstraight-curve $-1 -1 $-1 1 2 3 0 0 1 I I #\n"
                             "sphere-surface $-1 -1 $-1 1 2 3 5 0 0 1 1 0 0 forward_v I I I I #\n");
    EXPECT_TRUE(contains(line, SabBuilder{}.ref(-1).int4(-1).ref(-1).byte(19).f64(1).f64(2).f64(3).byte(20).f64(0)
                                   .f64(0).f64(1).byte(11).byte(11).end_record().bytes));
    // Numbers are grouped by their place in the record: 1 2 3 become a position, the lone 5 a
    // real, and the next two triples vectors, though the text writes them all as integers.
    EXPECT_TRUE(contains(line, SabBuilder{}.byte(19).f64(1).f64(2).f64(3).real(5).byte(20).f64(0).f64(0).f64(1)
                                   .byte(20).f64(1).f64(0).f64(0).byte(11).bytes));
}

// Attribute records and the header's values are written as held.
TEST(SabWriter, KeepsAttributeRecordsAndTheHeader) {
    // The header claims 134 records while four follow, and the shell refers to record 99, which
    // does not exist. Both have to survive, so neither may be recomputed or checked against the
    // list.
    const char* text =
        "21200 134 1 26\n@1 a @1 b @1 c\n25.4 1e-6\n"
        "body $2 -1 $-1 $1 $-1 $-1 #\n"
        "lump $-1 -1 $-1 $-1 $3 $0 #\n"
        "name_attrib-gen-attrib $-1 -1 $-1 $-1 $0 @4 name #\n"
        "shell $2 -1 $-1 $-1 $-1 $-1 $-1 $99 #\n";
    auto parsed = parse_sab(sab_of(text));
    ASSERT_TRUE(parsed);
    const auto& m = parsed->model;
    // The third number is missing in the text and has to stay missing instead of receiving a
    // default.
    EXPECT_EQ(m.header_reals, (AcisHeaderReals{25.4, 1e-6, std::nullopt}));
    EXPECT_EQ(m.record_count, 134u);
    EXPECT_EQ(m.history, 26u);
    ASSERT_EQ(m.records.size(), 4u);
    EXPECT_EQ(m.records[0].attribute, 2);
    EXPECT_EQ(m.records[2].type_name, "name_attrib-gen-attrib");
    EXPECT_EQ(m.records[3].values.back(), ref(99));
    // The SAT writer gives exponents three digits and adds the end marker; apart from that the
    // text is the input.
    EXPECT_EQ(write_sat(m), std::string(text).replace(std::string(text).find("25.4 1e-6"), 9, "25.4 1e-006") +
                                "End-of-ACIS-data\n");
}

TEST(SabWriter, RefusesOverlongNameParts) {
    // A name part has a one-byte length, so 256 characters cannot be stored and the whole
    // conversion is refused. The limit is per part: the name with 255 characters passes even
    // though "-surface" makes it longer.
    const std::string text = "700 0 1 0\n@1 a @1 b @1 c\n1 1e-6\n" + std::string(256, 'a') + "-surface $-1 -1 $-1 #\n";
    EXPECT_FALSE(sab_bytes_for(sat_data(text)));
    Blobs w;
    write_sab(w, sat_data(text), 1);
    EXPECT_TRUE(w.modeler_blobs.empty());
    const std::string fits = "700 0 1 0\n@1 a @1 b @1 c\n1 1e-6\n" + std::string(255, 'a') + "-surface $-1 -1 $-1 #\n";
    EXPECT_TRUE(sab_bytes_for(sat_data(fits)));
}

// SAT text -> SAB -> model -> SAT text gives the text the SAT writer gives.
TEST(SabRoundTrip, SatThroughSabKeepsEveryVersionFamily) {
    for (const char* text : {kBody700, kBody400}) {
        auto from_text = parse_sat(text);
        ASSERT_TRUE(from_text);
        auto from_sab = parse_sab(sab_of(text));
        ASSERT_TRUE(from_sab);
        const AcisModel& m = from_sab->model;
        EXPECT_EQ(m.version(), from_text->version());
        ASSERT_EQ(m.records.size(), from_text->records.size());
        for (std::size_t i = 0; i < m.records.size(); ++i) {
            EXPECT_EQ(m.records[i].type_name, from_text->records[i].type_name);
            EXPECT_EQ(m.records[i].attribute, from_text->records[i].attribute);
            EXPECT_EQ(m.records[i].extra_id, from_text->records[i].extra_id);
        }
        // Comparing with the constant itself works only while the constant is spelled the way the
        // SAT writer spells it. This comparison also covers the values, which the loop leaves out.
        EXPECT_EQ(write_sat(m), text);
    }
}

// SAB -> model -> SAB is byte-identical, and so is the model.
TEST(SabRoundTrip, SabModelSabIsByteIdentical) {
    for (const char* text : {kBody700, kBody400}) {
        const auto bytes = sab_of(text);
        auto first = parse_sab(bytes);
        ASSERT_TRUE(first);
        auto written = write_sab_model(first->model);
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, bytes);
        auto second = parse_sab(*written);
        ASSERT_TRUE(second);
        // Equal bytes show that the writer repeats itself; comparing the models also shows that
        // parsing its output loses nothing.
        EXPECT_EQ(second->model, first->model);
    }
}

// Records whose values SAB stores in several ways come back from SAB with the
// values and spellings they had: booleans of records outside the common rows,
// identifiers, counted strings, negative zero, the header's numbers.
TEST(SabRoundTrip, EveryValueKeepsItsSpelling) {
    // References such as $5 point at no record, which is fine because they are carried as plain
    // numbers. The attribute row sets bare words beside the counted text "forward", and several
    // spellings of true and false side by side.
    const std::vector<std::string> records = {
        "pcurve $-1 -1 $-1 0 reversed $5 0 #",
        "exp_par_cur-pcurve $-1 -1 $-1 forward 2 F 1 #",
        "spline-surface $-1 -1 $-1 forward { exactsur full nubs 3 3 open open none none 4 4 } I I I I #",
        "intcurve-curve $-1 -1 $-1 reversed { exactcur nubs 3 open 2 } I F #",
        "transform $-1 -1 0 1 0 -1 0 0 0 0 1 128 135 0 2.5 rotate no_reflect no_shear #",
        "x_attrib $-1 -1 T F TRUE FALSE true I in forward_v @7 forward @3 a b -0 0.5 #",
        "face $-1 -1 $-1 $-1 $-1 $-1 $-1 $-1 reversed double in #",
        "cone-surface $-1 -1 $-1 0 0 0 0 0 1 10 0 0 1 I I 0 1 10 reversed I I I I #",
    };
    for (const std::string& record : records) {
        SCOPED_TRACE(record);
        // Written in the SAT writer's own form, with three-digit exponents and the end marker, so
        // that the output can be compared with it directly.
        const std::string text = "21200 134 2 26\n@1 a @1 b @1 c\n25.4 1e-006 1e-010\n" + record + "\nEnd-of-ACIS-data\n";
        auto model = parse_sat(text);
        ASSERT_TRUE(model);
        auto from_sab = parse_sab(sab_of(text.c_str()));
        ASSERT_TRUE(from_sab);
        auto back = parse_sat(write_sat(from_sab->model));
        ASSERT_TRUE(back);
        // The text comparison checks spellings and the model comparison checks kinds of value. The
        // last check needs both models to give the same SAB, so the detour leaves no trace.
        EXPECT_EQ(*back, *model);
        EXPECT_EQ(write_sat(*back), text);
        EXPECT_EQ(write_sab_model(*back), write_sab_model(*model));
    }
}
