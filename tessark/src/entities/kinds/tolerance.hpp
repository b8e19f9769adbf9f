#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 35: a geometric-tolerance frame at a WCS insertion point; "^J"
// separates the lines of its text.
struct Tolerance {
    static constexpr EntityKind kKind = EntityKind::Tolerance;
    static constexpr std::string_view kName = "TOLERANCE";
    EntityCommon common;
    std::string text;
    std::string dimension_style_name = "Standard";
    std::optional<Handle> dimension_style_handle;
    Vector3 insertion_point;  // WCS
    Vector3 x_axis_direction{1, 0, 0};
    Vector3 normal{0, 0, 1};
    double text_height = 0.18;
    double dimension_gap = 0.09;
    std::uint16_t legacy_word = 0;

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);  // tolerance_transform_core; mirror is the same
    bool operator==(const Tolerance&) const = default;
};

Tolerance new_tolerance();

}  // namespace tessark
