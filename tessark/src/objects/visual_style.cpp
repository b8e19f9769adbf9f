#include "objects/visual_style.hpp"

#include <array>

namespace tessark {

namespace {

std::vector<VisualStyleProperty> default_properties() {
    auto i32 = [](std::int32_t v) { return VisualStyleProperty{v, 1}; };
    auto real = [](double v) { return VisualStyleProperty{v, 1}; };
    auto color = [](Color c) { return VisualStyleProperty{c, 1}; };
    return {
        i32(0),                     // 0 face lighting model (from the style)
        i32(0),                     // 1 face lighting quality (from the style)
        i32(0),                     // 2 face colour mode (from the style)
        i32(0),                     // 3 face modifier (from the style)
        real(0.6),                  // 4 face opacity
        real(30.0),                 // 5 face specular level
        color(Color::index(7)),     // 6 face mono colour
        i32(0),                     // 7 edge model (from the style)
        i32(0),                     // 8 edge style (from the style)
        color(Color::by_layer()),   // 9 edge intersection colour
        color(Color::by_block()),   // 10 edge obscured colour
        i32(1),                     // 11 edge obscured line type
        i32(1),                     // 12 edge intersection line type
        real(1.0),                  // 13 edge crease angle
        i32(0),                     // 14 edge modifiers
        color(Color::by_layer()),   // 15 edge colour
        real(1.0),                  // 16 edge opacity
        i32(1),                     // 17 edge width
        i32(6),                     // 18 edge overhang
        i32(2),                     // 19 edge jitter
        color(Color::by_layer()),   // 20 edge silhouette colour
        i32(5),                     // 21 edge silhouette width
        i32(0),                     // 22 edge halo gap
        i32(0),                     // 23 number of edge isolines
        {std::uint8_t{0}, 1},       // 24 edge hide precision
        i32(1),                     // 25 edge style apply
        real(0.0),                  // 26 brightness
        i32(0),                     // 27 shadow type
    };
}

// Where each value of the shorter 24-value layout goes; -1: not used.
constexpr std::array<int, 24> kShortLayout = {4,  5,  6,  9,  10, 11, 13, 14, 15, 16, 17, 18,
                                              19, 20, 21, 22, 23, 24, -1, 12, 25, 26, 27, -1};

}  // namespace

std::vector<VisualStyleProperty> stub_default_values(const VisualStyle& style) {
    std::vector<VisualStyleProperty> out = default_properties();
    const auto& stored = style.properties;
    if (stored.size() >= kVisualStylePropertyCount) {
        for (std::size_t i = 0; i < kVisualStylePropertyCount; ++i) out[i] = stored[i];
    } else if (stored.size() == kShortLayout.size()) {
        for (std::size_t i = 0; i < kShortLayout.size(); ++i)
            if (kShortLayout[i] >= 0) out[static_cast<std::size_t>(kShortLayout[i])] = stored[i];
    } else {
        for (std::size_t i = 0; i < stored.size(); ++i) out[i] = stored[i];
    }
    // The style's own fields, each as a 32-bit integer; the property flag
    // stays as it is.
    const std::array<std::pair<std::size_t, std::int32_t>, 6> own = {{{0, style.face_lighting_model},
                                                                       {1, style.face_lighting_quality},
                                                                       {2, style.face_color_mode},
                                                                       {3, style.face_modifier},
                                                                       {7, style.edge_model},
                                                                       {8, style.edge_style}}};
    for (const auto& [pos, value] : own) out[pos].value = value;
    return out;
}

}  // namespace tessark
