#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "entities/kinds/multi_leader.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// The kinds of annotation-scale context data: what an annotative object looks
// like at one annotation scale. Each holds the fields its record stores after
// the common head, in stored order; values whose meaning is not known are
// kept as they were read, so that they can be written back.

// A context of the scale alone.
struct AnnotationScaleContext {
    bool operator==(const AnnotationScaleContext&) const = default;
};

// The placement of a block reference.
struct BlockReferenceContext {
    double rotation = 0.0;
    Vector3 insertion_point;
    Vector3 scale_factors{1, 1, 1};
    bool operator==(const BlockReferenceContext&) const = default;
};

// The placement of a single-line text.
struct TextContext {
    std::int16_t horizontal_mode = 0;
    double rotation = 0.0;
    Vector2 insertion_point;
    Vector2 alignment_point;
    bool operator==(const TextContext&) const = default;
};

// The columns of a multi-line text at one scale. `count`, `width`, `gutter`
// and the two flags are stored only when `type` is not 0; `heights` only for
// type 2 without automatic height, one per column.
struct ContextColumns {
    std::int32_t type = 0;
    std::int32_t count = 0;
    double width = 0.0;
    double gutter = 0.0;
    bool auto_height = false;
    bool flow_reversed = false;
    std::vector<double> heights;
    bool operator==(const ContextColumns&) const = default;
};

// The geometry of a multi-line text at one scale.
struct ContextMText {
    Vector3 x_direction{1, 0, 0};
    Vector3 insertion_point;
    double rectangle_width = 0.0;
    double rectangle_height = 0.0;
    double extents_width = 0.0;
    double extents_height = 0.0;
    ContextColumns columns;
    bool operator==(const ContextMText&) const = default;
};

struct MTextContext {
    std::int32_t attachment = 1;
    ContextMText text;
    bool operator==(const MTextContext&) const = default;
};

// The six dimension classes a dimension context is stored under; the class
// decides whether the context holds one point or two.
enum class DimensionContextClass : std::uint8_t { Aligned, Angular, Diametric, Radial, RadialLarge, Ordinate };
inline constexpr std::size_t kDimensionContextClassCount = 6;

constexpr bool has_second_point(DimensionContextClass c) {
    return c == DimensionContextClass::Diametric || c == DimensionContextClass::RadialLarge ||
           c == DimensionContextClass::Ordinate;
}

// The placement of a dimension's text and its definition points.
struct DimensionContext {
    DimensionContextClass dimension_class = DimensionContextClass::Aligned;
    Vector2 text_position;
    bool text_position_flag = false;
    double text_rotation = 0.0;
    std::array<bool, 6> flags{};  // as stored
    std::uint8_t override_code = 0;
    std::array<bool, 3> more_flags{};  // as stored
    Vector3 first_point;
    Vector3 second_point;  // stored only by the classes with two points
    Handle block_handle = 0;
    bool operator==(const DimensionContext&) const = default;
};

// The multi-line part of an attribute context: values as stored, its text
// geometry and its references. `extra_handle` is stored only when
// `flag_after_count` is false.
struct AttributeContextMText {
    bool flag_after_count = true;
    bool flag_since_ac1027 = false;  // stored from AC1027 on
    std::int16_t value_16 = 0;
    bool flag = false;
    std::int32_t value_32 = 0;
    ContextMText text;
    Handle first_handle = 0;
    std::vector<Handle> handles;
    Handle extra_handle = 0;
    Handle last_handle = 0;
    bool operator==(const AttributeContextMText&) const = default;
};

// The placement of an attribute, with its multi-line part when it has one.
struct MTextAttributeContext {
    std::int16_t horizontal_mode = 0;
    double rotation = 0.0;
    Vector2 insertion_point;
    Vector2 alignment_point;
    std::optional<AttributeContextMText> mtext;
    bool operator==(const MTextAttributeContext&) const = default;
};

// The geometry of a leader at one scale.
struct LeaderContext {
    std::vector<Vector3> points;
    Vector3 x_direction{1, 0, 0};
    bool hook_line_flag = false;
    Vector3 insertion_offset;
    Vector3 end_point_projection;
    bool operator==(const LeaderContext&) const = default;
};

// The placement of a feature control frame.
struct ToleranceContext {
    Vector3 location;
    Vector3 horizontal_direction{1, 0, 0};
    bool operator==(const ToleranceContext&) const = default;
};

// One pattern line of a hatch at one scale.
struct HatchContextLine {
    double angle = 0.0;  // radians
    Vector2 base_point;
    Vector2 offset;
    std::vector<double> dashes;
    bool operator==(const HatchContextLine&) const = default;
};

// The pattern of a hatch at one scale.
struct HatchScaleContext {
    std::vector<HatchContextLine> lines;
    double value = 0.0;
    Vector3 point;
    std::vector<std::int32_t> indices;
    bool flag = false;
    bool operator==(const HatchScaleContext&) const = default;
};

// The pattern of a hatch in one view, with the view's values as stored.
struct HatchViewContext {
    HatchScaleContext pattern;
    std::array<double, 4> values{};
    bool flag = false;
    Handle handle = 0;
    bool operator==(const HatchViewContext&) const = default;
};

// The kinds in the order of their classes' table; the multileader kind is
// the multileader's own context.
using ContextDataKind =
    std::variant<AnnotationScaleContext, BlockReferenceContext, TextContext, MTextContext, DimensionContext,
                 MultiLeaderContext, MTextAttributeContext, LeaderContext, ToleranceContext, HatchScaleContext,
                 HatchViewContext>;

// Object kind ObjectContextData: the annotation-scale context data of an annotative object.
struct ObjectContextData {
    static constexpr ObjectKind kKind = ObjectKind::ObjectContextData;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    std::int16_t class_version = 0;
    bool is_default = false;
    Handle scale_handle = 0;  // the SCALE object (0 allowed)
    ContextDataKind kind;
    bool operator==(const ObjectContextData&) const = default;
};

// Whether an upper-case class DXF name names annotation-scale context data:
// it contains "OBJECTCONTEXTDATA", or is one of the two hatch context names.
constexpr bool is_object_context_data_name(std::string_view upper_name) {
    return upper_name.find("OBJECTCONTEXTDATA") != std::string_view::npos ||
           upper_name == "ACDB_HATCHVIEWCONTEXTDATA_CLASS" || upper_name == "ACDB_HATCHSCALECONTEXTDATA_CLASS";
}

}  // namespace tessark
