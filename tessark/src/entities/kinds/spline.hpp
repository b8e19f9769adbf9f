#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 11: a NURBS curve in WCS, given by control points (with knots
// and weights), by fit points (with end tangents and a fit tolerance), or both.
struct Spline {
    static constexpr EntityKind kKind = EntityKind::Spline;
    static constexpr std::string_view kName = "SPLINE";
    EntityCommon common;
    std::vector<double> knots;
    std::vector<Vector3> control_points;
    std::vector<double> weights;  // one per control point of a rational spline, else empty
    std::vector<Vector3> fit_points;
    Vector3 normal{0, 0, 1};  // of a planar spline
    double knot_tolerance = 0.0;
    double control_point_tolerance = 0.0;
    double fit_tolerance = 0.0;
    Vector3 start_tangent;
    Vector3 end_tangent;
    std::int32_t degree = 3;
    std::uint32_t knot_parameterization = 0;  // 15: the record gives control points
    std::uint32_t spline_flags = 0;
    bool closed = false;
    bool periodic = false;
    bool rational = false;
    bool planar = false;
    bool linear = false;
    bool spline_flags_bit1 = false;  // bit value 2 of spline_flags, kept apart

    // The control polygon's box (the fit points' when there are no control
    // points); the empty box when there are neither.
    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    bool operator==(const Spline&) const = default;
};

Spline new_spline();

// The factor by which a spline's control-point and fit tolerances follow a
// matrix: the longest column of its 3x3 part, or the root of the summed
// squared column lengths when the columns are not orthogonal.
double spline_tolerance_scale(const Matrix4& m);

}  // namespace tessark
