#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

struct LwPolylineVertex {
    Vector2 position;  // OCS; its Z is the polyline's elevation
    double bulge = 0.0;
    double start_width = 0.0;
    double end_width = 0.0;
    std::int32_t vertex_id = 0;
    bool operator==(const LwPolylineVertex&) const = default;
};

// Entity kind 8: the light-weight polyline, planar in the OCS of its normal.
struct LwPolyline {
    static constexpr EntityKind kKind = EntityKind::LwPolyline;
    static constexpr std::string_view kName = "LWPOLYLINE";
    EntityCommon common;
    std::vector<LwPolylineVertex> vertices;
    double constant_width = 0.0;
    double elevation = 0.0;
    double thickness = 0.0;
    Vector3 normal{0, 0, 1};
    bool closed = false;
    bool plinegen = false;

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    bool operator==(const LwPolyline&) const = default;
};

LwPolyline new_lw_polyline();

}  // namespace tessark
