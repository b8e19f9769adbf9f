#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"
#include "entities/geometry_rules.hpp"

namespace tessark {

// The photometric data of a light (DXF: the groups after group 295).
struct LightPhotometricData {
    bool has_web_file = false;
    std::string web_file;
    std::int16_t physical_intensity_method = 0;
    double physical_intensity = 0.0;
    double illuminance_distance = 0.0;
    std::int16_t lamp_color_type = 0;
    double lamp_color_temperature = 0.0;
    std::int16_t lamp_color_preset = 0;
    Vector3 web_rotation;
    std::int16_t extended_light_shape = 0;
    double extended_light_length = 0.0;
    double extended_light_width = 0.0;
    double extended_light_radius = 0.0;
    std::int16_t web_file_type = 0;
    std::int16_t web_symmetry = 0;
    std::int16_t has_target_grip = 0;
    double web_flux = 0.0;
    std::array<double, 5> web_angles{};
    std::int16_t glyph_display_type = 0;
    bool operator==(const LightPhotometricData&) const = default;
};

// Entity kind 43: a light source. Its geometry is its position and target;
// angles, limits and photometric data never change under a transform.
struct Light {
    static constexpr EntityKind kKind = EntityKind::Light;
    static constexpr std::string_view kName = "LIGHT";
    EntityCommon common;
    std::string name;
    std::int32_t light_type = 2;  // 1 distant, 2 point, 3 spot
    std::int32_t version = 1;
    bool is_on = true;
    bool plot_glyph = false;
    Color light_color = Color::index(7);
    double intensity = 1.0;
    Vector3 position;
    Vector3 target;
    std::int32_t attenuation_type = 0;  // 0 none, 1 inverse linear, 2 inverse square
    bool use_attenuation_limits = false;
    double attenuation_start_limit = 0.0;
    double attenuation_end_limit = 0.0;
    double hotspot_angle = 0.0;
    double falloff_angle = 0.0;
    bool cast_shadows = false;
    std::int32_t shadow_type = 0;  // 0 ray traced, 1 shadow maps
    std::int16_t shadow_map_size = 0;
    std::uint8_t shadow_map_softness = 0;
    // Whether the record holds the photometric part: set when it was read
    // from a drawing whose lighting units are photometric. The writer writes
    // the part exactly then.
    bool photometric_marker = false;
    bool has_photometric_data = false;
    std::optional<LightPhotometricData> photometric_data;

    BoundingBox bounding_box() const { return BoundingBox::from_point(position); }
    void translate(const Vector3& d) {
        position = position + d;
        target = target + d;
    }
    void transform(const Matrix4& m) {
        position = map_point(m, position);
        target = map_point(m, target);
    }
    bool operator==(const Light&) const = default;
};

inline Light new_light() { return Light{}; }

}  // namespace tessark
