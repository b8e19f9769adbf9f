// The sun, sun studies, light lists, motion paths and the map image: the
// fixture drawings' records of these kinds and of the render kinds read as
// their kinds (the sun of every example drawing), the sun study's
// conditional fields and its two lists cut at 10,000 entries, the codes of
// the path kinds' class versions, the map image's bytes at any bit
// position, and every kind written under its class and read back in every
// target.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "io/dwg/records/handle_walk.hpp"
#include "io/dwg/records/objects/named/render_setting_fields.hpp"
#include "io/dwg/records/objects/named/sun_and_path_fields.hpp"
#include "io/dwg/records/objects/named_objects.hpp"
#include "records/support/fixture_records.hpp"
#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

// Handle of the one object that the whole-record tests write. It differs from kOwner and kOwner +
// 1, so the object cannot be mistaken for its owner or its extension dictionary.
constexpr Handle kObject = 0x240;
// Owner of the written objects, and also the value that every_kind() puts into the non-null
// references. The renumbering test relies on this: replacing this one value must change the
// references along with the owner.
constexpr Handle kOwner = 0x1C0;

// What the fields see while reading alone.
struct Reading {
    // Starts true. The sun study fields leave it so when the record can be written back as it was
    // read, and it turns false when they drop dates.
    bool exact = true;
};

// --- the fixture drawings -------------------------------------------------------

// The row of this file's families that reads records of a class name.
const NamedObjectRow* own_row(std::string_view upper_name) {
    // The render settings are searched first, and the first family with a match wins. The name has
    // to be in upper case already; the caller converts it.
    for (const auto rows : {render_setting_rows(), sun_and_path_rows()})
        if (const NamedObjectRow* r = family_row_for_name(rows, upper_name)) return r;
    // Null means the class belongs to neither family, and the fixture test then passes over the
    // record.
    return nullptr;
}

// Goes through each drawing's handle map a second time, frames the raw records itself and finds
// their class by number. The decoded document is then compared with what the bytes say, so a
// record that fell back to another kind is noticed.
TEST(SunAndRenderFixtures, EveryRecordOfTheKindsIsReadAsItsKind) {
    std::map<std::string, long> read;  // class name -> records read as their kind
    for (const ReadDrawing& d : every_read_drawing()) {
        ASSERT_TRUE(d.result) << d.file;
        const Document& doc = d.doc();
        long suns = 0;
        for (const auto& [h, offset] : d.result->object_section->handle_map) {
            // The cast to an unsigned offset below would turn a negative value into a huge
            // position, so such entries are left out first.
            if (offset < 0) continue;
            const auto framed = read_object_record(d.section, static_cast<std::uint64_t>(offset));
            if (!framed) continue;
            // The type number becomes a class name only through this drawing's own class map.
            // Records whose type has no class there are skipped.
            const auto name = d.classes.maps.class_dxf_names_by_number.find(static_cast<std::int16_t>(framed->type));
            if (name == d.classes.maps.class_dxf_names_by_number.end()) continue;
            const std::string upper = to_upper_full(name->second);
            const NamedObjectRow* row = own_row(upper);
            if (!row) continue;
            const auto o = doc.objects.find(h);
            ASSERT_NE(o, doc.objects.end()) << d.file << " " << hex_form(h);
            const NamedObject* n = o->second.get_if<NamedObject>();
            // A wrong kind is reported without ending the test, so one run lists the failing
            // records; the check after it keeps the null pointer from being used.
            EXPECT_NE(n, nullptr) << d.file << " " << hex_form(h) << " " << upper << " kept as "
                                  << record_kind_label(o->second);
            if (!n) continue;
            // The row states its kind as a position in the variant. Reordering the alternatives of
            // NamedObjectKind without the rows fails here.
            EXPECT_EQ(n->kind.index(), row->alternative) << d.file << " " << hex_form(h);
            ++read[upper];
            if (std::holds_alternative<Sun>(n->kind)) ++suns;
        }
        // Only drawings with this mark in their file name must hold exactly one sun; the suns of
        // the others count only towards the total.
        if (d.file.find("_example") != std::string::npos) {
            EXPECT_EQ(suns, 1) << d.file;
        }
    }
    for (const auto& [name, n] : read) std::printf("%-28s %ld read\n", name.c_str(), n);
    // Indexing creates a zero entry if no sun was read, so the check then fails with 0 instead of
    // throwing.
    EXPECT_GE(read["SUN"], 8);
}

