/*
 * These tests pin down the names, boxes, measurements and transforms of inserts, blocks and
 * dimensions. Most build a value, pass it with an operation to through_entity and inspect the
 * result; the value passed in keeps its state, so one entity can serve several checks. Expected
 * numbers are exact where the arithmetic is, and carry a tolerance where sines, cosines or
 * normalisation come in. Points stored in OCS and points stored in WCS react differently to the
 * same operation, and several cases depend on that.
 */
#include "support.hpp"

using namespace entities_test;

TEST(Inserts, NamesAndBoxes) {
    Insert i = new_insert("B", {1, 2, 3});
    EXPECT_EQ(as_entity(EntityType(i)).object_name(), "INSERT");
    // The box is the insertion point alone; the contents of block "B" play no part in it.
    expect_box(box_of(i), {1, 2, 3}, {1, 2, 3});
    Insert grid = i;
    // Either condition is enough for the MINSERT name: a row count above one, or the flag with the
    // counts left alone.
    grid.row_count = 2;
    EXPECT_EQ(as_entity(EntityType(grid)).object_name(), "MINSERT");
    Insert flagged = i;
    flagged.is_minsert = true;
    EXPECT_EQ(as_entity(EntityType(flagged)).object_name(), "MINSERT");
    // The box is in WCS: an OCS insertion point is carried over first.
    Insert down = new_insert("B", {1, 0, 0});
    // With the normal along -Z the OCS X axis points along world -X and Y stays, so (1, 0, 0)
    // lands on (-1, 0, 0).
    down.normal = {0, 0, -1};
    expect_box(box_of(down), {-1, 0, 0}, {-1, 0, 0});
    Insert tilted = new_insert("B", {1, 2, 3});
    tilted.normal = normalize_vector({1, 1, 1});
    // This normal gives no round coordinates, so the expected corner is computed with the same
    // axes.
    const Vector3 wcs = ocs_axes(tilted.normal).to_wcs(tilted.insertion_point);
    expect_box(box_of(tilted), wcs, wcs);
}

TEST(Inserts, Transforms) {
    struct Case {
        void (*op)(Entity&);
        Vector3 scales;
        double rotation;
    };
    // mirror_x is expected as a Y scale of -1 plus a half turn: (x, y) goes to (x, -y) and then to
    // (-x, y), which is the mirror in X with the normal still at +Z. The scale(0) row lists 1e-12
    // for each factor, not 0.
    const Case cases[] = {
        {[](Entity& e) { e.scale(2); }, {2, 2, 2}, 0},
        {[](Entity& e) { e.scale_xyz({2, 3, 4}); }, {2, 3, 4}, 0},
        {[](Entity& e) { e.mirror_x(); }, {1, -1, 1}, kPi},
        {[](Entity& e) { e.rotate({0, 0, 1}, kPi / 2); }, {1, 1, 1}, kPi / 2},
        {[](Entity& e) { e.scale(0); }, {1e-12, 1e-12, 1e-12}, 0},
    };
    for (const Case& c : cases) {
        const Insert r = through_entity(new_insert("B", {1, 0, 0}), c.op);
        expect_vec({r.x_scale, r.y_scale, r.z_scale}, c.scales, 1e-9);
        EXPECT_NEAR(r.rotation, c.rotation, kEps);
        expect_vec(r.normal, {0, 0, 1});
    }
    // The insertion point has no such lower limit: a scale of zero takes it exactly to the origin.
    EXPECT_EQ(through_entity(new_insert("B", {1, 2, 0}), [](Entity& e) { e.scale(0); }).insertion_point, (Vector3{}));

    // The insert's point is held in the OCS of its -Z normal, so a world shift of +1 in X is
    // stored as -1. The attribute has its own normal, and its X goes from 5 to 6.
    Insert i = new_insert("B", {0, 0, 0});
    i.normal = {0, 0, -1};
    Attribute a = new_attribute("T", "V");
    a.insertion_point = {5, 5, 0};
    i.attributes.push_back(a);
    const Insert moved = through_entity(i, [](Entity& e) { e.translate({1, 0, 0}); });
    expect_vec(moved.insertion_point, {-1, 0, 0});
    EXPECT_EQ(moved.attributes[0].insertion_point, (Vector3{6, 5, 0}));

    i.normal = {0, 0, 1};
    // Attributes turn about the world origin together with the insert: (5, 5) goes to (-5, 5) and
    // the text rotation gains a quarter turn.
    const Insert rot = through_entity(i, [](Entity& e) { e.rotate({0, 0, 1}, kPi / 2); });
    EXPECT_NEAR(rot.attributes[0].rotation, kPi / 2, kEps);
    expect_vec(rot.attributes[0].insertion_point, {-5, 5, 0});
    const Insert twice = through_entity(rot, [](Entity& e) { e.rotate({0, 0, 1}, kPi); });
    // A quarter turn plus a half turn makes 3π/2, which is stored wrapped as -π/2.
    EXPECT_NEAR(twice.attributes[0].rotation, -kPi / 2, kEps);
}

