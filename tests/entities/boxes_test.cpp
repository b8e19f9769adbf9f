#include <cmath>
#include <limits>

#include "entities/kinds/block_end.hpp"
#include "entities/kinds/line.hpp"
#include "entities/kinds/ray.hpp"
#include "entities/kinds/seqend.hpp"
#include "entities/kinds/tolerance.hpp"
#include "entities/kinds/unknown_entity.hpp"
#include "entities/kinds/xline.hpp"
#include "support.hpp"

namespace entities_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Boxes, EmptyBoxesTakeNoPartInAUnion) {
    BoundingBox none;
    EXPECT_TRUE(none.is_empty());
    EXPECT_TRUE(empty_bounding_box().is_empty());
    EXPECT_EQ(none, BoundingBox::empty());
    // An empty box does not pull the origin into a union.
    BoundingBox u;
    u.extend(BoundingBox::empty());
    EXPECT_TRUE(u.is_empty());
    u.extend(BoundingBox::from_corners({5, 6, 7}, {3, 8, 7}));
    u.extend(BoundingBox::empty());
    expect_box(u, {3, 6, 7}, {5, 8, 7});
    // A point with a NaN leaves its axis without a number: no box.
    BoundingBox p;
    p.extend(Vector3{kNaN, 1, 1});
    EXPECT_TRUE(p.is_empty());
    u.extend(p);
    expect_box(u, {3, 6, 7}, {5, 8, 7});
    // A point box is a box; it is not the empty one.
    EXPECT_FALSE(BoundingBox::from_point({0, 0, 0}).is_empty());
    EXPECT_NE(BoundingBox::from_point({0, 0, 0}), BoundingBox::empty());
    // The OCS conversion keeps an empty box empty.
    EXPECT_TRUE(ocs_box_to_wcs(BoundingBox::empty(), {1, 0, 0}).is_empty());
}

TEST(Boxes, KindsWithoutGeometryHaveNoBox) {
    for (const EntityType& e : {EntityType(BlockEnd{}), EntityType(Seqend{}), EntityType(new_unknown_entity("WALL"))}) {
        EXPECT_TRUE(as_entity(e).bounding_box().is_empty());
        EXPECT_TRUE(extents_contribution(e).is_empty());
    }
}

TEST(Boxes, ExtentsLeaveOutTheUnboundedSides) {
    const EntityType ray(Ray(new_ray({1, 2, 3}, {1, 0, 0})));
    const EntityType xline(XLine(new_ray({-4, 5, 0}, {0, 1, 0})));
    EXPECT_EQ(extents_contribution(ray), BoundingBox::from_point({1, 2, 3}));
    EXPECT_EQ(extents_contribution(xline), BoundingBox::from_point({-4, 5, 0}));
    // Their own boxes still reach far out along the direction.
    EXPECT_GE(as_entity(ray).bounding_box().max_x, 1e9);
    Line l = new_line();
    l.start_point = {0, 0, 0};
    l.end_point = {2, 1, 0};
    const EntityType line(l);
    EXPECT_EQ(extents_contribution(line), as_entity(line).bounding_box());
    // The drawing extents of the three: the line and the two base points.
    BoundingBox extents;
    for (const EntityType* e : {&ray, &xline, &line}) extents.extend(extents_contribution(*e));
    expect_box(extents, {-4, 0, 0}, {2, 5, 3});
}

TEST(Boxes, TolerancesFollowTheirXAxis) {
    Tolerance t = new_tolerance();
    t.text = "ab";  // estimated width 2 * 0.18 * 0.6 = 0.216
    const BoundingBox flat = box_of(t);
    expect_box(flat, {-0.0216, -0.09, 0}, {0.216, 0.09, 0});
    t.x_axis_direction = {0, 1, 0};  // turned a quarter: the frame runs up
    expect_box(box_of(t), {-0.09, -0.0216, 0}, {0.09, 0.216, 0});
    t.normal = {1, 0, 0};
    t.x_axis_direction = {0, 1, 0};  // standing in the YZ plane
    expect_box(box_of(t), {0, -0.0216, -0.09}, {0, 0.216, 0.09});
}

}  // namespace
}  // namespace entities_test
