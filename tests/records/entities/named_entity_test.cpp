// The extended entities: each inner kind under its type code with its body,
// the kept records copied into their own version, and the OLEFRAME record
// read back through the record dispatch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "classes/class_collection.hpp"
#include "compound_file/stream_chunk.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/records/entities/named_entities.hpp"
#include "io/dwg/records/entities/named_entity_fields.hpp"
#include "records/support/record_round_trip.hpp"

using namespace tessark;
using namespace record_writer_test;

namespace {

// Opens the record at `offset` of the writer's output, reads its common
// entity data and hands the type code and a codec standing at the body to `body`.
void open_body(const ObjectWriter& w, std::size_t offset,
               const std::function<void(std::uint16_t, RecordReadCodec&)>& body) {
    ObjectSectionContext s;
    s.data = share_bytes(w.output);
    s.version = w.version;
    s.family = w.family;
    auto f = read_object_record(s, offset);
    ASSERT_TRUE(f);
    RecordContext ctx = make_record_context(w.version, w.ctx.encoding);
    ObjectReader& reader = f->reader;
    RecordStart start = read_handle_and_extended_data(w.family, reader, f->type);
    (void)decode_common_entity_data(reader, ctx, f->type, std::move(start), EntityCommonInputs{});
    RecordReadCodec c(reader, ctx);
    body(f->type, c);
}

// The inner value read back with the field description of the kind `like` holds.
ExtendedEntityData read_inner(RecordReadCodec& c, const ExtendedEntityData& like) {
    ExtendedEntityData out;
    std::visit(
        [&](const auto& original) {
            using K = std::remove_cvref_t<decltype(original)>;
            K k{};
            if constexpr (std::is_same_v<K, Camera>) camera_fields(c, k);
            else if constexpr (std::is_same_v<K, SectionObject>) section_object_fields(c, k);
            else if constexpr (std::is_same_v<K, ArcAlignedText>) arc_aligned_text_fields(c, k);
            else if constexpr (std::is_same_v<K, RText>) {
                rtext_fields(c, k, k.style_handle);
                k.style_name = original.style_name;  // not in the record
            } else if constexpr (std::is_same_v<K, GeoPositionMarker>) {
                bool has_text = false;
                position_marker_fields(c, k, has_text);
                k.flag_2 = has_text;
            } else if constexpr (std::is_same_v<K, CoordinationModel>) coordination_model_fields(c, k);
            else if constexpr (std::is_same_v<K, PointCloud>) point_cloud_fields(c, k);
            else if constexpr (std::is_same_v<K, PointCloudEx>) point_cloud_ex_fields(c, k);
            else if constexpr (std::is_same_v<K, OleFrame>) ole_frame_fields(c, k);
            else if constexpr (std::is_same_v<K, LayoutPrintConfig>) layout_print_config_fields(c, k);
            else if constexpr (std::is_same_v<K, BlockParameterEntity>) {
                k.kind = original.kind;
                if (k.kind == 65) {
                    k.angular_constraint.emplace();
                    angular_constraint_parameter_fields(c, *k.angular_constraint);
                }
            } else
                k = original;  // no body of its own
            out.value = std::move(k);
        },
        like.value);
    return out;
}

SectionObject section_object() {
    SectionObject s;
    s.name = "Section A";
    s.vertices = {{0, 0, 0}, {10, 0, 0}};
    s.back_line_vertices = {{0, 5, 0}};
    s.vertical_direction = {0, 1, 0};
    s.top_height = 3;
    s.bottom_height = -1;
    s.indicator_color = color_from_index(3);
    s.state = 2;
    s.flags = 1;
    s.indicator_transparency = 40;
    s.section_settings_handle = 0x2F0;
    return s;
}

ArcAlignedText arc_aligned_text() {
    ArcAlignedText a;
    a.text = "ARC";
    a.font_name = "txt";
    a.style_name = "Standard";
    a.center = {1, 2, 0};
    a.radius = 7;
    a.text_height = 0.5;
    a.char_spacing = 0.1;
    a.start_angle = 0.25;
    a.end_angle = 2.5;
    a.arc_handle = 0x2F1;
    a.text_color = 5;
    a.direction = 1;
    a.alignment = 2;
    a.side = 1;
    a.character_set = 3;
    a.pitch = 4;
    a.bold = true;
    a.underline = true;
    a.dwg_flag = true;
    return a;
}

PointCloud point_cloud(bool with_texts) {
    PointCloud p;
    p.class_version = 1;
    p.origin = {1, 1, 1};
    p.saved_file_name = "scan.rcs";
    if (with_texts) {
        p.source_file_names = {"a.rcs", "b.rcs"};
        return p;
    }
    p.extents_min = {0, 0, 0};
    p.extents_max = {5, 5, 5};
    p.point_count = 123456789012ull;
    p.ucs_name = "World";
    p.definition_handle = 0x2F2;
    p.reactor_handle = 0x2F3;
    p.show_intensity = true;
    p.intensity_scheme = 2;
    p.intensity_values = {0.1, 0.2, 0.3, 0.4};
    p.clipping = true;
    PointCloudClipBoundary polygon;
    polygon.kind = 3;
    polygon.points = {{0, 0}, {1, 0}, {1, 1}};
    PointCloudClipBoundary box;
    box.kind = 1;
    box.inverted = true;
    box.points = {{0, 0}, {2, 2}};
    box.z_min = -1;
    box.z_max = 4;
    p.clip_boundaries = {polygon, box};
    return p;
}

PointCloudEx point_cloud_ex(bool with_boundaries) {
    PointCloudEx p;
    p.class_version = 1;
    p.extents_max = {3, 3, 3};
    p.locked = true;
    p.definition_handle = 0x2F4;
    p.reactor_handle = 0x2F5;
    p.name = "cloud";
    if (with_boundaries) {
        PointCloudClipBoundary b;
        b.kind = 2;
        b.inverted = true;
        b.points = {{0, 0}, {4, 0}, {4, 4}};
        b.z_min = -2;
        b.z_max = 2;
        p.clip_boundaries = {b};
        return p;
    }
    p.setting_texts = {"Intensity", "Scheme", "Map"};
    p.setting_reals = {0.5, 0.75};
    p.setting_values_32 = {1, 2, 3, 4};
    p.setting_values_16 = {5, 6, 7, 1, 0, 1};
    return p;
}

BlockParameterEntity angular_constraint() {
    BlockParameterEntity e;
    e.kind = 65;
    BlockAngularConstraintParameter p;
    p.two_point.parameter.element.expr.leading_int = 1;
    p.two_point.parameter.element.expr.value_type = 40;
    p.two_point.parameter.element.expr.value = 2.5;
    p.two_point.parameter.element.expr.int_90 = 17;
    p.two_point.parameter.element.name = "Angular1";
    p.two_point.parameter.flag_280 = true;
    p.two_point.first_point = {1, 0, 0};
    p.two_point.second_point = {0, 1, 0};
    p.two_point.connections[1] = {{3, "Angle"}};
    p.two_point.values_91 = {1, 2, 3, 4};
    p.two_point.value_177 = 6;
    p.dependency_handle = 0x2F6;
    p.first_text = "d1";
    p.second_text = "d2";
    p.value = 0.75;
    p.flag = true;
    p.value_set.flags = 1;
    p.value_set.maximum = 3.0;
    p.value_set.values = {0.5, 1.0};
    e.angular_constraint = p;
    return e;
}

ProxyEntity proxy_entity() {
    ProxyEntity p;
    p.proxy_class_id = 499;
    p.drawing_format = 27;
    p.maintenance_version = 3;
    p.proxy_text = "ACME_THING";
    return p;
}

struct NamedCase {
    const char* name;
    ExtendedEntityData data;
    std::optional<std::string> class_name;  // the class whose number is the type code
    std::uint16_t fixed_code = 0;           // else this code; 0: no record
};

std::vector<NamedCase> named_cases() {
    auto inner = [](auto v) {
        ExtendedEntityData d;
        d.value = std::move(v);
        return d;
    };
    GeoPositionMarker marker;
    marker.position = {4, 5, 0};
    marker.radius = 2.5;
    marker.notes = "Here";
    marker.landing_gap = 0.5;
    marker.marker_type = 1;
    marker.flag_1 = true;
    marker.text_alignment = 2;
    CoordinationModel model;
    model.definition_handle = 0x2F7;
    model.placement.m[3] = 10;
    model.value = 0.001;
    model.value_16 = 1;
    RText rtext;
    rtext.contents = "$(getvar, \"DWGNAME\")";
    rtext.insertion_point = {1, 1, 0};
    rtext.rotation = 0.5;
    rtext.height = 2;
    rtext.flags = 3;
    rtext.style_handle = 0x11;
    OleFrame ole;
    ole.flags = 2;
    ole.second_value = 1;
    LayoutPrintConfig print;
    print.value_1 = 2;
    print.value_2 = 9;
    BlockParameterEntity grip;
    grip.kind = 70;  // VISIBILITYGRIPENTITY
    BlockParameterEntity out_of_range;
    out_of_range.kind = 72;
    return {
        {"camera", inner(Camera{0x2EF}), "CAMERA"},
        {"section object", inner(section_object()), "SECTIONOBJECT"},
        {"arc-aligned text", inner(arc_aligned_text()), "ARCALIGNEDTEXT"},
        {"remote text", inner(rtext), "RTEXT"},
        {"position marker", inner(marker), "POSITIONMARKER"},
        {"coordination model", inner(model), "COORDINATION_MODEL"},
        {"point cloud with texts", inner(point_cloud(true)), "ACDBPOINTCLOUD"},
        {"point cloud with boundaries", inner(point_cloud(false)), "ACDBPOINTCLOUD"},
        {"extended point cloud with boundaries", inner(point_cloud_ex(true)), "ACDBPOINTCLOUDEX"},
        {"extended point cloud with settings", inner(point_cloud_ex(false)), "ACDBPOINTCLOUDEX"},
        {"proxy entity", inner(proxy_entity()), std::nullopt, 498},
        {"ole frame", inner(ole), std::nullopt, 43},
        {"layout print configuration", inner(print), "LAYOUTPRINTCONFIG"},
        {"format record", inner(FormatRecord{}), "Format"},
        {"legacy record", inner(LegacyRecord{}), std::nullopt, 0},
        {"grip entity", inner(grip), "VISIBILITYGRIPENTITY"},
        {"angular constraint parameter entity", inner(angular_constraint()), "BLOCKANGULARCONSTRAINTPARAMETERENTITY"},
        {"parameter entity of an unknown sub-tag", inner(out_of_range), std::nullopt, 0},
    };
}

Document document_with_print_config_class(DwgVersion v) {
    Document d = document_for(v);
    ClassRecord c = new_class_record("LAYOUTPRINTCONFIG", "CAcLayoutPrintConfig");
    c.is_entity = true;
    c.item_class_id = 498;
    add_or_update_class(d.classes, c);
    return d;
}

ExtendedEntity extended(ExtendedEntityData data, Handle h, Handle owner) {
    ExtendedEntity e;
    e.common.handle = h;
    e.common.owner_handle = owner;
    e.common.layer = "0";
    e.data = std::move(data);
    return e;
}

std::string fixtures() { return TESSARK_FIXTURES_DIR; }

}  // namespace

