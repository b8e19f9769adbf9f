#include <gtest/gtest.h>

#include "records/support/codec_harness.hpp"
#include "io/dwg/records/entities/insert_bodies.hpp"

namespace tessark {
namespace {

struct Body {
    Insert insert;
    InsertLinks links;
};

Body read_back(DwgVersion v, const Body& b, bool minsert = false, bool view = false) {
    return test::round_trip(v, b, [&](auto& c, auto& x) { insert_fields(c, x.insert, x.links, minsert, view); });
}

TEST(InsertBodies, ScaleCodes) {
    struct Case {
        double x, y, z;
        std::uint8_t code;
    } cases[] = {{1, 1, 1, 3}, {2, 2, 2, 2}, {-2.5, -2.5, -2.5, 2}, {1, 2, 3, 1}, {2, 3, 2, 0}};
    for (const auto& k : cases) {
        Body b{new_insert("B", {1, 2, 3}), {}};
        b.insert.x_scale = k.x;
        b.insert.y_scale = k.y;
        b.insert.z_scale = k.z;
        EXPECT_EQ(insert_scale_code(b.insert), k.code);
        for (DwgVersion v : test::kAllVersions) {
            const Body back = read_back(v, b);
            EXPECT_EQ(back.insert.x_scale, k.x);
            EXPECT_EQ(back.insert.y_scale, k.y);
            EXPECT_EQ(back.insert.z_scale, k.z);
            EXPECT_EQ(back.insert.insertion_point, b.insert.insertion_point);
        }
    }
    // A scale of 0 (or too small to divide by) reads as 1e-12, with a positive sign.
    Body zero{new_insert("B", {}), {}};
    zero.insert.x_scale = 0.0;
    zero.insert.y_scale = -1e-13;
    zero.insert.z_scale = 5;
    const Body back = read_back(DwgVersion::AC1018, zero);
    EXPECT_EQ(back.insert.x_scale, 1e-12);
    EXPECT_EQ(back.insert.y_scale, 1e-12);
    EXPECT_EQ(back.insert.z_scale, 5.0);
}

TEST(InsertBodies, AttributesMinsertAndViewRepresentation) {
    Body b{new_insert("DOOR", {}), {}};
    b.links = {0x30, 0x31, {0x40, 0x41, 0x42}, 0x43, true};
    b.insert.column_count = 3;
    b.insert.row_count = 0;
    b.insert.column_spacing = 4;
    const Body r2004 = read_back(DwgVersion::AC1018, b, true, true);
    EXPECT_EQ(r2004.links.block, 0x30u);
    EXPECT_EQ(r2004.links.view_representation, 0x31u);
    EXPECT_EQ(r2004.links.attributes, b.links.attributes);
    EXPECT_EQ(r2004.links.seqend, 0x43u);
    EXPECT_TRUE(r2004.insert.is_minsert);
    EXPECT_EQ(r2004.insert.column_count, 3);
    EXPECT_EQ(r2004.insert.row_count, 1);
    // Before AC1018 only the first and last attribute are named.
    const Body r2000 = read_back(DwgVersion::AC1015, b);
    EXPECT_EQ(r2000.links.attributes, (std::vector<Handle>{0x40, 0x42}));
    // Without attributes no owned handles are written or read.
    Body none{new_insert("DOOR", {}), {}};
    none.links.block = 0x30;
    const Body n = read_back(DwgVersion::AC1024, none);
    EXPECT_FALSE(n.links.has_attributes);
    EXPECT_TRUE(n.links.attributes.empty());
    EXPECT_EQ(n.links.seqend, 0u);
}

}  // namespace
}  // namespace tessark
