/*
 * Writes dictionary objects through the record codec at each target version and expects the copy
 * read back to equal the source, apart from flags a version does not store. The bounds test
 * instead writes the entry count and flags by hand and passes the bytes straight to the decoder,
 * since it needs counts that match no real entry list.
 */
#include <gtest/gtest.h>

#include "records/support/record_harness.hpp"
#include "io/dwg/records/objects/dictionaries.hpp"

using namespace tessark;
using namespace tessark::test;

TEST(Dictionaries, RoundTripEveryTarget) {
    Dictionary d;
    // ACAD_GROUP appears twice with different handles, so merging or reordering equal names on the
    // way through would fail the comparison.
    d.entries = {{"ACAD_GROUP", 0xD}, {"Layout Ä1", 0x1F}, {"图层", 0x2A0}, {"ACAD_GROUP", 0xE}};
    d.cloning_flag = 1;
    d.hard_owner = true;
    DictionaryWithDefault w;
    w.entries = {{"Normal", 0xF}, {"Other", 0}};
    w.default_entry = 0xF;
    w.cloning_flag = 1;
    DictionaryVariable v = new_dictionary_variable("2");
    for (DwgVersion t : kTargets) {
        SCOPED_TRACE(static_cast<int>(t));
        // Texts before AC1021 are in the drawing's code page (here windows-1252).
        d.entries[2].name = t >= DwgVersion::AC1021 ? "图层" : "Ébauche";
        EXPECT_EQ(round_trip(d, t), d);
        EXPECT_EQ(round_trip(w, t), w);
        EXPECT_EQ(round_trip(v, t), v);
    }
}

TEST(Dictionaries, NamesAreCutAtControlCharactersOnly) {
    const struct {
        // A std::string holds the embedded zero: the length 15 covers ten letters, the zero byte
        // and "junk".
        std::string in, out;
    } cases[] = {
        {std::string("ACAD_GROUP\0junk", 15), "ACAD_GROUP"},
        {"Layout Ä1", "Layout Ä1"},
        {"Éléments", "Éléments"},
        {"Слой", "Слой"},
        {"a\tb", "a"},
        {"a\x7f" "b", "a"},
        {"a\xc2\x85" "b", "a"},  // U+0085, a C1 control
        {"", ""},
    };
    // Characters are judged, not bytes: Ä is C3 84 in UTF-8 and must survive although 84 alone
    // lies in the C1 range, while C2 85 decodes to U+0085 and cuts.
    for (const auto& k : cases) EXPECT_EQ(cut_at_control_character(k.in), k.out) << k.in;
}

// The flag fields by version: AC1012 none, AC1014 one byte, AC1015 and
// later a BS and a byte.
TEST(Dictionaries, VersionDependentFlags) {
    Dictionary d;
    d.entries = {{"A", 0x10}};
    // Both flags differ from their defaults, so a 0 or false read back shows that the version did
    // not carry the field.
    d.cloning_flag = 1;
    d.hard_owner = true;
    const Dictionary r13 = round_trip(d, DwgVersion::AC1012);
    EXPECT_EQ(r13.cloning_flag, 0);
    EXPECT_FALSE(r13.hard_owner);
    EXPECT_EQ(r13.entries, d.entries);
    const Dictionary r14 = round_trip(d, DwgVersion::AC1014);
    EXPECT_EQ(r14.cloning_flag, 0);
    EXPECT_TRUE(r14.hard_owner);
    EXPECT_EQ(r14.entries, d.entries);
    // The dictionary with a default reads BS and RC even for AC1012.
    DictionaryWithDefault w;
    w.cloning_flag = 3;
    w.hard_owner = true;
    w.default_entry = 0x33;
    EXPECT_EQ(round_trip(w, DwgVersion::AC1012), w);
}

TEST(Dictionaries, CountsAreBoundedByTheRecord) {
    for (DwgVersion t : {DwgVersion::AC1015, DwgVersion::AC1024}) {
        const RecordContext ctx = context_for(t);
        MergedStreamWriter w(ctx.family, t, ctx.encoding);
        w.data.write_bit_long(250000);  // far more entries than the record holds
        w.data.write_bit_short(0);
        w.data.write_raw_char(0);
        WrittenBody body;
        body.data = whole_bytes(w.data);
        ObjectReader r = reader_over(body, ctx);
        const Dictionary d = decode_dictionary(r, ctx.family);
        EXPECT_TRUE(d.entries.empty());
    }
    // A negative count reads no entries.
    const RecordContext ctx = context_for(DwgVersion::AC1018);
    MergedStreamWriter w(ctx.family, ctx.version, ctx.encoding);
    w.data.write_bit_long(-5);
    w.data.write_bit_short(0);
    w.data.write_raw_char(1);
    // A reference is on hand, so the empty result below comes from the negative count and not from
    // a lack of handles.
    w.handles.write_handle_reference(2, 0x20);
    WrittenBody body;
    body.data = whole_bytes(w.data);
    body.handles = whole_bytes(w.handles);
    ObjectReader r = reader_over(body, ctx);
    const Dictionary d = decode_dictionary(r, ctx.family);
    EXPECT_TRUE(d.entries.empty());
    // The flag byte follows the count, so reading true shows that decoding carried on in step
    // after the -5.
    EXPECT_TRUE(d.hard_owner);
}
