/*
 * Converts a viewport's status between its packed word and separate flags, and moves, scales and
 * bounds the viewport. Both status conversions walk the same table of member pointers, whose index
 * is the bit number, so reordering an entry changes what reading and writing mean alike. Bit 15 is
 * handled apart from the table.
 */
#include "entities/kinds/viewport.hpp"

#include <array>

#include "entities/geometry_rules.hpp"
#include "entities/transform_helpers.hpp"

namespace tessark {

namespace {

// The fifteen flags of bits 0 to 14, in bit order.
constexpr std::array<bool ViewportStatus::*, 15> kLowFlags = {
    &ViewportStatus::perspective,        &ViewportStatus::front_clip,     &ViewportStatus::back_clip,
    &ViewportStatus::ucs_follow,         &ViewportStatus::front_clip_not_at_eye,
    &ViewportStatus::ucs_icon_visible,   &ViewportStatus::ucs_icon_at_origin,
    &ViewportStatus::fast_zoom,          &ViewportStatus::snap,           &ViewportStatus::grid,
    &ViewportStatus::isometric_snap,     &ViewportStatus::hide_plot,      &ViewportStatus::iso_pair_top,
    &ViewportStatus::iso_pair_right,     &ViewportStatus::zoom_locked,
};

}  // namespace

ViewportStatus ViewportStatus::from_word(std::uint32_t word) {
    ViewportStatus s;
    s.always_enabled = (word & 0x8000u) != 0;
    // The word 0x8003 sets always_enabled, perspective (bit 0) and front_clip (bit 1), and clears
    // the rest, defaults included.
    for (std::size_t i = 0; i < kLowFlags.size(); ++i) s.*kLowFlags[i] = (word >> i) & 1u;
    return s;
}

std::uint32_t ViewportStatus::to_word() const {
    std::uint32_t word = always_enabled ? 0x8000u : 0u;
    for (std::size_t i = 0; i < kLowFlags.size(); ++i)
        if (this->*kLowFlags[i]) word |= 1u << i;
    return word;
}

BoundingBox Viewport::bounding_box() const {
    const double hw = width * 0.5, hh = height * 0.5;
    return BoundingBox::from_corners({center.x - hw, center.y - hh, 0.0}, {center.x + hw, center.y + hh, 0.0});
}

void Viewport::translate(const Vector3& d) { center = center + d; }

void Viewport::transform(const Matrix4& m) {
    center = map_point(m, center);
    // One factor, the length of the mapped X axis, scales both sides, so a matrix scaling by (2,
    // 3, 1) doubles width and height alike.
    const double k = x_axis_scale(m);
    width *= k;
    height *= k;
    view_direction = map_normal(m, view_direction);
    ucs_x_axis = map_normal(m, ucs_x_axis);
    ucs_y_axis = map_normal(m, ucs_y_axis);
    ucs_origin = map_point(m, ucs_origin);
    view_target = map_point(m, view_target);
}

}  // namespace tessark
