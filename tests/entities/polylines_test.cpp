/*
 * Checks how polylines and meshes report their bounding boxes and how their fields answer moves,
 * turns, scales and mirrors. Two builders make polylines that carry one bulge on every vertex; a
 * test then hands an entity and an operation to through_entity and compares the entity that comes
 * back, so the source value can serve the next operation too. The flat kinds keep their
 * coordinates relative to the plane of their normal, whereas 3D polylines and meshes keep world
 * coordinates, and many expected numbers follow from that difference.
 */
#include "support.hpp"

using namespace entities_test;

namespace {

// The last vertex gets the bulge as well. It belongs to the segment back to the first vertex, so
// it shapes nothing while the polyline is open.
Polyline2D polyline_2d(std::initializer_list<Vector3> points, double bulge = 0.0) {
    Polyline2D p = new_polyline_2d();
    for (const Vector3& v : points) {
        Vertex2D x;
        x.position = v;
        x.bulge = bulge;
        p.vertices.push_back(x);
    }
    return p;
}

LwPolyline lw_polyline(std::initializer_list<Vector2> points, double bulge = 0.0) {
    LwPolyline p = new_lw_polyline();
    for (const Vector2& v : points) {
        LwPolylineVertex x;
        x.position = v;
        x.bulge = bulge;
        p.vertices.push_back(x);
    }
    return p;
}

}  // namespace

TEST(Polylines, EmptyAndNanBoxes) {
    EXPECT_EQ(box_of(Polyline{}), BoundingBox{});
    EXPECT_EQ(box_of(new_polyline_3d()), BoundingBox{});
    EXPECT_EQ(box_of(new_polyline_2d()), BoundingBox{});
    EXPECT_EQ(box_of(new_lw_polyline()), BoundingBox{});
    const double nan = std::nan("");
    Polyline3D p = new_polyline_3d();
    p.vertices.push_back({"", 0, {nan, 1, 2}, 0});
    EXPECT_TRUE(box_of(p).is_empty());  // one vertex without a number on X: no box
    // The missing number is dropped per coordinate, not per vertex: X comes from the second vertex
    // alone (3 to 3), while Y still spans both (-1 to 1) and Z spans 2 to 5.
    p.vertices.push_back({"", 0, {3, -1, 5}, 0});
    expect_box(box_of(p), {3, -1, 2}, {3, 1, 5});
}

TEST(Polylines, Polyline2DOcsOperations) {
    Polyline2D p = polyline_2d({{1, 2, 3}}, 0.5);
    const Polyline2D mz = through_entity(p, [](Entity& e) { e.mirror_z(); });
    // The mirrored normal (0, 0, -1) brings new plane axes, whose x axis points along world -X.
    // The vertex's world point (1, 2, -3) therefore reads (-1, 2, 3) in the new plane. The bulge
    // changes sign because the arc now turns the other way about the normal.
    expect_vec(mz.normal, {0, 0, -1});
    expect_vec(mz.vertices[0].position, {-1, 2, 3});
    EXPECT_EQ(mz.vertices[0].bulge, -0.5);
    // A rotation keeps the turning direction and so the sign of the bulge; a mirror, on whichever
    // axis, negates it.
    EXPECT_EQ(through_entity(p, [](Entity& e) { e.rotate({0, 0, 1}, kPi / 2); }).vertices[0].bulge, 0.5);
    EXPECT_EQ(through_entity(p, [](Entity& e) { e.mirror_x(); }).vertices[0].bulge, -0.5);
    EXPECT_EQ(through_entity(p, [](Entity& e) { e.translate({0, 0, 5}); }).vertices[0].position, (Vector3{1, 2, 8}));

    p.normal = {0, 0, -1};
    p.elevation = 7;
    // With the normal along -Z the plane's x axis is world -X, so a world shift of +1 lowers the
    // stored x from 1 to 0. The elevation field stays at 7, since the height of this kind moves in
    // the z of its vertices.
    const Polyline2D t = through_entity(p, [](Entity& e) { e.translate({1, 0, 0}); });
    EXPECT_EQ(t.vertices[0].position, (Vector3{0, 2, 3}));
    EXPECT_EQ(t.elevation, 7);

    Polyline2D w = polyline_2d({{1, 1, 0}, {2, 0, 0}});
    w.start_width = w.vertices[0].start_width = 0.5;
    w.thickness = 2;
    // Only positions scale. Widths, on the polyline and on a vertex, and the thickness keep their
    // values.
    const Polyline2D s = through_entity(w, [](Entity& e) { e.scale(2); });
    EXPECT_EQ(s.vertices[1].position, (Vector3{4, 0, 0}));
    EXPECT_EQ(s.start_width, 0.5);
    EXPECT_EQ(s.vertices[0].start_width, 0.5);
    EXPECT_EQ(s.thickness, 2);

    const Polyline2D z = through_entity(w, [](Entity& e) { e.scale(0); });
    EXPECT_EQ(z.normal, w.normal);  // a singular matrix leaves the plane's normal
    EXPECT_EQ(z.vertices[0].position, (Vector3{}));
    // Collapsed vertices still count: both lie on the origin, which gives a box of one point and
    // not an empty one.
    EXPECT_EQ(box_of(z), BoundingBox::from_point({0, 0, 0}));
    // Without vertices the transform still carries the normal.
    EXPECT_EQ(through_entity(new_polyline_2d(), [](Entity& e) { e.mirror_z(); }).normal, (Vector3{0, 0, -1}));

    Polyline3D p3 = new_polyline_3d();
    p3.vertices.push_back({"", 0, {1, 2, 3}, 0});
    // A 3D polyline holds world points, so the mirror negates z directly and the normal stays,
    // unlike the flat polyline above, where the normal turns over and z keeps its sign.
    const Polyline3D m3 = through_entity(p3, [](Entity& e) { e.mirror_z(); });
    EXPECT_EQ(m3.normal, (Vector3{0, 0, 1}));
    EXPECT_EQ(m3.vertices[0].position, (Vector3{1, 2, -3}));
}

