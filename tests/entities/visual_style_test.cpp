/*
 * Checks how stub_default_values fills the fixed list of 28 visual style values. Defaults are laid
 * down, stored properties replace them according to how many there are, and six positions take
 * their value from the style's own fields.
 */
#include <gtest/gtest.h>

#include "objects/visual_style.hpp"

using namespace tessark;

namespace {

// Stored value i is 100 + i with the flag i + 2, so a result tells which stored entry it came
// from. The own fields hold 2 to 7, apart from those numbers.
VisualStyle style_with(std::size_t n) {
    VisualStyle s;
    s.face_lighting_model = 2;
    s.face_lighting_quality = 3;
    s.face_color_mode = 4;
    s.face_modifier = 5;
    s.edge_model = 6;
    s.edge_style = 7;
    for (std::size_t i = 0; i < n; ++i)
        s.properties.push_back({static_cast<std::int32_t>(100 + i), static_cast<std::uint16_t>(i + 2)});
    return s;
}

std::int32_t int_at(const std::vector<VisualStyleProperty>& v, std::size_t i) { return std::get<std::int32_t>(v[i].value); }

}  // namespace

TEST(VisualStyleTest, DefaultsAndOwnFields) {
    const auto v = stub_default_values(style_with(0));
    ASSERT_EQ(v.size(), 28u);
    EXPECT_EQ(v[4], (VisualStyleProperty{0.6, 1}));
    EXPECT_EQ(v[6], (VisualStyleProperty{Color::index(7), 1}));
    EXPECT_EQ(v[10], (VisualStyleProperty{Color::by_block(), 1}));
    EXPECT_EQ(v[18], (VisualStyleProperty{std::int32_t{6}, 1}));
    EXPECT_EQ(v[24].tag(), 3);
    EXPECT_EQ(v[27], (VisualStyleProperty{std::int32_t{0}, 1}));
    const std::pair<std::size_t, std::int32_t> own[] = {{0, 2}, {1, 3}, {2, 4}, {3, 5}, {7, 6}, {8, 7}};
    for (auto [pos, value] : own) EXPECT_EQ(v[pos], (VisualStyleProperty{value, 1}));
}

TEST(VisualStyleTest, StoredLengths) {
    struct Case {
        std::size_t stored;
        std::size_t pos;
        std::int32_t expected;  // -1: the default stands there
    };
    // With 10, 28 or 30 stored values the index is the position, and entries past 27 are ignored.
    // With 24 the values are rearranged: stored 0 lands at 4, 19 at 12 and 17 at 24. Own fields
    // win either way, so position 3 gives 5 and not 103.
    const Case cases[] = {
        {30, 27, 127}, {28, 5, 105}, {10, 9, 109}, {10, 10, -1}, {10, 3, 5},
        {24, 4, 100},  {24, 12, 119}, {24, 24, 117}, {24, 27, 122}, {24, 7, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " stored, position " << c.pos);
        const auto v = stub_default_values(style_with(c.stored));
        ASSERT_EQ(v.size(), 28u);
        if (c.expected < 0)
            EXPECT_EQ(v[c.pos], stub_default_values(style_with(0))[c.pos]);
        else
            EXPECT_EQ(int_at(v, c.pos), c.expected);
    }
    // An own field keeps the property flag the stored value brought.
    EXPECT_EQ(stub_default_values(style_with(28))[7].property_flag, 9);

    // In the short layout values 18 and 23 are not used.
    VisualStyle s = style_with(24);
    s.properties[18].value = std::string("lost");
    s.properties[23].value = std::string("lost too");
    for (const auto& p : stub_default_values(s)) EXPECT_FALSE(std::holds_alternative<std::string>(p.value));
}
