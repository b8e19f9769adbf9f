#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "document/color.hpp"
#include "document/handle.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// One typed property value of a visual style: a 16-bit integer (tag 0), a
// 32-bit integer (1), a real (2), an 8-bit flag value (3), a colour (4) or a
// text (5), with its 16-bit property flag.
struct VisualStyleProperty {
    using Value = std::variant<std::int16_t, std::int32_t, double, std::uint8_t, Color, std::string>;
    Value value = std::int32_t{0};
    std::uint16_t property_flag = 1;

    std::uint8_t tag() const { return static_cast<std::uint8_t>(value.index()); }
    bool operator==(const VisualStyleProperty&) const = default;
};

// The number of values of the full property list that the writer writes.
inline constexpr std::size_t kVisualStylePropertyCount = 28;

// Object kind VisualStyle: a visual style.
struct VisualStyle {
    static constexpr ObjectKind kKind = ObjectKind::VisualStyle;
    Handle handle = 0;
    Handle owner_handle = 0;
    ObjectLinks links;
    std::string description;
    std::int16_t style_type = 0;
    std::int16_t internal_short = 2;  // from AC1024
    bool internal_flag = false;
    // The property values as the file stored them (24 or 28 of them, or a
    // partial list from DXF).
    std::vector<VisualStyleProperty> properties;
    std::int16_t face_lighting_model = 0;
    std::int16_t face_lighting_quality = 0;
    std::int16_t face_color_mode = 0;
    std::int32_t face_modifier = 0;
    std::int32_t edge_model = 0;
    std::int32_t edge_style = 0;
    bool operator==(const VisualStyle&) const = default;
};

// The full list of 28 property values: the defaults, overlaid with the
// values the style carries (the shorter 24-value layout mapped to its
// positions), and the style's own six face and edge fields in positions
// 0, 1, 2, 3, 7 and 8. The style is not changed.
std::vector<VisualStyleProperty> stub_default_values(const VisualStyle& style);

}  // namespace tessark
