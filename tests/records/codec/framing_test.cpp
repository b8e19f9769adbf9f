#include <gtest/gtest.h>

#include <functional>

#include "records/support/record_builder.hpp"

using namespace tessark;
using namespace records_test;

TEST(RecordFraming, OffsetAtTheEndOfTheSectionFails) {
    const ObjectSectionContext s = section_of(std::vector<std::uint8_t>(100, 0), DwgVersion::AC1015);
    auto r = read_object_record(s, 100);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "Parse error: Object offset 100 out of range (data len 100)");
}

TEST(RecordFraming, RecordPastTheSectionFails) {
    std::vector<std::uint8_t> bytes(100, 0);
    bytes[90] = 40;  // MS 40 at offset 90
    auto r = read_object_record(section_of(bytes, DwgVersion::AC1015), 90);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(),
              "Parse error: Object record extends past data: offset=90, size=40, data_len=100");
}

TEST(RecordFraming, ModularSizes) {
    const std::uint8_t ms[] = {0x10, 0x80, 0x02, 0x00};
    const PrefixNumber n = read_ms_size(ms);
    EXPECT_EQ(n.value, 65552u);
    EXPECT_EQ(n.length, 4u);
    // A pair whose high byte lies beyond the end is not taken.
    const std::uint8_t cut[] = {0x10, 0x80, 0x02};
    EXPECT_EQ(read_ms_size(cut).value, 16u);
    // Ever more groups never shift by 64 or more: they overflow.
    std::vector<std::uint8_t> long_ms(40, 0xFF);
    const PrefixNumber huge = read_ms_size(long_ms);
    EXPECT_TRUE(huge.overflow);
    std::vector<std::uint8_t> long_mc(20, 0xFF);
    EXPECT_TRUE(read_mc_size(long_mc).overflow);
    const std::uint8_t mc[] = {0xC8, 0x01};
    EXPECT_EQ(read_mc_size(mc).value, 200u);

    std::vector<std::uint8_t> section = {0x10, 0x80, 0x02, 0x00};
    section.resize(4 + 65552, 0);
    auto r = read_object_record(section_of(section, DwgVersion::AC1015), 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->reader.main.end(), 65552u);
}

TEST(RecordFraming, HandleStreamOfR2010FromTheMcSize) {
    std::vector<std::uint8_t> record(12, 0);
    auto r = read_object_record(section_of(with_prefix(record, DwgVersion::AC1024, 30), DwgVersion::AC1024), 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->reader.handles_start_bit, 66);
    EXPECT_EQ(r->reader.handle_stream_bits, 30u);
    EXPECT_EQ(r->reader.handles->position(), 66u);
}

TEST(RecordFraming, StreamBoundariesAreClampedToTheRecord) {
    // An MC larger than the record: the handle stream starts at the record's start, never before.
    std::vector<std::uint8_t> record(12, 0);
    auto r = read_object_record(section_of(with_prefix(record, DwgVersion::AC1027, 5000), DwgVersion::AC1027), 0);
    ASSERT_TRUE(r);
    EXPECT_GE(r->reader.handles_start_bit, 0);
    EXPECT_LE(r->reader.handles_start_bit, 96);
    // A bit size past the record (R2000).
    BitWriter w = bits_for(DwgVersion::AC1015);
    w.write_object_type(19);
    w.write_raw_long(0xFFFFFFF0u);
    w.write_raw_long(0);
    w.align_to_byte();
    auto r2 = read_object_record(section_of(with_prefix(w.buffer(), DwgVersion::AC1015), DwgVersion::AC1015), 0);
    ASSERT_TRUE(r2);
    EXPECT_LE(r2->reader.handles_start_bit, static_cast<std::int64_t>(w.buffer().size() * 8));
    EXPECT_EQ(r2->type, 19);
}

