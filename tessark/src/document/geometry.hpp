#pragma once
#include <array>
#include <cmath>
#include <limits>

namespace tessark {

struct Vector2 {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Vector2&) const = default;
};

// Points, vectors, normals and scale factors.
struct Vector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(const Vector3&) const = default;

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vector3 cross(const Vector3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length() const { return std::sqrt(dot(*this)); }
};

// Sixteen doubles, row-major. A point is a column vector, so the translation
// is the last column (elements 3, 7, 11) and an affine matrix ends in (0,0,0,1).
struct Matrix4 {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool operator==(const Matrix4&) const = default;

    static Matrix4 identity() { return Matrix4{}; }
    double operator()(int row, int col) const { return m[static_cast<std::size_t>(row * 4 + col)]; }
    double& operator()(int row, int col) { return m[static_cast<std::size_t>(row * 4 + col)]; }

    Matrix4 operator*(const Matrix4& o) const {
        Matrix4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double s = 0.0;
                for (int k = 0; k < 4; ++k) s += (*this)(i, k) * o(k, j);
                r(i, j) = s;
            }
        return r;
    }
    // The matrix applied to a point (with translation).
    Vector3 transform_point(const Vector3& p) const {
        return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
    }
    // The matrix applied to a direction (no translation).
    Vector3 transform_vector(const Vector3& v) const {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
                m[8] * v.x + m[9] * v.y + m[10] * v.z};
    }
};

// Minimum x, y, z then maximum x, y, z; or no box at all.
//
// A box is empty when, on some axis, its minimum is not at or below its
// maximum (a NaN included). Default construction gives the empty box, so a
// box that is only extended by points holds exactly those points, and a
// union that starts from `BoundingBox{}` is not pulled towards the origin.
// Empty boxes take no part in a union. All empty boxes compare equal.
struct BoundingBox {
    static constexpr double kNone = std::numeric_limits<double>::infinity();
    double min_x = kNone, min_y = kNone, min_z = kNone;
    double max_x = -kNone, max_y = -kNone, max_z = -kNone;

    static BoundingBox empty() { return {}; }
    static BoundingBox from_point(const Vector3& p) { return {p.x, p.y, p.z, p.x, p.y, p.z}; }
    // The box spanned by two opposite corners given in any order. (Six
    // numbers given directly must already be ordered, else the box is empty.)
    static BoundingBox from_corners(const Vector3& a, const Vector3& b) {
        BoundingBox box;
        box.extend(a);
        box.extend(b);
        return box;
    }
    bool is_empty() const { return !(min_x <= max_x && min_y <= max_y && min_z <= max_z); }

    friend bool operator==(const BoundingBox& a, const BoundingBox& b) {
        if (a.is_empty() || b.is_empty()) return a.is_empty() == b.is_empty();
        return a.min_x == b.min_x && a.min_y == b.min_y && a.min_z == b.min_z && a.max_x == b.max_x &&
               a.max_y == b.max_y && a.max_z == b.max_z;
    }

    // Takes a point in; a NaN coordinate never wins against a number.
    void extend(const Vector3& p) {
        min_x = std::fmin(min_x, p.x);
        min_y = std::fmin(min_y, p.y);
        min_z = std::fmin(min_z, p.z);
        max_x = std::fmax(max_x, p.x);
        max_y = std::fmax(max_y, p.y);
        max_z = std::fmax(max_z, p.z);
    }
    // The union with another box; an empty box adds nothing.
    void extend(const BoundingBox& b) {
        if (b.is_empty()) return;
        extend(b.min());
        extend(b.max());
    }
    Vector3 min() const { return {min_x, min_y, min_z}; }
    Vector3 max() const { return {max_x, max_y, max_z}; }
};

}  // namespace tessark
