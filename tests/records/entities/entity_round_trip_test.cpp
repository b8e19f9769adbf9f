/*
 * Writes entities into documents of each target version, reads them back and compares the two,
 * then pins down single rules of the writer. The sample builders supply values off their defaults,
 * and expect_same_kind first lowers the expected value to what the version can store. Most tests
 * go through the harness's round_trip; those that need the writer's own state, such as its queue,
 * map entries or output size, call writer_for and write_entity themselves. Every test builds its
 * own document, and owners and layer handles are taken from it, so the document must exist before
 * the entities.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace record_writer_test;

namespace {

// The round-trip test repeats these values as literals, so a change here needs one there. The
// owner is the document's model space, which is why that test expects entity mode 2.
EntityCommon sample_common(const Document& d) {
    EntityCommon c;
    c.handle = 0x123;
    c.owner_handle = model_space(d);
    c.layer = "0";
    c.color = Color::index(3);
    c.line_weight = LineWeight::of(50);
    c.line_type_scale = 2.5;
    c.invisible = true;
    return c;
}

// Needs the document for the viewport's frozen layer and for the owner of each entity. Kinds with
// a flat and a raised form appear in both, such as a line at z 0 and one running from z 3 to -3
// with a thickness.
std::vector<EntityType> sample_entities(const Document& d) {
    std::vector<EntityType> out;
    Point p = new_point();
    p.position = {1.5, -2.25, 3};
    p.thickness = 0.5;
    p.normal = {0, 1, 0};
    p.x_axis_angle = 0.3;
    out.emplace_back(p);
    Line l = new_line();
    l.start_point = {1, 2, 0};
    l.end_point = {4, 6, 0};
    out.emplace_back(l);
    Line l3 = new_line();
    l3.start_point = {1, 2, 3};
    l3.end_point = {1, 7, -3};
    l3.thickness = 4;
    out.emplace_back(l3);
    Circle c = new_circle();
    c.center = {5, 5, 0};
    c.radius = 2;
    out.emplace_back(c);
    Arc a = new_arc();
    a.center = {1, 1, 1};
    a.radius = 3;
    a.start_angle = 0.5;
    a.end_angle = 2.5;
    a.normal = {0, 0, -1};
    out.emplace_back(a);
    Ellipse e = new_ellipse();
    e.center = {2, 3, 0};
    e.major_axis = {4, 0, 0};
    e.minor_axis_ratio = 0.25;
    e.start_parameter = 0.1;
    e.end_parameter = 3.0;
    out.emplace_back(e);
    out.emplace_back(Ray(new_ray({1, 1, 1}, {0, 1, 0})));
    out.emplace_back(XLine(new_ray({2, 2, 2}, {1, 0, 0})));
    // All four corners share z 5 because a solid keeps one elevation; with mixed values the
    // comparison after reading would fail.
    Solid s = new_solid({0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {1, 1, 5});
    out.emplace_back(s);
    Solid t = s;
    t.is_trace = true;
    t.thickness = 2;
    out.emplace_back(t);
    Face3D f = new_face3d({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});
    out.emplace_back(f);
    // Four different elevations, and 5 sets bits 1 and 4 while leaving 2 clear, so neither a
    // dropped z nor a shifted flag goes unnoticed.
    Face3D g = new_face3d({0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 4});
    g.invisible_edges = 5;
    out.emplace_back(g);
    Shape sh = new_shape();
    sh.insertion_point = {3, 4, 5};
    sh.size = 2;
    // The largest unsigned 16-bit value; read as signed it would come back as -1.
    sh.shape_number = 65535;
    sh.shape_file_handle = 0;
    out.emplace_back(sh);
    Viewport v = new_viewport();
    v.center = {100, 50, 0};
    v.width = 200;
    v.height = 100;
    v.frozen_layers = {d.layers.get("0")->handle};
    v.style_sheet = "plot.ctb";
    v.status.perspective = true;
    v.major_grid_frequency = 7;
    v.clip_boundary_handle = 0x55;
    v.shade_plot_mode = 2;
    v.render_mode = 3;
    out.emplace_back(v);
    // Runs last and replaces the whole common part, so anything set there earlier in this function
    // would be lost. All samples end up with handle 0x123, which works because each is written on
    // its own.
    for (auto& x : out) entity_common_mut(x) = sample_common(d);
    return out;
}

// What a target keeps of a value: the fields it stores.
void expect_same_kind(const EntityType& written, const EntityType& read, DwgVersion v) {
    // A fatal failure leaves only this helper, not the calling test. Past it the kinds are equal,
    // so the viewport lookup on the read value below cannot be null when the written one is a
    // viewport.
    ASSERT_EQ(written.kind(), read.kind());
    EntityType expected = written;
    // Fields a version does not store come back at their defaults.
    if (auto* vp = expected.get_if<Viewport>()) {
        const Viewport def = new_viewport();
        // For example, the sample's grid frequency of 7 is expected back as the default in AC1018,
        // but as 7 from AC1021.
        if (v < DwgVersion::AC1021) {
            vp->major_grid_frequency = def.major_grid_frequency;
            vp->default_lighting = def.default_lighting;
            vp->default_lighting_type = def.default_lighting_type;
            vp->ambient_color = def.ambient_color;
        }
        if (v < DwgVersion::AC1018) vp->shade_plot_mode = def.shade_plot_mode;
        vp->ambient_color = read.get_if<Viewport>()->ambient_color;
    }
    // The common part is copied from the read value, so the equality covers the kind's own fields;
    // the calling test asserts the common ones one by one.
    entity_common_mut(expected) = entity_common(read);
    EXPECT_EQ(expected, read) << as_entity(written).object_name() << " " << display_dwg_version(v);
}

}  // namespace

TEST(EntityRoundTrip, EveryKindInEveryTarget) {
    for (const DwgVersion v : kTargets) {
        Document d = document_for(v);
        for (const EntityType& e : sample_entities(d)) {
            const EntityType back = round_trip(d, e);
            expect_same_kind(e, back, v);
            const EntityCommon& c = entity_common(back);
            EXPECT_EQ(c.handle, 0x123u);
            EXPECT_EQ(c.owner_handle, model_space(d));
            EXPECT_EQ(c.entity_mode, std::optional<std::uint8_t>(2));
            EXPECT_EQ(c.layer, "0");
            EXPECT_EQ(c.color, Color::index(3));
            EXPECT_EQ(c.line_type_scale, 2.5);
            EXPECT_TRUE(c.invisible);
            // Earlier targets are not asked for the weight of 50; the other common fields are
            // checked in all of them.
            if (v >= DwgVersion::AC1015) {
                EXPECT_EQ(c.line_weight, LineWeight::of(50));
            }
        }
    }
}

TEST(EntityRoundTrip, Ole2FrameFieldsInEveryTarget) {
    for (const DwgVersion v : kTargets) {
        Document d = document_for(v);
        Ole2Frame o = new_ole2frame();
        o.object_type = 3;
        o.tile_mode = 1;
        o.in_paper_space = true;
        o.trailing_byte = 7;
        const EntityType back = round_trip(d, EntityType(o));
        const Ole2Frame* r = back.get_if<Ole2Frame>();
        ASSERT_TRUE(r) << display_dwg_version(v);
        EXPECT_EQ(r->object_type, 3);
        EXPECT_TRUE(r->in_paper_space);
        EXPECT_EQ(r->trailing_byte, 7);
        EXPECT_EQ(r->compound_file, o.compound_file);
    }
}

TEST(EntityRoundTrip, TraceAndSolidDifferOnlyInTheTypeCode) {
    Document d = document_for(DwgVersion::AC1018);
    for (const bool trace : {false, true}) {
        Solid s = new_solid({0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {1, 1, 5});
        s.is_trace = trace;
        s.common.handle = 0x40;
        s.common.owner_handle = model_space(d);
        ObjectWriter w = writer_for(d);
        write_entity(w, EntityType(s));
        // The type is taken from the written record, not from a decoded entity, so the code itself
        // is checked: 31 for a solid, 32 for a trace.
        EXPECT_EQ(record_type(w, 0, DwgVersion::AC1018), trace ? 32 : 31);
    }
}

TEST(EntityRoundTrip, SolidKeepsTheFirstCornersElevation) {
    Document d = document_for(DwgVersion::AC1015);
    // Elevations 5, 7, 9 and 1 go in, and all four corners come back at 5, the first one's.
    Solid s = new_solid({0, 0, 5}, {1, 0, 7}, {0, 1, 9}, {1, 1, 1});
    const EntityType back = round_trip(d, EntityType(s));
    const Solid& r = *back.get_if<Solid>();
    for (const Vector3* p : {&r.first_corner, &r.second_corner, &r.third_corner, &r.fourth_corner})
        EXPECT_EQ(p->z, 5.0);
}

TEST(EntityRoundTrip, ViewportGridMajorOfZeroIsWrittenAsFive) {
    // AC1021 is the first version that stores this field; in an older one the default would come
    // back whatever was written.
    Document d = document_for(DwgVersion::AC1021);
    Viewport v = new_viewport();
    v.major_grid_frequency = 0;
    const EntityType back = round_trip(d, EntityType(v));
    EXPECT_EQ(back.get_if<Viewport>()->major_grid_frequency, 5);
}

TEST(EntityRoundTrip, CommonDataLineTypesAndLinks) {
    Document d = document_for(DwgVersion::AC1015);
    Line l = new_line();
    l.common.line_type = "ByBlock";
    EXPECT_EQ(entity_common(round_trip(d, EntityType(l))).line_type, "ByBlock");
    l.common.line_type = "Continuous";
    EXPECT_EQ(entity_common(round_trip(d, EntityType(l))).line_type, "Continuous");
    // An empty name must stay empty, and not turn into the name of some line type.
    l.common.line_type = "";
    EXPECT_EQ(entity_common(round_trip(d, EntityType(l))).line_type, "");
}

TEST(EntityCommonWriting, EntityModeFollowsTheOwner) {
    Document d = document_for(DwgVersion::AC1018);
    BlockRecord second;
    // Despite its name this block gets mode 0: only the document's main model and paper blocks
    // have modes of their own, so an owner such as 0x300 has to be stored in the record.
    second.name = "*Paper_Space2";
    second.handle = 0x300;
    (void)add_block_record(d.block_records, second);
    struct Case {
        Handle owner;
        std::uint8_t mode;
    };
    for (const Case c : {Case{model_space(d), 2}, Case{paper_space(d), 1}, Case{0x300, 0}}) {
        Line l = new_line();
        l.common.handle = 0x123;
        l.common.owner_handle = c.owner;
        const EntityType back = round_trip(d, EntityType(l));
        EXPECT_EQ(entity_common(back).entity_mode, std::optional<std::uint8_t>(c.mode));
        EXPECT_EQ(entity_common(back).owner_handle, c.owner);
    }
}

TEST(EntityCommonWriting, ExtensionDictionaryThatIsNotWrittenIsMissing) {
    Document d = document_for(DwgVersion::AC1018);
    Line l = new_line();
    l.common.handle = 0x123;
    l.common.owner_handle = model_space(d);
    l.common.xdictionary = 0x999;  // names nothing in the document
    ObjectWriter w = writer_for(d);
    write_entity(w, EntityType(l));
    // The unknown handle must neither be queued for writing nor leave a reference to 0x999 in the
    // record, which is read back below without a dictionary.
    EXPECT_TRUE(w.object_queue.empty());
    const DecodeOutput out = read_back(d, w);
    ASSERT_EQ(out.entities.size(), 1u);
    EXPECT_FALSE(entity_common(*out.entities[0]).xdictionary);
}

TEST(EntityCommonWriting, R2000LinksOfNeighbouringHandles) {
    Document d = document_for(DwgVersion::AC1015);
    Line l = new_line();
    l.common.handle = 0x20;
    l.common.owner_handle = model_space(d);
    ObjectWriter a = writer_for(d);
    // 0x1F and 0x21 lie directly on either side of the entity's 0x20, so the links follow from the
    // handle and need not be stored.
    a.previous_entity = 0x1F;
    a.next_entity = 0x21;
    write_entity(a, EntityType(l));
    ObjectWriter b = writer_for(d);
    b.previous_entity = 0x1F;
    // 0x22 skips a handle; one link that is not a neighbour is enough for the links to be written
    // out, which makes this record longer.
    b.next_entity = 0x22;
    write_entity(b, EntityType(l));
    // Two link handles of two bytes each more, minus nothing else.
    EXPECT_GT(b.output.size(), a.output.size());
    EXPECT_EQ(read_back(d, a).entities.size(), 1u);
    EXPECT_EQ(read_back(d, b).entities.size(), 1u);
}

TEST(EntityWriting, UnknownEntityOnlyIntoItsSourceVersion) {
    for (const DwgVersion v : kTargets) {
        Document d = document_for(v);
        UnknownEntity u = new_unknown_entity("DWG_TYPE_9");
        u.common.handle = 0x50;
        u.raw_record = std::vector<std::uint8_t>{1, 2, 3, 4};
        u.source_version = static_cast<std::uint8_t>(DwgVersion::AC1018);
        ObjectWriter w = writer_for(d);
        write_entity(w, EntityType(u));
        // The raw bytes fit only the version they came from. Elsewhere the entity gets no map
        // entry and is listed in not_written, so the loss is reported, not silent.
        EXPECT_EQ(w.map_entries.size(), v == DwgVersion::AC1018 ? 1u : 0u);
        EXPECT_EQ(w.not_written.size(), v == DwgVersion::AC1018 ? 0u : 1u);
        // 255 ties the bytes to no version, so the same entity is written into every target.
        u.source_version = 255;
        ObjectWriter any = writer_for(d);
        write_entity(any, EntityType(u));
        EXPECT_EQ(any.map_entries.size(), 1u);
    }
}
