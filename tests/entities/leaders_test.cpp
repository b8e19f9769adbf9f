/*
 * Checks the defaults, bounding boxes and transforms of three entity kinds: leaders, multileaders
 * and multilines. The sample builders return a fresh value on each call, so a test can alter one
 * without touching the others. Most tests hand a kind to through_entity with a lambda that runs
 * one operation on the common Entity interface, then compare the returned kind with literal
 * coordinates or with the source. The expectations sort fields into positions, which take the
 * whole map, directions and offsets, which ignore translation, and plain values, which no tested
 * operation changes. Multileader lengths form a further group that follows the stretch of the X
 * axis.
 */
#include "entities/kinds/leader.hpp"
#include "entities/kinds/mline.hpp"
#include "entities/kinds/multi_leader.hpp"
#include "entities/support.hpp"

using namespace entities_test;

namespace {

constexpr double kMaxFinite = 1.7976931348623157e308;

// Both offsets are non-zero, so a transform that wrongly treated them as positions would show up
// in the translation checks.
Leader sample_leader() {
    Leader l = new_leader();
    l.vertices = {{0, 0, 0}, {2, 1, 0}, {3, 1, 0}};
    l.block_offset = {1, 0, 0};
    l.annotation_offset = {0, 1, 0};
    return l;
}

// The content base point has the largest X of the boxed points, 2, while the root's last point
// lies further out at (4, 4, 0). A box that took in the last point would therefore reach X = 4 and
// fail the box test. The line's breaks and its break_infos start with the same pair, which lets
// the translation test show that they are treated differently.
MultiLeader sample_multileader() {
    MultiLeader m = new_multileader();
    MultiLeaderLine line;
    line.points = {{1, 2, 0}, {-3, 5, 1}};
    line.breaks = {{{1, 1, 0}, {2, 2, 0}}};
    line.break_infos = {{{{{1, 1, 0}, {2, 2, 0}}}, 0}};
    MultiLeaderRoot root;
    root.lines = {line};
    root.last_point = {4, 4, 0};
    root.dogleg_vector = {1, 0, 0};
    root.breaks = {{{0, 1, 0}, {0, 2, 0}}};
    m.context.roots = {root};
    m.context.content_base_point = {2, 3, 0};
    return m;
}

// The three vertices each carry two element lists, in step with the default element_count of 2.
// The start point (9, 9, 9) is not one of the vertices, so its mapping is checked separately from
// theirs.
MLine sample_mline() {
    MLine m = new_mline();
    m.start_point = {9, 9, 9};
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{4, 0, 0}, Vector3{4, 3, 1}}) {
        MLineVertex v;
        v.position = p;
        v.direction = {1, 0, 0};
        v.miter_direction = {0, 1, 0};
        v.elements = {{{0.5, 1.0}, {}}, {{-0.5}, {0.25}}};
        m.vertices.push_back(v);
    }
    return m;
}

}  // namespace

TEST(Leaders, Defaults) {
    const Leader l = new_leader();
    EXPECT_EQ(l.dimension_style_name, "Standard");
    EXPECT_EQ(l.text_height, 2.5);
    EXPECT_TRUE(l.arrowhead_enabled);
    EXPECT_EQ(l.annotation_kind, LeaderAnnotationKind::Text);
    EXPECT_EQ(l.horizontal_direction, (Vector3{1, 0, 0}));
    // The kind has to be wrapped in an EntityType before as_entity can give the common interface
    // that answers object_name().
    EXPECT_EQ(as_entity(EntityType(l)).object_name(), "LEADER");

    const MultiLeader m = new_multileader();
    EXPECT_EQ(m.dogleg_length, 0.36);
    EXPECT_EQ(m.leader_line_color, Color::by_block());
    EXPECT_EQ(m.content_type, 2);
    EXPECT_EQ(m.version, 2);
    EXPECT_TRUE(m.landing_enabled && m.dogleg_enabled);
    EXPECT_EQ(m.context.text_height, 0.18);
    EXPECT_EQ(m.context.landing_gap, 0.09);
    EXPECT_EQ(m.context.background_scale, 1.5);
    EXPECT_EQ(m.context.top_attachment, 9);
    EXPECT_TRUE(m.context.word_break);
    EXPECT_EQ(m.context.block_matrix[5], 1.0);
    EXPECT_EQ(as_entity(EntityType(m)).object_name(), "MULTILEADER");

    const MLine ml = new_mline();
    EXPECT_EQ(ml.style_name, "Standard");
    EXPECT_EQ(ml.element_count, 2u);
    EXPECT_EQ(ml.flags, 1);
    EXPECT_EQ(ml.justification, 1);
    EXPECT_EQ(as_entity(EntityType(ml)).object_name(), "MLINE");
}

