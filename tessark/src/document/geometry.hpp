#pragma once
#include <array>
#include <cmath>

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

// Minimum x, y, z then maximum x, y, z.
struct BoundingBox {
    double min_x = 0.0, min_y = 0.0, min_z = 0.0;
    double max_x = 0.0, max_y = 0.0, max_z = 0.0;
    bool operator==(const BoundingBox&) const = default;

    static BoundingBox from_point(const Vector3& p) { return {p.x, p.y, p.z, p.x, p.y, p.z}; }
    void extend(const Vector3& p) {
        min_x = std::fmin(min_x, p.x);
        min_y = std::fmin(min_y, p.y);
        min_z = std::fmin(min_z, p.z);
        max_x = std::fmax(max_x, p.x);
        max_y = std::fmax(max_y, p.y);
        max_z = std::fmax(max_z, p.z);
    }
    void extend(const BoundingBox& b) {
        extend(Vector3{b.min_x, b.min_y, b.min_z});
        extend(Vector3{b.max_x, b.max_y, b.max_z});
    }
    Vector3 min() const { return {min_x, min_y, min_z}; }
    Vector3 max() const { return {max_x, max_y, max_z}; }
};

}  // namespace tessark
