/*
 * Checks how Color and LineWeight values are built from plain numbers and turned back into them.
 * Both types pair a tag with value bytes or a number, and equality looks at the value only when
 * the tag uses it. The colour tests go from signed numbers to tags and back, and the lineweight
 * tests do the same for numbers and for the small DWG indexes, including inputs that do not
 * survive a round trip.
 */
#include <gtest/gtest.h>

#include "document/color.hpp"

using namespace tessark;

TEST(Colors, FromColourNumber) {
    // A negative number selects by magnitude, so -3 gives index 3, and magnitudes above 255 are
    // held at 255. Positive numbers above 257 give index 7 instead. The magnitude of -32768 does
    // not fit in int16_t, which makes it the edge case of the list.
    const std::pair<std::int16_t, Color> cases[] = {
        {0, Color::by_block()},     {7, Color::index(7)},    {1, Color::index(1)},
        {255, Color::index(255)},   {256, Color::by_layer()}, {257, Color::none()},
        {258, Color::index(7)},     {32767, Color::index(7)}, {-1, Color::index(1)},
        {-3, Color::index(3)},      {-254, Color::index(254)}, {-255, Color::index(255)},
        {-300, Color::index(255)},  {-32768, Color::index(255)},
    };
    for (const auto& [n, c] : cases) EXPECT_EQ(color_from_index(n), c) << n;
}

TEST(Colors, NumbersAndEquality) {
    EXPECT_EQ(Color::by_layer().colour_number(), 256);
    EXPECT_EQ(Color::none().colour_number(), 257);
    EXPECT_EQ(Color::by_block().colour_number(), 0);
    EXPECT_EQ(Color::index(42).colour_number(), 42);
    EXPECT_EQ(Color::rgb(0x12, 0x34, 0x56).rgb_value(), 0x123456u);
    // Value bytes of tags that do not use them are ignored.
    EXPECT_EQ((Color{Color::Tag::ByLayer, 9, 9, 9}), Color::by_layer());
    EXPECT_NE(Color::rgb(1, 2, 3), Color::rgb(1, 2, 4));
    EXPECT_NE(Color::index(1), Color::rgb(1, 0, 0));
}

TEST(LineWeights, DwgIndex) {
    const std::int16_t standard[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                     53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    // The position in the list is the expected index: 13 maps to 3 and 211, the last entry, to 23.
    for (std::size_t i = 0; i < std::size(standard); ++i)
        EXPECT_EQ(lineweight_to_dwg_index(LineWeight::of(standard[i])), i);
    EXPECT_EQ(lineweight_to_dwg_index(LineWeight::of(212)), 31);
    // LineWeight::of(-1) is a plain value that happens to be -1, not the by-layer tag, so it gives
    // 31 and not 29.
    EXPECT_EQ(lineweight_to_dwg_index(LineWeight::of(-1)), 31);
    EXPECT_EQ(lineweight_to_dwg_index(LineWeight::of(1)), 31);
    EXPECT_EQ(lineweight_to_dwg_index(LineWeight::by_layer()), 29);
    EXPECT_EQ(lineweight_to_dwg_index(LineWeight::by_block()), 30);
    EXPECT_EQ(lineweight_to_dwg_index(LineWeight::default_weight()), 31);
}

TEST(LineWeights, FromNumbersAndIndexes) {
    EXPECT_EQ(lineweight_from_number(-1), LineWeight::by_layer());
    EXPECT_EQ(lineweight_from_number(-1).value, -1);  // the number is kept
    EXPECT_EQ(lineweight_from_number(-2), LineWeight::by_block());
    EXPECT_EQ(lineweight_from_number(-3), LineWeight::default_weight());
    EXPECT_EQ(lineweight_from_number(25), LineWeight::of(25));
    EXPECT_EQ(lineweight_from_number(-4), LineWeight::of(-4));
    // The value of a tag other than Value does not take part in equality.
    EXPECT_EQ((LineWeight{LineWeight::Tag::ByBlock, 7}), LineWeight::by_block());
    EXPECT_NE(LineWeight::of(5), LineWeight::of(9));

    EXPECT_EQ(lineweight_from_dwg_index(0), LineWeight::of(0));
    EXPECT_EQ(lineweight_from_dwg_index(23), LineWeight::of(211));
    EXPECT_EQ(lineweight_from_dwg_index(28), LineWeight::by_layer());
    EXPECT_EQ(lineweight_from_dwg_index(29), LineWeight::by_layer());
    EXPECT_EQ(lineweight_from_dwg_index(30), LineWeight::by_block());
    for (std::uint8_t i : {24, 25, 26, 27, 31, 200}) EXPECT_EQ(lineweight_from_dwg_index(i), LineWeight::default_weight());
    // Indexes 0 to 23 survive the round trip, whereas 28 and 29 both read as by-layer and are
    // written as 29.
    for (std::uint8_t i = 0; i < 24; ++i) EXPECT_EQ(lineweight_to_dwg_index(lineweight_from_dwg_index(i)), i);
    EXPECT_EQ(lineweight_to_dwg_index(lineweight_from_dwg_index(28)), 29);

    // The top byte 0xFF is dropped and takes no part in the colour.
    EXPECT_EQ(Color::from_rgb_value(0xFF123456), Color::rgb(0x12, 0x34, 0x56));
}
