#include "entities/kinds/mesh.hpp"

#include <algorithm>

#include "entities/geometry_rules.hpp"

namespace tessark {

BoundingBox Mesh::bounding_box() const { return box_of_points(vertices); }

void Mesh::translate(const Vector3& d) {
    for (Vector3& v : vertices) v = v + d;
}

void Mesh::transform(const Matrix4& m) {
    for (Vector3& v : vertices) v = map_point(m, v);
}

void Mesh::mirror(const Matrix4& m) {
    transform(m);
    for (auto& face : faces) std::reverse(face.begin(), face.end());
}

}  // namespace tessark
