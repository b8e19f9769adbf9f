/*
 * Measures, moves and maps polyface and polygon meshes through their vertex positions. Mirroring a
 * polyface mesh also rewinds its faces.
 */
#include <cstdlib>
#include <utility>

#include "entities/kinds/polyface_mesh.hpp"
#include "entities/kinds/polygon_mesh.hpp"
#include "entities/transform_helpers.hpp"

namespace tessark {

PolyfaceMesh new_polyface_mesh() { return PolyfaceMesh{}; }

BoundingBox PolyfaceMesh::bounding_box() const { return box_of_positions(vertices); }
void PolyfaceMesh::translate(const Vector3& d) { translate_positions(vertices, d); }
void PolyfaceMesh::transform(const Matrix4& m) {
    map_positions(vertices, m);
    normal = map_normal(m, normal);
}
void PolyfaceMesh::mirror(const Matrix4& m) {
    transform(m);
    for (PolyfaceFace& f : faces) reverse_face_winding(f);
}

void reverse_face_winding(PolyfaceFace& face) {
    auto& v = face.vertex_indices;
    // A triangle has 0 in the fourth slot or repeats the third index there; signs are ignored
    // because they only mark edge visibility. {1, 2, 3, 0} becomes {3, 2, 1, 0}, with the 0 still
    // last.
    if (v[3] == 0 || std::abs(v[3]) == std::abs(v[2])) {
        std::swap(v[0], v[2]);
    } else {
        // {1, 2, 3, 4} becomes {4, 3, 2, 1}.
        std::swap(v[0], v[3]);
        std::swap(v[1], v[2]);
    }
}

PolygonMesh new_polygon_mesh() { return PolygonMesh{}; }

BoundingBox PolygonMesh::bounding_box() const { return box_of_positions(vertices); }
void PolygonMesh::translate(const Vector3& d) { translate_positions(vertices, d); }
void PolygonMesh::transform(const Matrix4& m) { map_positions(vertices, m); }

}  // namespace tessark
