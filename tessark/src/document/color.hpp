#pragma once
#include <cstdint>

namespace tessark {

// A four-byte colour: a tag and three value bytes.
struct Color {
    enum class Tag : std::uint8_t { ByLayer = 0, None = 1, ByBlock = 2, Index = 3, Rgb = 4 };
    Tag tag = Tag::ByLayer;
    std::uint8_t v0 = 0;  // the index for Index, red for Rgb
    std::uint8_t v1 = 0;  // green for Rgb
    std::uint8_t v2 = 0;  // blue for Rgb

    static constexpr Color by_layer() { return {Tag::ByLayer, 0, 0, 0}; }
    static constexpr Color none() { return {Tag::None, 0, 0, 0}; }
    static constexpr Color by_block() { return {Tag::ByBlock, 0, 0, 0}; }
    static constexpr Color index(std::uint8_t i) { return {Tag::Index, i, 0, 0}; }
    static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {Tag::Rgb, r, g, b}; }
    // From 0x00RRGGBB (DXF 420); the top byte is ignored.
    static constexpr Color from_rgb_value(std::uint32_t v) {
        return rgb(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v));
    }

    bool is_index() const { return tag == Tag::Index; }
    bool is_rgb() const { return tag == Tag::Rgb; }
    std::uint8_t index_value() const { return v0; }
    // 0x00RRGGBB for an Rgb colour.
    std::uint32_t rgb_value() const {
        return (static_cast<std::uint32_t>(v0) << 16) | (static_cast<std::uint32_t>(v1) << 8) | v2;
    }
    // Colour number: ByLayer 256, None 257, ByBlock 0, Index its index; Rgb has none (returns -1).
    int colour_number() const;

    // Equality ignores the value bytes of the tags that do not use them.
    bool operator==(const Color& o) const;
};

// Colour number (signed 16-bit) to Color: 0 ByBlock, 1..255 Index, 256 ByLayer,
// 257 None, 258 and above Index 7, negative numbers the index of their
// magnitude capped at 255.
Color color_from_index(std::int16_t n);

struct LineWeight {
    enum class Tag : std::uint16_t { ByLayer = 0, ByBlock = 1, Default = 2, Value = 3 };
    Tag tag = Tag::ByLayer;
    std::int16_t value = 0;  // hundredths of a millimetre, for Value

    static constexpr LineWeight by_layer() { return {Tag::ByLayer, 0}; }
    static constexpr LineWeight by_block() { return {Tag::ByBlock, 0}; }
    static constexpr LineWeight default_weight() { return {Tag::Default, 0}; }
    static constexpr LineWeight of(std::int16_t v) { return {Tag::Value, v}; }
    // The value matters only for Value weights.
    bool operator==(const LineWeight& o) const { return tag == o.tag && (tag != Tag::Value || value == o.value); }
};

// A line-weight number (DXF 370): -1 ByLayer, -2 ByBlock, -3 Default, any
// other number that many hundredths of a millimetre. The number is kept in
// the value field whatever the tag.
LineWeight lineweight_from_number(std::int16_t n);

// A DWG line-weight index: 0..23 the standard weights, 28 and 29 ByLayer,
// 30 ByBlock, every other index Default.
LineWeight lineweight_from_dwg_index(std::uint8_t index);

// The DWG line-weight index 0..31 of a weight.
std::uint8_t lineweight_to_dwg_index(LineWeight w);

// A stored transparency word as an entity's transparency (0 opaque or
// unset, else 255 - alpha): a word of method 2 (top seven bits 0000001)
// holds the alpha in its low byte; every other word gives 0.
constexpr std::uint8_t transparency_of_word(std::uint32_t word) {
    return (word >> 25) == 1 ? static_cast<std::uint8_t>(255 - (word & 0xFFu)) : 0;
}
// The word a transparency other than 0 is stored as.
constexpr std::uint32_t transparency_word_of(std::uint8_t transparency) {
    return 0x02000000u | (255u - transparency);
}

}  // namespace tessark
