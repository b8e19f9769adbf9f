/*
 * Measures, moves and maps a mesh through its vertices alone; only a mirror touches the faces.
 */
#include "entities/kinds/mesh.hpp"

#include <algorithm>

#include "entities/geometry_rules.hpp"
#include "entities/kinds/point_lists.hpp"

namespace tessark {

BoundingBox Mesh::bounding_box() const { return box_of_points(vertices); }

void Mesh::translate(const Vector3& d) { translate_points(vertices, d); }

void Mesh::transform(const Matrix4& m) { map_points(vertices, m); }

void Mesh::mirror(const Matrix4& m) {
    transform(m);
    // Face {0, 1, 2, 3} becomes {3, 2, 1, 0}.
    for (auto& face : faces) std::reverse(face.begin(), face.end());
}

}  // namespace tessark
