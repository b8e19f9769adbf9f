#pragma once
// The drawing's settings of new section views, mirrored from a section view
// style: the sizes and places of its identifiers and arrows, its arrow
// symbols and three of its style flags.
#include <cstdint>

#include "document/handle.hpp"

namespace tessark {

struct SectionViewSettings {
    double identifier_height = 0.0;
    double arrow_symbol_size = 0.0;
    double arrow_symbol_extension_length = 0.0;
    double identifier_offset = 0.0;
    double bend_line_length = 0.0;
    double end_line_length = 0.0;
    Handle arrow_start_symbol = 0;
    Handle arrow_end_symbol = 0;
    // Both arrow symbols are 0: the default arrows are drawn.
    bool default_arrows = false;
    std::int32_t identifier_position = 0;
    std::int32_t arrow_position = 0;
    // Bits 1, 3 and 5 of the style's flags.
    bool flag_bit_1 = false;
    bool flag_bit_3 = false;
    bool flag_bit_5 = false;
    bool operator==(const SectionViewSettings&) const = default;
};

}  // namespace tessark
