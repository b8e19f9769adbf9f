#pragma once
// The value rule of the display settings that raster images, wipeouts and
// underlays share.
#include <cstdint>

namespace tessark {

// Brightness, contrast and fade are percentages: a stored value below 0 is
// 0, one above 100 is 100.
std::uint8_t clamp_display_percent(std::int64_t stored);

}  // namespace tessark
