/*
 * Derives coordinate frames, matrices, boxes and knot lists purely from the arguments, with no
 * shared state. The rebase, vector and box functions take their axes from arbitrary_axis_frame, so
 * they agree on one OCS per normal.
 */
#include "document/geometry_helpers.hpp"

#include <cmath>

namespace tessark {

Vector3 normalize_if_nonzero(const Vector3& v) {
    const double sq = v.x * v.x + v.y * v.y + v.z * v.z;
    // Also false for NaN and for components whose squares underflow to 0 (1e-200, say); those come
    // back unscaled.
    if (sq > 0.0) {
        const double len = std::sqrt(sq);
        return {v.x / len, v.y / len, v.z / len};
    }
    return v;
}

OcsFrame arbitrary_axis_frame(const Vector3& normal) {
    const Vector3 n = normalize_if_nonzero(normal);
    constexpr double kThreshold = 1.0 / 64.0;
    // Near the Z axis, Z x n would almost vanish, so Y is used: n = (0, 0, -1) gives ax = (-1, 0,
    // 0), ay = (0, 1, 0).
    const Vector3 w = (std::fabs(n.x) < kThreshold && std::fabs(n.y) < kThreshold) ? Vector3{0, 1, 0}
                                                                                     : Vector3{0, 0, 1};
    const Vector3 ax = normalize_if_nonzero(w.cross(n));
    const Vector3 ay = normalize_if_nonzero(n.cross(ax));
    return {ax, ay, n};
}

Matrix4 scale_about_matrix(double sx, double sy, double sz, const Vector3& b) {
    Matrix4 m;
    m(0, 0) = sx;
    m(1, 1) = sy;
    m(2, 2) = sz;
    // Keeps b fixed: sx = 2 and b.x = 3 give -3, so x = 3 maps to 6 - 3 = 3.
    m(0, 3) = b.x - sx * b.x;
    m(1, 3) = b.y - sy * b.y;
    m(2, 3) = b.z - sz * b.z;
    return m;
}

OcsRebase ocs_rebase(const Vector3& old_normal, const Vector3& new_normal) {
    const OcsFrame o = arbitrary_axis_frame(old_normal);
    const OcsFrame f = arbitrary_axis_frame(new_normal);
    OcsRebase r;
    r.old_to_wcs.m = {o.ax.x, o.ay.x, o.n.x, o.ax.y, o.ay.y, o.n.y, o.ax.z, o.ay.z, o.n.z};
    r.wcs_to_new.m = {f.ax.x, f.ax.y, f.ax.z, f.ay.x, f.ay.y, f.ay.z, f.n.x, f.n.y, f.n.z};
    return r;
}

Vector3 wcs_to_ocs_vector(const Vector3& normal, const Vector3& v) { return arbitrary_axis_frame(normal).to_ocs(v); }

BoundingBox ocs_box_to_wcs(const BoundingBox& box, const Vector3& normal) {
    if (box.is_empty()) return BoundingBox::empty();
    if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0) return box;
    const OcsFrame f = arbitrary_axis_frame(normal);
    BoundingBox out;
    for (int i = 0; i < 8; ++i) {
        // Bits of i choose the corner: 5 gives (max_x, min_y, max_z).
        const Vector3 corner{(i & 1) ? box.max_x : box.min_x, (i & 2) ? box.max_y : box.min_y,
                             (i & 4) ? box.max_z : box.min_z};
        extend_box(out, f.to_wcs(corner));
    }
    return out;
}

std::vector<double> uniform_knot_vector(int degree, int control_points) {
    // The degree comes from file data and sizes the result: a negative one, or
    // one far beyond any curve a CAD program draws, gives no knots at all.
    if (degree < 0 || degree > kMaxKnotVectorDegree) return {};
    const long long p = degree;
    const long long n = control_points < 0 ? 0 : control_points;
    const long long inner = n - p - 1;  // knots strictly between 0 and 1
    std::vector<double> knots;
    knots.reserve(static_cast<std::size_t>(2 * (p + 1) + (inner > 0 ? inner : 0)));
    knots.assign(static_cast<std::size_t>(p + 1), 0.0);
    // Degree 3 with 6 points adds 1/3 and 2/3, 10 knots in all. With n <= p + 1 the loop is
    // skipped, so n - p is never a zero divisor, and 2 * (p + 1) knots remain.
    for (long long k = 1; k <= inner; ++k) knots.push_back(static_cast<double>(k) / static_cast<double>(n - p));
    knots.insert(knots.end(), static_cast<std::size_t>(p + 1), 1.0);
    return knots;
}

}  // namespace tessark
