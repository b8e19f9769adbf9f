#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/kept_value.hpp"
#include "entities/acis/modeler_data.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// One wireframe (isoline) curve of a body, WCS points.
struct ModelerWire {
    std::vector<Vector3> points;
    std::uint8_t wire_type = 0;  // 0 to 4
    std::int32_t selection_marker = 0;
    Color wire_color = Color::by_layer();
    std::int32_t acis_index = 0;
    bool has_transform = false;
    // The wire's own transform; the identity when has_transform is false.
    Vector3 axis_x{1, 0, 0};
    Vector3 axis_y{0, 1, 0};
    Vector3 axis_z{0, 0, 1};
    Vector3 translation;
    Vector3 wire_scale{1, 1, 1};
    bool has_rotation = false;
    bool has_reflection = false;
    bool has_shear = false;
    // The record's stored type (5 and above are taken as 0), colour number
    // (300 is index 44) and point count (negative: none), for the record's
    // own bits.
    KeptValue<std::uint8_t> stored_type;
    KeptValue<std::int32_t> stored_color;
    KeptValue<std::int32_t> stored_point_count;
    bool operator==(const ModelerWire&) const = default;
};

// The silhouette of a body in one viewport.
struct ModelerSilhouette {
    std::uint64_t viewport_id = 0;
    Vector3 target;
    Vector3 view_direction;  // from the target towards the viewer
    Vector3 up_direction;
    bool is_perspective = false;
    bool has_wires = false;
    std::vector<ModelerWire> wires;
    KeptValue<std::int32_t> stored_wire_count;  // a negative stored count
    bool operator==(const ModelerSilhouette&) const = default;
};

// What the modeler-data kinds (solids, regions, bodies and surfaces) move
// and measure: the stored body, its wireframe, its silhouettes and a point.
struct ModelerGeometry {
    ModelerData modeler_data;
    std::vector<ModelerWire> wires;
    std::vector<ModelerSilhouette> silhouettes;
    Vector3 point;

    // The body is moved by the ACIS service; data that does not parse stays
    // as it is while the point, wires and silhouettes still move.
    void translate(const Vector3& d);
    void transform(const Matrix4& m);

    bool operator==(const ModelerGeometry&) const = default;
};

// The box of the wire points; the empty box when no wire holds a point.
BoundingBox modeler_wire_box(const ModelerGeometry& g);

// The one layout of 3-D solids, regions and bodies.
struct Solid3DData : ModelerGeometry {
    EntityCommon common;
    std::optional<Handle> history_handle;
    // The reference code the record stored the history handle with.
    KeptValue<std::uint8_t> history_code;
    std::string guid_text;  // DXF group 2 of a 3DSOLID; not used by DWG
    bool operator==(const Solid3DData&) const = default;
};

// The default value; the caller wraps it as Solid3D, Region or Body.
inline Solid3DData new_solid3d() { return Solid3DData{}; }

// Entity kind 30: a 3-D solid.
struct Solid3D : Solid3DData {
    static constexpr EntityKind kKind = EntityKind::Solid3D;
    static constexpr std::string_view kName = "3DSOLID";
    BoundingBox bounding_box() const { return modeler_wire_box(*this); }
    bool operator==(const Solid3D&) const = default;
};

}  // namespace tessark