// --- known bits -----------------------------------------------------------------

template <class K, class Fields>
K read_known(DwgVersion v, const KnownBits& main, const KnownBits& handles, Fields&& fields, std::uint64_t& used,
             Reading& env) {
    const RecordContext ctx = context_for(v);
    const WrittenBody body = body_of(main, handles);
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec c(r, ctx);
    K out{};
    fields(c, out, env);
    // Counts the bits consumed in the main stream only. Callers compare it with the length of the
    // text they built, one character per bit, to show that no field was skipped or read twice.
    used = r.main.position();
    return out;
}

// A sun study's fields after its dates, AC1018: no range, two hour flags,
// four values, the step 1.0, both viewport flags; the four references in
// the handle stream.
KnownBits after_dates(KnownBits k) {
    // With the range flag 0, the start, end and interval are not stored, so the hour count follows
    // at once. The count 2 then takes the two bits 1 and 0, which become the hours {1, 0}.
    k.bits("0").bl(2).bits("10");
    return k.bl(1).bl(2).bl(3).bl(4).bd(1.0).bits("11");
}
// The codes are 5, 5, 2, 2 in stream order. The check of the rewritten handle stream depends on
// them as well as on the values.
KnownBits sun_study_handles() { return KnownBits().h(5, 0x31).h(5, 0x32).h(2, 0x33).h(2, 0x34); }

// Types 1 and 2 stand on both sides of 0, so a condition such as "not 1" or "at most 1" would fail
// one of the cases.
TEST(SunStudy, SheetFieldsOnlyForOutputTypeZero) {
    const struct {
        std::int32_t output_type;
        bool sheets;
    } cases[] = {{1, false}, {0, true}, {2, false}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.output_type);
        // Class version 1, two empty texts (a BS length of 0 each) and the output type, which
        // decides whether the sheet fields come next.
        KnownBits main = KnownBits().bl(1).bs(0).bs(0).bl(t.output_type);
        // The subset flag comes before the two names. Before AC1021 a text's length counts its
        // closing zero byte, so the one letter S is stored as length 2, the letter and 0.
        if (t.sheets) main.bits("1").bs(2).byte('S').byte(0).bs(2).byte('s').byte(0);
        main.bits("1").bl(1).bl(2460000).bl(43200000);  // from the calendar, one date
        main = after_dates(main);
        Reading env;
        std::uint64_t used = 0;
        const auto k = read_known<SunStudy>(DwgVersion::AC1018, main, sun_study_handles(),
                                            [](auto& c, auto& x, auto& e) { sun_study_fields(c, x, e); }, used, env);
        // Reading the sheet fields when they are absent, or missing them when present, would shift
        // what follows and end at another bit.
        EXPECT_EQ(used, main.text().size());
        EXPECT_TRUE(env.exact);
        EXPECT_EQ(k.use_subset, t.sheets);
        EXPECT_EQ(k.sheet_set_name, t.sheets ? "S" : "");
        EXPECT_EQ(k.sheet_subset_name, t.sheets ? "s" : "");
        EXPECT_TRUE(k.select_dates_from_calendar);
        ASSERT_EQ(k.dates.size(), 1u);
        EXPECT_EQ(k.dates[0], (SunStudyDate{2460000, 43200000}));
        EXPECT_EQ(k.hours, (std::vector<std::uint8_t>{1, 0}));
        EXPECT_EQ(k.values, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
        EXPECT_EQ(k.handles, (std::array<Handle, 4>{0x31, 0x32, 0x33, 0x34}));
        // Written back as read, the references with their codes.
        const WrittenBody w = write_streams(DwgVersion::AC1018, [&](RecordWriteCodec& c) {
            const Reading none;
            sun_study_fields(c, k, none);
        });
        // Equal values are not enough here: both streams must match bit for bit, including the
        // short forms of the numbers and the reference codes.
        expect_stream_bits(w, main, sun_study_handles());
    }
}