TEST(NamedEntityWriting, EveryInnerKindUnderItsTypeCodeWithItsBody) {
    for (const DwgVersion v : kTargets) {
        for (const NamedCase& k : named_cases()) {
            SCOPED_TRACE(std::string(k.name) + " " + std::string(display_dwg_version(v)));
            Document d = document_with_print_config_class(v);
            ObjectWriter w = writer_for(d);
            const ExtendedEntity e = extended(k.data, 0x200, model_space(d));
            write_entity(w, EntityType(e));
            std::uint16_t expected = k.fixed_code;
            if (k.class_name) {
                const ClassRecord* c = find_class(d.classes, *k.class_name);
                ASSERT_NE(c, nullptr) << *k.class_name;
                expected = static_cast<std::uint16_t>(c->class_number);
            }
            if (expected == 0) {
                EXPECT_TRUE(w.output.empty());
                EXPECT_TRUE(w.map_entries.empty());
                EXPECT_FALSE(entity_is_writable(w, EntityType(e)));
                continue;
            }
            ASSERT_EQ(w.map_entries.size(), 1u);
            EXPECT_EQ(w.map_entries[0].handle, 0x200u);
            open_body(w, w.map_entries[0].offset, [&](std::uint16_t type, RecordReadCodec& c) {
                EXPECT_EQ(type, expected);
                if (std::holds_alternative<ProxyEntity>(k.data.value)) return;  // read back by the dispatch below
                ExtendedEntityData back = read_inner(c, k.data);
                ExtendedEntityData want = k.data;
                // The 2000 and later records carry the point cloud's AC1027 part only from AC1027.
                if (auto* p = std::get_if<PointCloud>(&want.value); p && v < DwgVersion::AC1027) {
                    const PointCloud defaults;
                    p->definition_handle = defaults.definition_handle;
                    p->reactor_handle = defaults.reactor_handle;
                    p->show_intensity = defaults.show_intensity;
                    p->intensity_scheme = defaults.intensity_scheme;
                    p->intensity_values = defaults.intensity_values;
                    p->clipping = defaults.clipping;
                    p->clip_boundaries.clear();
                }
                if (auto* o = std::get_if<OleFrame>(&want.value)) o->ole_data = read_compound_file(write_compound_file(o->ole_data));
                EXPECT_EQ(back, want);
                EXPECT_FALSE(c.count_was_bounded());
            });
        }
    }
}

