/*
 * Carries the shared checks and adapters for the entity tests. A concrete kind is wrapped in an
 * EntityType, worked on through the Entity interface, then read back or measured, so tests
 * exercise the common dispatch.
 */
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "entities/entity.hpp"
#include "entities/geometry_rules.hpp"
#include "entities/transform_helpers.hpp"

namespace entities_test {

using namespace tessark;

using tessark::kPi;
inline constexpr double kEps = 1e-9;

inline void expect_vec(const Vector3& a, const Vector3& b, double eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
inline void expect_vec2(const Vector2& a, const Vector2& b, double eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}
inline void expect_box(const BoundingBox& b, const Vector3& mn, const Vector3& mx, double eps = kEps) {
    expect_vec(b.min(), mn, eps);
    expect_vec(b.max(), mx, eps);
}

// Runs one operation on a kind through the entity interface and returns the
// changed kind.
template <typename K, typename Op>
K through_entity(K kind, Op op) {
    EntityType e(std::move(kind));
    Entity a = as_entity(e);
    op(a);
    // The result is read from e, which the handle changed in place. The dereference relies on op
    // leaving a K in e.
    return *e.get_if<K>();
}

template <typename K>
BoundingBox box_of(const K& kind) {
    return as_entity(EntityType(kind)).bounding_box();
}

}  // namespace entities_test
