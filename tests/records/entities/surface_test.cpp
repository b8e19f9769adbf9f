/*
 * Tests how surface entities, kinds 0 to 6, are written to and read from each DWG version, whose
 * records keep different fields in different orders. The first tests run the field description
 * directly on bit streams: surface_of_kind fills a surface, read_back sends it through a write and
 * a read, and kept_by predicts what must survive. Others pin exact bits or the order of codec
 * steps, and one replays the surfaces of the fixture drawings. The last group goes through the
 * object writer and the full decode, with class records, a SAT body and curves named by handle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/dwg/records/entities/surfaces.hpp"
#include "records/support/record_harness.hpp"

namespace tessark {
namespace {

// The line runs from (x, 0, 0) to (x, 1, 0), so x alone tells one curve from another. Callers give
// each curve slot of a surface its own x, and two slots read in the wrong order then fail the
// comparison.
EmbeddedCurve line_curve(double x) {
    Line l;
    l.start_point = {x, 0, 0};
    l.end_point = {x, 1, 0};
    return EmbeddedCurve{l, {}};
}

// Counts up from base over the 16 cells, so a cell read out of place shows. matrix(10) holds 10 to
// 25 and matrix(20) holds 20 to 35: the ranges overlap, but the two differ in each cell, so
// exchanged matrices show as well.
Matrix4 matrix(double base) {
    Matrix4 m;
    for (std::size_t i = 0; i < 16; ++i) m.m[i] = base + static_cast<double>(i);
    return m;
}

SweepOptions sweep_options() {
    SweepOptions o;
    o.draft_angle = 0.1;
    o.twist_angle = 0.2;
    o.scale_factor = 2;
    o.sweep_alignment = 2;
    o.alignment_option_2 = 5;
    o.bank = true;
    o.path_transform_computed = true;
    o.reference_vector = {1, 0, 0};
    o.sweep_entity_transform = matrix(10);
    o.path_entity_transform = matrix(20);
    return o;
}

// A surface of each kind, every field of its kind off its default.
Surface surface_of_kind(std::uint8_t kind) {
    // new_surface has to set up the data alternative that belongs to the kind, because each
    // std::get below throws std::bad_variant_access when the variant holds another one.
    Surface s = new_surface(kind);
    // A fresh surface has version 1 and 4 isolines in each direction, as the known bits of the
    // lofted test show. The values 3, 6 and 9 differ from those and from each other, so a skipped
    // field or swapped counts cannot pass.
    s.class_version = 3;
    s.u_isolines = 6;
    s.v_isolines = 9;
    switch (kind) {
        case 2: {
            auto& d = std::get<ExtrudedSurfaceData>(s.surface_data);
            d.sweep_options = sweep_options();
            d.sweep_vector = {0, 0, 5};
            d.extruded_entity_matrix = matrix(30);
            d.profile_entity = line_curve(1);
            break;
        }
        case 3: {
            auto& d = std::get<LoftedSurfaceData>(s.surface_data);
            d.loft_matrix = matrix(40);
            d.plane_normal_lofting = 2;
            d.start_draft_angle = 0.5;
            d.end_draft_magnitude = 3;
            d.no_twist = true;
            d.virtual_guide = true;
            d.cross_sections = {line_curve(1), line_curve(2)};
            d.guides = {line_curve(3)};
            d.path_entity = line_curve(4);
            // Both forms of the curves are filled, embedded above and by handle here, although a
            // target stores just one of them. kept_by removes the half that the version drops, so
            // the comparison also shows that the other half is not written.
            d.cross_section_handles = {0x201, 0x202};
            d.guide_handles = {0x203};
            d.path_handle = 0x204;
            break;
        }
        case 4: {
            auto& d = std::get<RevolvedSurfaceData>(s.surface_data);
            d.axis_point = {1, 2, 3};
            d.axis_vector = {0, 1, 0};
            d.revolve_angle = 3;
            d.start_angle = 0.5;
            d.revolved_entity_matrix = matrix(50);
            d.draft_angle = 0.25;
            d.twist_angle = 0.75;
            d.is_solid = true;
            d.revolve_value_1 = 7;
            d.revolve_value_2 = -8;
            d.profile_entity = line_curve(5);
            break;
        }
        case 5: {
            auto& d = std::get<SweptSurfaceData>(s.surface_data);
            d.sweep_entity = line_curve(6);
            d.path_entity = line_curve(7);
            d.sweep_options = sweep_options();
            d.sweep_entity_matrix = matrix(60);
            d.path_entity_matrix = matrix(70);
            d.swept_value = 11;
            break;
        }
        case 6: {
            auto& d = std::get<NurbsSurfaceData>(s.surface_data);
            d.nurbs_points = {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}, Vector3{1, 1, 1}};
            d.nurbs_value = 4;
            d.nurbs_flag = true;
            break;
        }
        // Kinds 0 and 1 get no data of their own here; only the version and the isoline counts set
        // above are off their defaults.
        default: break;
    }
    return s;
}

// What a target keeps of a surface: the curves of a lofted surface embedded
// before AC1021 and named from it; the revolved profile only before AC1021,
// its two stored values only from it; the swept transforms only before
// AC1021, its stored value only from it; the NURBS fields from AC1027; the
// surface version of kinds 3 to 5 from AC1021.
Surface kept_by(DwgVersion v, Surface s) {
    const bool r2007 = v >= DwgVersion::AC1021;
    // The expected version falls back to 1, the value a fresh surface already has, when the record
    // stores none. With the 3 set by surface_of_kind, kind 4 is expected back with 1 at AC1018 and
    // with 3 at AC1024, while kind 2 is expected with 1 in every version.
    if (!r2007 || s.surface_kind < 3 || s.surface_kind > 5) s.class_version = 1;
    if (auto* d = std::get_if<LoftedSurfaceData>(&s.surface_data)) {
        if (r2007) {
            d->cross_sections.clear();
            d->guides.clear();
            d->path_entity.reset();
        } else {
            d->cross_section_handles.clear();
            d->guide_handles.clear();
            d->path_handle.reset();
        }
    }
    if (auto* d = std::get_if<RevolvedSurfaceData>(&s.surface_data)) {
        if (r2007) d->profile_entity.reset();
        else d->revolve_value_1 = d->revolve_value_2 = 0;
    }
    if (auto* d = std::get_if<SweptSurfaceData>(&s.surface_data)) {
        // The reader fills a fresh surface, so transforms that are not stored are expected as
        // identity matrices, not as zeros.
        if (r2007) d->sweep_entity_matrix = d->path_entity_matrix = Matrix4::identity();
        else d->swept_value = 0;
    }
    // Clears the contents but leaves the variant on its NURBS alternative; a surface read back
    // holds that same alternative with default values, and the two compare equal.
    if (auto* d = std::get_if<NurbsSurfaceData>(&s.surface_data); d && v < DwgVersion::AC1027) *d = {};
    return s;
}

// Writes the detail fields alone, with no record or document around them, and reads them into a
// new surface. The kind has to be handed over through new_surface, since the fields do not tell
// it: a plane surface stores just its two isoline counts.
Surface read_back(DwgVersion v, const Surface& s) {
    const RecordContext ctx = test::context_for(v);
    const test::WrittenBody body = test::write_streams(ctx, [&](RecordWriteCodec& c) { surface_detail_fields(c, s); });
    ObjectReader r = test::reader_over(body, ctx);
    RecordReadCodec c(r, ctx);
    Surface out = new_surface(s.surface_kind);
    surface_detail_fields(c, out);
    EXPECT_FALSE(c.count_was_bounded());
    // The reader must stop exactly where the writer did, leaving only the bits that fill the last
    // byte. A body of 13 bits leaves 3; one of 16 leaves 0, where the outer % 8 turns the 8 into
    // 0. Any other remainder means that the two directions disagree on a field, even if the values
    // happen to match.
    EXPECT_EQ(r.main.remaining_bits(), 0u + (8 - body.data_bits % 8) % 8) << "bits left after the fields";
    return out;
}

TEST(SurfaceFields, EveryKindComesBackWithWhatEachVersionKeeps) {
    for (std::uint8_t kind = 0; kind < 7; ++kind) {
        const Surface s = surface_of_kind(kind);
        for (DwgVersion v : test::kAllVersions) {
            SCOPED_TRACE(std::string(display_dwg_version(v)) + " " + std::string(surface_kind_name(kind)));
            EXPECT_EQ(read_back(v, s), kept_by(v, s));
        }
    }
}

// A lofted surface of AC1018 embeds its curves after the matrix, counts,
// path bit, reals, flags and lofting type; one of AC1024 leads with its
// version, then lofting type, reals, flags, counts and names its curves by
// handle.
TEST(SurfaceFields, LoftedSurfaceEmbedsBeforeAC1021AndNamesFromIt) {
    Surface s = new_surface(3);
    auto& d = std::get<LoftedSurfaceData>(s.surface_data);
    d.loft_matrix = Matrix4{};
    d.cross_sections = {line_curve(0)};
    // The surface holds an embedded curve and handles together, and no document is there to turn
    // one into the other, so each target must pick its own form and leave the rest unwritten.
    d.cross_section_handles = {0x2A};
    d.path_handle = 0x2B;
    d.plane_normal_lofting = 1;
    test::KnownBits identity;
    for (double x : Matrix4{}.m) identity.bd(x);
    // Start point, end point, then two set bits. BD packs a 0 or a 1 into 2 bits, so the six
    // coordinates take 12 bits and the whole curve 14. The old form below adds two zero bits to
    // reach the 16 that it announces ahead of the curve.
    const test::KnownBits line = test::KnownBits().bd(0).bd(0).bd(0).bd(0).bd(1).bd(0).bits("11");
    // The path bit is 0 although path_handle is set: before AC1021 only an embedded path counts,
    // and this surface has none.
    const test::KnownBits old_form = test::KnownBits()
                                         .bs(4)
                                         .bs(4)
                                         .bits(identity.text())
                                         .bs(1)
                                         .bs(0)
                                         .bits("0")
                                         .bd(0).bd(0).bd(0).bd(0)
                                         .bits("00000000")
                                         .bl(1)
                                         .bl(19)
                                         .bl(16)
                                         .bits(line.text())
                                         .bits(std::string(16 - line.text().size(), '0'));
    // The empty last argument demands that nothing goes to the handle stream, so neither 0x2A nor
    // 0x2B may leak into an AC1018 record.
    test::expect_stream_bits(
        test::write_streams(DwgVersion::AC1018, [&](RecordWriteCodec& c) { surface_detail_fields(c, s); }), old_form,
        {});
    const test::KnownBits new_form = test::KnownBits()
                                         .bs(1)
                                         .bs(4)
                                         .bs(4)
                                         .bits(identity.text())
                                         .bl(1)
                                         .bd(0).bd(0).bd(0).bd(0)
                                         .bits("00000000")
                                         .bs(1)
                                         .bs(0);
    // The handles travel in their own stream in the order cross sections, guides, path. There is
    // no path bit in the main stream from AC1021: the path handle is written regardless, and null
    // stands for no path.
    test::expect_stream_bits(
        test::write_streams(DwgVersion::AC1024, [&](RecordWriteCodec& c) { surface_detail_fields(c, s); }), new_form,
        test::KnownBits().h(5, 0x2A).h(5, 0x2B));
}

// A lofted surface of AC1021 whose path handle is 0 has none; null handles
// in its lists are dropped.
TEST(SurfaceFields, NullCurveHandlesAreDropped) {
    Surface s = new_surface(3);
    const test::KnownBits main = [] {
        test::KnownBits b = test::KnownBits().bs(1).bs(4).bs(4);
        for (double x : Matrix4{}.m) b.bd(x);
        return b.bl(0).bd(0).bd(0).bd(0).bd(0).bits("00000000").bs(2).bs(1);
    }();
    // The main stream announces two cross sections and one guide, and the path handle follows
    // without a count. So 0 and 0x31 belong to the sections, 0x32 to the guide and the last 0 to
    // the path. A null must still use up its place in the count: if it did not, the sections would
    // also take 0x32 and the guide would get the path's 0.
    const test::KnownBits handles = test::KnownBits().h(5, 0).h(5, 0x31).h(5, 0x32).h(5, 0);
    const RecordContext ctx = test::context_for(DwgVersion::AC1021);
    ObjectReader r = test::reader_over(test::body_of(main, handles), ctx);
    RecordReadCodec c(r, ctx);
    surface_detail_fields(c, s);
    const auto& d = std::get<LoftedSurfaceData>(s.surface_data);
    EXPECT_EQ(d.cross_section_handles, (std::vector<Handle>{0x31}));
    EXPECT_EQ(d.guide_handles, (std::vector<Handle>{0x32}));
    EXPECT_FALSE(d.path_handle);
}

// The swept surface of AC1021 reads its two curves before its sweep
// options; one of AC1018 reads the options and transforms first. A plane
// surface and a NURBS surface before AC1027 read only the isoline counts.
TEST(SurfaceFields, FieldOrderByKindAndVersion) {
    struct Case {
        std::uint8_t kind;
        DwgVersion version;
        std::vector<std::string> ops;
    };
    // The steps of one set of sweep options: six reals, nine mixed steps, then 32 reals for its
    // two 4x4 transforms, 47 steps in all.
    std::vector<std::string> options;
    for (int i = 0; i < 6; ++i) options.push_back("bd");
    for (const char* op : {"b", "bs", "bs", "b", "b", "b", "bd3", "b", "b"}) options.push_back(op);
    for (int i = 0; i < 32; ++i) options.push_back("bd");
    // An embedded curve starts with two BL, the second being its length in bits. The curves of a
    // fresh surface add no further step.
    std::vector<std::string> curve = {"bl", "bl"};
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    std::vector<std::string> two_matrices(32, "bd");
    // The first BS of the AC1021 case is the surface version, which the AC1018 case lacks. The
    // separate pair of matrices appears in the AC1018 case alone, in line with what kept_by
    // expects.
    const Case cases[] = {
        {1, DwgVersion::AC1018, {"bs", "bs"}},
        {6, DwgVersion::AC1024, {"bs", "bs"}},
        {5, DwgVersion::AC1021, join({{"bs", "bs", "bs", "bl"}, curve, curve, options})},
        {5, DwgVersion::AC1018, join({{"bs", "bs"}, options, two_matrices, curve, curve})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(surface_kind_name(k.kind)) + " " + std::string(display_dwg_version(k.version)));
        Surface s = new_surface(k.kind);
        CodecTrace trace;
        // The slot is shared state that the codec reports its steps to, and it points at a local
        // of this loop. It has to be set before the write and cleared right after it; otherwise
        // later codec work would write through a dangling pointer.
        codec_trace_slot() = &trace;
        test::write_streams(k.version, [&](RecordWriteCodec& c) { surface_detail_fields(c, s); });
        codec_trace_slot() = nullptr;
        std::vector<std::string> ops;
        // Only the names of the steps are compared, not their values, which is why a surface with
        // default contents is enough.
        for (const CodecStep& st : trace.steps) ops.push_back(st.op);
        EXPECT_EQ(ops, k.ops);
    }
}

}  // namespace
}  // namespace tessark

#include "records/support/fixture_records.hpp"

namespace tessark {
namespace {

// Every surface record of the fixture drawings: its fields after the
// common data read through the description and written back for its own
// version give the bits they were read from.
TEST(SurfaceFields, EveryFixtureSurfaceGivesItsOwnBits) {
    std::size_t records = 0;
    test::for_each_fixture_entity({65525, 65526, 65527, 65528, 65529, 65530, 65531},
                                  [&](const test::ReadDrawing& d, Handle h, std::uint64_t offset, std::uint16_t code) {
                                      // Codes and kinds run in opposite directions: 65531 is kind
                                      // 0 and 65525 is kind 6. The kind must be known before the
                                      // read, because it selects the data alternative that the
                                      // fields go into.
                                      Surface s = new_surface(static_cast<std::uint8_t>(65531 - code));
                                      const test::BodyBits bits = test::body_bits(
                                          d.section, offset, code, s, [](auto& c, auto& x) { surface_fields(c, x); });
                                      ++records;
                                      EXPECT_TRUE(bits.same()) << d.file << " " << hex_form(h);
                                  });
    std::printf("surfaces: %zu fixture records\n", records);
}

}  // namespace
}  // namespace tessark

#include "../../builder/builder_support.hpp"
#include "entities/acis/parser.hpp"
#include "entities/acis/writer.hpp"

namespace tessark {
namespace {

// A SAT body of a fixture drawing's solid.
const std::string& fixture_sat_text() {
    // A static local, so the drawing is decoded once and the returned reference stays valid for
    // later calls. A failed read is noted with EXPECT, since ASSERT cannot be used in a function
    // that returns a value; the result is then an empty string, which the caller has to check.
    static const std::string text = [] {
        auto r = builder_test::read_bytes(builder_test::file_bytes(builder_test::dwg_fixture("ac1015_example.dwg")));
        EXPECT_TRUE(r.has_value());
        if (r)
            for (const SharedEntity& e : r->document.entities)
                if (const ModelerData* d = entity_modeler_data(*e); d && !d->sat_text.empty()) return d->sat_text;
        return std::string();
    }();
    return text;
}

// Gives the document one class record per surface kind, so that the writer finds a class number to
// write each kind under and the reader can lead that number back to a surface.
Document document_with_surface_classes(DwgVersion v) {
    Document d = test::document_for(v);
    for (std::uint8_t kind = 0; kind < 7; ++kind) {
        ClassRecord c = new_class_record(std::string(surface_kind_name(kind)), "AcDbSurface");
        c.is_entity = true;
        c.item_class_id = 498;
        add_or_update_class(d.classes, c);
    }
    return d;
}

// Decodes the whole output and looks the surface up by handle. The result is empty when no entity
// has the handle or when the one that has it was read as another type; the surface is returned as
// a copy because the decoded output ends with this call.
std::optional<Surface> surface_read_back(const Document& d, const ObjectWriter& w, Handle h) {
    const DecodeOutput out = test::read_as_drawing(d, w);
    for (const SharedEntity& e : out.entities)
        if (entity_common(*e).handle == h)
            if (const Surface* s = e->get_if<Surface>()) return *s;
    return std::nullopt;
}

// Each kind, with a real body and a wire, written by the object writer into
// every target under its own class and read back through the dispatch: the
// same surface as far as the target keeps its form; from AC1027 the body
// lies in the data store under the surface's handle.
TEST(SurfaceRecords, EveryKindThroughEveryTarget) {
    const std::string& sat = fixture_sat_text();
    ASSERT_FALSE(sat.empty());
    for (DwgVersion v : test::kTargets) {
        for (std::uint8_t kind = 0; kind < 7; ++kind) {
            SCOPED_TRACE(std::string(display_dwg_version(v)) + " " + std::string(surface_kind_name(kind)));
            Document d = document_with_surface_classes(v);
            Surface s = surface_of_kind(kind);
            s.common.handle = 0x100;
            s.common.owner_handle = test::model_space(d);
            s.modeler_data.sat_text = sat;
            ModelerWire wire;
            wire.points = {{0, 0, 0}, {1, 1, 0}};
            wire.wire_color = Color::by_block();
            s.wires = {wire};
            // With the handles gone, a lofted surface is expected back with its embedded curves
            // before AC1021 and with no curves at all from AC1021 on.
            if (auto* lofted = std::get_if<LoftedSurfaceData>(&s.surface_data)) {
                // Curves named by handle need entities of the output.
                lofted->cross_section_handles.clear();
                lofted->guide_handles.clear();
                lofted->path_handle.reset();
            }
            ObjectWriter w = test::writer_for(d);
            write_entity(w, EntityType(s));
            ASSERT_EQ(w.map_entries.size(), 1u);
            EXPECT_EQ(test::record_type(w, w.map_entries[0].offset, v), test::class_number(d, surface_kind_name(kind)));
            std::optional<Surface> back = surface_read_back(d, w, 0x100);
            ASSERT_TRUE(back);
            Surface want = kept_by(v, s);
            // From AC1027 the entity read back carries only the flag has_ds_data and an empty
            // text, and the one data store entry is tied to it by handle 0x100. Before that the
            // SAT text must come back unchanged.
            if (v >= DwgVersion::AC1027) {
                ASSERT_EQ(w.data_store_entries.size(), 1u);
                EXPECT_EQ(w.data_store_entries[0].handle, 0x100u);
                EXPECT_TRUE(back->common.has_ds_data);
                EXPECT_TRUE(back->modeler_data.sat_text.empty());
            } else {
                EXPECT_EQ(back->modeler_data.sat_text, sat);
            }
            EXPECT_EQ(back->surface_kind, kind);
            // No point is derived for a surface whose record stores none.
            EXPECT_EQ(back->point, Vector3{});
            // Compared field by field, since kept_by leaves the SAT text in want while the surface
            // read back from AC1027 on has none; whole surfaces would never be equal there.
            EXPECT_EQ(back->surface_data, want.surface_data);
            EXPECT_EQ(back->class_version, want.class_version);
            EXPECT_EQ(back->u_isolines, want.u_isolines);
            EXPECT_EQ(back->v_isolines, want.v_isolines);
            ASSERT_EQ(back->wires.size(), 1u);
            EXPECT_EQ(back->wires[0].points, wire.points);
        }
    }
}

// A lofted surface that names its curves, written before AC1021, embeds the
// curves those entities hold; one that embeds them, written from AC1021,
// names none (the curves are not made entities) and the writer notes it.
TEST(SurfaceRecords, LoftedCurvesEmbeddedDownAndNotedUp) {
    Document d = document_with_surface_classes(DwgVersion::AC1018);
    Line l;
    l.common.handle = 0x200;
    l.common.owner_handle = test::model_space(d);
    l.common.layer = "0";
    l.start_point = {0, 0, 0};
    l.end_point = {2, 0, 0};
    // The line and the circle must be in the document before the surface is written, because the
    // surface holds only their handles and the writer takes the geometry from the document.
    ASSERT_TRUE(add_entity(d, EntityType(l)));
    Circle ci;
    ci.common.handle = 0x201;
    ci.common.owner_handle = test::model_space(d);
    ci.radius = 3;
    ASSERT_TRUE(add_entity(d, EntityType(ci)));
    Surface s = new_surface(3);
    s.common.handle = 0x100;
    s.common.owner_handle = test::model_space(d);
    auto& lofted = std::get<LoftedSurfaceData>(s.surface_data);
    lofted.cross_section_handles = {0x200};
    lofted.guide_handles = {0x201};
    // The line serves as cross section and as path at once, so one entity must be embedded in two
    // places.
    lofted.path_handle = 0x200;

    ObjectWriter down = test::writer_for(d);
    write_entity(down, EntityType(s));
    std::optional<Surface> back = surface_read_back(d, down, 0x100);
    ASSERT_TRUE(back);
    const auto& embedded = std::get<LoftedSurfaceData>(back->surface_data);
    // An embedded curve carries geometry only. Handle, owner and layer of the document's entity
    // are therefore reset to defaults before the comparison.
    Line bare_line = l;
    bare_line.common = EntityCommon{};
    Circle bare_circle = ci;
    bare_circle.common = EntityCommon{};
    ASSERT_EQ(embedded.cross_sections.size(), 1u);
    EXPECT_EQ(embedded.cross_sections[0].curve, EmbeddedCurve::Value(bare_line));
    ASSERT_EQ(embedded.guides.size(), 1u);
    EXPECT_EQ(embedded.guides[0].curve, EmbeddedCurve::Value(bare_circle));
    ASSERT_TRUE(embedded.path_entity);
    EXPECT_EQ(embedded.path_entity->curve, EmbeddedCurve::Value(bare_line));
    EXPECT_TRUE(embedded.cross_section_handles.empty());

    Document up_doc = document_with_surface_classes(DwgVersion::AC1024);
    ObjectWriter up = test::writer_for(up_doc);
    // The surface read back above now holds embedded curves and no handles, and the new document
    // has neither the line nor the circle, so there is nothing that an AC1024 record could name.
    write_entity(up, EntityType(*back));
    std::optional<Surface> named = surface_read_back(up_doc, up, 0x100);
    ASSERT_TRUE(named);
    const auto& names = std::get<LoftedSurfaceData>(named->surface_data);
    EXPECT_TRUE(names.cross_section_handles.empty());
    EXPECT_TRUE(names.guide_handles.empty());
    EXPECT_FALSE(names.path_handle);
    EXPECT_TRUE(names.cross_sections.empty());
    // Three curves are left out, a section, a guide and the path, but the writer adds one note for
    // the surface, not one per curve.
    ASSERT_EQ(up.notes.size(), 1u);
    EXPECT_NE(up.notes[0].find("lofted surface"), std::string::npos);
}

}  // namespace
}  // namespace tessark