TEST(NamedEntityWriting, ProxyEntityReadsBackThroughTheDispatch) {
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        Document d = document_for(v);
        ExtendedEntityData data;
        data.value = proxy_entity();
        const EntityType back = round_trip(d, EntityType(extended(data, 0x200, model_space(d))));
        const ExtendedEntity* x = back.get_if<ExtendedEntity>();
        ASSERT_NE(x, nullptr);
        const ProxyEntity* p = std::get_if<ProxyEntity>(&x->data.value);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->proxy_class_id, 499u);
        EXPECT_EQ(p->drawing_format, 27u);
        EXPECT_EQ(p->maintenance_version, 3u);
        EXPECT_EQ(p->proxy_text, v >= DwgVersion::AC1018 ? "ACME_THING" : "");
    }
}

TEST(NamedEntityWriting, KindWithoutItsClassIsNotWrittenAndCounted) {
    Document d = document_for(DwgVersion::AC1024);  // no LAYOUTPRINTCONFIG class
    ObjectWriter w = writer_for(d);
    LayoutPrintConfig print;
    ExtendedEntityData data;
    data.value = print;
    write_entity(w, EntityType(extended(data, 0x200, model_space(d))));
    EXPECT_TRUE(w.output.empty());
    EXPECT_EQ(w.not_written.at("EXTENDED_ENTITY"), 1u);
}