TEST(RecordFraming, R2007RecordWithoutStringDataReadsEmptyTexts) {
    // Type, bit size, a text in the main data, and the has-strings flag 0
    // as the last bit before the (empty) handle stream.
    BitWriter probe = bits_for(DwgVersion::AC1021);
    probe.write_object_type(19);
    probe.write_raw_long(0);
    probe.write_bit_short(3);
    for (int i = 0; i < 3; ++i) probe.write_raw_short(0);
    probe.write_bit(false);
    const std::uint64_t bits = probe.position();
    BitWriter r = bits_for(DwgVersion::AC1021);
    r.write_object_type(19);
    r.write_raw_long(static_cast<std::uint32_t>(bits));
    r.write_bit_short(3);
    r.write_raw_short(u'a');
    r.write_raw_short(u'b');
    r.write_raw_short(u'c');
    r.write_bit(false);
    r.align_to_byte();
    auto f = read_object_record(section_of(with_prefix(r.buffer(), DwgVersion::AC1021), DwgVersion::AC1021), 0);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->reader.separate_strings);
    EXPECT_EQ(f->reader.read_text(), "");
    EXPECT_EQ(f->reader.read_text(), "");
}

TEST(RecordFraming, ExtendedDataItemsInFileOrder) {
    BitWriter w = bits_for(DwgVersion::AC1018);
    w.write_object_type(42);
    w.write_raw_long(0);
    w.write_handle_reference(0, 0x2A);
    for (const std::uint8_t app : {0x11, 0x12}) {
        w.write_bit_short(3);
        w.write_handle_reference(5, app);
        const std::uint8_t item[] = {70, app, 0};
        w.write_raw_bytes(item);
    }
    w.write_bit_short(0);
    w.write_bit_short(5);  // never read: the list has ended
    w.align_to_byte();
    auto f = read_object_record(section_of(with_prefix(w.buffer(), DwgVersion::AC1018), DwgVersion::AC1018), 0);
    ASSERT_TRUE(f);
    const RecordStart s = read_handle_and_extended_data(FormatFamily::AC18, f->reader, 42);
    EXPECT_EQ(s.handle, 0x2Au);
    EXPECT_EQ(f->reader.own_handle, 0x2Au);
    ASSERT_EQ(s.extended_data.size(), 2u);
    EXPECT_EQ(s.extended_data[0].application, 0x11u);
    EXPECT_EQ(s.extended_data[1].application, 0x12u);
    EXPECT_EQ(s.extended_data[1].bytes, (std::vector<std::uint8_t>{70, 0x12, 0}));
}

namespace {

// An R2000/R2004 object record: type, bit size, handle, no extended data,
// then `body` writes the common object data; the handle stream follows.
std::vector<std::uint8_t> object_record(DwgVersion v, const std::function<void(BitWriter&, BitWriter&)>& body) {
    MergedStreamWriter m(stream_format_family(v), v, Encoding::Windows1252);
    m.data.write_object_type(42);
    m.reserve_size_field();
    m.data.write_handle_reference(0, 0x40);
    m.data.write_bit_short(0);
    body(m.data, m.handles);
    return m.merge_streams();
}

}  // namespace

TEST(RecordFraming, ReactorCountIsBoundedByTheRecord) {
    const auto bytes = object_record(DwgVersion::AC1015, [](BitWriter& d, BitWriter& h) {
        h.write_handle_reference(4, 1);  // owner
        d.write_bit_long(200000);
        for (int i = 0; i < 150000; ++i) h.write_handle_reference(4, 0x10);
        h.write_handle_reference(3, 0);
    });
    auto f = read_object_record(section_of(with_prefix(bytes, DwgVersion::AC1015), DwgVersion::AC1015), 0);
    ASSERT_TRUE(f);
    const ObjectCommonData c = read_object_common(FormatFamily::AC15, DwgVersion::AC1015, f->reader, 42);
    EXPECT_EQ(c.reactors.size(), 100000u);

    // A count larger than the handle stream can hold reads what it can hold.
    const auto small = object_record(DwgVersion::AC1015, [](BitWriter& d, BitWriter& h) {
        h.write_handle_reference(4, 1);
        d.write_bit_long(2000000000);
        h.write_handle_reference(4, 0x10);
    });
    auto g = read_object_record(section_of(with_prefix(small, DwgVersion::AC1015), DwgVersion::AC1015), 0);
    ASSERT_TRUE(g);
    const ObjectCommonData c2 = read_object_common(FormatFamily::AC15, DwgVersion::AC1015, g->reader, 42);
    EXPECT_LE(c2.reactors.size(), 2u);
}

