// Fields and field lists: known records read and written, counts bounded by
// the record's bits, and references to records a target does not receive.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "io/dwg/records/objects/fields.hpp"
#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

// A text before AC1021: its length (BS) with the closing zero byte, its
// bytes and the zero; an empty text is its length 0 alone.
KnownBits& text(KnownBits& k, std::string_view s) {
    if (s.empty()) return k.bs(0);
    k.bs(static_cast<std::int16_t>(s.size() + 1));
    for (const char ch : s) k.byte(static_cast<std::uint8_t>(ch));
    return k.byte(0);
}

template <class M>
M read_known(const KnownBits& main, const KnownBits& handles, DwgVersion v, bool* bounded = nullptr) {
    const RecordContext ctx = context_for(v);
    const WrittenBody body = body_of(main, handles);
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec c(r, ctx);
    M out{};
    read_body(c, out);
    if (bounded) *bounded = c.count_was_bounded();
    return out;
}

template <class M>
WrittenBody written(const M& m, DwgVersion v) {
    return write_with(context_for(v), m, [](RecordWriteCodec& c, const M& x) { write_body(c, x); });
}

// The main stream of an AC1018 field up to its child data: empty texts but
// the format, the given counts, evaluation words 1 to 5 (error code -5).
KnownBits ac1018_field_head(std::int32_t children, std::int32_t objects) {
    KnownBits k;
    text(k, "");   // evaluator
    text(k, "");   // field code
    k.bl(children).bl(objects);
    text(k, "%lu2");
    k.bl(1).bl(2).bl(3).bl(4).bl(-5);
    text(k, "");  // error message
    return k;
}

}  // namespace

// Known records of the format, each read and written back to its own bits.
TEST(Fields, KnownRecords) {
    // AC1018: a format text, and a value of data type 512 is read as a long
    // (its word kept); a child count of -1 means no children.
    {
        KnownBits main = ac1018_field_head(-1, 1);
        main.bl(512).bl(7);  // the value: word 512, then a long
        text(main, "7");
        main.bl(1).bl(0);    // value string length, no child data
        KnownBits handles;
        handles.h(5, 0x2A);
        const Field f = read_known<Field>(main, handles, DwgVersion::AC1018);
        EXPECT_EQ(f.format_string, "%lu2");
        EXPECT_EQ(f.evaluation_options, 1u);
        EXPECT_EQ(f.evaluation_status, 4u);
        EXPECT_EQ(f.error_code, -5);
        EXPECT_EQ(f.value.raw_data_type, 512u);
        EXPECT_EQ(f.value.data_type, 0u);
        EXPECT_EQ(f.value.number, 7.0);
        EXPECT_EQ(f.value_string, "7");
        EXPECT_TRUE(f.child_fields.empty());
        EXPECT_EQ(f.objects, std::vector<Handle>{0x2A});
        expect_stream_bits(written(f, DwgVersion::AC1018), main, handles);
    }
    // AC1024: no format text; the general type is kept with its text, stored
    // in UTF-16 with its closing unit.
    {
        Field f;
        f.value.raw_data_type = f.value.data_type = CadValue::kGeneral;
        f.value.text = "ab";
        f.child_fields = {0x31, 0x32};
        const WrittenBody body = written(f, DwgVersion::AC1024);
        KnownBits main;
        main.bl(2).bl(0);                    // counts (texts are in the string stream)
        main.bl(0).bl(0).bl(0).bl(0).bl(0);  // evaluation words
        main.bl(0).bl(512).bl(6);            // value flags, type, text bytes
        for (const std::uint8_t b : {0x61, 0, 0x62, 0, 0, 0}) main.byte(b);
        main.bl(0);          // unit type
        main.bl(0).bl(0);    // value string length, no child data
        KnownBits handles;
        handles.h(3, 0x31).h(3, 0x32);
        expect_stream_bits(body, main, handles);
        const RecordContext ctx = context_for(DwgVersion::AC1024);
        ObjectReader r = reader_over(body, ctx);
        RecordReadCodec c(r, ctx);
        Field back;
        read_body(c, back);
        EXPECT_EQ(back.value.data_type, CadValue::kGeneral);
        EXPECT_EQ(back.value.text, "ab");
        EXPECT_EQ(back, f);
    }
    // A field list whose count is 0 still has its flag.
    {
        KnownBits main;
        main.bl(0).bits("1");
        const FieldList l = read_known<FieldList>(main, {}, DwgVersion::AC1015);
        EXPECT_TRUE(l.fields.empty());
        EXPECT_TRUE(l.list_flag);
        expect_stream_bits(written(l, DwgVersion::AC1015), main, {});
    }
}