// A bulged segment reaches beyond its end points; the box takes in the arc.
TEST(Polylines, BoxesHoldBulgedSegments) {
    // The bulge goes to every vertex of the row, and both boxes lie at z = 3, the height given to
    // each polyline built from it.
    struct Case {
        std::vector<Vector2> points;
        double bulge;
        bool closed;
        Vector3 min, max;
    };
    // A bulge is the tangent of a quarter of the arc's angle, so 1 stands for a half circle (tan
    // 45 degrees) and the sign gives the direction. In the open rows the second vertex's bulge
    // must have no effect; in the closed ones it shapes the returning segment.
    const Case cases[] = {
        // Half circle from (0, 0) to (2, 0), counter-clockwise: below the chord.
        {{{0, 0}, {2, 0}}, 1.0, false, {0, -1, 3}, {2, 0, 3}},
        // Clockwise: above the chord.
        {{{0, 0}, {2, 0}}, -1.0, false, {0, 0, 3}, {2, 1, 3}},
        // Two half circles: the full circle of radius 1 about (1, 0).
        {{{0, 0}, {2, 0}}, 1.0, true, {0, -1, 3}, {2, 1, 3}},
        // A straight polyline keeps the box of its vertices.
        {{{0, 0}, {2, 1}}, 0.0, true, {0, 0, 3}, {2, 1, 3}},
        // A quarter arc (bulge tan(pi/8)) from (1, 0) to (0, 1) about the origin
        // touches no axis extreme between its ends.
        {{{1, 0}, {0, 1}}, std::tan(kPi / 8), false, {0, 0, 3}, {1, 1, 3}},
    };
    for (const Case& c : cases) {
        // The same row runs through both flat kinds, which store their height and closed state
        // differently: here an elevation and a bool, below the z of each vertex and a flag bit.
        LwPolyline lw = new_lw_polyline();
        lw.elevation = 3;
        lw.closed = c.closed;
        for (const Vector2& v : c.points) lw.vertices.push_back({v, c.bulge, 0, 0, 0});
        expect_box(box_of(lw), c.min, c.max);

        Polyline2D p = new_polyline_2d();
        p.flags = c.closed ? Polyline2D::kClosedFlag : 0;
        for (const Vector2& v : c.points) {
            Vertex2D x;
            x.position = {v.x, v.y, 3};
            x.bulge = c.bulge;
            p.vertices.push_back(x);
        }
        expect_box(box_of(p), c.min, c.max);
    }
}

