#pragma once
#include <string_view>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 3: a circular arc running counter-clockwise about the normal
// from the start to the end angle (radians, not normalised to any range);
// the centre is in the OCS of the normal.
struct Arc {
    static constexpr EntityKind kKind = EntityKind::Arc;
    static constexpr std::string_view kName = "ARC";
    EntityCommon common;
    Vector3 center;
    double radius = 1.0;
    double start_angle = 0.0;
    double end_angle = 1.5707963267948966;
    double thickness = 0.0;
    Vector3 normal{0, 0, 1};

    // True when the counter-clockwise sweep from start to end (2*pi added
    // when negative) is a full turn, to within 1e-12.
    bool is_full() const;
    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    bool operator==(const Arc&) const = default;
};

Arc new_arc();

}  // namespace tessark
