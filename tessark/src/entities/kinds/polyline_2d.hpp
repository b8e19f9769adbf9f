#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// One vertex of a planar polyline, in the OCS of the polyline's normal.
struct Vertex2D {
    Vector3 position;  // OCS; each vertex keeps its own Z
    double start_width = 0.0;
    double end_width = 0.0;
    double bulge = 0.0;  // of the segment that begins here: tan(included angle / 4)
    double tangent_direction = 0.0;
    std::int32_t vertex_id = 0;
    std::uint8_t flags = 0;
    bool operator==(const Vertex2D&) const = default;
};

// Entity kind 6: the planar polyline with its vertex records.
struct Polyline2D {
    static constexpr EntityKind kKind = EntityKind::Polyline2D;
    static constexpr std::string_view kName = "POLYLINE";
    static constexpr std::uint16_t kClosedFlag = 1;
    EntityCommon common;
    std::vector<Vertex2D> vertices;
    double start_width = 0.0;
    double end_width = 0.0;
    double thickness = 0.0;
    double elevation = 0.0;
    Vector3 normal{0, 0, 1};
    std::uint16_t flags = 0;  // the POLYLINE flags, kept whole
    std::uint8_t curve_type = 0;

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    bool operator==(const Polyline2D&) const = default;
};

Polyline2D new_polyline_2d();

}  // namespace tessark