// The three kinds box their points (leader vertices, multiline positions)
// with NaN coordinates passed over.
TEST(Leaders, PointBoxes) {
    const double nan = std::nan("");
    // Each axis is gathered on its own, so a NaN drops one coordinate and not the whole point. In
    // the third case X comes from 1 and -1 alone, yet the first point still supplies the lowest Z,
    // 3, giving (-1, 0, 3) to (1, 4, 5). When an axis gets no number at all, as in the second
    // case, the whole box is empty.
    struct Case {
        const char* name;
        std::vector<Vector3> points;
        BoundingBox box;
    } cases[] = {
        {"none", {}, {}},
        {"one point without a number on X: no box", {{nan, 2, 3}}, {}},
        {"NaN in the first point passed over", {{nan, 2, 3}, {1, 0, 5}, {-1, 4, 4}}, {-1, 0, 3, 1, 4, 5}},
        {"NaN later passed over", {{1, 0, 5}, {-1, nan, 4}}, {-1, 0, 4, 1, 0, 5}},
    };
    // Two empty boxes count as equal whatever their stored coordinates, and an empty box never
    // equals a filled one. NaN needs its own test because it compares unequal to itself.
    const auto same = [](const BoundingBox& a, const BoundingBox& b) {
        if (a.is_empty() || b.is_empty()) return a.is_empty() == b.is_empty();
        const double x[] = {a.min_x, a.min_y, a.min_z, a.max_x, a.max_y, a.max_z};
        const double y[] = {b.min_x, b.min_y, b.min_z, b.max_x, b.max_y, b.max_z};
        for (int i = 0; i < 6; ++i)
            if (!(x[i] == y[i] || (std::isnan(x[i]) && std::isnan(y[i])))) return false;
        return true;
    };
    for (const Case& c : cases) {
        Leader l = new_leader();
        l.vertices = c.points;
        l.block_offset = {100, 100, 100};  // offsets never enter the box
        EXPECT_TRUE(same(box_of(l), c.box)) << c.name;
        MLine m = new_mline();
        // Lies outside every expected box, so the comparison fails if the start point is ever
        // counted along with the vertices.
        m.start_point = {50, 50, 50};
        // The position is the second member of MLineVertex; this positional initialiser depends on
        // the order of the members.
        for (const Vector3& p : c.points) m.vertices.push_back(MLineVertex{{}, p, {}, {}});
        EXPECT_TRUE(same(box_of(m), c.box)) << c.name;
    }
}

TEST(Leaders, LeaderTransforms) {
    const Leader s = through_entity(sample_leader(), [](Entity& e) { e.scale(2); });
    EXPECT_EQ(s.vertices[1], (Vector3{4, 2, 0}));
    EXPECT_EQ(s.block_offset, (Vector3{2, 0, 0}));
    // Scaling stretches the vertices and offsets but leaves the text height alone, unlike the
    // multileader, whose text height follows the map.
    EXPECT_EQ(s.text_height, 2.5);

    // Scaling by zero leaves directions without length. They must become the zero vector, not NaN,
    // and a later scale by 3 must not bring a default normal back.
    const Leader flat = through_entity(sample_leader(), [](Entity& e) { e.scale(0); });
    EXPECT_EQ(flat.normal, (Vector3{}));
    EXPECT_EQ(flat.horizontal_direction, (Vector3{}));
    EXPECT_EQ(through_entity(flat, [](Entity& e) { e.scale(3); }).normal, (Vector3{}));

    Leader l = sample_leader();
    // The sample is flat in Z, so one vertex needs a non-zero Z for mirror_z to have a visible
    // effect on a point.
    l.vertices[2].z = 2;
    const Leader mz = through_entity(l, [](Entity& e) { e.mirror_z(); });
    EXPECT_EQ(mz.normal, (Vector3{0, 0, -1}));
    EXPECT_EQ(mz.vertices[2], (Vector3{3, 1, -2}));
    EXPECT_EQ(mz.text_height, 2.5);

    // The origin field is no part of the moved geometry: it must still be (7, 7, 7) after the
    // translation.
    l.origin = {7, 7, 7};
    const Leader moved = through_entity(l, [](Entity& e) { e.translate({1, 2, 3}); });
    // The offsets are displacements: a translation leaves them.
    EXPECT_EQ(moved.block_offset, l.block_offset);
    EXPECT_EQ(moved.annotation_offset, l.annotation_offset);
    EXPECT_EQ(moved.vertices[0], (Vector3{1, 2, 3}));
    EXPECT_EQ(moved.origin, l.origin);
    EXPECT_EQ(moved.horizontal_direction, l.horizontal_direction);

    // A projective last row: w = x, near zero at the first vertex.
    Matrix4 p;
    p(3, 0) = 1;
    p(3, 3) = 0;
    const Leader proj = through_entity(sample_leader(), [&](Entity& e) { e.transform(p); });
    // Here w is 0, and dividing by it would give NaN; the result must stay finite. The next
    // vertex, (2, 1, 0), has w = 2 and is divided to (1, 0.5, 0).
    EXPECT_EQ(proj.vertices[0], (Vector3{0, 0, 0}));
    EXPECT_EQ(proj.vertices[1], (Vector3{1, 0.5, 0}));
}

