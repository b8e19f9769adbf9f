/*
 * Holds a viewport as two groups of values: its rectangle on the sheet, and the view, UCS, grid
 * and lighting settings that apply inside it. The status word is kept unpacked as booleans;
 * from_word fills them and to_word packs them again. Moving touches the rectangle alone, while
 * transform also maps the view target, the view direction and the UCS.
 */
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// The status word of a viewport, one flag per bit of its low 16 bits.
struct ViewportStatus {
    // The one flag that starts true, so a default status packs to 0x8000.
    bool always_enabled = true;  // bit 15 (32768)
    bool perspective = false;    // 1
    bool front_clip = false;     // 2
    bool back_clip = false;      // 4
    bool ucs_follow = false;     // 8
    bool front_clip_not_at_eye = false;  // 16
    bool ucs_icon_visible = false;       // 32
    bool ucs_icon_at_origin = false;     // 64
    bool fast_zoom = false;              // 128
    bool snap = false;                   // 256
    bool grid = false;                   // 512
    bool isometric_snap = false;         // 1024
    bool hide_plot = false;              // 2048
    bool iso_pair_top = false;           // 4096
    bool iso_pair_right = false;         // 8192
    bool zoom_locked = false;            // 16384

    // Bits above 15 have no flag and are dropped.
    static ViewportStatus from_word(std::uint32_t word);
    // Inverse of from_word for the low 16 bits: 0x18001 comes back as 0x8001.
    std::uint32_t to_word() const;

    bool operator==(const ViewportStatus&) const = default;
};

// Entity kind 22: a paper-space viewport.
struct Viewport {
    static constexpr EntityKind kKind = EntityKind::Viewport;
    static constexpr std::string_view kName = "VIEWPORT";
    EntityCommon common;
    std::vector<Handle> frozen_layers;
    std::string style_sheet;
    ViewportStatus status;
    // The middle of the rectangle, not a corner; its Z plays no part in the bounding box.
    Vector3 center;
    double width = 297.0;
    double height = 210.0;
    Vector3 view_center;
    Vector3 snap_base;
    Vector3 snap_spacing{10, 10, 0};
    Vector3 grid_spacing{10, 10, 0};
    Vector3 view_direction{0, 0, 1};
    Vector3 view_target;
    double lens_length = 50.0;
    double front_clip_z = 0.0;
    double back_clip_z = 0.0;
    // Not scaled by transform, which does scale height: after a scale by 2 the defaults become a
    // height of 420 over a view height of 210.
    double view_height = 210.0;
    double snap_angle = 0.0;
    double twist_angle = 0.0;
    Handle clip_boundary_handle = 0;
    Vector3 ucs_origin;
    Vector3 ucs_x_axis{1, 0, 0};
    Vector3 ucs_y_axis{0, 1, 0};
    Handle named_ucs_handle = 0;
    Handle base_ucs_handle = 0;
    double elevation = 0.0;
    Handle background_handle = 0;
    Handle shade_plot_handle = 0;
    Handle visual_style_handle = 0;
    Handle sun_handle = 0;
    double brightness = 0.0;
    double contrast = 0.0;
    Color ambient_color = Color::by_block();
    std::int16_t viewport_id = 0;
    std::int16_t circle_zoom = 1000;
    std::int16_t ucs_ortho_type = 0;
    std::int16_t shade_plot_mode = 0;
    std::int16_t major_grid_frequency = 5;
    std::int16_t default_lighting_type = 1;
    bool ucs_at_origin = false;
    bool ucs_per_viewport = false;
    bool default_lighting = true;
    std::uint8_t render_mode = 0;

    // The flat rectangle on the sheet, at Z 0; a negative size is kept.
    BoundingBox bounding_box() const;
    // Moves the rectangle on the sheet; the view inside stays where it is.
    void translate(const Vector3& d);
    // Leaves view_center, the snap and grid values, the clip distances, twist_angle and elevation
    // as they are.
    void transform(const Matrix4& m);

    // Compares each member exactly, without a tolerance, so a viewport holding a NaN is unequal
    // even to its own copy.
    bool operator==(const Viewport&) const = default;
};

inline Viewport new_viewport() { return Viewport{}; }

}  // namespace tessark
