/*
 * Holds a filled area as plain data: boundary paths made of variant edges, the pattern lines or
 * gradient that fill them, and the plane they lie in. A Hatch owns its paths and their edges by
 * value, so a copy is independent, while boundary handles only refer to other objects. The 2-D
 * coordinates mean nothing without both the normal and the elevation, so a change to the plane
 * must keep them consistent. Equality is memberwise, so a NaN in a field such as the elevation
 * makes a hatch unequal to itself.
 */
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/kept_value.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// The numbers are the DXF values of the pattern type, so renumbering them would change what stored
// data means.
enum class HatchPatternType : std::uint8_t { UserDefined = 0, Predefined = 1, Custom = 2 };
// Normal fills alternate areas going inward, Outer fills only the outermost one, and Ignore fills
// straight across inner boundaries.
enum class HatchStyle : std::uint8_t { Normal = 0, Outer = 1, Ignore = 2 };

struct GradientColor {
    double value = 0.0;
    Color color = Color::by_layer();
    bool operator==(const GradientColor&) const = default;
};

// One line of a hatch pattern, in the hatch's OCS.
struct PatternLine {
    double angle = 0.0;
    Vector2 base_point;
    Vector2 offset;
    // Positive is a dash, negative a gap and 0 a dot; an empty list gives a continuous line.
    std::vector<double> dash_lengths;
    bool operator==(const PatternLine&) const = default;
};

// Boundary edges; all coordinates are OCS values, all angles radians.
struct LineEdge {
    Vector2 start;
    Vector2 end;
    bool operator==(const LineEdge&) const = default;
};
struct CircularArcEdge {
    Vector2 center;
    double radius = 0.0;
    double start_angle = 0.0;
    double end_angle = 0.0;
    bool counter_clockwise = false;
    bool operator==(const CircularArcEdge&) const = default;
};
struct EllipticArcEdge {
    Vector2 center;
    Vector2 major_axis;  // relative to the centre
    // Minor axis length over major axis length: major axis (4, 0) with ratio 0.5 gives a minor
    // half-axis of 2.
    double minor_ratio = 0.0;
    double start_angle = 0.0;
    double end_angle = 0.0;
    bool counter_clockwise = false;
    bool operator==(const EllipticArcEdge&) const = default;
};
struct SplineControlPoint {
    double x = 0.0;
    double y = 0.0;
    // Equal weights leave the curve the same as a non-rational one, so 1.0 is the neutral default.
    double weight = 1.0;
    bool operator==(const SplineControlPoint&) const = default;
};
struct SplineEdge {
    std::vector<double> knots;
    std::vector<SplineControlPoint> control_points;
    std::vector<Vector2> fit_points;
    Vector2 start_tangent;
    Vector2 end_tangent;
    std::int32_t degree = 0;
    bool rational = false;
    bool periodic = false;
    bool operator==(const SplineEdge&) const = default;
};
struct PolylineEdgeVertex {
    double x = 0.0;
    double y = 0.0;
    // Tangent of a quarter of the arc's included angle: 0 is a straight segment, 1 a semicircle.
    double bulge = 0.0;
    bool operator==(const PolylineEdgeVertex&) const = default;
};
struct PolylineEdge {
    std::vector<PolylineEdgeVertex> vertices;
    bool closed = false;
    bool operator==(const PolylineEdge&) const = default;
};

using BoundaryEdge = std::variant<LineEdge, CircularArcEdge, EllipticArcEdge, SplineEdge, PolylineEdge>;

struct BoundaryPath {
    // A bit within `flags`, not a whole value: 3 & 2 is 2, so flags 3 has it set. Nothing here
    // derives it from `edges`, so code that fills the edges must set it.
    static constexpr std::uint32_t kPolylineFlag = 2;  // the only edge is a PolylineEdge
    std::vector<BoundaryEdge> edges;
    std::vector<Handle> boundary_handles;
    std::uint32_t flags = 0;
    bool operator==(const BoundaryPath&) const = default;
};

// Entity kind 14: a filled or patterned area (also an MPOLYGON). All its 2-D
// geometry lies in the OCS of the normal at the height `elevation`.
struct Hatch {
    static constexpr EntityKind kKind = EntityKind::Hatch;
    static constexpr std::string_view kName = "HATCH";
    EntityCommon common;
    // Agrees with the defaults of `solid_fill` and `pattern_type`; change the three together.
    std::string pattern_name = "SOLID";
    std::vector<PatternLine> pattern_lines;
    std::vector<BoundaryPath> boundary_paths;
    std::vector<Vector2> seed_points;
    std::vector<GradientColor> gradient_colors;
    std::string gradient_name;
    double gradient_angle = 0.0;
    double gradient_shift = 0.0;
    double gradient_tint = 0.0;
    std::uint32_t gradient_reserved = 0;
    bool is_gradient = false;
    bool single_color_gradient = false;
    double elevation = 0.0;
    Vector3 normal{0, 0, 1};
    double pattern_angle = 0.0;
    double pattern_scale = 1.0;
    double pixel_size = 0.0;
    Vector2 mpolygon_x_direction{1, 0};
    Color mpolygon_fill_color = Color::by_layer();
    std::int32_t degenerate_path_count = 0;
    bool is_mpolygon = false;
    bool solid_fill = true;
    bool associative = false;
    bool double_pattern = false;
    HatchPatternType pattern_type = HatchPatternType::Predefined;
    HatchStyle style = HatchStyle::Normal;
    KeptValue<std::uint16_t> polygon_version;  // MPOLYGON: the record's version word

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);  // mirror is the same operation
    bool operator==(const Hatch&) const = default;
};

Hatch new_hatch();

}  // namespace tessark
