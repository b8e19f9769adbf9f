#pragma once
#include <string_view>
#include <utility>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// The data of a ray and of a construction line: a WCS point the line passes
// through and a unit direction. Both kinds move and transform alike.
struct RayData {
    EntityCommon common;
    Vector3 base_point;
    Vector3 direction;

    void translate(const Vector3& d);
    // The base point is mapped as a point, the direction as a normal, so it
    // stays a unit vector whatever the matrix scales.
    void transform(const Matrix4& m);
    bool operator==(const RayData&) const = default;
};

// The data of a ray or construction line with the direction normalised (a
// zero direction stays zero); the caller chooses the kind.
RayData new_ray(const Vector3& base_point, const Vector3& direction);

// Extent used for the infinite side(s) of rays and construction lines.
inline constexpr double kInfiniteExtent = 1e10;

// Entity kind 20: a half-infinite line starting at its base point.
struct Ray : RayData {
    static constexpr EntityKind kKind = EntityKind::Ray;
    static constexpr std::string_view kName = "RAY";

    Ray() = default;
    explicit Ray(RayData d) : RayData(std::move(d)) {}
    BoundingBox bounding_box() const;
    bool operator==(const Ray&) const = default;
};

}  // namespace tessark