TEST(MultiLeaders, Boxes) {
    EXPECT_EQ(box_of(new_multileader()), BoundingBox::from_point({0, 0, 0}));  // its content base point
    // The line points (1, 2, 0) and (-3, 5, 1) give every bound except the largest X, which is the
    // 2 of the base point (2, 3, 0).
    expect_box(box_of(sample_multileader()), {-3, 2, 0}, {2, 5, 1});

    MultiLeader m = new_multileader();
    m.context.content_base_point = {std::nan(""), 1, 2};
    // Without leader points nothing gives the X axis a number: no box.
    EXPECT_TRUE(box_of(m).is_empty());
    // One line point is enough to give X a number. The base point still counts on its other axes:
    // Y spans 0 to 1, with the 1 coming from the base point, while X is 4 alone.
    m.context.roots.emplace_back();
    m.context.roots.back().lines.emplace_back();
    m.context.roots.back().lines.back().points = {{4, 0, 2}};
    expect_box(box_of(m), {4, 0, 2}, {4, 1, 2});
    // Last points, breaks, text and block positions do not enter the box.
    MultiLeader far = sample_multileader();
    far.context.roots[0].last_point = {100, 100, 100};
    far.context.text_location = {-100, 0, 0};
    far.context.block_position = {0, -100, 0};
    EXPECT_EQ(box_of(far), box_of(sample_multileader()));
}

// The factor k is the length of the image of the unit X axis. Stretching Y by 3 leaves it at 1,
// and so does mirroring X, because a length drops the sign.
TEST(MultiLeaders, LengthsFollowTheXAxis) {
    struct Case {
        const char* name;
        Matrix4 m;
        double k;
    } cases[] = {
        {"scale_xyz(2, 1, 1)", diagonal_matrix(2, 1, 1), 2},
        {"scale_xyz(1, 3, 1)", diagonal_matrix(1, 3, 1), 1},
        {"mirror_x", diagonal_matrix(-1, 1, 1), 1},
        {"rotate", rotation_matrix({1, 2, 3}, 0.8), 1},
        {"scale 0", diagonal_matrix(0, 0, 0), 0},
    };
    const MultiLeader src = sample_multileader();
    for (const Case& c : cases) {
        EntityType e(src);
        as_entity(e).transform(c.m);
        // Points into e, so it is valid only within this pass of the loop; src stays unchanged as
        // the baseline for the next case.
        const MultiLeader& r = *e.get_if<MultiLeader>();
        EXPECT_NEAR(r.context.text_height, 0.18 * c.k, 1e-12) << c.name;
        EXPECT_NEAR(r.context.arrowhead_size, 0.18 * c.k, 1e-12) << c.name;
        EXPECT_NEAR(r.context.landing_gap, 0.09 * c.k, 1e-12) << c.name;
        EXPECT_NEAR(r.dogleg_length, 0.36 * c.k, 1e-12) << c.name;
        EXPECT_NEAR(r.arrowhead_size, 0.18 * c.k, 1e-12) << c.name;
        EXPECT_NEAR(r.loose_attribute_width, 0.18 * c.k, 1e-12) << c.name;
        const MultiLeaderLine& line = r.context.roots[0].lines[0];
        expect_vec(line.points[1], map_point(c.m, {-3, 5, 1}));
        expect_vec(line.breaks[0].end, map_point(c.m, {2, 2, 0}));
        expect_vec(r.context.roots[0].breaks[0].start, map_point(c.m, {0, 1, 0}));
        expect_vec(r.context.text_direction, map_normal(c.m, {1, 0, 0}));
        expect_vec(r.context.plane_y_axis, map_normal(c.m, {0, 1, 0}));
        // These three keep their source values in every case, even under the rotation and the zero
        // scale. The dogleg vector is thus not turned, although the text direction is.
        EXPECT_EQ(line.break_infos, src.context.roots[0].lines[0].break_infos) << c.name;
        EXPECT_EQ(r.context.roots[0].dogleg_vector, (Vector3{1, 0, 0})) << c.name;
        EXPECT_EQ(r.context.content_scale, 1.0) << c.name;
    }
    const MultiLeader flat = through_entity(src, [](Entity& e) { e.scale(0); });
    EXPECT_EQ(flat.context.text_normal, (Vector3{}));
    EXPECT_EQ(flat.context.plane_x_axis, (Vector3{}));
}

