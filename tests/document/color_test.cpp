#include <gtest/gtest.h>

#include "document/color.hpp"

using namespace tessark;

TEST(Colors, FromColourNumber) {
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
    for (std::size_t i = 0; i < std::size(standard); ++i)
        EXPECT_EQ(lineweight_to_dwg_index(LineWeight::of(standard[i])), i);
    EXPECT_EQ(lineweight_to_dwg_index(LineWeight::of(212)), 31);
    EXPECT_EQ(lineweight_to_dwg_index(LineWeight::of(-1)), 31);
    EXPECT_EQ(lineweight_to_dwg_index(LineWeight::of(1)), 31);
    EXPECT_EQ(lineweight_to_dwg_index(LineWeight::by_layer()), 29);
    EXPECT_EQ(lineweight_to_dwg_index(LineWeight::by_block()), 30);
    EXPECT_EQ(lineweight_to_dwg_index(LineWeight::default_weight()), 31);
}