// The two cases lie on the limit and beyond it. Exactly 10,000 dates must stay exact, so the limit
// itself still counts as complete.
TEST(SunStudy, DatesAndHoursKeepAtMostTenThousand) {
    const struct {
        const char* name;
        std::int32_t stated;
        bool exact;
    } cases[] = {{"10,000 dates", 10000, true}, {"20,000 dates", 20000, false}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        KnownBits main = KnownBits().bl(1).bs(0).bs(0).bl(1).bits("0").bl(t.stated);
        // The kept days repeat 100 to 149, while those past the limit are 0, so a pair from beyond
        // the cut is easy to tell apart.
        for (std::int32_t i = 0; i < t.stated; ++i) main.bl(i < 10000 ? 100 + i % 50 : 0).bl(7);
        // The longer record gets no further fields, because reading goes on directly after the
        // 10,000th pair and takes the leftover dates for them.
        if (t.exact) main = after_dates(main);
        Reading env;
        std::uint64_t used = 0;
        const auto k = read_known<SunStudy>(DwgVersion::AC1018, main, sun_study_handles(),
                                            [](auto& c, auto& x, auto& e) { sun_study_fields(c, x, e); }, used, env);
        ASSERT_EQ(k.dates.size(), 10000u);
        // The last kept pair has index 9999, and 9999 % 50 is 49, so its day is 149.
        EXPECT_EQ(k.dates.back(), (SunStudyDate{100 + 9999 % 50, 7}));
        EXPECT_EQ(env.exact, t.exact) << "a record with more dates than kept is not written back as read";
        if (t.exact) {
            EXPECT_EQ(used, main.text().size());
            EXPECT_FALSE(k.select_range_of_dates);
        } else {
            // The flag after the dates is the first bit of the 10,001st pair
            // (BL 0, bits 10).
            EXPECT_TRUE(k.select_range_of_dates);
        }
    }
}

// One object record of the class `class_name`: the common object data as
// the writer frames it, then `body` written step by step.
template <class Body>
ObjectWriter known_record(const Document& d, std::string_view class_name, Body&& body) {
    ObjectWriter w = writer_for(d);
    // The class number comes from the document's own classes, so the reader finds the kind by the
    // same number. The body must be written after this common data and before the record is
    // finished.
    write_common_object_data(w, class_number(d, class_name), kObject, kOwner, {}, std::nullopt, std::nullopt, false);
    RecordWriteCodec c = record_codec(w);
    body(c);
    finish_object_record(w, kObject);
    return w;
}

// Counts that the record has no bits for keep the record as it is.
TEST(SunRecords, CountsBeyondTheRecordKeepItUnknown) {
    const Document d = document_for(DwgVersion::AC1018);
    const struct {
        const char* name;
        std::string_view class_name;
        std::function<void(RecordWriteCodec&)> body;
    } cases[] = {
        {"sun study dates", "SUNSTUDY",
         [](RecordWriteCodec& c) {
             c.bl(std::int32_t{1});
             c.t(std::string());
             c.t(std::string());
             // Output type 1 leaves out the sheet fields, so the calendar flag and the date count
             // come directly after it.
             c.bl(std::int32_t{1});
             c.b(false);
             // A date is two BL values of at least 2 bits each, so a million dates would need
             // 4,000,000 bits. Even the 10,000 that could be kept would need 40,000, and none
             // follow.
             c.bl(std::int32_t{1000000});
         }},
        {"light list", "LIGHTLIST",
         [](RecordWriteCodec& c) {
             c.bl(std::int32_t{1});
             // States 50,000 lights, but only one reference is written and no names.
             c.bl(std::int32_t{50000});
             c.h(Handle{0x31}, 5);
         }},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        const ObjectWriter w = known_record(d, t.class_name, t.body);
        const DecodeOutput out = read_as_drawing(d, w);
        ASSERT_EQ(out.objects.size(), 1u);
        EXPECT_TRUE(out.objects[0].second.is<UnknownObject>()) << record_kind_label(out.objects[0].second);
    }
}

TEST(LightList, CountZeroEndsTheRecord) {
    // Version 1 takes 10 bits (01 and a byte) and the count 0 takes 2, so the whole main stream is
    // 12 bits. The handle stream is empty, as no light refers to anything.
    const KnownBits main = KnownBits().bl(1).bl(0);
    Reading env;
    std::uint64_t used = 0;
    const auto k = read_known<LightList>(DwgVersion::AC1018, main, {},
                                         [](auto& c, auto& x, auto& e) { light_list_fields(c, x, e); }, used, env);
    EXPECT_EQ(used, main.text().size());
    EXPECT_TRUE(k.lights.empty());
    EXPECT_EQ(k.class_version, 1);
}

