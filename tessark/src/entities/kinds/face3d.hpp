#pragma once
#include <cstdint>
#include <string_view>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 16: a quadrilateral or triangle in space with WCS corners.
struct Face3D {
    static constexpr EntityKind kKind = EntityKind::Face3D;
    static constexpr std::string_view kName = "3DFACE";
    EntityCommon common;
    Vector3 first_corner;
    Vector3 second_corner;
    Vector3 third_corner;
    Vector3 fourth_corner;  // equal to the third for a triangle
    std::uint8_t invisible_edges = 0;  // one bit per edge, carried as read

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    // The transform, then the second and fourth corners exchanged.
    void mirror(const Matrix4& m);
    bool operator==(const Face3D&) const = default;
};

Face3D new_face3d(const Vector3& first, const Vector3& second, const Vector3& third, const Vector3& fourth);

}  // namespace tessark