TEST(Polylines, LwPolylineElevationAndBulges) {
    // There are no vertices here, so the elevation has to follow the transform by itself: 4 + 1 =
    // 5 when moved, 4 * 2 = 8 when scaled.
    LwPolyline e = new_lw_polyline();
    e.elevation = 4;
    EXPECT_EQ(through_entity(e, [](Entity& x) { x.translate({0, 0, 1}); }).elevation, 5);
    EXPECT_EQ(through_entity(e, [](Entity& x) { x.scale(2); }).elevation, 8);
    EXPECT_EQ(through_entity(e, [](Entity& x) { x.mirror_z(); }).normal, (Vector3{0, 0, -1}));

    LwPolyline p = lw_polyline({{1, 2}}, 0.5);
    p.elevation = 3;
    const LwPolyline mz = through_entity(p, [](Entity& x) { x.mirror_z(); });
    expect_vec(mz.normal, {0, 0, -1});
    expect_vec2(mz.vertices[0].position, {-1, 2});
    // World height 3 becomes -3, and measured along the new normal (0, 0, -1) that is 3 again.
    EXPECT_NEAR(mz.elevation, 3, kEps);
    EXPECT_EQ(mz.vertices[0].bulge, -0.5);
    EXPECT_EQ(through_entity(p, [](Entity& x) { x.mirror_y(); }).vertices[0].bulge, -0.5);
    EXPECT_EQ(through_entity(p, [](Entity& x) { x.rotate({0, 0, 1}, 1.0); }).vertices[0].bulge, 0.5);

    // The vertices are two-dimensional, so a move along the normal shows up in the elevation
    // alone: 3 + 5 = 8.
    const LwPolyline up = through_entity(p, [](Entity& x) { x.translate({0, 0, 5}); });
    EXPECT_EQ(up.elevation, 8);
    EXPECT_EQ(up.vertices[0].position, (Vector2{1, 2}));
    p.normal = {0, 0, -1};
    // The shift runs along the plane's negative x axis, hence x falls from 1 to 0 and the
    // elevation is not touched.
    const LwPolyline side = through_entity(p, [](Entity& x) { x.translate({1, 0, 0}); });
    EXPECT_EQ(side.vertices[0].position, (Vector2{0, 2}));
    EXPECT_EQ(side.elevation, 3);

    LwPolyline w = lw_polyline({{1, 1}, {2, 2}});
    w.constant_width = 0.25;
    w.thickness = 1;
    const LwPolyline s = through_entity(w, [](Entity& x) { x.scale(2); });
    EXPECT_EQ(s.vertices[1].position, (Vector2{4, 4}));
    EXPECT_EQ(s.constant_width, 0.25);
    EXPECT_EQ(s.thickness, 1);
    const LwPolyline z = through_entity(w, [](Entity& x) { x.scale(0); });
    EXPECT_EQ(z.normal, w.normal);
    EXPECT_EQ(z.elevation, 0);
    EXPECT_EQ(z.vertices[0].position, (Vector2{}));

    // A projective row gives each vertex its own height: the last one decides.
    Matrix4 proj;
    // The divisor becomes w = 0.5 * x + 1. The first vertex (x = 0) keeps height 4, the second (x
    // = 2) gets 4 / 2 = 2, and that second value is the elevation expected.
    proj(3, 0) = 0.5;
    LwPolyline two = lw_polyline({{0, 0}, {2, 0}});
    two.elevation = 4;
    EXPECT_NEAR(through_entity(two, [&](Entity& x) { x.transform(proj); }).elevation, 2, kEps);
}

