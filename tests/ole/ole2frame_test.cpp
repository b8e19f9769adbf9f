/*
 * Checks how parse_ole2frame_data splits a block into a frame header and a compound file, and that
 * write_ole2frame_data joins the two again without changing a byte of the header. Most blocks are
 * put together from frame_header and small_file; the last two tests cut theirs out of a real
 * drawing with real_frame_block. Depending on length and content a header ends up as NoHeader,
 * Unparsed or Parsed, and only the last kind takes its corners from the data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>

#include "compound_file/ole2frame_data.hpp"
#include "ole_test_util.hpp"

namespace tessark::test {
namespace {

// Lays out a 2-byte word and twelve doubles, 2 + 12 * 8 = 98 bytes, followed by `rest`. The
// doubles are four points P0 to P3 with x, y and z each, so v[3] is P1.x and v[10] is P3.y.
Bytes frame_header(std::uint16_t word, const std::array<double, 12>& v, const Bytes& rest = {}) {
    Bytes b;
    le::put_u16(b, word);
    for (double d : v) le::put_f64(b, d);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// Holds one stream small enough for the mini stream and one of 5000 bytes in regular sectors, so
// both kinds of storage pass through the frame code.
Bytes small_file() {
    return write_compound_file(compound({raw_stream("\x01Ole", pattern(20)), raw_stream("Contents", pattern(5000))}));
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Ole2FrameData, ShortHeaderStaysWithTheCompoundFile) {
    // One byte short of the 98 a header needs. The bytes then belong to the compound file as
    // leading bytes, and the corners keep the fixed values checked below.
    const Bytes block = concat(pattern(97, 3), small_file());
    const Ole2FrameData d = parse_ole2frame_data(block);
    EXPECT_EQ(d.header.kind, Ole2FrameHeader::Kind::NoHeader);
    EXPECT_EQ(join_stream_chunks(d.compound_file.leading_bytes), pattern(97, 3));
    EXPECT_EQ(d.first_corner, (Vector3{1, 1, 0}));
    EXPECT_EQ(d.opposite_corner, (Vector3{0, 0, 0}));
    EXPECT_EQ(write_ole2frame_data(d), block);
}

TEST(Ole2FrameData, RectangleHeaderGivesTheCorners) {
    // The points run around the rectangle: (0,0), (10,0), (10,5), (0,5). The two corners reported
    // are P0 and P2, which lie on a diagonal.
    const Bytes head = frame_header(0x1234, {0, 0, 0, 10, 0, 0, 10, 5, 0, 0, 5, 0}, {7, 7, 7});
    const Bytes block = concat(head, small_file());
    const Ole2FrameData d = parse_ole2frame_data(block);
    ASSERT_EQ(d.header.kind, Ole2FrameHeader::Kind::Parsed);
    EXPECT_EQ(d.header.header_word, 0x1234);
    EXPECT_EQ(join_stream_chunks(d.header.rest), (Bytes{7, 7, 7}));
    EXPECT_TRUE(d.compound_file.leading_bytes.empty());
    EXPECT_EQ(d.first_corner, (Vector3{0, 0, 0}));
    EXPECT_EQ(d.opposite_corner, (Vector3{10, 5, 0}));
    EXPECT_EQ(write_ole2frame_data(d), block);
    // Moved corners rebuild the rectangle.
    const Bytes moved = write_ole2frame_data(d.compound_file, d.header, {1, 2, 0}, {11, 7, 0});
    const Ole2FrameData m = parse_ole2frame_data(moved);
    EXPECT_EQ(m.first_corner, (Vector3{1, 2, 0}));
    EXPECT_EQ(m.opposite_corner, (Vector3{11, 7, 0}));
    EXPECT_EQ(le::f64(moved, 2 + 8 * 3), 11.0);  // P1.x
    EXPECT_EQ(le::f64(moved, 2 + 8 * 10), 7.0);  // P3.y
}

TEST(Ole2FrameData, RectangleTest) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases mark out what passes as a rectangle. An offset of 0.5 is accepted at 1e6 while
    // 0.000002 is refused near zero, so the tolerance depends on the size of the values. An exact
    // rectangle reaching 1e15 is refused, and so is a NaN, even in a z that is otherwise not
    // compared.
    struct Case {
        std::array<double, 12> v;
        bool parsed;
    } cases[] = {
        {{0, 1e6, 0, 10, 1e6 + 0.5, 0, 10, 5, 0, 0, 5, 0}, true},
        {{0, 0, 0, 10, 0.000002, 0, 10, 5, 0, 0, 5, 0}, false},
        {{0, 0, 0, 1e15, 0, 0, 1e15, 5, 0, 0, 5, 0}, false},
        {{0, 0, nan, 10, 0, 0, 10, 5, 0, 0, 5, 0}, false},
        {{0, 0, 0, 10, 0, 3, 10, 5, -4, 0, 5, 9}, true},  // z is not compared
    };
    for (const auto& c : cases) {
        const Bytes block = concat(frame_header(1, c.v), small_file());
        const Ole2FrameData d = parse_ole2frame_data(block);
        EXPECT_EQ(d.header.kind, c.parsed ? Ole2FrameHeader::Kind::Parsed : Ole2FrameHeader::Kind::Unparsed);
        if (!c.parsed) {
            // A refused header stays with the header as raw bytes and does not move into the
            // compound file's leading bytes.
            EXPECT_EQ(join_stream_chunks(d.header.leading_bytes), frame_header(1, c.v));
        }
        // Unchanged, the header keeps its bytes, also corners off by the
        // tolerance and z values that differ.
        EXPECT_EQ(write_ole2frame_data(d), block);
    }
    // Without a compound file, a rectangle still parses and keeps the rest.
    const Bytes only = frame_header(2, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, pattern(40));
    const Ole2FrameData d = parse_ole2frame_data(only);
    EXPECT_EQ(d.header.kind, Ole2FrameHeader::Kind::Parsed);
    EXPECT_FALSE(d.compound_file.parsed);
    EXPECT_EQ(write_ole2frame_data(d), only);
}

// A file that cannot be opened gives empty bytes, not an error, so the caller has to check the
// size.
Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The drawing stores the OLE2FRAME's data at a bit position: the bytes from
// `shift` bits on are looked at as whole bytes.
Bytes shifted(const Bytes& b, unsigned shift) {
    // With shift 4 the bytes 1D 0C give D0 first: the low half of one byte followed by the high
    // half of the next. The last byte is filled up with zero bits, and the length stays the same.
    Bytes out(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        const unsigned next = i + 1 < b.size() ? b[i + 1] : 0;
        out[i] = static_cast<std::uint8_t>(((b[i] << shift) | (next >> (8 - shift))) & 0xFF);
    }
    return out;
}

// The OLE2FRAME data of the real drawing: the frame header (98 bytes and 30
// more) stands before the compound file's signature, and the data size
// before it.
Bytes real_frame_block() {
    const Bytes dwg = read_file(std::string(TESSARK_FIXTURES_DIR) + "/dwg/ac1015_ts1_allentities_acad2000.dwg");
    EXPECT_EQ(dwg.size(), 418007u) << "fixture missing";
    const Bytes sig{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    const Bytes bits = shifted(dwg, 4);
    const auto at = std::search(bits.begin(), bits.end(), sig.begin(), sig.end());
    // 132 is the 128 bytes of header plus the 4-byte size before it; with less in front of the
    // signature the subtractions below would wrap around.
    if (at == bits.end() || at - bits.begin() < 132) {
        // ASSERT macros only work in functions returning void, so this one records a failure and
        // returns an empty block, which the tests then catch with ASSERT_FALSE.
        ADD_FAILURE() << "no compound file in the drawing";
        return {};
    }
    const std::size_t start = static_cast<std::size_t>(at - bits.begin()) - 128;
    const std::uint32_t size = le::u32(bits, start - 4);
    EXPECT_EQ(size, 364672u);
    // Written as a subtraction from the bytes left, the test cannot overflow, and it keeps the end
    // iterator inside the data.
    if (size > bits.size() - start) return {};
    return Bytes(bits.begin() + static_cast<std::ptrdiff_t>(start),
                 bits.begin() + static_cast<std::ptrdiff_t>(start + size));
}

TEST(Ole2FrameData, EmbeddedObjectOfARealDrawing) {
    const Bytes block = real_frame_block();
    ASSERT_FALSE(block.empty());

    const Ole2FrameData d = parse_ole2frame_data(block);
    ASSERT_EQ(d.header.kind, Ole2FrameHeader::Kind::Parsed);
    EXPECT_NEAR(d.first_corner.x, 30.136, 1e-3);
    EXPECT_NEAR(d.first_corner.y, -18.989, 1e-3);
    EXPECT_NEAR(d.opposite_corner.x, 35.272, 1e-3);
    EXPECT_NEAR(d.opposite_corner.y, -22.393, 1e-3);
    ASSERT_TRUE(d.compound_file.parsed);
    EXPECT_TRUE(d.compound_file.trailing_bytes.empty());
    const StorageNode& root = d.compound_file.parsed->root;
    EXPECT_EQ(root.name, "Root Entry");
    std::vector<std::string> names;
    for (const auto& c : root.children) names.push_back(c.name());
    // Name order puts length first: 4, 8, 11 and 12 characters. The literal for CompObj is split
    // because C is a hex digit and would otherwise become part of the \x01 escape.
    EXPECT_EQ(names, (std::vector<std::string>{"\x01Ole", "\x01""CompObj", "\x02OlePres000", "\x01Ole10Native"}));
    EXPECT_EQ(stream_content_bytes(find_stream(root, {"\x01Ole10Native"})->content).size(), 179172u);
    EXPECT_EQ(stream_content_bytes(find_stream(root, {"\x02OlePres000"})->content).size(), 179284u);
    EXPECT_EQ(stream_content_bytes(find_stream(root, {"\x01""CompObj"})->content).size(), 77u);

    // Written again, the block keeps its header and every stream's bytes, and
    // another read and write gives the same bytes.
    const Bytes first = write_ole2frame_data(d);
    // Only the 128 header bytes are compared with the original, since the writer may lay out the
    // sectors differently. That the content is the same follows from comparing the parsed values.
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 128, first.begin()));
    const Ole2FrameData again = parse_ole2frame_data(first);
    EXPECT_EQ(again, d);
    EXPECT_EQ(write_ole2frame_data(again), first);
}

// The real embedded file with its first stream turned into a storage whose
// sibling tree is the root's: every entry is still listed once.
TEST(Ole2FrameData, RealFileWithASharedSiblingChainListsEachEntryOnce) {
    const Bytes block = real_frame_block();
    ASSERT_FALSE(block.empty());
    Bytes file(block.begin() + 128, block.end());
    // Layout512 computes offsets for 512-byte sectors, so any other sector shift would make the
    // patches below hit the wrong bytes.
    ASSERT_EQ(le::u16(file, 30), 9);
    Layout512 l{file};
    const std::uint32_t shared = le::u32(file, l.entry(0) + 76);
    std::optional<std::uint32_t> ole;
    // Entries 1 to 3 share the first directory sector with the root. A name length of 10 bytes is
    // four UTF-16 units and a terminator, and offset 2 is the second character.
    for (std::uint32_t i = 1; i < 4; ++i)
        if (le::u16(file, l.entry(i) + 64) == 10 && le::u16(file, l.entry(i) + 2) == 'O') ole = i;  // the stream "\x01Ole"
    ASSERT_TRUE(ole.has_value());
    // Entry type 1 is a storage; its child link then points at the root's own first child, so both
    // claim the same sibling tree.
    file[l.entry(*ole) + 66] = 1;
    le::set_u32(file, l.entry(*ole) + 76, shared);
    const CompoundFile c = read_compound_file(file);
    ASSERT_TRUE(c.parsed);
    const StorageNode& root = c.parsed->root;
    ASSERT_EQ(root.children.size(), 4u);
    std::size_t below = 0;
    for (const auto& child : root.children)
        if (const auto* st = std::get_if<StorageNode>(&child.node)) below += st->children.size();
    // The root reaches all four entries first, so nothing is left to list under the new storage.
    EXPECT_EQ(below, 0u);
    const StreamNode* native = find_stream(root, {"\x01Ole10Native"});
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(stream_content_bytes(native->content).size(), 179172u);
}

}  // namespace
}  // namespace tessark::test