TEST(Inserts, TransformNormal) {
    expect_vec(transform_normal(diagonal_matrix(2, 2, 0.5), {0, 0, 1}), {0, 0, 1});
    // Normals map by the inverse transpose: (1, 1, 0) becomes (1, 1/2, 0), which has the direction
    // of (2, 1, 0). Multiplying by the matrix itself would give (1, 2, 0), no longer perpendicular
    // to the scaled surface.
    expect_vec(transform_normal(diagonal_matrix(1, 2, 1), {1, 1, 0}), normalize_vector({2, 1, 0}));
    // A singular matrix has no inverse, and the normal is then expected back unchanged.
    EXPECT_EQ(transform_normal(diagonal_matrix(0, 0, 0), {0.6, 0, 0.8}), (Vector3{0.6, 0, 0.8}));
    expect_vec(transform_normal(rotation_matrix({1, 0, 0}, kPi / 2), {0, 0, 1}), {0, -1, 0});
}

TEST(Blocks, BasePointOnly) {
    Block b = new_block("B");
    b.base_point = {1, 1, 1};
    EXPECT_EQ(through_entity(b, [](Entity& e) { e.scale(2); }).base_point, (Vector3{2, 2, 2}));
    EXPECT_EQ(through_entity(b, [](Entity& e) { e.mirror_z(); }).base_point, (Vector3{1, 1, -1}));
    EXPECT_EQ(through_entity(b, [](Entity& e) { e.translate({1, 0, 0}); }).base_point, (Vector3{2, 1, 1}));
    expect_box(box_of(b), {1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(as_entity(EntityType(b)).object_name(), "BLOCK");
    // The end marker has no geometry: its box equals a default one, and a transform leaves the
    // value equal to a fresh one.
    EXPECT_EQ(box_of(new_block_end()), BoundingBox{});
    EXPECT_EQ(through_entity(new_block_end(), [](Entity& e) { e.scale(3); }), new_block_end());
}

TEST(Dimensions, NamesTypesAndConstructors) {
    const DimensionLinear l = new_dimension_linear({0, 0, 0}, {3, 4, 0});
    // The constructor measures the straight distance between the points, here sqrt(9 + 16) = 5,
    // although the rotation is 0.
    EXPECT_EQ(l.data.measurement, 5);
    EXPECT_EQ(l.rotation, 0);
    EXPECT_EQ(l.data.dimension_type, 0);
    // kinds, types and names are parallel arrays read with one index, so a new kind needs an entry
    // at the same place in each, and a higher loop bound.
    const Dimension kinds[] = {{DimensionAligned{}},      {DimensionLinear{}},        {DimensionRadius{}},
                               {DimensionDiameter{}},     {DimensionAngular2Line{}},  {DimensionAngular3Point{}},
                               {DimensionOrdinate{}},     {ArcDimension{}},           {LargeRadialDimension{}}};
    const std::uint8_t types[] = {1, 0, 4, 3, 2, 5, 6, 8, 9};
    const std::string_view names[] = {"DIMENSION_ALIGNED",        "DIMENSION_LINEAR",   "DIMENSION_RADIUS",
                                      "DIMENSION_DIAMETER",       "DIMENSION_ANGULAR_2LINE",
                                      "DIMENSION_ANGULAR_3POINT", "DIMENSION_ORDINATE", "ARC_DIMENSION",
                                      "LARGE_RADIAL_DIMENSION"};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(kinds[i].data().dimension_type, types[i]);
        EXPECT_EQ(as_entity(EntityType(kinds[i])).object_name(), names[i]);
        EXPECT_EQ(kinds[i].data().attachment_point, 5);
        EXPECT_EQ(kinds[i].data().style_name, "Standard");
    }
    const DimensionAngular2Line a2(new_dimension_data(2));
    EXPECT_EQ(a2.data.dimension_type, 2);
    // The second point doubles as the definition point, and the measurement is the distance
    // between the two, from -1 to 1.
    const DimensionDiameter d = new_dimension_diameter({-1, 0, 0}, {1, 0, 0});
    EXPECT_EQ(d.data.definition_point, (Vector3{1, 0, 0}));
    EXPECT_EQ(d.data.measurement, 2);
    EXPECT_EQ(new_dimension_radius({0, 0, 0}, {0, 2, 0}).data.measurement, 2);
    EXPECT_EQ(new_dimension_aligned({1, 1, 0}, {1, 4, 0}).data.measurement, 3);
}

TEST(Dimensions, BoxesSkipDefinitionAndOrigin) {
    DimensionOrdinate o = new_dimension_ordinate({3, 4, 0}, {5, 6, 0}, true);
    // The origin and the text midpoint lie far outside on purpose: if either were counted, the box
    // would grow past the feature and leader points.
    o.origin = {-100, -100, 0};
    o.data.text_midpoint = {50, 50, 0};
    expect_box(box_of(Dimension{o}), {3, 4, 0}, {5, 6, 0});
    DimensionAngular2Line a;
    a.arc_point = {1, 1, 0};
    a.first_line_start = {-1, 0, 0};
    a.second_line_end = {0, 3, 2};
    expect_box(box_of(Dimension{a}), {-1, 0, 0}, {1, 3, 2});
}

TEST(Dimensions, TranslateAndTransform) {
    DimensionRadius r = new_dimension_radius({0, 0, 0}, {2, 0, 0});
    // This value is meant to be overwritten. After the move the definition point equals the chord
    // point (3, 0, 0), not (10, 9, 9), so it is derived again from the geometry. The insertion
    // point keeps its value.
    r.data.definition_point = {9, 9, 9};
    r.data.insertion_point = {4, 4, 4};
    const Dimension moved = through_entity(Dimension{r}, [](Entity& e) { e.translate({1, 0, 0}); });
    const auto& mr = std::get<DimensionRadius>(moved.kind);
    EXPECT_EQ(mr.chord_point, (Vector3{3, 0, 0}));
    EXPECT_EQ(mr.center, (Vector3{1, 0, 0}));
    EXPECT_EQ(mr.data.text_midpoint, (Vector3{1, 0, 0}));
    EXPECT_EQ(mr.data.definition_point, (Vector3{3, 0, 0}));
    EXPECT_EQ(mr.data.insertion_point, (Vector3{4, 4, 4}));

    DimensionAligned al = new_dimension_aligned({1, 2, 0}, {3, 2, 0});
    const Dimension dim{al};
    // Every transform maps all the points, and the measurement follows.
    const Dimension turned = through_entity(dim, [](Entity& e) { e.rotate({0, 0, 1}, kPi / 2); });
    const auto& t = std::get<DimensionAligned>(turned.kind);
    expect_vec(t.first_point, {-2, 1, 0});
    expect_vec(t.second_point, {-2, 3, 0});
    EXPECT_NEAR(t.data.measurement, 2, kEps);
    const Dimension twice = through_entity(dim, [](Entity& e) { e.scale(2); });
    const auto& s = std::get<DimensionAligned>(twice.kind);
    EXPECT_EQ(s.first_point, (Vector3{2, 4, 0}));
    EXPECT_EQ(s.data.definition_point, s.dimension_line_point);
    EXPECT_EQ(s.data.measurement, 4);
    // The mirror line runs along x = 1, so x becomes 2 - x: the first point lies on it and stays,
    // while 3 goes to -1. The normal keeps its direction.
    const Dimension ml = through_entity(dim, [](Entity& e) { e.mirror_line({1, 0, 0}, {1, 1, 0}); });
    EXPECT_EQ(std::get<DimensionAligned>(ml.kind).first_point, (Vector3{1, 2, 0}));
    EXPECT_EQ(std::get<DimensionAligned>(ml.kind).second_point, (Vector3{-1, 2, 0}));
    EXPECT_EQ(std::get<DimensionAligned>(ml.kind).data.normal, (Vector3{0, 0, 1}));
    // A linear dimension's rotation turns with it; its value scales along it.
    DimensionLinear lin = new_dimension_linear({0, 0, 0}, {3, 4, 0});
    lin.data.measurement = 3;  // measured along X
    // The order matters: the quarter turn brings the measured direction onto Y, and the Y factor
    // of 2 then takes 3 to 6. Scaled first, the value would stay 3.
    const Dimension lt = through_entity(Dimension{lin}, [](Entity& e) {
        e.rotate({0, 0, 1}, kPi / 2);
        e.scale_xyz({1, 2, 1});
    });
    EXPECT_NEAR(std::get<DimensionLinear>(lt.kind).rotation, kPi / 2, kEps);
    EXPECT_NEAR(std::get<DimensionLinear>(lt.kind).data.measurement, 6, kEps);
}

TEST(Dimensions, OrdinateMeasurement) {
    struct Case {
        Vector3 feature;
        double horizontal;
        bool x_type;
        double value;
    };
    // The ordinate is the distance from the origin along one axis, without sign, so (-3, -4) gives
    // 3 and 4 too. A horizontal direction of a quarter turn swaps which coordinate the X and Y
    // types read.
    const Case cases[] = {
        {{3, 4, 0}, 0, true, 3},          {{3, 4, 0}, 0, false, 4},         {{3, 4, 0}, kPi / 2, true, 4},
        {{3, 4, 0}, kPi / 2, false, 3},   {{-3, -4, 0}, 0, true, 3},        {{-3, -4, 0}, 0, false, 4},
    };
    for (const Case& c : cases) {
        DimensionOrdinate o = new_dimension_ordinate(c.feature, {}, c.x_type);
        o.data.horizontal_direction = c.horizontal;
        EXPECT_NEAR(dimension_measurement(o), c.value, kEps);
    }
    DimensionOrdinate flat = new_dimension_ordinate({3, 4, 0}, {1, 1, 0}, true);
    // A zero normal spans no plane: the measurement is 0, and a rotation leaves both the normal
    // and the horizontal direction as they were.
    flat.data.normal = {0, 0, 0};
    EXPECT_EQ(dimension_measurement(flat), 0);
    const Dimension fm = through_entity(Dimension{flat}, [](Entity& e) { e.rotate({0, 0, 1}, 1.0); });
    EXPECT_EQ(fm.data().normal, (Vector3{}));
    EXPECT_EQ(fm.data().horizontal_direction, 0);
}

TEST(Dimensions, OrdinateTransforms) {
    DimensionOrdinate o = new_dimension_ordinate({3, 4, 0}, {3, 6, 0}, true);
    o.data.horizontal_direction = 0.3;
    o.data.text_rotation = 0.2;
    // Collapsing everything to the origin must not lose the orientation: the normal and both
    // angles keep their values while the measurement drops to 0.
    const Dimension z = through_entity(Dimension{o}, [](Entity& e) { e.scale(0); });
    const auto& zo = std::get<DimensionOrdinate>(z.kind);
    EXPECT_EQ(zo.feature_location, (Vector3{}));
    EXPECT_EQ(zo.data.normal, (Vector3{0, 0, 1}));
    EXPECT_EQ(zo.data.horizontal_direction, 0.3);
    EXPECT_EQ(zo.data.text_rotation, 0.2);
    EXPECT_EQ(zo.data.measurement, 0);

    DimensionOrdinate p = new_dimension_ordinate({3, 4, 0}, {3, 6, 0}, true);
    const Dimension r = through_entity(Dimension{p}, [](Entity& e) { e.rotate({0, 0, 1}, kPi / 2); });
    const auto& ro = std::get<DimensionOrdinate>(r.kind);
    // The horizontal direction changes against the turn, by -π/2 for a rotation of +π/2. The X
    // ordinate therefore still reads 3, which now lies along world Y at (-4, 3).
    EXPECT_NEAR(ro.data.horizontal_direction, -kPi / 2, kEps);
    EXPECT_NEAR(ro.data.text_rotation, 0, kEps);
    expect_vec(ro.feature_location, {-4, 3, 0});
    EXPECT_NEAR(ro.data.measurement, 3, kEps);
    EXPECT_EQ(ro.data.definition_point, ro.origin);
}
