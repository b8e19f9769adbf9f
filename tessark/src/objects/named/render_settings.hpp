#pragma once
// Render settings of the three renderers, render environments and
// backgrounds, render entries and the global render options.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"

namespace tessark {

// The part the three render-settings kinds share.
struct RenderSettingsCommon {
    // Held in one form for every version: records of AC1027 and later store
    // the plain and mental-ray settings' version one higher, and AC1027
    // alone stores the rapid settings' version one lower.
    std::int32_t class_version = 0;
    std::string name;
    bool fog_enabled = false;
    bool fog_background_enabled = false;
    bool backfaces_enabled = false;
    bool environment_image_enabled = false;
    std::string environment_image_file_name;
    std::string description;
    std::int32_t display_index = 0;
    // Stored by AC1027 and later records of the plain and mental-ray kinds,
    // and by every rapid one (as its last value).
    bool is_predefined = false;
    bool operator==(const RenderSettingsCommon&) const = default;
};

struct RenderSettings {
    RenderSettingsCommon common;
    bool operator==(const RenderSettings&) const = default;
};

inline constexpr std::size_t kMentalRayValueCount = 44;

struct MentalRayRenderSettings {
    RenderSettingsCommon common;
    // The renderer's values in record order: each number as read (bits as 0
    // or 1; whole numbers are exact); the one text value is `text`, its slot
    // in `values` stays 0.
    std::array<double, kMentalRayValueCount> values{};
    std::string text;
    bool operator==(const MentalRayRenderSettings&) const = default;
};

struct RapidRtRenderSettings {
    RenderSettingsCommon common;
    std::array<std::int32_t, 6> values{};
    double filter_width = 0.0;
    double filter_height = 0.0;
    bool operator==(const RapidRtRenderSettings&) const = default;
};

struct GradientBackground {
    std::int32_t class_version = 0;
    std::int32_t color_top = 0;
    std::int32_t color_middle = 0;
    std::int32_t color_bottom = 0;
    double horizon = 0.0;
    double height = 0.0;
    double rotation = 0.0;
    bool operator==(const GradientBackground&) const = default;
};

struct GroundPlaneBackground {
    std::int32_t class_version = 0;
    std::array<std::int32_t, 6> colors{};
    bool operator==(const GroundPlaneBackground&) const = default;
};

// The image-based lighting environment of the rapid renderer.
struct RapidRtRenderEnvironment {
    std::int32_t class_version = 0;
    bool enabled = false;
    std::string image_name;
    double rotation = 0.0;
    bool display_image = false;
    Handle background = 0;
    bool operator==(const RapidRtRenderEnvironment&) const = default;
};

struct ImageBackground {
    std::int32_t class_version = 0;
    std::string file_name;
    bool fit_to_screen = false;
    bool maintain_aspect_ratio = false;
    bool use_tiling = false;
    Vector2 offset{};
    Vector2 scale{};
    bool operator==(const ImageBackground&) const = default;
};

struct SkylightBackground {
    std::int32_t class_version = 0;
    Handle sun = 0;
    bool operator==(const SkylightBackground&) const = default;
};

struct SolidBackground {
    std::int32_t class_version = 0;
    std::int32_t color = 0;
    bool operator==(const SolidBackground&) const = default;
};

// One rendered image: where it went, with which preset and view, and when.
struct RenderEntry {
    std::int32_t class_version = 0;
    std::string image_file_name;
    std::string preset_name;
    std::string view_name;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::array<std::int16_t, 7> start_time{};
    std::array<std::int16_t, 7> end_time{};
    double render_time = 0.0;
    std::array<std::int32_t, 5> values{};
    bool operator==(const RenderEntry&) const = default;
};

struct RenderEnvironment {
    std::int32_t class_version = 0;
    bool fog_enabled = false;
    bool fog_background_enabled = false;
    std::array<std::uint8_t, 3> fog_color{};  // red, green, blue
    double fog_density_near = 0.0;
    double fog_density_far = 0.0;
    double fog_distance_near = 0.0;
    double fog_distance_far = 0.0;
    bool environment_image_enabled = false;
    std::string environment_image_file_name;
    bool operator==(const RenderEnvironment&) const = default;
};

struct RenderGlobal {
    std::int32_t class_version = 0;
    std::int32_t procedure = 0;
    std::int32_t destination = 0;
    bool save_enabled = false;
    std::string save_file_name;
    std::int32_t image_width = 0;
    std::int32_t image_height = 0;
    bool predefined_presets_first = false;
    bool high_info_level = false;
    bool operator==(const RenderGlobal&) const = default;
};

}  // namespace tessark