TEST(Meshes, FacesReverseOnlyUnderMirror) {
    PolyfaceMesh m = new_polyface_mesh();
    // The rows cover a triangle with a zero fourth index, a quad, a triangle whose fourth index
    // repeats the third, and a quad with a negative index. In the triangles the first three
    // entries reverse and the fourth stays; in the quads all four reverse. A minus sign travels
    // with its index.
    const std::array<std::int16_t, 4> faces[] = {{1, 2, 3, 0}, {1, 2, 3, 4}, {1, -2, 3, 3}, {1, 2, 3, -4}};
    const std::array<std::int16_t, 4> mirrored[] = {{3, 2, 1, 0}, {4, 3, 2, 1}, {3, -2, 1, 3}, {-4, 3, 2, 1}};
    for (const auto& f : faces) {
        PolyfaceFace face;
        face.vertex_indices = f;
        m.faces.push_back(face);
    }
    m.vertices.push_back({{}, {1, 2, 3}, 0});
    const PolyfaceMesh mz = through_entity(m, [](Entity& e) { e.mirror_z(); });
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(mz.faces[i].vertex_indices, mirrored[i]) << i;
    // The normal turns over although the vertices are world points, whose z is simply negated.
    EXPECT_EQ(mz.normal, (Vector3{0, 0, -1}));
    EXPECT_EQ(mz.vertices[0].position, (Vector3{1, 2, -3}));

    const PolyfaceMesh twice = through_entity(mz, [](Entity& e) { e.mirror_z(); });
    EXPECT_EQ(twice.faces[0].vertex_indices, faces[0]);
    EXPECT_EQ(twice.faces[1].vertex_indices, faces[1]);
    PolyfaceMesh q = new_polyface_mesh();
    PolyfaceFace f3;
    f3.vertex_indices = {1, 2, 3, 3};
    q.faces.push_back(f3);
    // The repeated third index marks a triangle, so {1, 2, 3, 3} becomes {3, 2, 1, 3}. Now the
    // third and fourth differ, and the next mirror reverses all four entries, giving {3, 1, 2, 3}.
    const PolyfaceMesh q1 = through_entity(q, [](Entity& e) { e.mirror_z(); });
    EXPECT_EQ(q1.faces[0].vertex_indices, (std::array<std::int16_t, 4>{3, 2, 1, 3}));
    EXPECT_EQ(through_entity(q1, [](Entity& e) { e.mirror_z(); }).faces[0].vertex_indices,
              (std::array<std::int16_t, 4>{3, 1, 2, 3}));

    // transform and scale_xyz reflect the vertices but keep the winding.
    for (auto op : {+[](Entity& e) { e.transform(diagonal_matrix(1, 1, -1)); },
                    +[](Entity& e) { e.scale_xyz({1, 1, -1}); }}) {
        const PolyfaceMesh t = through_entity(m, op);
        EXPECT_EQ(t.faces[1].vertex_indices, faces[1]);
        EXPECT_EQ(t.vertices[0].position, (Vector3{1, 2, -3}));
    }
    // It is the mirror call that reverses the faces: the same matrix passed to transform above
    // left them alone.
    const PolyfaceMesh by_matrix = through_entity(m, [](Entity& e) { e.mirror(diagonal_matrix(1, 1, -1)); });
    EXPECT_EQ(by_matrix.faces[1].vertex_indices, mirrored[1]);
    // A mesh ends with a zero normal under a singular matrix, whereas the flat polylines above
    // keep theirs.
    EXPECT_EQ(through_entity(m, [](Entity& e) { e.scale(0); }).normal, (Vector3{}));
}

TEST(Meshes, BoxesAndMoves) {
    PolyfaceMesh faces_only = new_polyface_mesh();
    // The box is built from vertices, so a face without any vertex behind it adds nothing.
    faces_only.faces.push_back({});
    EXPECT_EQ(box_of(faces_only), BoundingBox{});
    EXPECT_EQ(box_of(new_polygon_mesh()), BoundingBox{});

    PolygonMesh g = new_polygon_mesh();
    g.m_vertex_count = 3;
    g.n_vertex_count = 3;  // 9 announced, 2 held
    g.vertices.push_back({{}, {0, 0, 0}, 0});
    g.vertices.push_back({{}, {2, 3, 1}, 0});
    // The elevation enters neither the box, whose z range 0 to 1 comes from the vertices, nor the
    // move: it is still 1 after a shift of 5 along Z.
    g.elevation = 1;
    expect_box(box_of(g), {0, 0, 0}, {2, 3, 1});
    const PolygonMesh moved = through_entity(g, [](Entity& e) { e.translate({0, 0, 5}); });
    EXPECT_EQ(moved.vertices[1].position, (Vector3{2, 3, 6}));
    EXPECT_EQ(moved.elevation, 1);
    EXPECT_EQ(moved.m_vertex_count, 3);
    const PolygonMesh mirrored = through_entity(g, [](Entity& e) { e.mirror_z(); });
    // A polygon mesh keeps its normal under mirror_z, while a polyface mesh turns it over.
    EXPECT_EQ(mirrored.normal, (Vector3{0, 0, 1}));
    EXPECT_EQ(mirrored.vertices[1].position, (Vector3{2, 3, -1}));
    EXPECT_EQ(as_entity(EntityType(g)).object_name(), "POLYLINE");
    EXPECT_EQ(as_entity(EntityType(faces_only)).object_name(), "POLYLINE");
}
