#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"
#include "entities/kinds/embedded_curve.hpp"
#include "entities/kinds/solid3d.hpp"

namespace tessark {

// The sweep settings shared by extruded and swept surfaces.
struct SweepOptions {
    Matrix4 sweep_entity_transform;
    Matrix4 path_entity_transform;
    double draft_angle = 0.0;
    double draft_start_distance = 0.0;
    double draft_end_distance = 0.0;
    double twist_angle = 0.0;
    double scale_factor = 1.0;
    double align_angle = 0.0;
    Vector3 reference_vector{0, 0, 1};
    std::int16_t sweep_alignment = 0;
    std::int16_t alignment_option_2 = 0;
    bool is_solid = false;
    bool align_start = false;
    bool bank = false;
    bool base_point_set = false;
    bool sweep_transform_computed = false;
    bool path_transform_computed = false;
    bool operator==(const SweepOptions&) const = default;
};

struct GenericSurfaceData {
    bool operator==(const GenericSurfaceData&) const = default;
};

struct PlaneSurfaceData {
    std::int32_t plane_value = 0;
    bool operator==(const PlaneSurfaceData&) const = default;
};

struct ExtrudedSurfaceData {
    SweepOptions sweep_options;
    Vector3 sweep_vector;
    Matrix4 extruded_entity_matrix;
    std::optional<EmbeddedCurve> profile_entity;
    bool operator==(const ExtrudedSurfaceData&) const = default;
};

struct LoftedSurfaceData {
    Matrix4 loft_matrix;
    double start_draft_angle = 0.0;
    double end_draft_angle = 0.0;
    double start_draft_magnitude = 0.0;
    double end_draft_magnitude = 0.0;
    std::int32_t plane_normal_lofting = 0;
    bool arc_length_parameterization = false;
    bool no_twist = false;
    bool align_direction = false;
    bool simple_surfaces = false;
    bool closed_surfaces = false;
    bool is_solid = false;
    bool ruled_surface = false;
    bool virtual_guide = false;
    std::vector<Handle> cross_section_handles;
    std::vector<Handle> guide_handles;
    std::optional<Handle> path_handle;
    // The curves themselves, as DWG records before AC1021 carry them.
    std::vector<EmbeddedCurve> cross_sections;
    std::vector<EmbeddedCurve> guides;
    std::optional<EmbeddedCurve> path_entity;
    bool operator==(const LoftedSurfaceData&) const = default;
};

struct RevolvedSurfaceData {
    Vector3 axis_point;
    Vector3 axis_vector{0, 0, 1};
    double revolve_angle = 0.0;
    double start_angle = 0.0;
    Matrix4 revolved_entity_matrix;
    double draft_angle = 0.0;
    double draft_start_distance = 0.0;
    double draft_end_distance = 0.0;
    double twist_angle = 0.0;
    bool is_solid = false;
    bool close_to_axis = false;
    std::int32_t revolve_value_1 = 0;
    std::int32_t revolve_value_2 = 0;
    std::optional<EmbeddedCurve> profile_entity;
    bool operator==(const RevolvedSurfaceData&) const = default;
};

struct SweptSurfaceData {
    std::optional<EmbeddedCurve> sweep_entity;
    std::optional<EmbeddedCurve> path_entity;
    SweepOptions sweep_options;
    Matrix4 sweep_entity_matrix;
    Matrix4 path_entity_matrix;
    std::int32_t swept_value = 0;
    bool operator==(const SweptSurfaceData&) const = default;
};

struct NurbsSurfaceData {
    std::array<Vector3, 4> nurbs_points{};
    std::int16_t nurbs_value = 0;
    bool nurbs_flag = false;
    bool operator==(const NurbsSurfaceData&) const = default;
};

// The construction data of a surface, one alternative per surface kind, in
// the order of the kind numbers 0 to 6.
using SurfaceData = std::variant<GenericSurfaceData, PlaneSurfaceData, ExtrudedSurfaceData, LoftedSurfaceData,
                                 RevolvedSurfaceData, SweptSurfaceData, NurbsSurfaceData>;

// Entity kind 33: an ACIS surface of one of seven kinds. The geometric
// operations are those of regions; the construction data is carried along
// unchanged by all of them.
struct Surface : ModelerGeometry {
    static constexpr EntityKind kKind = EntityKind::Surface;
    static constexpr std::string_view kName = "SURFACE";
    EntityCommon common;
    std::uint8_t surface_kind = 0;  // 0 generic .. 6 NURBS
    SurfaceData surface_data;
    std::uint16_t class_version = 1;
    std::uint16_t u_isolines = 4;
    std::uint16_t v_isolines = 4;

    BoundingBox bounding_box() const { return modeler_wire_box(*this); }
    bool operator==(const Surface&) const = default;
};

// A surface of the given kind (0 to 6) with the defaults of that kind; a
// kind outside that range gives the generic construction data.
Surface new_surface(std::uint8_t kind);

// The DXF entity name of each surface kind ("SURFACE", "PLANESURFACE", ...).
std::string_view surface_kind_name(std::uint8_t kind);
// The surface kind an entity name stands for; any other name gives 0.
std::uint8_t surface_kind_from_name(std::string_view name);

}  // namespace tessark