TEST(Paths, ClassVersionCodes) {
    // A point path's version is a BS (01 and a byte), the others' a BL.
    const KnownBits point = KnownBits().bs(3).bd(1.0).bd(0.0).bd(2.5);
    // Only the version is in the main stream; the path's entity comes from the handle stream.
    const KnownBits curve = KnownBits().bl(3);
    // 10 bits for the version, 10 for 30 frames, 2 for the zero and 1 for the flag make 23. The
    // three references are in the handle stream, the view table record last.
    const KnownBits motion = KnownBits().bl(3).bs(30).bs(0).bits("1");
    Reading env;
    // Shared by the three reads and overwritten by each, so it has to be checked before the next
    // one.
    std::uint64_t used = 0;
    const auto p = read_known<PointPath>(DwgVersion::AC1018, point, {},
                                         [](auto& c, auto& x, auto&) { point_path_fields(c, x); }, used, env);
    EXPECT_EQ(used, point.text().size());
    EXPECT_EQ(p.class_version, 3);
    EXPECT_EQ(p.point, (Vector3{1.0, 0.0, 2.5}));
    const auto c = read_known<CurvePath>(DwgVersion::AC1018, curve, KnownBits().h(5, 0x2A),
                                         [](auto& cc, auto& x, auto&) { curve_path_fields(cc, x); }, used, env);
    EXPECT_EQ(used, curve.text().size());
    EXPECT_EQ(c.class_version, 3);
    EXPECT_EQ(c.entity, 0x2Au);
    const auto m = read_known<MotionPath>(DwgVersion::AC1018, motion, KnownBits().h(5, 1).h(5, 2).h(5, 3),
                                          [](auto& cc, auto& x, auto&) { motion_path_fields(cc, x); }, used, env);
    EXPECT_EQ(used, motion.text().size());
    EXPECT_EQ(m.class_version, 3);
    EXPECT_EQ(m.frames, 30);
    EXPECT_TRUE(m.corner_deceleration);
    EXPECT_EQ(m.view_table_record, 3u);
}

TEST(GeoMapImage, BitAndBytesFollowTheResolutionAtAnyPosition) {
    const KnownBits main = KnownBits()
                               .bl(1)
                               .raw_double(10.0)
                               .raw_double(20.0)
                               .raw_double(0.0)
                               .raw_double(300.0)
                               .raw_double(200.0)
                               .bs(2)
                               .bits("1")
                               .byte(70)
                               .byte(50)
                               .byte(10);
    // Guards the point of the test. The version (10 bits), five raw doubles (320), the resolution
    // (10) and the flag (1) put the first byte at bit 341, five bits into a byte. The three bytes
    // add 24 bits, so the total of 365 has the same remainder of 5.
    ASSERT_NE(main.text().size() % 8, 0u);
    Reading env;
    std::uint64_t used = 0;
    const auto g = read_known<GeoMapImage>(DwgVersion::AC1027, main, {},
                                           [](auto& c, auto& x, auto&) { geo_map_image_fields(c, x); }, used, env);
    EXPECT_EQ(used, main.text().size());
    EXPECT_EQ(g.position, (Vector3{10.0, 20.0, 0.0}));
    EXPECT_EQ(g.size, (Vector2{300.0, 200.0}));
    EXPECT_EQ(g.resolution, 2);
    EXPECT_TRUE(g.show_image);
    EXPECT_EQ(g.brightness, 70);
    EXPECT_EQ(g.contrast, 50);
    EXPECT_EQ(g.fade, 10);
}

// --- whole records ---------------------------------------------------------------

NamedObject named(NamedObjectKind kind) {
    NamedObject o;
    o.handle = kObject;
    o.owner_handle = kOwner;
    // One above kOwner, so a swap of owner and extension dictionary would show, and the
    // renumbering of kOwner leaves it alone.
    o.links.xdictionary = kOwner + 1;
    o.kind = std::move(kind);
    return o;
}

// The class name a kind must be written under, beside a value of that kind. The name is only a
// view, which holds because the cases use string literals.
struct KindCase {
    std::string_view class_name;
    NamedObjectKind kind;
};

