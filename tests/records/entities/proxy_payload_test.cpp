#include <gtest/gtest.h>

#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/line_styles_and_stubs.hpp"
#include "io/dwg/registered_class.hpp"
#include "io/dwg/sections/object_record_reader.hpp"
#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace record_writer_test;

namespace {

constexpr Handle kOwner = 0xC;

std::vector<RegisteredClassItem> sample_values() {
    return {RegisteredClassItem{"Name", 1, RegisteredValue(std::in_place_index<0>, "north")},
            RegisteredClassItem{"Count", 90, RegisteredValue(std::in_place_index<4>, std::int32_t{12})},
            RegisteredClassItem{"Scale", 40, RegisteredValue(std::in_place_index<6>, 0.5)},
            RegisteredClassItem{"Target", 340, RegisteredValue(std::in_place_index<7>, HandleValue{0x2B})}};
}

WrappedObject sample_wrapped(const Document&) {
    WrappedObject w;
    w.handle = 0x3001;
    w.owner_handle = kOwner;
    w.dxf_name = "ACME_THING";
    w.class_name = "AcmeThing";
    w.values = sample_values();
    w.data = split_binary_chunks(std::vector<std::uint8_t>{0xDE, 0xAD, 0xB0}, 20, true);
    w.object_references = {{0x2B, 4}, {0, 0}, {0x2C, 2}};
    w.links.reactors = {kOwner};
    return w;
}

// The one object the writer's output reads back as.
NonGraphicalObject read_one(const Document& d, const ObjectWriter& w, const RecordClassMaps& classes = {}) {
    DecodeOutput out = read_back(d, w, classes);
    EXPECT_EQ(out.objects.size(), 1u);
    return out.objects.empty() ? NonGraphicalObject(UnknownObject{}) : out.objects.front().second;
}

// The framed record at the writer's first map entry, after its common data.
struct Framed {
    ObjectSectionContext section;
    FramedRecord record;
};

Framed frame_first(const ObjectWriter& w) {
    Framed f;
    f.section.data = share_bytes(w.output);
    f.section.version = w.version;
    f.section.family = w.family;
    auto r = read_object_record(f.section, w.map_entries.front().offset);
    EXPECT_TRUE(r);
    f.record = std::move(*r);
    read_object_common(f.section.family, f.section.version, f.record.reader, f.record.type);
    return f;
}

}  // namespace

// A wrapped object with named values goes out as a proxy object carrying
// them, and every target reads it back as the same wrapped object.
TEST(ProxyPayload, WrappedObjectTravelsInAProxyObject) {
    for (DwgVersion v : {DwgVersion::AC1012, DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018,
                         DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1027, DwgVersion::AC1032}) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        Document d = document_for(v);
        const WrappedObject want = sample_wrapped(d);
        ObjectWriter w = writer_for(d);
        write_nongraphical_object(w, NonGraphicalObject(want));
        ASSERT_EQ(w.map_entries.size(), 1u);
        EXPECT_EQ(record_type(w, w.map_entries.front().offset, v), 499);
        const NonGraphicalObject back = read_one(d, w);
        const WrappedObject* got = back.get_if<WrappedObject>();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(*got, want);
    }
}

// A named value that names a record the target does not receive is written
// null, as every other reference of the record is: the payload's values go
// through the writer's filter of references like the record's own.
TEST(ProxyPayload, ValuesNamingRecordsNotWrittenAreNull) {
    Document d = document_for(DwgVersion::AC1018);
    ObjectWriter w = writer_for(d);
    auto received = std::make_shared<WrittenRecords>();
    received->handles.cover(0x4000);
    received->handles.insert(kOwner);
    received->handles.insert(0x3001);
    received->fresh_from = 0x4000;
    w.written = received;
    write_nongraphical_object(w, NonGraphicalObject(sample_wrapped(d)));
    ASSERT_EQ(w.map_entries.size(), 1u);
    const NonGraphicalObject back = read_one(d, w);
    const WrappedObject* got = back.get_if<WrappedObject>();
    ASSERT_NE(got, nullptr);
    std::vector<RegisteredClassItem> want = sample_values();
    want[3].value = RegisteredValue(std::in_place_index<7>, HandleValue{0});
    EXPECT_EQ(got->values, want);
    EXPECT_GE(w.references_dropped, 1u);
}

