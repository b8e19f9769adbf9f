#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// One labelled segment of a section symbol: it runs from `point` to
// `point` + `direction`.
struct SectionLineSegment {
    std::string label;
    Vector3 point;
    double segment_value = 0.0;
    Vector3 direction;
    std::uint8_t segment_flag = 0;
    bool operator==(const SectionLineSegment&) const = default;
};

// Entity kind 44: the section symbol of a drawing view.
struct SectionLine {
    static constexpr EntityKind kKind = EntityKind::SectionLine;
    static constexpr std::string_view kName = "SECTIONLINE";
    EntityCommon common;
    std::vector<SectionLineSegment> segments;
    std::string label;  // the first non-empty segment label
    Handle style_handle = 0;
    double symbol_scale = 1.0;
    Handle view_handle = 0;
    // Taken by the readers from the first and last segments; a transform
    // maps them on their own and does not take them again from the segments.
    Vector2 start_point;
    Vector2 end_point;
    double start_direction_y = 0.0;
    double end_direction_y = 0.0;
    std::int32_t section_value_1 = 0;
    std::int32_t section_value_2 = 0;
    std::int32_t segment_count = 0;  // as stored; the writer writes this value
    std::int16_t view_symbol_value_1 = 0;
    std::int16_t view_symbol_value_2 = 0;
    std::int16_t section_symbol_value = 0;

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    bool operator==(const SectionLine&) const = default;
};

inline SectionLine new_section_line() { return SectionLine{}; }

// What the readers take from the segments once these are read: the label
// (the first non-empty segment label), the start and end points (X and Y of
// the first and last segment points) and the Y of the first and last
// directions. Without segments nothing changes.
void take_ends_from_segments(SectionLine& line);

}  // namespace tessark