// Lists are as long as the record says, up to what its bits can hold: a
// field or list of more than 20,000 references keeps them all; a count
// beyond the bits left (a reference takes at least eight) is cut to them and
// the record is marked as cut.
TEST(Fields, CountsBoundedByTheBitsLeft) {
    constexpr std::int32_t kMany = 25000;
    KnownBits many;  // 16 bits each: room for twice as many of the shortest
    KnownBits listed;  // the same as a list's references
    for (std::int32_t i = 0; i < kMany; ++i) {
        many.h(3, 1 + static_cast<Handle>(i % 200));
        listed.h(4, 1 + static_cast<Handle>(i % 200));
    }
    struct Case {
        const char* what;
        std::int32_t children, objects;
        std::size_t kept_children, kept_objects;
        bool bounded;
    };
    const Case cases[] = {
        {"all handles", kMany, 0, kMany, 0, false},
        {"more than the handle stream holds", 2 * kMany + 1, 0, 2 * kMany, 0, true},
        {"negative", -3, 0, 0, 0, false},
        {"objects beyond what the children leave", 2 * kMany, 1, 2 * kMany, 0, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        {
            KnownBits main = ac1018_field_head(t.children, t.objects);
            main.bl(0).bl(0);  // a long 0
            text(main, "");
            main.bl(0).bl(0);
            bool bounded = false;
            const Field f = read_known<Field>(main, many, DwgVersion::AC1018, &bounded);
            EXPECT_EQ(f.child_fields.size(), t.kept_children);
            EXPECT_EQ(f.objects.size(), t.kept_objects);
            EXPECT_EQ(bounded, t.bounded);
            if (!t.bounded)
                expect_stream_bits(written(f, DwgVersion::AC1018), main, t.kept_children ? many : KnownBits{});
        }
        if (t.objects == 0) {
            KnownBits main;
            main.bl(t.children).bits("0");
            bool bounded = false;
            const FieldList l = read_known<FieldList>(main, listed, DwgVersion::AC1021, &bounded);
            EXPECT_EQ(l.fields.size(), t.kept_children);
            EXPECT_EQ(bounded, t.bounded);
            if (!t.bounded)
                expect_stream_bits(written(l, DwgVersion::AC1021), main, t.kept_children ? listed : KnownBits{});
        }
    }
    // A child-data count far beyond the record: no more entries than its bits can hold.
    for (const DwgVersion v : {DwgVersion::AC1018, DwgVersion::AC1024}) {
        SCOPED_TRACE(static_cast<int>(v));
        const bool r2007 = v >= DwgVersion::AC1021;
        KnownBits main;
        if (!r2007) text(main, "");
        if (!r2007) text(main, "");
        main.bl(0).bl(0);
        if (!r2007) text(main, "");
        main.bl(0).bl(0).bl(0).bl(0).bl(0);
        if (!r2007) text(main, "");
        if (r2007) main.bl(0);
        main.bl(1).bl(0);  // a long 0
        if (r2007) main.bl(0);
        if (!r2007) text(main, "");
        main.bl(0).bl(1000000);
        for (int i = 0; i < 64; ++i) main.bits("10");
        bool bounded = false;
        const Field f = read_known<Field>(main, {}, v, &bounded);
        EXPECT_TRUE(bounded);
        EXPECT_LE(f.child_data.size(), (128 + 7) / field_child_data_min_bits(context_for(v)));
    }
}

// A field written for every target: what the target holds comes back, a
// general value before AC1021 as a text value, and references to records
// the target does not receive are left out with their counts.
TEST(Fields, WrittenForEveryTarget) {
    Field f;
    f.evaluator_id = "AcVar";
    f.field_code = "\\AcVar Date \\f \"M/d/yyyy\"";
    f.format_string = "%tc1";
    f.child_fields = {0x31, 0x99, 0x32};
    f.objects = {0x99, 0x41};
    f.evaluation_options = 2;
    f.field_state = 4;
    f.error_code = -1;
    f.error_message = "none";
    f.value.raw_data_type = f.value.data_type = CadValue::kGeneral;
    f.value.text = "12/24/2026";
    f.value.format_string = "%tc1";
    f.value.value_string = "12/24/2026";
    f.value_string = "12/24/2026";
    f.value_string_length = 10;
    CustomItem date{"date", {}};
    date.value.raw_data_type = date.value.data_type = CadValue::kDouble;
    date.value.number = 2.5;
    CustomItem target{"target", {}};
    target.value.raw_data_type = target.value.data_type = CadValue::kObjectHandle;
    target.value.handle = 0x99;
    f.child_data = {date, target};

    WrittenRecords records;
    for (const Handle h : {0x31, 0x32, 0x41}) records.handles.insert(h);
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(static_cast<int>(v));
        const RecordContext ctx = context_for(v);
        MergedStreamWriter w(ctx.family, ctx.version, ctx.encoding);
        std::uint64_t dropped = 0;
        RecordWriteCodec wc(w, ctx, ReferenceFilter{&records, 0, &dropped});
        write_body(wc, f);
        WrittenBody body;
        body.data = whole_bytes(w.data);
        body.strings = whole_bytes(w.strings);
        body.handles = whole_bytes(w.handles);
        ObjectReader r = reader_over(body, ctx);
        RecordReadCodec rc(r, ctx);
        Field back;
        read_body(rc, back);
        EXPECT_FALSE(rc.count_was_bounded());
        EXPECT_EQ(dropped, 3u);  // one child, one object, the child data's handle
        EXPECT_EQ(back.child_fields, (std::vector<Handle>{0x31, 0x32}));
        EXPECT_EQ(back.objects, std::vector<Handle>{0x41});
        EXPECT_EQ(back.child_data.size(), 2u);
        EXPECT_EQ(back.child_data[0].value.number, 2.5);
        EXPECT_EQ(back.child_data[1].value.handle, Handle{0});
        EXPECT_EQ(back.field_code, f.field_code);
        EXPECT_EQ(back.error_code, -1);
        EXPECT_EQ(back.value.text, f.value.text);
        EXPECT_EQ(back.value_string, f.value_string);
        const bool r2007 = v >= DwgVersion::AC1021;
        EXPECT_EQ(back.value.data_type, r2007 ? CadValue::kGeneral : CadValue::kString);
        EXPECT_EQ(back.format_string, r2007 ? "" : "%tc1");
        EXPECT_EQ(back.value.format_string, r2007 ? "%tc1" : "");
    }
}