// The proxy object's own fields around the payload: class id 499, the class
// name as text from AC1018, version words of 0 (two of them in AC1032) and
// the DXF flag set from R2000.
TEST(ProxyPayload, TheCarryingProxyRecord) {
    for (DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1032}) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        Document d = document_for(v);
        ObjectWriter w = writer_for(d);
        write_nongraphical_object(w, NonGraphicalObject(sample_wrapped(d)));
        Framed f = frame_first(w);
        const RecordContext ctx = make_record_context(v, Encoding::Windows1252);
        RecordReadCodec c(f.record.reader, ctx);
        std::uint32_t class_id = 0, version = 7, maintenance = 7;
        c.bl(class_id);
        EXPECT_EQ(class_id, 499u);
        std::string text;
        if (ctx.r2004_plus()) c.t(text);
        EXPECT_EQ(text, v >= DwgVersion::AC1018 ? "ACME_THING" : "");
        c.bl(version);
        if (v >= DwgVersion::AC1032) c.bl(maintenance);
        EXPECT_EQ(version, 0u);
        if (v >= DwgVersion::AC1032) {
            EXPECT_EQ(maintenance, 0u);
        }
        bool from_dxf = false;
        c.b(from_dxf);
        EXPECT_TRUE(from_dxf);
        BinaryChunks data;
        c.rest_bits(data);
        const auto payload = find_registered_class(data);
        ASSERT_TRUE(payload);
        EXPECT_EQ(payload->values, sample_values());
    }
}

// Without named values and without a class of its name, the object still
// travels in the payload (a record under no class would be unreadable);
// with the class it is written under the class's number with its own bits.
TEST(ProxyPayload, WrappedObjectWithoutValues) {
    Document d = document_for(DwgVersion::AC1024);
    WrappedObject x = sample_wrapped(d);
    x.values.clear();
    {
        ObjectWriter w = writer_for(d);
        write_nongraphical_object(w, NonGraphicalObject(x));
        EXPECT_EQ(record_type(w, w.map_entries.front().offset, d.version), 499);
        const NonGraphicalObject back = read_one(d, w);
        ASSERT_NE(back.get_if<WrappedObject>(), nullptr);
        EXPECT_EQ(*back.get_if<WrappedObject>(), x);
    }
    ClassRecord cls;
    cls.dxf_name = "ACME_THING";
    cls.class_name = "AcmeThing";
    add_or_update_class(d.classes, cls);
    const std::int16_t number = find_class(d.classes, cls.dxf_name)->class_number;
    ObjectWriter w = writer_for(d);
    write_nongraphical_object(w, NonGraphicalObject(x));
    EXPECT_EQ(record_type(w, w.map_entries.front().offset, d.version), static_cast<std::uint16_t>(number));
    Framed f = frame_first(w);
    const RecordContext ctx = make_record_context(d.version, Encoding::Windows1252);
    RecordReadCodec c(f.record.reader, ctx);
    BinaryChunks data;
    std::vector<ObjectReference> refs;
    c.rest_bits(data);
    c.references(refs);
    EXPECT_EQ(join_binary_chunks(data), join_binary_chunks(x.data));
    EXPECT_EQ(data.total_bits, x.data.total_bits);
    EXPECT_EQ(refs, x.object_references);
}

// A wrapped object kept with its record bytes and no values is copied into
// its own version only; other targets rebuild it.
TEST(ProxyPayload, WrappedObjectWithSourceBytes) {
    Document d = document_for(DwgVersion::AC1018);
    WrappedObject x = sample_wrapped(d);
    x.values.clear();
    x.source.source_bytes = {0x40, 0x1F, 0x01, 0x02};
    x.source.source_version = static_cast<std::uint8_t>(DwgVersion::AC1018);
    ObjectWriter w = writer_for(d);
    write_nongraphical_object(w, NonGraphicalObject(x));
    ASSERT_EQ(w.map_entries.size(), 1u);
    const std::size_t at = w.map_entries.front().offset;
    // Size (MS, two bytes), the bytes unchanged, then the CRC.
    EXPECT_EQ(std::vector<std::uint8_t>(w.output.begin() + at + 2, w.output.begin() + at + 6), x.source.source_bytes);
    d.version = DwgVersion::AC1024;
    ObjectWriter w2 = writer_for(d);
    write_nongraphical_object(w2, NonGraphicalObject(x));
    EXPECT_EQ(record_type(w2, w2.map_entries.front().offset, d.version), 499);
}

// A proxy entity that carries a registered class reads back as the wrapped
// entity (inner tag 88) with its values, data and references.
TEST(ProxyPayload, WrappedEntityTravelsInAProxyEntity) {
    for (DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                         DwgVersion::AC1032}) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        Document d = document_for(v);
        WrappedRecord k;
        k.dxf_name = "ACME_SHAPE";
        k.class_name = "AcmeShape";
        k.values = sample_values();
        k.data = split_binary_chunks(std::vector<std::uint8_t>{0x12, 0x34}, 16, true);
        k.object_references = {{0x2B, 4}};
        ExtendedEntity e;
        e.common.handle = 0x100;
        e.data.value = k;
        const EntityType back = round_trip(d, EntityType(e));
        const ExtendedEntity* x = back.get_if<ExtendedEntity>();
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->data.tag(), 88);
        const WrappedRecord* got = std::get_if<WrappedRecord>(&x->data.value);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(*got, k);
    }
}

