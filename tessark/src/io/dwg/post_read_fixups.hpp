#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "document/document.hpp"

namespace tessark {

// Turns the round-trip data of solid hatches (extended data
// "gradientcolor1aci"/"gradientcolor2aci" and the "acad_xrec_roundtrip"
// record of the extension dictionary) back into gradient fields.
void fix_hatch_gradient_colors(Document& doc);

// Sets the background fill of MTexts from the values after "ACAD_MTEXT_BBRT"
// in their "ACAD" extended data.
void fix_mtext_background(Document& doc);

// --- the steps, on their own ---------------------------------------------

struct HatchGradientFix {
    Handle handle = 0;
    std::uint8_t color1 = 0;
    std::uint8_t color2 = 0;
    std::string name;
};

// What a hatch with these flags and common data becomes, or none.
std::optional<HatchGradientFix> collect_hatch_gradient(bool is_gradient, bool solid_fill, const EntityCommon& common,
                                                       const Document& doc);

// The gradient name that a round-trip record's data bytes name.
std::string gradient_name_from_bytes(std::span<const std::uint8_t> data);

struct MTextBackgroundFix {
    Handle handle = 0;
    double scale = 1.0;
    Color color = Color::by_layer();
    std::int32_t flags = 0;
    std::int32_t transparency = 0;
};

// What an MText with this fill and common data gets, or none.
std::optional<MTextBackgroundFix> collect_mtext_background(std::int32_t background_flags, const EntityCommon& common);

// The colour of a background's 32-bit colour value.
Color background_color_from_word(std::uint32_t v);

}  // namespace tessark
