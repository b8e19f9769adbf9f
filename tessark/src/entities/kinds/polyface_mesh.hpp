#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// A mesh vertex with the common data of its own record.
struct PolyfaceVertex {
    EntityCommon common;
    Vector3 position;  // WCS
    std::uint16_t flags = 0;
    bool operator==(const PolyfaceVertex&) const = default;
};

// A face record: three or four 1-based vertex numbers; a negative number
// hides the edge that starts at that corner, 0 means no corner.
struct PolyfaceFace {
    EntityCommon common;
    std::optional<Color> face_color;
    std::uint16_t flags = 0;
    std::array<std::int16_t, 4> vertex_indices{0, 0, 0, 0};
    bool operator==(const PolyfaceFace&) const = default;
};

// Entity kind 36: a polyface mesh.
struct PolyfaceMesh {
    static constexpr EntityKind kKind = EntityKind::PolyfaceMesh;
    static constexpr std::string_view kName = "POLYLINE";
    EntityCommon common;
    std::optional<Handle> seqend_handle;
    std::vector<PolyfaceVertex> vertices;
    std::vector<PolyfaceFace> faces;
    double elevation = 0.0;
    Vector3 normal{0, 0, 1};
    std::uint16_t flags = 64;

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    // The transform, then every face's winding reversed.
    void mirror(const Matrix4& m);
    bool operator==(const PolyfaceMesh&) const = default;
};

PolyfaceMesh new_polyface_mesh();

// Reverses the corner order of a face, each index keeping its sign: a
// triangle (or a quad whose last two corners name the same vertex) swaps its
// first and third corners, any other quad is reversed.
void reverse_face_winding(PolyfaceFace& face);

}  // namespace tessark
