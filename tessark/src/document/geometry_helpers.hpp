#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "document/geometry.hpp"

namespace tessark {

// A 3x3 matrix, nine doubles row-major.
struct Matrix3 {
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool operator==(const Matrix3&) const = default;

    double operator()(int row, int col) const { return m[static_cast<std::size_t>(row * 3 + col)]; }
    Vector3 apply(const Vector3& v) const {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                m[6] * v.x + m[7] * v.y + m[8] * v.z};
    }
};

// The frame (Ax, Ay, N) of an extrusion normal by the arbitrary-axis rule:
// N normalised; Ax = (0, 1, 0) x N when |N.x| and |N.y| are both below 1/64,
// else (0, 0, 1) x N; Ay = N x Ax; each normalised when its squared length is
// above 0. A zero normal gives a zero frame.
struct OcsFrame {
    Vector3 ax;
    Vector3 ay;
    Vector3 n;

    // OCS coordinates (x, y, z) to the WCS point x*Ax + y*Ay + z*N.
    Vector3 to_wcs(const Vector3& p) const { return ax * p.x + ay * p.y + n * p.z; }
    // WCS vector to its OCS coordinates (Ax.v, Ay.v, N.v).
    Vector3 to_ocs(const Vector3& v) const { return {ax.dot(v), ay.dot(v), n.dot(v)}; }
};

// Minimum and maximum in which a NaN never wins against a number: the
// minimum of a and b is a when a < b, else b, except that a NaN b gives a.
inline double nan_min(double a, double b) {
    if (std::isnan(b)) return a;
    return a < b ? a : b;
}
inline double nan_max(double a, double b) {
    if (std::isnan(b)) return a;
    return a > b ? a : b;
}

// Takes a point into a box, coordinate by coordinate, by nan_min and nan_max.
inline void extend_box(BoundingBox& box, const Vector3& p) {
    box.min_x = nan_min(box.min_x, p.x);
    box.min_y = nan_min(box.min_y, p.y);
    box.min_z = nan_min(box.min_z, p.z);
    box.max_x = nan_max(box.max_x, p.x);
    box.max_y = nan_max(box.max_y, p.y);
    box.max_z = nan_max(box.max_z, p.z);
}

// Divides by the length when the squared length is above 0; else unchanged.
Vector3 normalize_if_nonzero(const Vector3& v);

OcsFrame arbitrary_axis_frame(const Vector3& normal);

// Translation by b, times diag(sx, sy, sz, 1), times translation by -b, in
// closed form: rows (sx, 0, 0, bx - sx*bx), (0, sy, 0, by - sy*by),
// (0, 0, sz, bz - sz*bz), (0, 0, 0, 1).
Matrix4 scale_about_matrix(double sx, double sy, double sz, const Vector3& b);
inline Matrix4 scale_about_matrix(const Vector3& f, const Vector3& b) { return scale_about_matrix(f.x, f.y, f.z, b); }

// The two rotations a transform of OCS geometry needs: the old normal's
// OCS-to-WCS rotation (columns Ax, Ay, N) and the new normal's WCS-to-OCS
// rotation (rows Ax', Ay', N').
struct OcsRebase {
    Matrix3 old_to_wcs;
    Matrix3 wcs_to_new;
};
OcsRebase ocs_rebase(const Vector3& old_normal, const Vector3& new_normal);

// The vector's coordinates in the OCS of the normal (no translation).
Vector3 wcs_to_ocs_vector(const Vector3& normal, const Vector3& v);

// The world-axis-aligned box around a box given in OCS coordinates. The
// normal (0, 0, 1) exactly returns the box unchanged; otherwise the eight
// corners are mapped and a NaN coordinate never wins in the minimum and
// maximum. An empty box stays empty.
BoundingBox ocs_box_to_wcs(const BoundingBox& box, const Vector3& normal);

// The clamped uniform knot vector of a B-spline of degree p with n control
// points: p + 1 zeros, k / (n - p) for k = 1 .. n - p - 1, p + 1 ones.
// A degree below 0 or above kMaxKnotVectorDegree gives an empty list.
inline constexpr int kMaxKnotVectorDegree = 1024;
std::vector<double> uniform_knot_vector(int degree, int control_points);

}  // namespace tessark
