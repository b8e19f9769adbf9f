/*
 * Checks that transforms of an OLE frame act on its two corners and leave the embedded header and
 * file data as they were. The bounding box is built from those corners, whichever way round they
 * end up.
 */
#include "entities/kinds/ole2frame.hpp"
#include "entities/support.hpp"

using namespace entities_test;

namespace {

// Fills the header and the compound file with a few bytes, so the equality checks after a
// transform compare real content, not two empty values.
Ole2Frame frame_with_data() {
    Ole2Frame f = new_ole2frame();
    f.upper_left_corner = {0, 10, 0};
    f.lower_right_corner = {20, 0, 0};
    f.frame_header.kind = Ole2FrameHeader::Kind::Parsed;
    f.frame_header.header_word = 0x80;
    f.frame_header.rest = chunk_stream_data(std::vector<std::uint8_t>{1, 2, 3});
    f.compound_file.leading_bytes = chunk_stream_data(std::vector<std::uint8_t>{9, 9});
    return f;
}

}  // namespace

TEST(OleFrames, Defaults) {
    const Ole2Frame f = new_ole2frame();
    EXPECT_EQ(f.frame_header.kind, Ole2FrameHeader::Kind::Absent);
    EXPECT_EQ(f.compound_file, CompoundFile{});
    EXPECT_FALSE(f.compound_file.parsed.has_value());
    EXPECT_EQ(f.object_type, 2);
    EXPECT_EQ(f.ole_version, 2);
    EXPECT_FALSE(f.in_paper_space);
    EXPECT_EQ(as_entity(EntityType(f)).object_name(), "OLE2FRAME");
    expect_box(box_of(f), {0, 0, 0}, {1, 1, 0});
}

TEST(OleFrames, MovesCornersAndKeepsData) {
    const Ole2Frame src = frame_with_data();
    const Ole2Frame moved = through_entity(src, [](Entity& e) { e.translate({5, 0, 0}); });
    EXPECT_EQ(moved.upper_left_corner, (Vector3{5, 10, 0}));
    EXPECT_EQ(moved.lower_right_corner, (Vector3{25, 0, 0}));
    EXPECT_EQ(moved.frame_header, src.frame_header);
    EXPECT_EQ(moved.compound_file, src.compound_file);

    // Each corner is mapped by itself and keeps its role: the lower right one ends up on the left,
    // at X = -20. The box sorts the coordinates, so its minimum is still below its maximum.
    const Ole2Frame mx = through_entity(src, [](Entity& e) { e.mirror_x(); });
    EXPECT_EQ(mx.upper_left_corner, (Vector3{0, 10, 0}));
    EXPECT_EQ(mx.lower_right_corner, (Vector3{-20, 0, 0}));
    expect_box(box_of(mx), {-20, 0, 0}, {0, 10, 0});
    EXPECT_EQ(mx.frame_header, src.frame_header);

    const Ole2Frame turned = through_entity(src, [](Entity& e) { e.rotate({0, 0, 1}, kPi / 2); });
    expect_vec(turned.upper_left_corner, {-10, 0, 0});
    expect_vec(turned.lower_right_corner, {0, 20, 0});
}

TEST(OleFrames, NaNCornerLeavesTheOtherValue) {
    Ole2Frame f = new_ole2frame();
    f.upper_left_corner = {std::nan(""), 4, 0};
    f.lower_right_corner = {3, 1, 0};
    BoundingBox b = box_of(f);
    EXPECT_EQ(b.min_x, 3);
    EXPECT_EQ(b.max_x, 3);
    // Swapping the corners repeats the check with NaN in the other one, since a plain minimum or
    // maximum can depend on which operand is NaN. The corner with the NaN still supplies the
    // largest Y, 4.
    std::swap(f.upper_left_corner, f.lower_right_corner);
    b = box_of(f);
    EXPECT_EQ(b.min_x, 3);
    EXPECT_EQ(b.max_x, 3);
    EXPECT_EQ(b.max_y, 4);
}