// A layout print configuration kept as its AC1027 record: copied unchanged
// into AC1027, written field by field under its class number elsewhere.
TEST(NamedEntityWriting, KeptRecordIsCopiedIntoItsOwnVersionAndWrittenForOthers) {
    // The record a writer of AC1027 makes of it is the source record.
    Document source = document_with_print_config_class(DwgVersion::AC1027);
    LayoutPrintConfig print;
    print.value_1 = 4;
    print.value_2 = 7;
    ExtendedEntityData data;
    data.value = print;
    ObjectWriter sw = writer_for(source);
    write_entity(sw, EntityType(extended(data, 0x200, model_space(source))));
    ASSERT_EQ(sw.map_entries.size(), 1u);
    ObjectSectionContext s;
    s.data = share_bytes(sw.output);
    s.version = DwgVersion::AC1027;
    s.family = stream_format_family(DwgVersion::AC1027);
    auto frame = read_object_record(s, 0);
    ASSERT_TRUE(frame);
    print.record_bytes = frame->reader.copy_record_bytes();
    print.handle_stream_bits = frame->reader.handle_stream_bits;
    print.source_version = static_cast<std::uint8_t>(DwgVersion::AC1027);
    // A marker in the kept values that only the field writer would show.
    print.value_1 = 99;
    data.value = print;

    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        Document d = document_with_print_config_class(v);
        ObjectWriter w = writer_for(d);
        write_entity(w, EntityType(extended(data, 0x200, model_space(d))));
        ASSERT_EQ(w.map_entries.size(), 1u);
        if (v == DwgVersion::AC1027) {
            EXPECT_EQ(w.output, sw.output);  // the same bytes: prefix, record, CRC
            continue;
        }
        open_body(w, 0, [&](std::uint16_t type, RecordReadCodec& c) {
            EXPECT_EQ(type, static_cast<std::uint16_t>(find_class(d.classes, "LAYOUTPRINTCONFIG")->class_number));
            LayoutPrintConfig back;
            layout_print_config_fields(c, back);
            EXPECT_EQ(back.value_1, 99);
            EXPECT_EQ(back.value_2, 7);
        });
    }
}

// A small compound file: an "\x01Ole" stream, a contents stream above the
// mini-stream limit and a small stream in a storage.
CompoundFile small_compound_file() {
    auto stream = [](std::string name, std::size_t n, std::uint8_t seed) {
        std::vector<std::uint8_t> b(n);
        for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 31 + seed);
        StreamNode s;
        s.name = std::move(name);
        s.content = RawStream{chunk_stream_data(b)};
        s.creation_time = 0x01D0'0000'0000'0001ull;
        return DirectoryNode{std::move(s)};
    };
    StorageNode inner;
    inner.name = "Storage";
    inner.children.push_back(stream("small", 100, 3));
    CompoundFile f;
    StorageNode root;
    root.name = "Root Entry";
    root.children = {stream("\x01Ole", 20, 1), stream("CONTENTS", 6000, 2), DirectoryNode{inner}};
    f.parsed = CompoundParsed{std::move(root), 0, 0x3E, 3};
    return f;
}

