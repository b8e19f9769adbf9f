#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// The data all dimension kinds share. Angles are radians.
struct DimensionData {
    std::string text;
    std::optional<std::string> text_override;  // written in place of `text` when present
    std::string style_name = "Standard";
    std::string block_name;  // the anonymous block that holds the drawn dimension
    Vector3 definition_point;
    Vector3 text_midpoint;
    Vector3 insertion_point;
    Vector3 normal{0, 0, 1};
    double text_rotation = 0.0;
    // The measuring axis of an ordinate dimension lies at -horizontal_direction
    // from the OCS X axis.
    double horizontal_direction = 0.0;
    double measurement = 0.0;
    double line_spacing_factor = 1.0;
    Vector3 insertion_scale{1, 1, 1};
    double insertion_rotation = 0.0;
    std::uint16_t line_spacing_style = 1;
    bool extra_flag = false;
    bool flip_arrow1 = false;
    bool flip_arrow2 = false;
    bool user_text_position = false;
    std::uint8_t attachment_point = 5;
    std::uint8_t dimension_type = 0;
    std::uint8_t version = 0;
    std::uint8_t flag_byte = 0;
    bool operator==(const DimensionData&) const = default;
};

// The common data and the shared dimension data that every kind begins with.
struct DimensionHead {
    EntityCommon common;
    DimensionData data;
    bool operator==(const DimensionHead&) const = default;
};

// The head of a dimension of the given type number, for the kinds without a
// constructor of their own; the caller adds the kind's fields.
DimensionHead new_dimension_data(std::uint8_t dimension_type);

// Each kind: its points (WCS) and values, the anchor point that `translate`
// copies into the definition point, the points its box spans and the points
// a translation moves besides the anchor.
#define TESSARK_DIMENSION_KIND(Type, Name, Number)                               \
    static constexpr std::string_view kName = Name;                              \
    static constexpr std::uint8_t kType = Number;                                \
    Type() : DimensionHead{{}, head_data()} {}                                   \
    explicit Type(DimensionHead h) : DimensionHead(std::move(h)) {}              \
    static DimensionData head_data() {                                           \
        DimensionData d;                                                         \
        d.dimension_type = Number;                                               \
        return d;                                                                \
    }                                                                            \
    bool operator==(const Type&) const = default;

struct DimensionAligned : DimensionHead {
    TESSARK_DIMENSION_KIND(DimensionAligned, "DIMENSION_ALIGNED", 1)
    Vector3 first_point, second_point, dimension_line_point;
    double oblique_angle = 0.0;
    Vector3& anchor() { return dimension_line_point; }
    template <typename F> void for_box_points(F f) const { f(first_point), f(second_point), f(dimension_line_point); }
    template <typename F> void for_other_points(F f) { f(first_point), f(second_point); }
};

struct DimensionLinear : DimensionHead {
    TESSARK_DIMENSION_KIND(DimensionLinear, "DIMENSION_LINEAR", 0)
    Vector3 first_point, second_point, dimension_line_point;
    double rotation = 0.0;
    double oblique_angle = 0.0;
    Vector3& anchor() { return dimension_line_point; }
    template <typename F> void for_box_points(F f) const { f(first_point), f(second_point), f(dimension_line_point); }
    template <typename F> void for_other_points(F f) { f(first_point), f(second_point); }
};

struct DimensionRadius : DimensionHead {
    TESSARK_DIMENSION_KIND(DimensionRadius, "DIMENSION_RADIUS", 4)
    Vector3 chord_point, center;
    double leader_length = 0.0;
    Vector3& anchor() { return chord_point; }
    template <typename F> void for_box_points(F f) const { f(chord_point), f(center); }
    template <typename F> void for_other_points(F f) { f(center); }
};

struct DimensionDiameter : DimensionHead {
    TESSARK_DIMENSION_KIND(DimensionDiameter, "DIMENSION_DIAMETER", 3)
    Vector3 chord_point, far_chord_point;
    double leader_length = 0.0;
    Vector3& anchor() { return chord_point; }
    template <typename F> void for_box_points(F f) const { f(chord_point), f(far_chord_point); }
    template <typename F> void for_other_points(F f) { f(far_chord_point); }
};

struct DimensionAngular2Line : DimensionHead {
    TESSARK_DIMENSION_KIND(DimensionAngular2Line, "DIMENSION_ANGULAR_2LINE", 2)
    Vector3 arc_point, first_line_start, first_line_end, second_line_start, second_line_end;
    Vector3& anchor() { return second_line_end; }
    template <typename F> void for_box_points(F f) const {
        f(arc_point), f(second_line_start), f(first_line_start), f(first_line_end), f(second_line_end);
    }
    template <typename F> void for_other_points(F f) {
        f(arc_point), f(first_line_start), f(first_line_end), f(second_line_start);
    }
};

