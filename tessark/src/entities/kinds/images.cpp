/*
 * Creates raster images and wipeouts, and computes boxes and transforms for image placements and
 * underlays. An image's rectangle is derived from its insertion point, pixel vectors and pixel
 * size, while an underlay's clip polygon is placed through a stored scale and rotation.
 */
#include <array>
#include <cmath>

#include "entities/geometry_rules.hpp"
#include "entities/kinds/image_display.hpp"
#include "entities/kinds/raster_image.hpp"
#include "entities/kinds/underlay.hpp"
#include "entities/kinds/wipeout.hpp"
#include "entities/transform_helpers.hpp"

namespace tessark {

RasterImage new_raster_image(const Vector3& insertion_point, double width, double height) {
    RasterImage r;
    r.insertion_point = insertion_point;
    r.image_size = {width, height};
    // Whole coordinates are pixel centres, so the corners lie half a pixel further out: 640 by 480
    // runs from (-0.5, -0.5) to (639.5, 479.5).
    r.clip_vertices = {{-0.5, -0.5}, {width - 0.5, height - 0.5}};
    return r;
}

Wipeout new_wipeout() { return Wipeout{}; }

std::uint8_t clamp_display_percent(std::int64_t stored) {
    // The clamp must come before the narrowing cast: 300 would otherwise wrap to 44.
    return static_cast<std::uint8_t>(stored < 0 ? 0 : stored > 100 ? 100 : stored);
}

BoundingBox ImagePlacement::bounding_box() const {
    const Vector3 across = u_vector * image_size.x;
    const Vector3 up = v_vector * image_size.y;
    // All four corners are needed, because rotated or skewed pixel vectors can put an extreme at
    // any of them.
    const std::array<Vector3, 4> corners{insertion_point, insertion_point + across, insertion_point + across + up,
                                         insertion_point + up};
    return box_of_points(corners);
}

void ImagePlacement::transform(const Matrix4& m) {
    insertion_point = map_point(m, insertion_point);
    u_vector = map_direction(m, u_vector);
    v_vector = map_direction(m, v_vector);
}

BoundingBox Underlay::bounding_box() const {
    // Also guards the front() call below, which needs at least one vertex.
    if (clip_vertices.empty()) return BoundingBox::from_point(insertion_point);
    const double c = std::cos(rotation), s = std::sin(rotation);
    const auto place = [&](const Vector2& v) {
        // Scale first, then rotate, then move: vertex (2, 0) with scale (3, 1), a quarter turn and
        // insertion point (10, 10) lands at (10, 16).
        const double x = v.x * scale.x, y = v.y * scale.y;
        return Vector3{c * x - s * y + insertion_point.x, s * x + c * y + insertion_point.y, insertion_point.z};
    };
    BoundingBox box = BoundingBox::from_point(place(clip_vertices.front()));
    for (std::size_t i = 1; i < clip_vertices.size(); ++i) extend_box(box, place(clip_vertices[i]));
    return box;
}

// Rotation and clip polygon stay as stored: the underlay's own plane is not
// re-derived from the matrix.
void Underlay::transform(const Matrix4& m) {
    insertion_point = map_point(m, insertion_point);
    normal = map_normal(m, normal);
    // One factor for every component, so the ratios between the scales are kept.
    scale = scale * x_axis_scale(m);
}

}  // namespace tessark
