#pragma once
#include <string_view>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 15: a filled planar quadrilateral or triangle (also a trace)
// whose corners lie in the OCS of its normal; the corners' z is the elevation.
struct Solid {
    static constexpr EntityKind kKind = EntityKind::Solid;
    static constexpr std::string_view kName = "SOLID";  // also for a trace
    EntityCommon common;
    Vector3 first_corner;
    Vector3 second_corner;
    Vector3 third_corner;
    Vector3 fourth_corner;  // equal to the third for a triangle
    Vector3 normal{0, 0, 1};
    double thickness = 0.0;
    bool is_trace = false;  // written back as a TRACE record

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    // The transform, then the second and fourth corners exchanged, so that
    // the corner order keeps its sense of rotation.
    void mirror(const Matrix4& m);
    bool operator==(const Solid&) const = default;
};

Solid new_solid(const Vector3& first, const Vector3& second, const Vector3& third, const Vector3& fourth);

}  // namespace tessark
