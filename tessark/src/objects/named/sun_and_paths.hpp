#pragma once
// The sun and sun studies, the light list, camera motion paths and the geographic map image.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"

namespace tessark {

struct LightListEntry {
    Handle light = 0;
    std::string name;
    bool operator==(const LightListEntry&) const = default;
};

struct LightList {
    std::int32_t class_version = 0;
    std::vector<LightListEntry> lights;
    bool operator==(const LightList&) const = default;
};

struct Sun {
    std::int32_t class_version = 0;
    bool status = false;
    Color color;
    double intensity = 0.0;
    bool has_shadow = false;
    std::int32_t julian_day = 0;
    std::int32_t time = 0;  // milliseconds past midnight
    bool is_daylight_saving = false;
    std::int32_t shadow_type = 0;
    std::int16_t shadow_map_size = 0;
    std::uint8_t shadow_softness = 0;
    bool operator==(const Sun&) const = default;
};

// A camera animation along a path: the camera's and the target's paths and
// the view it is recorded into.
struct MotionPath {
    std::int32_t class_version = 0;
    Handle camera_path = 0;
    Handle target_path = 0;
    Handle view_table_record = 0;
    std::int16_t frames = 0;
    std::int16_t frame_rate = 0;
    bool corner_deceleration = false;
    bool operator==(const MotionPath&) const = default;
};

// A path along a curve entity.
struct CurvePath {
    std::int32_t class_version = 0;
    Handle entity = 0;
    bool operator==(const CurvePath&) const = default;
};

// A path that stands at one point.
struct PointPath {
    std::int16_t class_version = 0;
    Vector3 point{};
    bool operator==(const PointPath&) const = default;
};

struct SunStudyDate {
    std::int32_t julian_day = 0;
    std::int32_t time = 0;
    bool operator==(const SunStudyDate&) const = default;
};

struct SunStudy {
    std::int32_t class_version = 0;
    std::string setup_name;
    std::string description;
    std::int32_t output_type = 0;
    // Stored only when `output_type` is 0.
    bool use_subset = false;
    std::string sheet_set_name;
    std::string sheet_subset_name;
    bool select_dates_from_calendar = false;
    std::vector<SunStudyDate> dates;
    bool select_range_of_dates = false;
    // Stored only when `select_range_of_dates` is set.
    std::int32_t range_start = 0;
    std::int32_t range_end = 0;
    std::int32_t range_interval = 0;
    std::vector<std::uint8_t> hours;  // one flag (0 or 1) per hour
    std::array<std::int32_t, 4> values{};
    double step = 0.0;
    bool lock_viewports = false;
    bool label_viewports = false;
    std::array<Handle, 4> handles{};
    bool operator==(const SunStudy&) const = default;
};

// An aerial or road map image placed on the drawing's geographic location.
struct GeoMapImage {
    std::int32_t class_version = 0;
    Vector3 position{};
    Vector2 size{};
    std::int16_t resolution = 0;
    bool show_image = false;
    std::uint8_t brightness = 0;
    std::uint8_t contrast = 0;
    std::uint8_t fade = 0;
    bool operator==(const GeoMapImage&) const = default;
};

}  // namespace tessark
