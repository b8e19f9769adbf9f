// Transforms checked by their numbers, kind by kind: every point, angle and
// normal a kind holds is compared with its image computed here by hand.
#include "support.hpp"

namespace entities_test {
namespace {

// A point moved, turned about Z and scaled: p' = T + R(angle) * s * p.
Matrix4 placed(double angle, double s, const Vector3& t) {
    Matrix4 m = rotation_matrix({0, 0, 1}, angle);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m(r, c) *= s;
    m(0, 3) = t.x, m(1, 3) = t.y, m(2, 3) = t.z;
    return m;
}

// Every point a dimension kind holds: its anchor, the points it moves with
// the anchor, the text midpoint and the insertion point.
template <typename K>
std::vector<Vector3> dimension_points(K k) {
    std::vector<Vector3> out{k.anchor(), k.data.text_midpoint, k.data.insertion_point};
    k.for_other_points([&](Vector3& p) { out.push_back(p); });
    return out;
}

// Distinct points for every field, so that a point left behind or mapped
// twice shows.
template <typename K>
K with_distinct_points(K k) {
    double v = 1;
    const auto next = [&](Vector3& p) {
        p = {v, 2 * v + 1, 0.5 * v};
        v += 1;
    };
    next(k.anchor());
    next(k.data.text_midpoint);
    next(k.data.insertion_point);
    k.for_other_points(next);
    return k;
}

template <typename K>
void expect_every_point_mapped(const Matrix4& m) {
    SCOPED_TRACE(std::string(K::kName));
    const K before = with_distinct_points(K{});
    const Dimension after = through_entity(Dimension{before}, [&](Entity& e) { e.transform(m); });
    const K& k = std::get<K>(after.kind);
    const std::vector<Vector3> was = dimension_points(before), now = dimension_points(k);
    ASSERT_EQ(was.size(), now.size());
    for (std::size_t i = 0; i < was.size(); ++i) {
        SCOPED_TRACE(i);
        expect_vec(now[i], map_point(m, was[i]));
    }
    expect_vec(k.data.definition_point, now[0]);
}

TEST(DimensionTransforms, EveryKindMapsAllItsPoints) {
    const Matrix4 m = placed(0.7, 2, {1, -2, 3});
    expect_every_point_mapped<DimensionAligned>(m);
    expect_every_point_mapped<DimensionLinear>(m);
    expect_every_point_mapped<DimensionRadius>(m);
    expect_every_point_mapped<DimensionDiameter>(m);
    expect_every_point_mapped<DimensionAngular2Line>(m);
    expect_every_point_mapped<DimensionAngular3Point>(m);
    expect_every_point_mapped<DimensionOrdinate>(m);
    expect_every_point_mapped<ArcDimension>(m);
    expect_every_point_mapped<LargeRadialDimension>(m);
}

// The measured values follow the mapped geometry: under a uniform scale
// of 2 every length doubles.
TEST(DimensionTransforms, MeasurementsFollowTheScale) {
    const Matrix4 m = placed(0.3, 2, {5, 5, 0});
    const auto measured = [&](auto k, double value) {
        k.data.measurement = value;
        return through_entity(Dimension{k}, [&](Entity& e) { e.transform(m); }).data().measurement;
    };
    EXPECT_NEAR(measured(new_dimension_aligned({0, 0, 0}, {3, 4, 0}), 5), 10, kEps);
    EXPECT_NEAR(measured(new_dimension_linear({0, 0, 0}, {3, 4, 0}), 3), 6, kEps);
    EXPECT_NEAR(measured(new_dimension_radius({1, 1, 0}, {3, 1, 0}), 2), 4, kEps);
    EXPECT_NEAR(measured(new_dimension_diameter({-1, 0, 0}, {1, 0, 0}), 2), 4, kEps);
    ArcDimension arc;
    EXPECT_NEAR(measured(arc, 1.5), 3, kEps);
}

// The single-line text kinds keep their rotation in the plane of their
// normal: with the normal (0, 0, -1) the OCS X axis is world -X, so a turn
// about world Z by +a turns the text by -a in its plane; the insertion point
// (an OCS point) follows through the world.
template <typename K, typename Rotation>
void expect_turned_in_its_plane(K k, Rotation rotation) {
    const double a = 0.25;
    k.normal = {0, 0, -1};
    k.insertion_point = {1, 2, 3};  // world (-1, 2, -3)
    k.*rotation = 0.4;
    const K r = through_entity(k, [&](Entity& e) { e.rotate({0, 0, 1}, a); });
    EXPECT_NEAR(r.*rotation, 0.4 - a, kEps);
    expect_vec(r.normal, {0, 0, -1});
    expect_vec(r.insertion_point, {std::cos(a) + 2 * std::sin(a), 2 * std::cos(a) - std::sin(a), 3});
    // A mirror through the world YZ plane given to transform: the baseline
    // (-cos 0.4, sin 0.4) in the world becomes (cos 0.4, sin 0.4), which the
    // OCS of the kept normal reads at pi - 0.4.
    const K f = through_entity(k, [&](Entity& e) { e.transform(diagonal_matrix(-1, 1, 1)); });
    EXPECT_NEAR(std::remainder(f.*rotation - (kPi - 0.4), 2 * kPi), 0, kEps);
    expect_vec(f.normal, {0, 0, -1});
}

TEST(TextTransforms, RotationsLieInThePlaneOfTheNormal) {
    {
        SCOPED_TRACE("text");
        expect_turned_in_its_plane(new_text(), &Text::rotation);
    }
    {
        SCOPED_TRACE("attribute");
        expect_turned_in_its_plane(new_attribute("T", "v"), &Attribute::rotation);
    }
    {
        SCOPED_TRACE("attribute definition");
        expect_turned_in_its_plane(new_attribute_definition("T", "P", "D"), &AttributeDefinition::rotation);
    }
    {
        SCOPED_TRACE("shape");
        expect_turned_in_its_plane(new_shape(), &Shape::rotation);
    }
}

}  // namespace
}  // namespace entities_test
