#pragma once
#include <string_view>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 2: a circle; the centre is in the OCS of the normal.
struct Circle {
    static constexpr EntityKind kKind = EntityKind::Circle;
    static constexpr std::string_view kName = "CIRCLE";
    EntityCommon common;
    Vector3 center;
    double radius = 1.0;
    double thickness = 0.0;
    Vector3 normal{0, 0, 1};

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    bool operator==(const Circle&) const = default;
};

Circle new_circle();

}  // namespace tessark
