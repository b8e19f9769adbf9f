#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// One vertex record of a 3-D polyline.
struct Vertex3D {
    std::string layer;  // empty for a vertex read from a DWG file
    Handle handle = 0;  // 0: the writer gives the record a new handle
    Vector3 position;   // WCS
    std::uint16_t flags = 0;
    bool operator==(const Vertex3D&) const = default;
};

// Entity kind 7: the three-dimensional polyline.
struct Polyline3D {
    static constexpr EntityKind kKind = EntityKind::Polyline3D;
    static constexpr std::string_view kName = "POLYLINE";
    EntityCommon common;
    std::vector<Vertex3D> vertices;
    double start_width = 0.0;
    double end_width = 0.0;
    double elevation = 0.0;
    Vector3 normal{0, 0, 1};
    bool closed = false;
    bool spline_fit = false;
    bool closed_in_n = false;
    bool continuous_linetype = false;
    std::uint8_t curve_type = 0;

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    bool operator==(const Polyline3D&) const = default;
};

Polyline3D new_polyline_3d();

}  // namespace tessark
