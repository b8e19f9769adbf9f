/*
 * Checks boxes, transforms and defaults for meshes, viewports, solids, surfaces, lights, section
 * lines, drawing views and extended entities. The usual path is to fill a concrete struct, copy it
 * into an EntityType, change it through the Entity that as_entity returns, and read it back with
 * get_if. The Entity works on the EntityType it was made from, so changes show up there while the
 * original struct keeps its values for comparison. The kinds differ in which fields follow an
 * operation, and much of what is checked is what must stay unchanged. NaN coordinates and missing
 * points are covered as well, since they decide whether a box exists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "entities/acis/parser.hpp"
#include "entities/acis/queries.hpp"
#include "entities/acis/sab.hpp"
#include "entities/entity.hpp"
#include "entities/geometry_rules.hpp"

using namespace tessark;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares each axis on its own with an absolute tolerance; a NaN on either side fails.
void expect_near(const Vector3& a, const Vector3& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A new Matrix4 is the identity, so filling the last column is enough.
Matrix4 translation(double x, double y, double z) {
    Matrix4 m;
    m(0, 3) = x;
    m(1, 3) = y;
    m(2, 3) = z;
    return m;
}

// A small SAT body whose "body" record points at no transform yet.
const char* kSatBody =
    "700 0 1 0\n"
    "@8 acis_gen @24 Tue Jan 01 00:00:00 2019\n"
    "1.0 9.9999999999999995e-007 1e-010\n"
    "body $-1 -1 $-1 $-1 $-1 $-1 #\n";

ModelerWire wire_of(std::vector<Vector3> points) {
    ModelerWire w;
    w.points = std::move(points);
    return w;
}

}  // namespace

TEST(MeshTest, BoxFacesAndMirrors) {
    Mesh empty = new_mesh();
    // Faces without vertices refer to nothing, and the box must not try to follow their indices.
    empty.faces = {{0, 1, 2}};
    EXPECT_EQ(EntityType(empty).kind(), EntityKind::Mesh);
    EXPECT_EQ(as_entity(EntityType(empty)).bounding_box(), BoundingBox{});

    Mesh m = new_mesh();
    m.vertices = {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 1, 4}};
    // Face {7} points past the four vertices and the last face is empty, so reversing must work on
    // the index lists without looking up vertices.
    m.faces = {{0, 1, 2, 3}, {7}, {}};
    m.edges = {{std::nullopt, 0, 1}};

    struct Case {
        const char* name;
        void (*op)(Entity&);
        bool reversed;
        double z0;
    };
    // Whether faces are reversed depends on the operation called and not on the matrix. The mirror
    // calls reverse them, even with an identity matrix, while transform and scale_xyz leave the
    // order alone although they reflect Z.
    const Case cases[] = {
        {"mirror_z", [](Entity& e) { e.mirror_z(); }, true, -1},
        {"transform_reflect", [](Entity& e) { e.transform(diagonal_matrix(1, 1, -1)); }, false, -1},
        {"mirror_identity", [](Entity& e) { e.mirror(Matrix4{}); }, true, 1},
        {"scale_xyz_negative", [](Entity& e) { e.scale_xyz({1, 1, -1}); }, false, -1},
        {"mirror_plane", [](Entity& e) { e.mirror_plane({0, 0, 0}, {0, 0, 1}); }, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own copy of the mesh, because the operation changes it in
        // place.
        EntityType e = m;
        Entity ent = as_entity(e);
        c.op(ent);
        const Mesh& r = *e.get_if<Mesh>();
        EXPECT_DOUBLE_EQ(r.vertices[0].z, c.z0);
        EXPECT_EQ(r.faces[0], (c.reversed ? std::vector<std::int64_t>{3, 2, 1, 0} : std::vector<std::int64_t>{0, 1, 2, 3}));
        EXPECT_EQ(r.faces[1], std::vector<std::int64_t>{7});  // dangling index carried along
        EXPECT_EQ(r.edges, m.edges);
    }

    // A NaN coordinate loses against the other vertices; without them no box.
    Mesh n = new_mesh();
    n.vertices = {{kNaN, 0, 0}, {2, 1, 0}, {-1, 3, 0}};
    const BoundingBox b = as_entity(EntityType(n)).bounding_box();
    // Only the X of the first vertex is NaN, so X runs over the other two, from -1 to 2.
    EXPECT_EQ(b.min_x, -1);
    EXPECT_EQ(b.max_x, 2);
    n.vertices = {{kNaN, 0, 0}};
    EXPECT_TRUE(as_entity(EntityType(n)).bounding_box().is_empty());
}

TEST(ViewportTest, BoxTransformAndStatus) {
    Viewport v = new_viewport();
    v.center = {10, 20, 5};
    // The default sheet of 297 by 210 is centred on (10, 20): 10 - 148.5 = -138.5 and 20 + 105 =
    // 125. The box stays at Z 0 although the centre is at Z 5.
    EXPECT_EQ(as_entity(EntityType(v)).bounding_box(), (BoundingBox{-138.5, -85, 0, 158.5, 125, 0}));

    Viewport neg = new_viewport();
    neg.width = -2;
    neg.height = 4;
    const BoundingBox nb = as_entity(EntityType(neg)).bounding_box();
    EXPECT_EQ(nb.min_x, -1);  // a negative width spans the same rectangle
    EXPECT_EQ(nb.max_x, 1);

    struct Case {
        Vector3 f;
        double width, height;
    };
    // Both sides follow the X factor, which keeps the proportions: a factor of 2 in X doubles the
    // height too, while 3 in Y changes neither.
    for (const Case& c : {Case{{2, 1, 1}, 594, 420}, Case{{1, 3, 1}, 297, 210}}) {
        EntityType e = new_viewport();
        as_entity(e).scale_xyz(c.f);
        EXPECT_DOUBLE_EQ(e.get_if<Viewport>()->width, c.width);
        EXPECT_DOUBLE_EQ(e.get_if<Viewport>()->height, c.height);
    }

    // Rotation goes further than the centre: the UCS X axis turns along, while the width keeps its
    // length and the view direction lies on the rotation axis.
    EntityType r = v;
    as_entity(r).rotate({0, 0, 1}, std::numbers::pi / 2);
    const Viewport& rv = *r.get_if<Viewport>();
    expect_near(rv.center, {-20, 10, 5});
    expect_near(rv.ucs_x_axis, {0, 1, 0});
    EXPECT_NEAR(rv.width, 297, 1e-9);
    expect_near(rv.view_direction, {0, 0, 1});

    // Translation moves the sheet rectangle only.
    EntityType t = v;
    as_entity(t).translate({1, 1, 1});
    EXPECT_EQ(t.get_if<Viewport>()->center, (Vector3{11, 21, 6}));
    EXPECT_EQ(t.get_if<Viewport>()->view_target, Vector3{});

    // The word has three bits set. 0x8000 and 0x1 come back as flags, and 0x10000 is not kept, so
    // writing gives 0x8001.
    const ViewportStatus s = ViewportStatus::from_word(0x18001);
    EXPECT_TRUE(s.always_enabled);
    EXPECT_TRUE(s.perspective);
    EXPECT_FALSE(s.front_clip);
    EXPECT_EQ(s.to_word(), 0x8001u);
    EXPECT_EQ(ViewportStatus{}.to_word(), 0x8000u);
    // The low fifteen bits survive the round trip, and 0x8000 is not added when it was absent,
    // although a default status has it.
    EXPECT_EQ(ViewportStatus::from_word(0x7FFF).to_word(), 0x7FFFu);
}

TEST(Solid3DTest, BoxesOfTheThreeKinds) {
    Solid3DData base = new_solid3d();
    // The three kinds wrap the same data struct, so one base value can build each of them and only
    // the name differs.
    EXPECT_EQ(as_entity(EntityType(Solid3D{base})).object_name(), "3DSOLID");
    EXPECT_EQ(as_entity(EntityType(Region{base})).object_name(), "REGION");
    EXPECT_EQ(as_entity(EntityType(Body{base})).object_name(), "BODY");
    EXPECT_EQ(as_entity(EntityType(Solid3D{base})).bounding_box(), BoundingBox{});
    EXPECT_EQ(as_entity(EntityType(Region{base})).bounding_box(), BoundingBox{});

    base.wires.resize(2);  // wires without points: no box, for every kind
    EXPECT_TRUE(as_entity(EntityType(Solid3D{base})).bounding_box().is_empty());
    EXPECT_TRUE(as_entity(EntityType(Region{base})).bounding_box().is_empty());
    EXPECT_TRUE(as_entity(EntityType(Body{base})).bounding_box().is_empty());
    EXPECT_TRUE(as_entity(EntityType(new_surface(0))).bounding_box().is_empty());
    Surface sf = new_surface(2);
    sf.wires.resize(1);
    EXPECT_TRUE(as_entity(EntityType(sf)).bounding_box().is_empty());

    // NaN is skipped per axis, not per point. X comes from the second wire alone and is 3, while Y
    // and Z still use the first wire, giving -1..1 and 0..5.
    base.wires[0].points = {{kNaN, 1, 2}, {kNaN, -1, 5}};
    base.wires[1].points = {{3, 0, 0}};
    BoundingBox b = as_entity(EntityType(Solid3D{base})).bounding_box();
    EXPECT_EQ(b, (BoundingBox{3, -1, 0, 3, 1, 5}));
    // Y and Z still have numbers here, but one axis without a number is enough to make the whole
    // box empty.
    base.wires[1].points = {{kNaN, 0, 0}};
    b = as_entity(EntityType(Region{base})).bounding_box();
    EXPECT_TRUE(b.is_empty());  // no point has a number on X
}

TEST(Solid3DTest, TransformsMoveWireframeAndBody) {
    Solid3D s{new_solid3d()};
    s.point = {1, 2, 3};
    s.wires.push_back(wire_of({{1, 0, 0}}));
    ModelerSilhouette sil;
    sil.target = {1, 1, 1};
    // The length of 2 is deliberate test data: it shows which operations normalise a direction.
    // The zero vector beside it shows that none divides by a zero length.
    sil.view_direction = {0, 0, 2};
    sil.up_direction = {0, 0, 0};
    sil.wires.push_back(wire_of({{2, 0, 0}}));
    s.silhouettes.push_back(sil);
    // Text that is no SAT body makes the modeler data unparsable, so it can be compared unchanged
    // after the move.
    s.modeler_data.sat_text = "not a body";

    // Data that does not parse stays, while the rest moves.
    EntityType e = s;
    as_entity(e).translate({1, 0, 0});
    const Solid3D& t = *e.get_if<Solid3D>();
    EXPECT_EQ(t.modeler_data, s.modeler_data);
    EXPECT_EQ(t.point, (Vector3{2, 2, 3}));
    EXPECT_EQ(t.wires[0].points[0], (Vector3{2, 0, 0}));
    EXPECT_EQ(t.silhouettes[0].target, (Vector3{2, 1, 1}));
    EXPECT_EQ(t.silhouettes[0].wires[0].points[0], (Vector3{3, 0, 0}));
    EXPECT_EQ(t.silhouettes[0].view_direction, (Vector3{0, 0, 2}));  // translation leaves directions

    // Any transform normalises a non-zero direction; a zero one stays zero.
    EntityType id = s;
    // Even an identity matrix changes this entity: (0, 0, 2) becomes (0, 0, 1), so transform with
    // the identity is not a way to copy it exactly.
    as_entity(id).transform(Matrix4{});
    EXPECT_EQ(id.get_if<Solid3D>()->silhouettes[0].view_direction, (Vector3{0, 0, 1}));
    EXPECT_EQ(id.get_if<Solid3D>()->silhouettes[0].up_direction, Vector3{});

    EntityType mx = s;
    as_entity(mx).mirror_x();
    const Solid3D& m = *mx.get_if<Solid3D>();
    EXPECT_EQ(m.point.x, -1);
    EXPECT_EQ(m.wires[0].points[0].x, -1);
    EXPECT_EQ(m.silhouettes[0].target.x, -1);
    // Mirroring maps the wire points themselves and does not record a reflection on the wire.
    EXPECT_EQ(m.wires[0].has_reflection, false);

    // Only the body's text changes; the record data beside it stays.
    Region r{new_solid3d()};
    r.modeler_data.sat_text = kSatBody;
    // These fields sit beside the text and are given values of their own, so replacing the whole
    // modeler data would be noticed.
    r.modeler_data.materials.push_back({});
    r.modeler_data.isoline_count = 4;
    EntityType re = r;
    as_entity(re).translate({5, 0, 0});
    const ModelerData& md = re.get_if<Region>()->modeler_data;
    EXPECT_FALSE(md.is_binary);
    EXPECT_EQ(md.format_version, 1);
    EXPECT_EQ(md.materials.size(), 1u);
    EXPECT_EQ(md.isoline_count, 4u);
    // The source text has no transform record, so finding the word means that the translation was
    // written into the body as one.
    EXPECT_NE(md.sat_text.find("transform"), std::string::npos);
}

// A body held as SAB stays SAB: only its bytes are replaced.
TEST(Solid3DTest, TranslatedSabBodyStaysSab) {
    // Building the binary form from the parsed text gives valid SAB input without a byte table.
    // Both results are asserted, because they are dereferenced next.
    const auto model = parse_sat(kSatBody);
    ASSERT_TRUE(model);
    const auto sab = write_sab_model(*model);
    ASSERT_TRUE(sab);
    Body b{new_solid3d()};
    b.modeler_data.sab_data = *sab;
    b.modeler_data.is_binary = true;
    b.modeler_data.format_version = 2;
    b.modeler_data.materials.push_back({});
    b.modeler_data.nested_data.emplace();
    EntityType e = b;
    as_entity(e).translate({1, 2, 3});
    const ModelerData& md = e.get_if<Body>()->modeler_data;
    EXPECT_TRUE(md.is_binary);
    // Different bytes show that the body was rewritten, and the empty text shows that it did not
    // switch to SAT on the way.
    EXPECT_NE(md.sab_data, *sab);
    EXPECT_TRUE(md.sat_text.empty());
    EXPECT_EQ(md.format_version, 2);
    EXPECT_EQ(md.materials.size(), 1u);
    EXPECT_TRUE(md.nested_data.has_value());
    // Reading the transform back confirms that the new bytes still parse and hold exactly the
    // offset.
    EXPECT_EQ(find_acis_transform(md), (Vector3{1, 2, 3}));
}

TEST(SurfaceTest, KindsAndConstructionDataStay) {
    const Surface rev = new_surface(4);
    EXPECT_EQ(rev.surface_kind, 4);
    EXPECT_TRUE(std::holds_alternative<RevolvedSurfaceData>(rev.surface_data));
    EXPECT_EQ(rev.u_isolines, 4);
    EXPECT_EQ(rev.v_isolines, 4);
    EXPECT_EQ(rev.class_version, 1);
    EXPECT_TRUE(rev.modeler_data.sat_text.empty());
    EXPECT_EQ(as_entity(EntityType(rev)).object_name(), "SURFACE");
    // The kind number is also the index in the variant, so the order of the alternatives in
    // surface_data has to match the kinds 0 to 6.
    for (std::uint8_t k = 0; k < 7; ++k) EXPECT_EQ(new_surface(k).surface_data.index(), k);
    EXPECT_EQ(surface_kind_name(6), "NURBSURFACE");
    for (std::uint8_t k = 0; k < 7; ++k) EXPECT_EQ(surface_kind_from_name(surface_kind_name(k)), k);
    // An unknown name falls back to kind 0 instead of failing.
    EXPECT_EQ(surface_kind_from_name("BOXSURFACE"), 0);

    Surface ex = new_surface(2);
    auto& data = std::get<ExtrudedSurfaceData>(ex.surface_data);
    // The sweep vector and profile describe how the surface was built. They are geometry too, yet
    // neither the translation nor the rotation below may touch them.
    data.sweep_vector = {0, 0, 5};
    data.profile_entity = EmbeddedCurve{Line{}};
    ex.point = {1, 1, 1};
    ex.wires.push_back(wire_of({{0, 0, 0}}));
    EntityType e = ex;
    as_entity(e).translate({1, 0, 0});
    as_entity(e).rotate({0, 0, 1}, 1.0);
    const Surface& t = *e.get_if<Surface>();
    EXPECT_EQ(t.surface_data, ex.surface_data);
    // Proves that the operations took effect, so that the equality above is not the result of
    // nothing happening.
    EXPECT_NE(t.point, ex.point);
}

TEST(LightTest, PositionAndTarget) {
    Light l = new_light();
    EXPECT_EQ(l.light_type, 2);
    EXPECT_TRUE(l.is_on);
    EXPECT_EQ(l.light_color, Color::index(7));
    EXPECT_EQ(l.version, 1);
    EXPECT_FALSE(l.photometric_data.has_value());

    l.position = {1, 2, 3};
    l.target = {10, 0, 0};
    // The box is the position alone; the target at X 10 does not widen it.
    EXPECT_EQ(as_entity(EntityType(l)).bounding_box(), (BoundingBox{1, 2, 3, 1, 2, 3}));

    l.position = {1, 1, 1};
    l.target = {2, 2, 2};
    // Limits and angles are settings and not geometry, so the 7 stays 7 when the light is scaled
    // by 2.
    l.attenuation_end_limit = 7;
    l.hotspot_angle = 0.3;
    EntityType e = l;
    as_entity(e).scale(2);
    EXPECT_EQ(e.get_if<Light>()->position, (Vector3{2, 2, 2}));
    EXPECT_EQ(e.get_if<Light>()->target, (Vector3{4, 4, 4}));
    EXPECT_EQ(e.get_if<Light>()->attenuation_end_limit, 7);
    // This acts on the light already scaled, so X goes from 2 to -2 and from 4 to -4.
    as_entity(e).mirror_x();
    EXPECT_EQ(e.get_if<Light>()->position, (Vector3{-2, 2, 2}));
    EXPECT_EQ(e.get_if<Light>()->target, (Vector3{-4, 4, 4}));
    EXPECT_EQ(e.get_if<Light>()->hotspot_angle, 0.3);
}

TEST(SectionLineTest, BoxTranslateAndProjectiveTransform) {
    SectionLine s = new_section_line();
    EXPECT_EQ(as_entity(EntityType(s)).bounding_box(), BoundingBox::from_point({0, 0, 0}));
    // The end has the smaller X, so the box must sort each axis: X 2..5 and Y 1..3, at Z 0.
    s.start_point = {5, 1};
    s.end_point = {2, 3};
    EXPECT_EQ(as_entity(EntityType(s)).bounding_box(), (BoundingBox{2, 1, 0, 5, 3, 0}));

    // The segment point is 3D and the line ends are 2D, so the two are moved separately and both
    // are checked.
    s.segments.push_back({"A", {1, 0, 4}, 0, {1, 0, 0}, 0});
    EntityType e = s;
    as_entity(e).translate({1, 1, 1});
    EXPECT_EQ(e.get_if<SectionLine>()->segments[0].point, (Vector3{2, 1, 5}));
    EXPECT_EQ(e.get_if<SectionLine>()->segments[0].direction, (Vector3{1, 0, 0}));
    EXPECT_EQ(e.get_if<SectionLine>()->start_point, (Vector2{6, 2}));

    EntityType sc = s;
    as_entity(sc).scale(2);
    EXPECT_EQ(sc.get_if<SectionLine>()->segments[0].point, (Vector3{2, 0, 8}));
    // The direction is scaled like a difference of points and is not normalised, in contrast to
    // the silhouettes of a solid.
    EXPECT_EQ(sc.get_if<SectionLine>()->segments[0].direction, (Vector3{2, 0, 0}));
    // The 2-D start point is mapped on its own, at Z 0.
    EXPECT_EQ(sc.get_if<SectionLine>()->start_point, (Vector2{10, 2}));

    SectionLine ends = new_section_line();
    ends.segments = {{"", {1, 2, 3}, 0, {0, 4, 0}, 0}, {"B", {5, 6, 7}, 0, {0, 8, 0}, 0}, {"C", {9, 10, 0}, 0, {0, -1, 0}, 0}};
    // The start comes from the first segment and the end from the last, with the Y parts of their
    // directions. The first label is empty, so it is passed over and B is used.
    take_ends_from_segments(ends);
    EXPECT_EQ(ends.label, "B");
    EXPECT_EQ(ends.start_point, (Vector2{1, 2}));
    EXPECT_EQ(ends.end_point, (Vector2{9, 10}));
    EXPECT_EQ(ends.start_direction_y, 4);
    EXPECT_EQ(ends.end_direction_y, -1);
    // After a transform the start point is the image of (x, y, 0), not the
    // first segment's new point.
    EntityType te = ends;
    // A quarter turn about X takes (1, 2, 3) to (1, -3, 2), but (1, 2, 0) to (1, 0, 2). Copying
    // the segment point would therefore give Y -3 instead of 0.
    as_entity(te).transform(rotation_matrix({1, 0, 0}, std::numbers::pi / 2));
    expect_near(te.get_if<SectionLine>()->segments[0].point, {1, -3, 2});
    EXPECT_NEAR(te.get_if<SectionLine>()->start_point.y, 0, 1e-12);

    // A perspective row: the end is mapped as a point, not as a direction.
    Matrix4 p;
    p(3, 0) = 1;  // w = x + 1
    SectionLine q = new_section_line();
    q.segments.push_back({"", {1, 0, 0}, 0, {1, 0, 0}, 0});
    EntityType qe = q;
    as_entity(qe).transform(p);
    const auto& seg = qe.get_if<SectionLine>()->segments[0];
    EXPECT_DOUBLE_EQ(seg.point.x, 0.5);
    // The point X 1 maps to 1/2 and the end X 2 maps to 2/3, so the direction is their difference,
    // 1/6. Mapping the direction by itself would miss the division by a different w.
    EXPECT_DOUBLE_EQ(seg.direction.x, 2.0 / 3.0 - 0.5);
}

TEST(DrawingViewTest, CornersAndTransforms) {
    DrawingView d = new_drawing_view();
    d.extents_min = {4, 4};
    d.extents_max = {1, 1};
    EXPECT_EQ(as_entity(EntityType(d)).bounding_box(), (BoundingBox{1, 1, 0, 4, 4, 0}));  // corners in either order
    EntityType id = d;
    // An identity transform is enough to put the corners in order, because the extents are rebuilt
    // as minimum and maximum.
    as_entity(id).transform(Matrix4{});
    EXPECT_EQ(id.get_if<DrawingView>()->extents_min, (Vector2{1, 1}));
    EXPECT_EQ(id.get_if<DrawingView>()->extents_max, (Vector2{4, 4}));

    DrawingView sq = new_drawing_view();
    sq.extents_max = {2, 2};
    EntityType r = sq;
    // All four corners count. Turning only (0, 0) and (2, 2) would give an X range of zero width,
    // while (2, 0) and (0, 2) supply the range from -sqrt(2) to sqrt(2).
    as_entity(r).rotate({0, 0, 1}, std::numbers::pi / 4);
    const double s2 = std::sqrt(2.0);
    EXPECT_NEAR(r.get_if<DrawingView>()->extents_min.x, -s2, 1e-12);
    EXPECT_NEAR(r.get_if<DrawingView>()->extents_max.x, s2, 1e-12);
    EXPECT_NEAR(r.get_if<DrawingView>()->extents_min.y, 0, 1e-12);
    EXPECT_NEAR(r.get_if<DrawingView>()->extents_max.y, 2 * s2, 1e-12);

    DrawingView m = new_drawing_view();
    m.extents_min = {1, 1};
    m.extents_max = {3, 2};
    m.view_scale = 3;
    EntityType me = m;
    as_entity(me).mirror_x();
    // Mirroring swaps the roles of the corners: X 1..3 becomes -3..-1, still with the minimum
    // first.
    EXPECT_EQ(me.get_if<DrawingView>()->extents_min, (Vector2{-3, 1}));
    EXPECT_EQ(me.get_if<DrawingView>()->extents_max, (Vector2{-1, 2}));
    as_entity(me).scale(2);
    // The view scale belongs to the content shown and does not grow with the frame.
    EXPECT_EQ(me.get_if<DrawingView>()->view_scale, 3);
    as_entity(me).translate({1, 2, 3});
    // Results build up on one value: X -3 is scaled to -6 and moved to -5, and Y 1 goes to 2 and
    // then 4. The Z offset of 3 is dropped, since the view is flat.
    EXPECT_EQ(me.get_if<DrawingView>()->extents_min, (Vector2{-5, 4}));
    EXPECT_EQ(as_entity(me).bounding_box().max_z, 0);

    // All-NaN images leave the infinite starting values.
    Matrix4 nan_m;
    // One NaN in the translation column makes the X of each mapped corner NaN while Y stays a
    // number.
    nan_m(0, 3) = kNaN;
    EntityType ne = m;
    as_entity(ne).transform(nan_m);
    EXPECT_EQ(ne.get_if<DrawingView>()->extents_min.x, std::numeric_limits<double>::infinity());
    EXPECT_EQ(ne.get_if<DrawingView>()->extents_max.x, -std::numeric_limits<double>::infinity());
    // Such a view has no box: infinities are no corners.
    EXPECT_TRUE(as_entity(ne).bounding_box().is_empty());
}

TEST(ExtendedEntityTest, TagsBoxesAndShifts) {
    ExtendedEntity cam{{}, {Camera{}}};
    EXPECT_EQ(cam.data.tag(), 74);
    EXPECT_EQ(as_entity(EntityType(cam)).object_name(), "EXTENDED_ENTITY");
    EXPECT_EQ((ExtendedEntityData{WrappedRecord{}}.tag()), 88);
    EXPECT_EQ((ExtendedEntityData{LegacyRecord{}}.tag()), 86);
    // This variant carries its tag as data, while the ones above have a fixed tag by type.
    EXPECT_EQ((ExtendedEntityData{BlockParameterEntity{71, {}}}.tag()), 71);

    // Variants without points: empty box, never moved.
    OleFrame ole;
    // A payload that is not empty lets the comparison below notice lost or altered bytes.
    ole.ole_data.leading_bytes = chunk_stream_data(std::vector<std::uint8_t>(10, 7));
    for (const ExtendedEntityData& inner :
         {ExtendedEntityData{Camera{5}}, ExtendedEntityData{CoordinationModel{}}, ExtendedEntityData{ole},
          ExtendedEntityData{ProxyEntity{}}, ExtendedEntityData{LayoutPrintConfig{}}}) {
        SCOPED_TRACE(inner.tag());
        EntityType c = ExtendedEntity{{}, inner};
        // Three different operations are applied before comparing, so a variant that reacted to
        // one of them would no longer equal its original.
        as_entity(c).transform(translation(1, 2, 3));
        as_entity(c).translate({1, 1, 1});
        as_entity(c).scale_about({2, 2, 2}, {1, 1, 1});
        EXPECT_EQ(c.get_if<ExtendedEntity>()->data, inner);
        EXPECT_EQ(as_entity(c).bounding_box(), BoundingBox{});
    }

    SectionObject so;
    so.vertices = {{0, 0, 0}, {4, 2, 0}};
    so.back_line_vertices = {{1, 5, -1}};
    // Both vertex lists count: the back line supplies Y 5 and Z -1, and the front vertices the
    // rest.
    EXPECT_EQ(as_entity(EntityType(ExtendedEntity{{}, {so}})).bounding_box(), (BoundingBox{0, 0, -1, 4, 5, 0}));

    RText rt;
    rt.insertion_point = {1, 1, 1};
    EntityType r = ExtendedEntity{{}, {rt}};
    as_entity(r).transform(translation(1, 2, 3));
    EXPECT_EQ(std::get<RText>(r.get_if<ExtendedEntity>()->data.value).insertion_point, (Vector3{2, 3, 4}));
    // Transforms map the points, turn the rotation and scale the height.
    as_entity(r).transform(rotation_matrix({0, 0, 1}, 1.0));
    const RText& turned = std::get<RText>(r.get_if<ExtendedEntity>()->data.value);
    expect_near(turned.insertion_point, Vector3{2 * std::cos(1.0) - 3 * std::sin(1.0), 2 * std::sin(1.0) + 3 * std::cos(1.0), 4},
                1e-12);
    // The rotation started at 0, so the turn of 1.0 about Z is the whole result.
    EXPECT_NEAR(turned.rotation, 1.0, 1e-12);

    ArcAlignedText at;
    at.center = {3, 4, 0};
    at.start_angle = 0.5;
    EntityType a = ExtendedEntity{{}, {at}};
    as_entity(a).rotate({0, 0, 1}, std::numbers::pi);
    expect_near(std::get<ArcAlignedText>(a.get_if<ExtendedEntity>()->data.value).center, Vector3{-3, -4, 0}, 1e-12);

    GeoPositionMarker gm;
    gm.position = {1, 1, 1};
    EntityType g = ExtendedEntity{{}, {gm}};
    // The plane lies at Z 5, so Z 1 lands at 2 * 5 - 1 = 9 and X and Y stay.
    as_entity(g).mirror_plane({0, 0, 5}, {0, 0, 1});
    EXPECT_EQ(std::get<GeoPositionMarker>(g.get_if<ExtendedEntity>()->data.value).position, (Vector3{1, 1, 9}));

    PointCloud pc;
    pc.extents_max = {2, 2, 2};
    EntityType p = ExtendedEntity{{}, {pc}};
    // Each coordinate c becomes 1 + 2 * (c - 1), so the default 0 goes to -1 and the extent 2 to
    // 3.
    as_entity(p).scale_about({2, 2, 2}, {1, 1, 1});
    const PointCloud& moved = std::get<PointCloud>(p.get_if<ExtendedEntity>()->data.value);
    EXPECT_EQ(moved.origin, (Vector3{-1, -1, -1}));
    EXPECT_EQ(moved.extents_min, (Vector3{-1, -1, -1}));
    EXPECT_EQ(moved.extents_max, (Vector3{3, 3, 3}));  // the extents scale with the cloud
    EXPECT_EQ(moved.ucs_origin, (Vector3{-1, -1, -1}));

    // A last row (0, 0, 0, 2) halves every mapped point.
    Matrix4 half = translation(2, 4, 6);
    half(3, 3) = 2;
    // The local text still sits at (1, 1, 1), because the earlier moves changed a copy. The result
    // is (1 + 2) / 2 = 1.5 and likewise 2.5 and 3.5.
    EntityType h = ExtendedEntity{{}, {rt}};
    as_entity(h).transform(half);
    EXPECT_EQ(std::get<RText>(h.get_if<ExtendedEntity>()->data.value).insertion_point, (Vector3{1.5, 2.5, 3.5}));
    as_entity(h).mirror_x();
    EXPECT_EQ(std::get<RText>(h.get_if<ExtendedEntity>()->data.value).insertion_point, (Vector3{-1.5, 2.5, 3.5}));
}

// Every operation maps the points of an extended entity by its matrix.
TEST(ExtendedEntityTest, EveryOperationMapsThePoints) {
    struct Case {
        const char* name;
        void (*op)(Entity&);
        Matrix4 matrix;
    };
    // Each row pairs an operation with the matrix it must be equal to. The rotation axis is not of
    // unit length, and one scale factor is negative, so these inputs must be handled alike on both
    // paths.
    const Case cases[] = {
        {"rotate", [](Entity& e) { e.rotate({1, 2, 3}, 0.7); }, rotation_matrix({1, 2, 3}, 0.7)},
        {"scale", [](Entity& e) { e.scale(5); }, diagonal_matrix(5, 5, 5)},
        {"scale_xyz", [](Entity& e) { e.scale_xyz({2, -1, 3}); }, diagonal_matrix(2, -1, 3)},
        {"scale_about", [](Entity& e) { e.scale_about({2, 3, 1}, {1, 1, 1}); },
         scale_about_matrix({2, 3, 1}, {1, 1, 1})},
        {"mirror_y", [](Entity& e) { e.mirror_y(); }, diagonal_matrix(1, -1, 1)},
        {"mirror_line", [](Entity& e) { e.mirror_line({1, 0, 0}, {2, 1, 0}); },
         mirror_line_matrix({1, 0, 0}, {2, 1, 0})},
        {"mirror_plane", [](Entity& e) { e.mirror_plane({0, 0, 5}, {0, 0, 1}); },
         mirror_plane_matrix({0, 0, 5}, {0, 0, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeoPositionMarker g;
        g.position = {1, 2, 3};
        EntityType e = ExtendedEntity{{}, {g}};
        Entity ent = as_entity(e);
        c.op(ent);
        const GeoPositionMarker& r = std::get<GeoPositionMarker>(e.get_if<ExtendedEntity>()->data.value);
        // The expected point is computed from the starting position through the matrix alone,
        // independent of the entity.
        expect_near(r.position, map_point(c.matrix, {1, 2, 3}), 1e-12);
    }
    // A NaN angle spreads into the mapped point.
    RText rt;
    EntityType e = ExtendedEntity{{}, {rt}};
    // NaN times 0 is still NaN, so the mapped X is lost whatever the starting point was.
    as_entity(e).rotate({0, 0, 1}, kNaN);
    EXPECT_TRUE(std::isnan(std::get<RText>(e.get_if<ExtendedEntity>()->data.value).insertion_point.x));
}
