#include <gtest/gtest.h>

#include <cstdint>

#include "entities/text_alignment.hpp"

using namespace tessark;

// The narrowing that the DWG and DXF readers of texts and attributes apply
// to the stored alignments.
TEST(TextAlignment, StoredValuesNarrowedToTheirRanges) {
    struct Case {
        std::int64_t stored;
        std::uint8_t horizontal, vertical;
    };
    const Case cases[] = {
        {-32768, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 0},
        {5, 5, 0},      {6, 0, 0},  {255, 0, 0}, {256, 0, 0}, {65535, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(narrow_horizontal_alignment(c.stored), c.horizontal) << c.stored;
        EXPECT_EQ(narrow_vertical_alignment(c.stored), c.vertical) << c.stored;
    }
}