TEST(RecordFraming, ExtensionDictionaryPresence) {
    // R2004: missing bit 0 and a handle 0 is a present dictionary 0.
    const auto r2004 = object_record(DwgVersion::AC1018, [](BitWriter& d, BitWriter& h) {
        h.write_handle_reference(4, 1);
        d.write_bit_long(0);
        d.write_bit(false);
        h.write_handle_reference(3, 0);
    });
    auto f = read_object_record(section_of(with_prefix(r2004, DwgVersion::AC1018), DwgVersion::AC1018), 0);
    ASSERT_TRUE(f);
    const ObjectCommonData a = read_object_common(FormatFamily::AC18, DwgVersion::AC1018, f->reader, 42);
    ASSERT_TRUE(a.xdictionary.has_value());
    EXPECT_EQ(*a.xdictionary, 0u);
    EXPECT_EQ(a.owner, 1u);
    // R2000: a handle 0 is no dictionary.
    const auto r2000 = object_record(DwgVersion::AC1015, [](BitWriter& d, BitWriter& h) {
        h.write_handle_reference(4, 1);
        d.write_bit_long(0);
        h.write_handle_reference(3, 0);
    });
    auto g = read_object_record(section_of(with_prefix(r2000, DwgVersion::AC1015), DwgVersion::AC1015), 0);
    ASSERT_TRUE(g);
    EXPECT_FALSE(read_object_common(FormatFamily::AC15, DwgVersion::AC1015, g->reader, 42).xdictionary);
}

TEST(RecordFraming, MultileaderProbe) {
    struct Case {
        std::uint16_t a, b;
        bool reads;
    };
    const Case cases[] = {{2, 5, true}, {7, 2, false}, {3, 12, true}, {3, 4, false}, {2, 2, false}};
    for (const Case& c : cases) EXPECT_EQ(multileader_stores_ds_bit(c.a, c.b), c.reads) << c.a << " " << c.b;
}

// A long list of references (a block record's entities) encoded in slices
// on the pool gives the bits of the same list written one reference at a
// time (as a traced write does), after a partial byte and with references
// to records the target does not receive written null and counted.
TEST(RecordFraming, LongHandleListEncodesAsOneReferenceAtATime) {
    const DwgVersion v = DwgVersion::AC1018;
    const RecordContext ctx = make_record_context(v, Encoding::Windows1252);
    std::vector<Handle> list;
    for (Handle h = 1; list.size() < 100000; h += 1 + h % 5) list.push_back(h * 37);
    list.push_back(Handle{1} << 50);
    WrittenRecords received;
    received.fresh_from = ~Handle{0};
    received.handles.cover(1u << 22);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (i % 1000 != 7) received.handles.insert(list[i]);
    const auto encode = [&](bool traced, std::uint64_t& dropped) {
        MergedStreamWriter m(stream_format_family(v), v, Encoding::Windows1252);
        m.handles.write_bits(0b101, 3);
        CodecTrace trace;
        if (traced) codec_trace_slot() = &trace;
        RecordWriteCodec c(m, ctx, ReferenceFilter{&received, 0, &dropped});
        c.handle_items(list, list.size() - 1, 3);
        codec_trace_slot() = nullptr;
        m.handles.align_to_byte();
        return m.handles.buffer();
    };
    std::uint64_t dropped_each = 0, dropped_at_once = 0;
    const std::vector<std::uint8_t> each = encode(true, dropped_each);
    const std::vector<std::uint8_t> at_once = encode(false, dropped_at_once);
    EXPECT_EQ(at_once, each);
    EXPECT_EQ(dropped_at_once, 100u);
    EXPECT_EQ(dropped_each, dropped_at_once);
}
