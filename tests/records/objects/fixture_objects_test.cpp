/*
 * Reads object records from fixture drawings into typed objects, writes them back and compares the
 * result bit by bit and member by member. The test looks a record's name up in a table of
 * checkers, and the one it finds runs the shared template for that type. That template reads the
 * record, writes it for its own version, reads the result again, then sends the object through
 * each target version twice. Outcomes gather in a tally per record name, which is printed and
 * judged only after the last drawing, so one differing record doesn't stop the rest.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "records/support/record_harness.hpp"
#include "records/support/fixture_records.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/records/objects/dictionaries.hpp"
#include "io/dwg/records/objects/layouts.hpp"
#include "io/dwg/records/objects/line_styles_and_stubs.hpp"
#include "io/dwg/records/objects/table_styles.hpp"
#include "io/dwg/records/objects/render_objects.hpp"
#include "io/dwg/records/objects/small_objects.hpp"
#include "io/dwg/records/objects/styles.hpp"
#include "io/dwg/records/objects/xrecord.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

// Tally for one record name. A record counts in same_bits, in old_visual_style_differing or in
// neither, and the last case is what makes the closing check fail: 10 records with 8 the same and
// 1 old visual style give 9, not 10.
struct KindStats {
    std::size_t records = 0;
    std::size_t same_bits = 0;  // the body written back gives the data bits read
    std::size_t separate_text_records = 0;  // of drawings that keep texts in their own stream
    std::size_t separate_text_same_bits = 0;
    // Differing VISUALSTYLE records before AC1021: their fixed form ends in
    // a value whose stored code the reader does not keep.
    std::size_t old_visual_style_differing = 0;
    // Descriptions of at most five differing records; later ones show only in the counts.
    std::vector<std::string> differing;
};

// The bits of `r` from `from` to `to`.
std::vector<bool> bits_of(const BitReader& r, std::uint64_t from, std::uint64_t to) {
    // Reading moves the position, so it is done on a copy and the caller's reader stays where it
    // was.
    BitReader copy = r;
    copy.set_position(from);
    std::vector<bool> out;
    for (std::uint64_t i = from; i < to; ++i) out.push_back(copy.read_bit());
    return out;
}

// Stops at data_bits rather than at the end of the bytes, so the filling of the last byte is not
// compared: 13 bits take two bytes, and 13 are returned. The version given here only serves to
// build the reader, as the data is taken bit by bit.
std::vector<bool> bits_of(const WrittenBody& w) {
    const RecordContext ctx = context_for(DwgVersion::AC1015);
    BitReader r(share_bytes(w.data), w.data.size(), ctx.version, ctx.encoding);
    return bits_of(r, 0, w.data_bits);
}

// The kinds whose reading needs the record's class: read through the
// kind's own entry, written back through `write_body`.
void read_kind(RecordReadCodec& c, LineStyleObject& o, const FixtureRecord& rec) {
    // The class name picks the form to decode. A failed assertion returns from this overload
    // alone, and the caller goes on with the object it passed in.
    auto read = decode_line_style_object(c, rec.name);
    ASSERT_TRUE(read.has_value()) << rec.name;
    o = *read;
}
void read_kind(RecordReadCodec& c, StubObject& o, const FixtureRecord& rec) {
    // Set before reading, because read_body gets the object but not the record's name.
    o.kind = *stub_kind_of_name(rec.name);
    read_body(c, o);
}
// Serves the kinds whose type alone says how to read them. The two overloads above win over this
// template for their own types; a new kind that depends on its record name needs such an overload
// too.
template <class K>
void read_kind(RecordReadCodec& c, K& k, const FixtureRecord&) {
    read_body(c, k);
}

// Writes the object for version t and reads it back under the same context. The fixture record
// supplies only the name some kinds need for reading; its bits are not used.
template <class K>
K round_trip_kind(const K& k, DwgVersion t, const FixtureRecord& rec) {
    const RecordContext ctx = context_for(t);
    const WrittenBody body = write_with(ctx, k, [](RecordWriteCodec& c, const K& x) { write_body(c, x); });
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec rc(r, ctx);
    K out{};
    read_kind(rc, out, rec);
    return out;
}

template <class K>
void check_record(const FixtureDrawing& d, const FixtureRecord& rec, KindStats& stats) {
    auto framed = read_object_record(d.section, rec.offset);
    // Returns from this record only: it isn't counted, and the test moves on to the next one.
    ASSERT_TRUE(framed.has_value());
    ObjectReader& reader = framed->reader;
    // Has to run before the start position is taken, so that the comparison covers just the kind's
    // own data, which is all write_body is asked to produce.
    read_object_common(d.section.family, d.section.version, reader, rec.type);
    RecordContext ctx = make_record_context(d.section.version, d.section.encoding);
    ctx.family = d.section.family;
    ctx.source_version = d.section.version;
    const std::uint64_t from = reader.main.position();
    RecordReadCodec c(reader, ctx);
    K k{};
    read_kind(c, k, rec);
    // Taken straight after the read, so from and to enclose exactly the bits the kind consumed.
    const std::uint64_t to = reader.main.position();
    ++stats.records;
    // Written back for its own version: the data bits of the record.
    const WrittenBody body = write_with(ctx, k, [](RecordWriteCodec& w, const K& x) { write_body(w, x); });
    const auto original = bits_of(reader.main, from, to);
    const auto written = bits_of(body);
    // When texts have their own stream, the bit comparison covers the main data only; the texts
    // are then covered by the read-back further down.
    const bool separate_texts = ctx.r2007_plus();
    stats.separate_text_records += separate_texts;
    if (original == written) {
        ++stats.same_bits;
        stats.separate_text_same_bits += separate_texts;
    } else if (std::is_same_v<K, VisualStyle> && !separate_texts) {
        ++stats.old_visual_style_differing;
    } else if (stats.differing.size() < 5) {
        // Index of the first differing bit, counted from the start of the kind's data. If one
        // sequence is the beginning of the other, it is the shorter length.
        std::size_t i = 0;
        while (i < original.size() && i < written.size() && original[i] == written[i]) ++i;
        std::string o, w2;
        // Shows 8 bits before the difference and 40 from it on: a difference at bit 20 prints bits
        // 12 to 59, one at bit 3 starts at bit 0. The bounds checks allow for unequal lengths.
        for (std::size_t j = i >= 8 ? i - 8 : 0; j < i + 40; ++j) {
            if (j < original.size()) o += original[j] ? '1' : '0';
            if (j < written.size()) w2 += written[j] ? '1' : '0';
        }
        stats.differing.push_back(d.file + " " + hex_form(rec.handle) + " at " + std::to_string(i) + "/" +
                                  std::to_string(original.size()) + "/" + std::to_string(written.size()) + "\n   " + o + "\n   " + w2);
    }
    // Read back: the same object; and through every target, stable.
    ObjectReader again = reader_over(body, ctx);
    RecordReadCodec rc(again, ctx);
    K back{};
    read_kind(rc, back, rec);
    // Decided at compile time, so the whole-object comparison is not instantiated for XRecord.
    if constexpr (std::is_same_v<K, XRecord>) {
        EXPECT_EQ(back.items, k.items) << d.file << " " << hex_form(rec.handle);
        EXPECT_EQ(back.data, k.data);
    } else {
        EXPECT_EQ(back, k) << d.file << " " << hex_form(rec.handle);
    }
    // A target may not hold all that k has, so the first result is not compared with k. It must
    // instead survive a second trip unchanged.
    for (DwgVersion t : kTargets) {
        K once = round_trip_kind(k, t, rec);
        EXPECT_EQ(round_trip_kind(once, t, rec), once) << d.file << " " << hex_form(rec.handle) << " to " << static_cast<int>(t);
    }
}

using Checker = std::function<void(const FixtureDrawing&, const FixtureRecord&, KindStats&)>;

// Names of one type share a checker but keep separate tallies. A record whose name is not in the
// table is skipped by the test.
const std::map<std::string, Checker>& checkers() {
    static const std::map<std::string, Checker> m = {
        {"DICTIONARY", check_record<Dictionary>},
        {"ACDBDICTIONARYWDFLT", check_record<DictionaryWithDefault>},
        {"DICTIONARYVAR", check_record<DictionaryVariable>},
        {"LAYOUT", check_record<Layout>},
        {"PLOTSETTINGS", check_record<PlotSettings>},
        {"GROUP", check_record<Group>},
        {"MLINESTYLE", check_record<MLineStyle>},
        {"MLEADERSTYLE", check_record<MultiLeaderStyle>},
        {"XRECORD", check_record<XRecord>},
        {"ACDBPLACEHOLDER", check_record<PlaceHolder>},
        {"IMAGEDEF", check_record<ImageDefinition>},
        {"IMAGEDEF_REACTOR", check_record<ImageDefinitionReactor>},
        {"SCALE", check_record<Scale>},
        {"SORTENTSTABLE", check_record<SortEntitiesTable>},
        {"RASTERVARIABLES", check_record<RasterVariables>},
        {"DBCOLOR", check_record<DbColor>},
        {"WIPEOUTVARIABLES", check_record<WipeoutVariables>},
        {"PDFDEFINITION", check_record<UnderlayDefinition>},
        {"DWFDEFINITION", check_record<UnderlayDefinition>},
        {"DGNDEFINITION", check_record<UnderlayDefinition>},
        {"VISUALSTYLE", check_record<VisualStyle>},
        {"MATERIAL", check_record<Material>},
        {"TABLESTYLE", check_record<TableStyle>},
        {"LSDEFINITION", check_record<LineStyleObject>},
        {"LSSYMBOLCOMPONENT", check_record<LineStyleObject>},
        {"LSCOMPOUNDCOMPONENT", check_record<LineStyleObject>},
        {"LSSTROKEPATTERNCOMPONENT", check_record<LineStyleObject>},
        {"LSPOINTCOMPONENT", check_record<LineStyleObject>},
        {"LSINTERNALCOMPONENT", check_record<LineStyleObject>},
    };
    static const bool stubs_added = [] {
        for (const char* name : {"BREAKPOINTREF", "BREAKDATA", "CELLSTYLEMAP", "ACDSRECORD", "ACDSSCHEMA", "IDBUFFER",
                                 "INDEX", "LAYER_INDEX", "LONG_TRANSACTION", "PARTIAL_VIEWING_FILTER", "TABLEGEOMETRY"})
            const_cast<std::map<std::string, Checker>&>(m).emplace(name, check_record<StubObject>);
        return true;
    }();
    (void)stubs_added;
    return m;
}

}  // namespace

// Every object record of these kinds in the fixture drawings: read, written
// back for its own version (the data bits read), and read again.
TEST(FixtureObjects, EveryKindReadAndWrittenBack) {
    std::map<std::string, KindStats> stats;
    for (const FixtureDrawing& d : all_fixtures()) {
        ASSERT_FALSE(d.records.empty()) << d.file;
        for (const FixtureRecord& r : d.records) {
            const auto it = checkers().find(r.name);
            if (it == checkers().end()) continue;
            SCOPED_TRACE(d.file + " " + hex_form(r.handle) + " " + r.name);
            it->second(d, r, stats[r.name]);
        }
    }
    // Covers only names met in the drawings, since entries are created on first use. The list of
    // required kinds comes after this loop, and a name missing there gets a new entry with 0
    // records and fails.
    for (const auto& [name, s] : stats) {
        std::string where;
        for (const auto& w : s.differing) where += "\n  " + w;
        std::printf("%-22s %5zu records, %5zu with the same bits; from AC1021 %zu of %zu%s\n", name.c_str(),
                    s.records, s.same_bits, s.separate_text_same_bits, s.separate_text_records, where.c_str());
        // Written back for its own version, every record gives its own data
        // bits, bit for bit: from AC1021 with the texts in their own stream,
        // before it with the texts inline, their lengths counting a closing
        // NUL from AC1014 on and none in AC1012.
        EXPECT_EQ(s.separate_text_same_bits, s.separate_text_records) << name;
        EXPECT_EQ(s.same_bits + s.old_visual_style_differing, s.records) << name;
    }
    // The kinds every drawing from AC1018 on holds.
    for (const char* name : {"DICTIONARY", "LAYOUT", "XRECORD", "MLINESTYLE", "DICTIONARYVAR", "PLOTSETTINGS",
                             "SCALE", "MLEADERSTYLE", "VISUALSTYLE", "MATERIAL", "ACDBDICTIONARYWDFLT",
                             "ACDBPLACEHOLDER"})
        EXPECT_GT(stats[name].records, 0u) << name;
}