// Shared by the round trip and the renumbering test. A field that is stored only under a condition
// needs that condition set here, or its value cannot come back.
std::vector<KindCase> every_kind() {
    Sun sun;
    sun.class_version = 7;
    sun.status = true;
    sun.color = Color::index(2);
    sun.intensity = 1.25;
    sun.has_shadow = true;
    sun.julian_day = 2461000;
    sun.time = 54000000;
    sun.shadow_type = 1;
    sun.shadow_map_size = 256;
    sun.shadow_softness = 3;
    SunStudy study;
    study.class_version = 1;
    study.setup_name = "Winter";
    // Type 0 is the one that stores the sheet fields; with another type the subset flag and set
    // name below would be lost in the round trip.
    study.output_type = 0;
    study.use_subset = true;
    study.sheet_set_name = "Set";
    study.dates = {{2461000, 0}, {2461001, 3600000}};
    // Without this flag the range's start, end and interval would not be written, and the
    // comparison would fail.
    study.select_range_of_dates = true;
    study.range_start = 8;
    study.range_end = 18;
    study.range_interval = 2;
    study.hours = {0, 1, 1};
    study.values = {1, 0, 0, 4};
    study.step = 0.5;
    study.label_viewports = true;
    // Null references stand between real ones, so a null has to keep its place and must not shift
    // those after it.
    study.handles = {kOwner, 0, kOwner, 0};
    LightList lights{1, {{kOwner, "Lamp 1"}, {kOwner, "Lamp 2"}}};
    return {
        {"SUN", sun},
        {"SUNSTUDY", study},
        {"LIGHTLIST", lights},
        {"ACDBMOTIONPATH", MotionPath{1, kOwner, 0, kOwner, 90, 30, true}},
        {"ACDBCURVEPATH", CurvePath{1, kOwner}},
        {"ACDBPOINTPATH", PointPath{1, {1, 2, 3}}},
        {"GEOMAPIMAGE", GeoMapImage{1, {5, 6, 0}, {100, 50}, 2, true, 50, 60, 0}},
    };
}

TEST(SunRecords, EveryKindWrittenUnderItsClassAndReadBackInEveryTarget) {
    for (const DwgVersion v : kTargets)
        for (const KindCase& t : every_kind()) {
            SCOPED_TRACE(std::string(t.class_name) + " " + std::string(display_dwg_version(v)));
            const Document d = document_for(v);
            const NonGraphicalObject object(named(t.kind));
            ObjectWriter w = writer_for(d);
            // Checked before writing, so a kind that a target cannot take ends the test here and
            // is not mistaken for a reading error.
            ASSERT_TRUE(object_is_writable(w, object));
            write_nongraphical_object(w, object);
            ASSERT_EQ(w.map_entries.size(), 1u);
            EXPECT_EQ(record_type(w, w.map_entries[0].offset, v), class_number(d, t.class_name));
            const DecodeOutput out = read_as_drawing(d, w);
            ASSERT_EQ(out.objects.size(), 1u);
            const NamedObject* back = out.objects[0].second.get_if<NamedObject>();
            ASSERT_NE(back, nullptr) << "kept as " << record_kind_label(out.objects[0].second);
            // Compares the variants, so both the kind and its field values must match.
            EXPECT_EQ(back->kind, t.kind);
            EXPECT_EQ(back->links.xdictionary, kOwner + 1);
        }
}

// Renumbering reaches every reference a kind holds (null ones too), beside
// the object's owner and extension dictionary.
TEST(SunRecords, EveryHandleOfTheKindsIsRenumbered) {
    // References in the kind itself, without owner and extension dictionary. A new kind in
    // every_kind() needs an entry, since the lookup below throws for an unknown name.
    const std::map<std::string_view, std::size_t> references = {
        {"SUN", 0}, {"SUNSTUDY", 4}, {"LIGHTLIST", 2}, {"ACDBMOTIONPATH", 3},
        {"ACDBCURVEPATH", 1}, {"ACDBPOINTPATH", 0}, {"GEOMAPIMAGE", 0}};
    for (KindCase t : every_kind()) {
        SCOPED_TRACE(t.class_name);
        NonGraphicalObject object(named(t.kind));
        std::size_t seen = 0;
        auto rewrite = [&](Handle& h, std::uint8_t, ReferenceTarget) {
            ++seen;
            // Only handles equal to kOwner change; nulls and the extension dictionary are counted
            // but keep their value.
            if (h == kOwner) h = 0x999;
        };
        for_each_object_reference(object, HandleVisitor(rewrite));
        // The 2 stands for the owner and the extension dictionary: a sun gives 2 visits, a sun
        // study 6 although two of its references are null.
        EXPECT_EQ(seen, references.at(t.class_name) + 2);
        std::size_t left = 0;
        auto count = [&](Handle& h, std::uint8_t, ReferenceTarget) { left += h == kOwner; };
        // The second walk shows that the first changed the object itself, not copies of its
        // handles.
        for_each_object_reference(object, HandleVisitor(count));
        EXPECT_EQ(left, 0u);
    }
}

}  // namespace
