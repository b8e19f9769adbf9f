/*
 * Converts colours and line weights between their tagged in-memory forms and the numbers that
 * drawing files use. Colours go through one signed numbering in both directions, while line
 * weights have a signed number and a separate one-byte DWG index. The conversions do not undo each
 * other for every input, because out-of-range numbers and weights outside the standard list fall
 * back to a fixed choice.
 */
#include "document/color.hpp"

#include <array>

namespace tessark {

int Color::colour_number() const {
    switch (tag) {
        case Tag::ByLayer: return 256;
        case Tag::None: return 257;
        case Tag::ByBlock: return 0;
        case Tag::Index: return v0;
        // Callers must test for Rgb first: -1 passed back to color_from_index would become Index
        // 1.
        case Tag::Rgb: return -1;
    }
    return 256;
}

bool Color::operator==(const Color& o) const {
    if (tag != o.tag) return false;
    switch (tag) {
        case Tag::Index: return v0 == o.v0;
        case Tag::Rgb: return v0 == o.v0 && v1 == o.v1 && v2 == o.v2;
        default: return true;
    }
}

Color color_from_index(std::int16_t n) {
    if (n == 0) return Color::by_block();
    if (n >= 1 && n <= 255) return Color::index(static_cast<std::uint8_t>(n));
    if (n == 256) return Color::by_layer();
    if (n == 257) return Color::none();
    if (n > 257) return Color::index(7);
    // Widened to int so that -32768 can be negated; it gives 32768, capped to 255, while -3 gives
    // index 3.
    const int magnitude = -static_cast<int>(n);
    return Color::index(static_cast<std::uint8_t>(magnitude > 255 ? 255 : magnitude));
}

namespace {

// The position of a weight is its DWG index, so the order must not change: 25 sits at index 7.
constexpr std::array<std::int16_t, 24> kStandardWeights = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                                           53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

}  // namespace

LineWeight lineweight_from_number(std::int16_t n) {
    switch (n) {
        case -1: return {LineWeight::Tag::ByLayer, n};
        case -2: return {LineWeight::Tag::ByBlock, n};
        case -3: return {LineWeight::Tag::Default, n};
        default: return LineWeight::of(n);
    }
}

LineWeight lineweight_from_dwg_index(std::uint8_t index) {
    if (index < kStandardWeights.size()) return LineWeight::of(kStandardWeights[index]);
    if (index == 28 || index == 29) return LineWeight::by_layer();
    if (index == 30) return LineWeight::by_block();
    return LineWeight::default_weight();
}

std::uint8_t lineweight_to_dwg_index(LineWeight w) {
    switch (w.tag) {
        case LineWeight::Tag::ByLayer: return 29;
        case LineWeight::Tag::ByBlock: return 30;
        case LineWeight::Tag::Default: return 31;
        case LineWeight::Tag::Value: break;
    }
    // Only exact matches count: 25 gives 7, but 26 has no entry and becomes Default, 31.
    for (std::size_t i = 0; i < kStandardWeights.size(); ++i)
        if (kStandardWeights[i] == w.value) return static_cast<std::uint8_t>(i);
    return 31;
}

}  // namespace tessark
