#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

struct PolygonMeshVertex {
    EntityCommon common;
    Vector3 position;  // WCS
    std::uint16_t flags = 0;
    bool operator==(const PolygonMeshVertex&) const = default;
};

// Entity kind 42: a grid of M x N vertices. The counts are kept as read; every
// operation works on the vertex list alone.
struct PolygonMesh {
    static constexpr EntityKind kKind = EntityKind::PolygonMesh;
    static constexpr std::string_view kName = "POLYLINE";
    EntityCommon common;
    std::vector<PolygonMeshVertex> vertices;
    double elevation = 0.0;
    Vector3 normal{0, 0, 1};
    std::uint16_t surface_type = 0;
    std::uint16_t flags = 16;
    std::int16_t m_vertex_count = 0;
    std::int16_t n_vertex_count = 0;
    std::int16_t m_density = 0;
    std::int16_t n_density = 0;

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    bool operator==(const PolygonMesh&) const = default;
};

PolygonMesh new_polygon_mesh();

}  // namespace tessark
