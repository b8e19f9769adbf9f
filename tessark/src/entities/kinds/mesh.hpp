#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "document/geometry.hpp"
#include "document/kept_value.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// One edge of a subdivision mesh: two vertex indices and an optional crease.
struct MeshEdge {
    std::optional<double> crease;  // absent: no crease
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool operator==(const MeshEdge&) const = default;
};

// Entity kind 28: a subdivision mesh, base level only. Vertices are WCS.
// Faces hold vertex indices that no operation reads through, so an index
// that names no vertex is simply carried along.
struct Mesh {
    static constexpr EntityKind kKind = EntityKind::Mesh;
    static constexpr std::string_view kName = "MESH";
    EntityCommon common;
    std::vector<Vector3> vertices;
    std::vector<std::vector<std::int64_t>> faces;
    std::vector<MeshEdge> edges;
    std::int32_t subdivision_level = 0;
    std::int32_t override_count = 0;  // overrides of sub-entities are not held
    std::uint16_t version = 2;
    bool blend_crease = true;
    // The length of the crease list as the record stored it: it need not be
    // the edge count (a crease of 0.0 is no crease on its edge, and the list
    // may stop before the last edge).
    KeptValue<std::int32_t> stored_crease_count;

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    // Maps the vertices only; never reorders faces, whatever the matrix.
    void transform(const Matrix4& m);
    // A reflection also reverses every face so that it keeps its facing.
    void mirror(const Matrix4& m);

    bool operator==(const Mesh&) const = default;
};

inline Mesh new_mesh() { return Mesh{}; }

}  // namespace tessark