struct DimensionAngular3Point : DimensionHead {
    TESSARK_DIMENSION_KIND(DimensionAngular3Point, "DIMENSION_ANGULAR_3POINT", 5)
    Vector3 arc_point, first_point, second_point, vertex;
    Vector3& anchor() { return arc_point; }
    template <typename F> void for_box_points(F f) const { f(vertex), f(first_point), f(second_point), f(arc_point); }
    template <typename F> void for_other_points(F f) { f(first_point), f(second_point), f(vertex); }
};

struct DimensionOrdinate : DimensionHead {
    TESSARK_DIMENSION_KIND(DimensionOrdinate, "DIMENSION_ORDINATE", 6)
    Vector3 origin, feature_location, leader_endpoint;
    bool is_x_type = false;
    Vector3& anchor() { return origin; }
    template <typename F> void for_box_points(F f) const { f(leader_endpoint), f(feature_location); }
    template <typename F> void for_other_points(F f) { f(feature_location), f(leader_endpoint); }
};

struct ArcDimension : DimensionHead {
    TESSARK_DIMENSION_KIND(ArcDimension, "ARC_DIMENSION", 8)
    Vector3 arc_point, first_point, second_point, arc_center;
    double arc_start_param = 0.0;
    double arc_end_param = 0.0;
    Vector3 leader_point1, leader_point2;
    bool is_partial = false;
    bool has_leader = false;
    Vector3& anchor() { return arc_point; }
    template <typename F> void for_box_points(F f) const {
        f(arc_point), f(first_point), f(second_point), f(arc_center), f(leader_point1), f(leader_point2);
    }
    template <typename F> void for_other_points(F f) {
        f(first_point), f(second_point), f(arc_center), f(leader_point1), f(leader_point2);
    }
};

struct LargeRadialDimension : DimensionHead {
    TESSARK_DIMENSION_KIND(LargeRadialDimension, "LARGE_RADIAL_DIMENSION", 9)
    Vector3 center, chord_point;
    double leader_length = 0.0;
    Vector3 override_center, jog_point;
    Vector3& anchor() { return center; }
    template <typename F> void for_box_points(F f) const { f(center), f(chord_point), f(override_center), f(jog_point); }
    template <typename F> void for_other_points(F f) { f(chord_point), f(override_center), f(jog_point); }
};

#undef TESSARK_DIMENSION_KIND

// Entity kind 13: a dimension of one of the nine kinds above, in this order.
// Only the defining geometry is kept; the drawn dimension lives in its block.
struct Dimension {
    static constexpr EntityKind kKind = EntityKind::Dimension;
    using Kind = std::variant<DimensionAligned, DimensionLinear, DimensionRadius, DimensionDiameter,
                              DimensionAngular2Line, DimensionAngular3Point, DimensionOrdinate, ArcDimension,
                              LargeRadialDimension>;
    Kind kind;

    // The common data lives in the dimension kind held.
    const EntityCommon& entity_common() const {
        return std::visit([](const auto& d) -> const EntityCommon& { return d.common; }, kind);
    }
    EntityCommon& entity_common() {
        return std::visit([](auto& d) -> EntityCommon& { return d.common; }, kind);
    }
    std::string_view object_name() const {
        return std::visit([](const auto& d) { return std::remove_cvref_t<decltype(d)>::kName; }, kind);
    }
    const DimensionData& data() const {
        return std::visit([](const auto& d) -> const DimensionData& { return d.data; }, kind);
    }
    DimensionData& data() {
        return std::visit([](auto& d) -> DimensionData& { return d.data; }, kind);
    }

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    // Maps every point of the kind, its normal and its angles, and makes
    // the measured value follow; mirror is the same operation.
    void transform(const Matrix4& m);
    bool operator==(const Dimension&) const = default;
};

DimensionAligned new_dimension_aligned(const Vector3& first_point, const Vector3& second_point);
DimensionLinear new_dimension_linear(const Vector3& first_point, const Vector3& second_point);
DimensionRadius new_dimension_radius(const Vector3& center, const Vector3& chord_point);
DimensionDiameter new_dimension_diameter(const Vector3& far_chord_point, const Vector3& chord_point);
DimensionOrdinate new_dimension_ordinate(const Vector3& feature_location, const Vector3& leader_endpoint,
                                         bool is_x_type);

// The measured value of an ordinate dimension: the absolute coordinate of
// feature_location - origin along (X type) or across the measuring axis, in
// the OCS of the normal. Never negative.
double dimension_measurement(const DimensionOrdinate& d);
// The distance a linear dimension measures: the span from its first to its
// second point along its rotation, an angle in the plane of its normal.
double linear_dimension_measurement(const DimensionLinear& d);

}  // namespace tessark
