#include "entities/kinds/drawing_view.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "entities/geometry_rules.hpp"

namespace tessark {

BoundingBox DrawingView::bounding_box() const {
    // The two border corners in either order; a coordinate that is not a
    // finite number (a transform of NaN corners leaves infinities) adds
    // nothing, and a view without a finite corner on some axis has no box.
    BoundingBox box;
    const auto finite_or_nan = [](double v) { return std::isfinite(v) ? v : std::numeric_limits<double>::quiet_NaN(); };
    for (const Vector2& c : {extents_min, extents_max})
        extend_box(box, Vector3{finite_or_nan(c.x), finite_or_nan(c.y), 0.0});
    return box;
}

void DrawingView::translate(const Vector3& d) {
    extents_min = {extents_min.x + d.x, extents_min.y + d.y};
    extents_max = {extents_max.x + d.x, extents_max.y + d.y};
    reference_point = {reference_point.x + d.x, reference_point.y + d.y};
}

void DrawingView::transform(const Matrix4& m) {
    const std::array<Vector3, 4> corners = {Vector3{extents_min.x, extents_min.y, 0.0},
                                            Vector3{extents_max.x, extents_min.y, 0.0},
                                            Vector3{extents_max.x, extents_max.y, 0.0},
                                            Vector3{extents_min.x, extents_max.y, 0.0}};
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double min_x = kInf, min_y = kInf, max_x = -kInf, max_y = -kInf;
    for (const Vector3& c : corners) {
        const Vector3 q = map_point(m, c);
        min_x = nan_min(min_x, q.x);
        min_y = nan_min(min_y, q.y);
        max_x = nan_max(max_x, q.x);
        max_y = nan_max(max_y, q.y);
    }
    extents_min = {min_x, min_y};
    extents_max = {max_x, max_y};
    const Vector3 r = map_point(m, Vector3{reference_point.x, reference_point.y, 0.0});
    reference_point = {r.x, r.y};
}

}  // namespace tessark
