#include "entities/kinds/solid3d.hpp"

#include "entities/acis/queries.hpp"
#include "entities/geometry_rules.hpp"
#include "entities/kinds/point_lists.hpp"

namespace tessark {

namespace {

void move_wires(std::vector<ModelerWire>& wires, const Vector3& d) {
    for (ModelerWire& w : wires) translate_points(w.points, d);
}

void map_wires(std::vector<ModelerWire>& wires, const Matrix4& m) {
    for (ModelerWire& w : wires) map_points(w.points, m);
}

}  // namespace

void ModelerGeometry::translate(const Vector3& d) {
    point = point + d;
    Matrix4 t;
    t(0, 3) = d.x;
    t(1, 3) = d.y;
    t(2, 3) = d.z;
    transform_acis_body(modeler_data, t);
    move_wires(wires, d);
    for (ModelerSilhouette& s : silhouettes) {
        s.target = s.target + d;
        move_wires(s.wires, d);
    }
}

void ModelerGeometry::transform(const Matrix4& m) {
    point = map_point(m, point);
    transform_acis_body(modeler_data, m);
    map_wires(wires, m);
    for (ModelerSilhouette& s : silhouettes) {
        s.target = map_point(m, s.target);
        s.view_direction = map_normal(m, s.view_direction);
        s.up_direction = map_normal(m, s.up_direction);
        map_wires(s.wires, m);
    }
}

BoundingBox modeler_wire_box(const ModelerGeometry& g) {
    BoundingBox box;
    for (const ModelerWire& w : g.wires)
        for (const Vector3& p : w.points) extend_box(box, p);
    return box;
}

}  // namespace tessark
