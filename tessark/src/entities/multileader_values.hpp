#pragma once
#include <cstdint>

namespace tessark {

// The values a multi-leader, its leader lines and its annotation context
// hold, as every reader narrows them from their stored 16-bit codes. A code
// outside a value's range reads as that value's default, so that a written
// record never carries a value no program knows; the DWG records keep the
// code as read beside the value where the value cannot give it back.

// Attachments (left, right, top, bottom): 0 to 10, else 2.
constexpr std::int16_t narrow_multileader_attachment(std::int16_t stored) {
    return stored >= 0 && stored <= 10 ? stored : 2;
}

// Leader line types and the text angle type: 0 or 2, else 1.
constexpr std::int16_t narrow_multileader_line_type(std::int16_t stored) {
    return stored == 0 || stored == 2 ? stored : 1;
}

// Text alignment types: 1 or 2, else 0.
constexpr std::int16_t narrow_multileader_text_alignment(std::int16_t stored) {
    return stored == 1 || stored == 2 ? stored : 0;
}

// Text attachment points (the context's text justification): 1 or 3, else 2.
constexpr std::int16_t narrow_multileader_justification(std::int16_t stored) {
    return stored == 1 || stored == 3 ? stored : 2;
}

// Flow directions: 3 or 5, else 1.
constexpr std::int16_t narrow_multileader_flow_direction(std::int16_t stored) {
    return stored == 3 || stored == 5 ? stored : 1;
}

// Line spacing styles: 2, else 1.
constexpr std::int16_t narrow_multileader_spacing_style(std::int16_t stored) { return stored == 2 ? 2 : 1; }

// The content type: 0 none, 1 block, 2 multi-line text, 3 tolerance; any
// other code 0. The multi-leader style holds the same types (its default
// for another code is multi-line text).
constexpr std::int16_t narrow_multileader_content_type(std::int16_t stored) {
    return stored >= 0 && stored <= 3 ? stored : 0;
}

// Two-valued words (attachment direction, block connection type, the
// context's attachment type): 1, else 0.
constexpr std::int16_t narrow_multileader_flag(std::int16_t stored) { return stored == 1 ? 1 : 0; }

}  // namespace tessark
