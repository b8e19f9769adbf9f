// Properties every kind with OCS geometry must keep, checked over a table of
// kinds with tilted normals: a translation moves the box by exactly the
// displacement, a uniform scale about the origin scales it, and a rotation
// followed by its inverse gives back the entity.
#include "support.hpp"

using namespace entities_test;

namespace {

const Vector3 kTilt = normalize_vector({0.3, -0.2, 0.9});
// Perpendicular to Z, so the plane of a sample stands upright and its elevation runs sideways in
// the world.
const Vector3 kSide = normalize_vector({1, 0.01, 0.0});

// Thickness is kept by every transform, so the scale check takes samples
// without it.
std::vector<EntityType> samples(const Vector3& n, double thickness = 1.0) {
    std::vector<EntityType> out;
    Point p = new_point();
    p.position = {1, 2, 3};
    out.emplace_back(p);
    Circle c = new_circle();
    c.center = {1, -2, 0.5};
    c.radius = 2;
    c.thickness = thickness;
    c.normal = n;
    out.emplace_back(c);
    Arc a = new_arc();
    a.center = {1, 1, 1};
    a.start_angle = 0.3;
    a.end_angle = 2.5;
    a.normal = n;
    out.emplace_back(a);
    Ellipse e = new_ellipse();
    e.center = {2, 0, 1};
    e.major_axis = {0, 3, 0.5};
    e.normal = n;
    out.emplace_back(e);
    LwPolyline lw = new_lw_polyline();
    // The two bulges turn in opposite directions and the last segment is straight, so the box has
    // to find arc extremes on either side of a chord.
    lw.vertices = {{{0, 0}, 0.5, 0, 0, 0}, {{2, 1}, -1, 0, 0, 0}, {{3, -1}, 0, 0, 0, 0}};
    lw.elevation = 2;
    lw.normal = n;
    out.emplace_back(lw);
    Polyline2D p2 = new_polyline_2d();
    for (const Vector3& v : {Vector3{0, 0, 1}, Vector3{2, 2, 1}, Vector3{4, 0, 1}}) {
        Vertex2D x;
        x.position = v;
        x.bulge = 0.3;
        p2.vertices.push_back(x);
    }
    p2.normal = n;
    out.emplace_back(p2);
    Text t = new_text();
    t.value = "Hello";
    t.insertion_point = {1, 2, 3};
    t.alignment_point = Vector3{4, 2, 3};
    t.normal = n;
    out.emplace_back(t);
    Attribute at = new_attribute("T", "value");
    // Reused below as an attribute of the insert, so the same value is tested alone and as part of
    // its parent.
    at.insertion_point = {-1, 0, 2};
    at.normal = n;
    out.emplace_back(at);
    Shape s = new_shape();
    s.insertion_point = {0, 1, 0};
    s.thickness = thickness / 2;
    s.normal = n;
    out.emplace_back(s);
    Insert i = new_insert("B", {1, 2, 3});
    i.normal = n;
    i.attributes.push_back(at);
    out.emplace_back(i);
    Hatch h = new_hatch();
    BoundaryPath path;
    // The edges join end to end: the line stops at (3, 0), the half circle about (3, 1) runs from
    // there to (3, 2), and the bulged polyline edge goes back to (0, 2).
    path.edges = {LineEdge{{0, 0}, {3, 0}}, CircularArcEdge{{3, 1}, 1, -kPi / 2, kPi / 2, true},
                  PolylineEdge{{{3, 2, 0.4}, {0, 2, 0}}, false}};
    h.boundary_paths.push_back(path);
    h.elevation = 1.5;
    h.normal = n;
    out.emplace_back(h);
    MText m = new_mtext();
    m.insertion_point = {1, 1, 1};
    m.normal = n;
    out.emplace_back(m);
    return out;
}

BoundingBox box(const EntityType& e) { return as_entity(e).bounding_box(); }

}  // namespace

TEST(Properties, TranslateMovesTheBoxByTheDisplacement) {
    const Vector3 d{1.25, -3.5, 2.0};
    // The normal (0, 0, -1) adds the case where the plane's x axis and z axis both oppose the
    // world's.
    for (const Vector3& n : {Vector3{0, 0, 1}, kTilt, kSide, Vector3{0, 0, -1}}) {
        // The loop variable is a copy, because the operations below change the entity in place.
        // The first box must be taken before the change.
        for (EntityType e : samples(n)) {
            const BoundingBox before = box(e);
            as_entity(e).translate(d);
            SCOPED_TRACE(std::string(as_entity(e).object_name()));
            expect_box(box(e), before.min() + d, before.max() + d, 1e-9);
        }
    }
}

TEST(Properties, UniformScaleScalesTheBox) {
    for (const Vector3& n : {Vector3{0, 0, 1}, kTilt, kSide}) {
        // Zero thickness is needed here: a circle of thickness 1 would still have thickness 1 at
        // twice the size, and its box would not double.
        for (EntityType e : samples(n, 0.0)) {
            const BoundingBox before = box(e);
            as_entity(e).scale(2);
            SCOPED_TRACE(std::string(as_entity(e).object_name()));
            // The factor is positive, so the doubled minimum is still the minimum; a negative one
            // would swap the two corners.
            expect_box(box(e), before.min() * 2, before.max() * 2, 1e-9);
        }
    }
}

TEST(Properties, RotationAndItsInverseGiveTheEntityBack) {
    const Vector3 axis{1, 2, 0.5};
    for (const Vector3& n : {Vector3{0, 0, 1}, kTilt, kSide}) {
        for (EntityType e : samples(n)) {
            const BoundingBox before = box(e);
            // The turns share one axis and have opposite angles. Only the boxes are compared, so
            // fields that describe the same shape in another way may differ.
            as_entity(e).rotate(axis, 0.8);
            as_entity(e).rotate(axis, -0.8);
            SCOPED_TRACE(std::string(as_entity(e).object_name()));
            expect_box(box(e), before.min(), before.max(), 1e-9);
        }
    }
}

TEST(Properties, MirrorTwiceGivesTheBoxBack) {
    for (const Vector3& n : {Vector3{0, 0, 1}, kTilt}) {
        for (EntityType e : samples(n)) {
            const BoundingBox before = box(e);
            // A reflection is its own inverse, so the second call with the same plane must undo
            // the first, including the turned normals and reversed arcs.
            as_entity(e).mirror_plane({1, 1, 1}, {1, -1, 2});
            as_entity(e).mirror_plane({1, 1, 1}, {1, -1, 2});
            SCOPED_TRACE(std::string(as_entity(e).object_name()));
            expect_box(box(e), before.min(), before.max(), 1e-9);
        }
    }
}
