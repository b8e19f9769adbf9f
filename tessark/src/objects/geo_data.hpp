#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/kept_value.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// One point pair of the mesh that maps drawing coordinates to geographic ones.
struct GeoMeshPoint {
    Vector2 source;
    Vector2 destination;
    bool operator==(const GeoMeshPoint&) const = default;
};

// Object kind GeoData: the geographic location of a drawing. Version 1
// stores a different set of values in a different order from the later
// versions; the fields named `v1_*`, `datum_name` and `wkt` are only held
// by version 1.
struct GeoData {
    static constexpr ObjectKind kKind = ObjectKind::GeoData;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    std::int32_t version = 0;
    Handle host_block = 0;
    std::int16_t coordinates_type = 0;
    Vector3 design_point, reference_point;
    double horizontal_unit_scale = 0.0, vertical_unit_scale = 0.0;
    std::int32_t horizontal_units = 0, vertical_units = 0;
    Vector3 up_direction;
    Vector2 north_direction;
    std::int32_t scale_estimation = 0;
    double user_scale_factor = 0.0;
    bool sea_level_correction = false;
    double sea_level_elevation = 0.0, projection_radius = 0.0;
    std::string coordinate_system, geo_rss_tag;
    std::string observation_from_tag, observation_to_tag, observation_coverage_tag;
    std::vector<GeoMeshPoint> mesh_points;
    std::vector<std::array<std::int32_t, 3>> mesh_faces;
    // Version 1 only.
    Vector3 v1_vector, v1_scale_vector;
    std::string datum_name, wkt;
    bool has_civil_data = false, v1_flag_1 = false, v1_flag_2 = false, v1_flag_3 = false;
    Vector2 v1_point_1, v1_point_2, v1_point_3, v1_point_4;
    std::int32_t v1_long_1 = 0, v1_long_2 = 0;
    double v1_real_1 = 0.0, v1_real_2 = 0.0;
    // As read: version 1's north angle (the north direction is computed
    // from it) and mesh counts stored below zero.
    KeptValue<double> stored_north_angle;
    KeptValue<std::int32_t> stored_point_count, stored_face_count;
    bool operator==(const GeoData&) const = default;
};

}  // namespace tessark