TEST(MultiLeaders, TranslateMovesPointsOnly) {
    const MultiLeader m = through_entity(sample_multileader(), [](Entity& e) { e.translate({1, 1, 1}); });
    EXPECT_EQ(m.context.content_base_point, (Vector3{3, 4, 1}));
    // This point and the next two start at the origin by default, so after the move they equal the
    // displacement itself.
    EXPECT_EQ(m.context.text_location, (Vector3{1, 1, 1}));
    EXPECT_EQ(m.context.block_position, (Vector3{1, 1, 1}));
    EXPECT_EQ(m.context.plane_origin, (Vector3{1, 1, 1}));
    const MultiLeaderRoot& root = m.context.roots[0];
    EXPECT_EQ(root.last_point, (Vector3{5, 5, 1}));
    EXPECT_EQ(root.breaks[0].end, (Vector3{1, 3, 1}));
    EXPECT_EQ(root.lines[0].points[0], (Vector3{2, 3, 1}));
    EXPECT_EQ(root.lines[0].breaks[0].start, (Vector3{2, 2, 1}));
    // Unlike the line's own breaks, which moved from (1, 1, 0) to (2, 2, 1) just above, the pairs
    // inside break_infos keep their coordinates.
    EXPECT_EQ(root.lines[0].break_infos[0].pairs[0].start, (Vector3{1, 1, 0}));
    EXPECT_EQ(root.dogleg_vector, (Vector3{1, 0, 0}));
    EXPECT_EQ(m.context.text_direction, (Vector3{1, 0, 0}));
    EXPECT_EQ(m.context.plane_x_axis, (Vector3{1, 0, 0}));
    EXPECT_EQ(m.dogleg_length, 0.36);
}

TEST(MLines, Transforms) {
    const MLine s = through_entity(sample_mline(), [](Entity& e) { e.scale(2); });
    EXPECT_EQ(s.start_point, (Vector3{18, 18, 18}));
    EXPECT_EQ(s.vertices[2].position, (Vector3{8, 6, 2}));
    // Directions stay at unit length under a scale of 2, and the scale factor and element lists
    // are not multiplied either.
    EXPECT_EQ(s.vertices[2].direction, (Vector3{1, 0, 0}));
    EXPECT_EQ(s.scale_factor, 1.0);
    EXPECT_EQ(s.vertices[1].elements, sample_mline().vertices[1].elements);

    const MLine flat = through_entity(sample_mline(), [](Entity& e) { e.scale(0); });
    EXPECT_EQ(flat.vertices[0].direction, (Vector3{}));
    EXPECT_EQ(flat.vertices[0].miter_direction, (Vector3{}));
    EXPECT_EQ(flat.normal, (Vector3{}));

    // Mirroring X reverses a direction along X but leaves the normal, which is perpendicular to
    // it; only mirror_z turns the normal over.
    const MLine mx = through_entity(sample_mline(), [](Entity& e) { e.mirror_x(); });
    EXPECT_EQ(mx.vertices[0].direction, (Vector3{-1, 0, 0}));
    EXPECT_EQ(mx.normal, (Vector3{0, 0, 1}));
    EXPECT_EQ(through_entity(sample_mline(), [](Entity& e) { e.mirror_z(); }).normal, (Vector3{0, 0, -1}));

    const MLine moved = through_entity(sample_mline(), [](Entity& e) { e.translate({1, 0, 0}); });
    EXPECT_EQ(moved.start_point, (Vector3{10, 9, 9}));
    EXPECT_EQ(moved.vertices[1].position, (Vector3{5, 0, 0}));
    EXPECT_EQ(moved.vertices[1].miter_direction, (Vector3{0, 1, 0}));

    // No operation reconciles the element count with the vertices' lists.
    MLine m = sample_mline();
    m.vertices[0].elements.clear();
    const MLine r = through_entity(m, [](Entity& e) { e.rotate({0, 0, 1}, 1); });
    EXPECT_TRUE(r.vertices[0].elements.empty());
    EXPECT_EQ(r.element_count, 2u);
}
