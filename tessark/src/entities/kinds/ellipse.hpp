#pragma once
#include <string_view>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 4: an ellipse or elliptical arc, in WCS.
struct Ellipse {
    static constexpr EntityKind kKind = EntityKind::Ellipse;
    static constexpr std::string_view kName = "ELLIPSE";
    EntityCommon common;
    Vector3 center;
    Vector3 major_axis{1, 0, 0};  // end of the major axis relative to the centre
    double minor_axis_ratio = 0.5;
    double start_parameter = 0.0;
    double end_parameter = 6.283185307179586;
    Vector3 normal{0, 0, 1};

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    // The transform, then the parameters flipped (unless the ellipse is full)
    // so that the arc keeps its sense after the reflection.
    void mirror(const Matrix4& m);
    bool operator==(const Ellipse&) const = default;
};

Ellipse new_ellipse();

}  // namespace tessark