// The OLEFRAME record after the common data: flags, mode, the data count
// and the data bytes (at most `most` of them taken).
struct OleFrameBody {
    std::int16_t flags = 0;
    std::int16_t mode = 0;
    std::int32_t count = 0;
    std::vector<std::uint8_t> bytes;
};

OleFrameBody ole_frame_body(const ObjectWriter& w, std::size_t most) {
    OleFrameBody b;
    open_body(w, w.map_entries.at(0).offset, [&](std::uint16_t type, RecordReadCodec& c) {
        EXPECT_EQ(type, 43);
        c.bs(b.flags);
        c.bs(b.mode);
        c.bl(b.count);
        c.bytes(b.bytes, std::min<std::size_t>(most, static_cast<std::size_t>(std::max(0, b.count))));
    });
    return b;
}

TEST(OleFrameRecord, RoundTripInEveryTarget) {
    // As a reader gives it back (the compound-file reader decides how the
    // streams are held).
    const CompoundFile file = read_compound_file(write_compound_file(small_compound_file()));
    ASSERT_TRUE(file.parsed);
    const std::vector<std::uint8_t> expected = write_compound_file(file);
    ASSERT_LT(expected.size(), kMaxOleFrameBytes);
    ASSERT_EQ(read_compound_file(expected), file);
    for (const DwgVersion v : kTargets) {
        for (const std::int16_t mode : {0, 1, 2}) {
            SCOPED_TRACE(std::string(display_dwg_version(v)) + " mode " + std::to_string(mode));
            Document d = document_for(v);
            OleFrame frame;
            frame.flags = 3;
            frame.second_value = mode;
            frame.ole_data = file;
            ExtendedEntityData data;
            data.value = frame;
            const ExtendedEntity written = extended(data, 0x200, model_space(d));

            ObjectWriter w = writer_for(d);
            write_entity(w, EntityType(written));
            const OleFrameBody body = ole_frame_body(w, expected.size());
            EXPECT_EQ(body.flags, 3);
            EXPECT_EQ(body.mode, mode);
            EXPECT_EQ(body.count, static_cast<std::int32_t>(expected.size()));
            EXPECT_EQ(body.bytes, expected);

            const EntityType back = round_trip(d, EntityType(written));
            const ExtendedEntity* x = back.get_if<ExtendedEntity>();
            ASSERT_NE(x, nullptr);
            EXPECT_EQ(x->data, written.data);
            EXPECT_EQ(x->common.handle, 0x200u);
            EXPECT_EQ(x->common.owner_handle, model_space(d));
        }
    }
}

// The compound file of the fixture's OLE2FRAME is larger than an OLEFRAME
// reader takes: all of it is written, with its count, and a reader keeps
// the first 100,000 bytes.
TEST(OleFrameRecord, LargeDataIsWrittenWholeAndReadUpToTheLimit) {
    const std::string path = fixtures() + "/dwg/ac1015_ts1_allentities_acad2000.dwg";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    std::ifstream in(path, std::ios::binary);
    DwgReader reader;
    reader.file = &in;
    auto read = read_dwg(reader);
    ASSERT_TRUE(read);
    const Ole2Frame* source = nullptr;
    for (const auto& e : read->document.entities)
        if ((source = e->get_if<Ole2Frame>())) break;
    ASSERT_NE(source, nullptr);
    const std::vector<std::uint8_t> bytes = write_compound_file(source->compound_file);
    ASSERT_GT(bytes.size(), kMaxOleFrameBytes);

    Document d = document_for(DwgVersion::AC1018);
    OleFrame frame;
    frame.ole_data = source->compound_file;
    ExtendedEntityData data;
    data.value = frame;
    const ExtendedEntity written = extended(data, 0x200, model_space(d));
    ObjectWriter w = writer_for(d);
    write_entity(w, EntityType(written));
    const OleFrameBody body = ole_frame_body(w, bytes.size());
    EXPECT_EQ(body.count, static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(body.bytes, bytes);

    const EntityType back = round_trip(d, EntityType(written));
    const ExtendedEntity* x = back.get_if<ExtendedEntity>();
    ASSERT_NE(x, nullptr);
    const OleFrame* f = std::get_if<OleFrame>(&x->data.value);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ole_data, read_compound_file(std::span(bytes).first(kMaxOleFrameBytes)));
}