// Proxy data that is not a whole payload keeps the record a proxy object.
TEST(ProxyPayload, ProxyObjectsWithoutAPayloadStayProxies) {
    const std::vector<std::uint8_t> marker(kRegisteredClassMarker.begin(), kRegisteredClassMarker.end());
    std::vector<std::uint8_t> longer =
        join_binary_chunks(write_registered_class_payload("ACME", "", sample_values(), {}));
    longer.push_back(0);
    for (const auto& bytes : {marker, longer, std::vector<std::uint8_t>{1, 2, 3}}) {
        Document d = document_for(DwgVersion::AC1018);
        ProxyObject p;
        p.handle = 0x3001;
        p.owner_handle = kOwner;
        p.class_id = 500;
        p.proxy_text = "ACME";
        p.data = split_binary_chunks(bytes, static_cast<std::uint32_t>(bytes.size() * 8), true);
        ObjectWriter w = writer_for(d);
        write_nongraphical_object(w, NonGraphicalObject(p));
        const NonGraphicalObject back = read_one(d, w);
        const ProxyObject* got = back.get_if<ProxyObject>();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->data, p.data);
    }
}

// A line-style object of another class goes out under its class's number
// as its bits and references, nothing else; without the class not at all.
TEST(ProxyPayload, LineStyleObjectOfAnotherClass) {
    for (DwgVersion v : {DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1027}) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        Document d = document_for(v);
        LineStyleObject o;
        o.handle = 0x3001;
        o.owner_handle = kOwner;
        o.proxy.emplace();
        o.proxy->class_name = "LSACMECOMPONENT";
        o.proxy->data = split_binary_chunks(std::vector<std::uint8_t>{0xA5, 0xF0}, 13, true);
        o.proxy->object_references = {{0x2B, 4}, {0x2C, 1}};
        {
            ObjectWriter w = writer_for(d);
            write_nongraphical_object(w, NonGraphicalObject(o));
            EXPECT_TRUE(w.map_entries.empty());
        }
        ClassRecord cls;
        cls.dxf_name = "LSACMECOMPONENT";
        add_or_update_class(d.classes, cls);
    const std::int16_t number = find_class(d.classes, cls.dxf_name)->class_number;
        ObjectWriter w = writer_for(d);
        write_nongraphical_object(w, NonGraphicalObject(o));
        ASSERT_EQ(w.map_entries.size(), 1u);
        EXPECT_EQ(record_type(w, w.map_entries.front().offset, v), static_cast<std::uint16_t>(number));
        Framed f = frame_first(w);
        const RecordContext ctx = make_record_context(v, Encoding::Windows1252);
        RecordReadCodec c(f.record.reader, ctx);
        LineStyleObject back = read_line_style_proxy(c, "LSACMECOMPONENT");
        ASSERT_TRUE(back.proxy);
        EXPECT_EQ(back.proxy->class_name, o.proxy->class_name);
        EXPECT_EQ(back.proxy->object_references, o.proxy->object_references);
        // The 13 bits 1,0,1,0,0,1,0,1,1,1,1,1,0 are the record's data.
        EXPECT_EQ(back.proxy->data.total_bits, 13u);
        EXPECT_EQ(join_binary_chunks(back.proxy->data), (std::vector<std::uint8_t>{0xA5, 0xF0}));
    }
}

// A proxy record as another program may have left it, its data a payload:
// read as the wrapped object, and written back carrying the same payload.
TEST(ProxyPayload, AProxyRecordWithAPayloadIsReadAsItsClass) {
    Document d = document_for(DwgVersion::AC1027);
    ProxyObject p;
    p.handle = 0x3001;
    p.owner_handle = kOwner;
    p.class_id = 500;
    p.proxy_text = "OTHER";
    p.version = 18;
    p.maintenance_version = 5;
    p.data = write_registered_class_payload("ACME_THING", "AcmeThing", sample_values(), {});
    p.object_references = {{0x2B, 3}};
    ObjectWriter w = writer_for(d);
    write_nongraphical_object(w, NonGraphicalObject(p));
    const NonGraphicalObject back = read_one(d, w);
    const WrappedObject* x = back.get_if<WrappedObject>();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->dxf_name, "ACME_THING");
    EXPECT_EQ(x->values, sample_values());
    EXPECT_EQ(x->object_references, p.object_references);
    ObjectWriter again = writer_for(d);
    write_nongraphical_object(again, back);
    Framed f = frame_first(again);
    const RecordContext ctx = make_record_context(d.version, Encoding::Windows1252);
    RecordReadCodec c(f.record.reader, ctx);
    std::uint32_t id = 0, version = 0;
    std::string text;
    bool flag = false;
    BinaryChunks data;
    c.bl(id);
    c.t(text);
    c.bl(version);
    c.b(flag);
    c.rest_bits(data);
    EXPECT_EQ(join_binary_chunks(data), join_binary_chunks(p.data));
}
