#pragma once
#include <cstdint>

namespace tessark {

// The alignments a single-line text, an attribute and an attribute
// definition hold, as every reader narrows them: horizontal 0 to 5 (left,
// center, right, aligned, middle, fit), vertical 0 to 3 (baseline, bottom,
// middle, top). A stored value outside its range is read as 0, so that a
// written record never carries an alignment no program knows.
inline constexpr std::int64_t kLastHorizontalAlignment = 5;
inline constexpr std::int64_t kLastVerticalAlignment = 3;

constexpr std::uint8_t narrow_horizontal_alignment(std::int64_t stored) {
    return stored >= 0 && stored <= kLastHorizontalAlignment ? static_cast<std::uint8_t>(stored) : 0;
}

constexpr std::uint8_t narrow_vertical_alignment(std::int64_t stored) {
    return stored >= 0 && stored <= kLastVerticalAlignment ? static_cast<std::uint8_t>(stored) : 0;
}

}  // namespace tessark
