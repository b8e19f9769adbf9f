/*
 * Builds small trees in memory, turns them into bytes with write_compound_file and reads them back
 * with read_compound_file, then checks either the resulting tree or single fields at fixed header
 * and directory offsets. The reader hands children back in name order while the writer keeps the
 * order it is given, so a tree goes through sort_like_reader before it is compared or expected to
 * come back byte for byte. Layout512 turns entry numbers into offsets and fits only files with
 * 512-byte sectors. Input that does not parse, and bytes around a file that does, must come out of
 * the writer unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "compound_file/compound_file.hpp"
#include "ole_test_util.hpp"
#include "platform/thread_pool.hpp"

namespace tessark::test {
namespace {

// The reader gives a storage's children in name order: UTF-16 length first,
// then the upper-cased name (ASCII names in these tests).
void sort_like_reader(StorageNode& s) {
    // The key compares length before text, so "x" comes before "Big" and "Sub" before "Mini".
    // size() counts UTF-8 bytes, which equals the UTF-16 length only while the names are ASCII.
    auto key = [](const DirectoryNode& n) {
        std::string up = n.name();
        for (auto& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return std::pair{n.name().size(), up};
    };
    // A stable sort leaves names that differ only in case in the order they were held.
    std::stable_sort(s.children.begin(), s.children.end(),
                     [&](const DirectoryNode& a, const DirectoryNode& b) { return key(a) < key(b); });
    // Children are sorted at each level, because tree equality compares nested storages as well.
    for (auto& c : s.children)
        if (auto* st = std::get_if<StorageNode>(&c.node)) sort_like_reader(*st);
}

// Stream sizes sit on the edges of the layout: 0 bytes take no sector, 63 and 64 bytes each fill
// one 64-byte mini sector, 4095 is the largest size kept in the mini stream and 4096 the smallest
// in regular sectors. The children are deliberately not in name order, so tests that compare trees
// must sort first.
CompoundFile sample_tree() {
    std::vector<DirectoryNode> deep{storage("Deep", {raw_stream("leaf", pattern(64, 9))})};
    return compound({
        raw_stream("x", pattern(1, 1)),
        raw_stream("Mini", pattern(4095, 2)),
        raw_stream("Big", pattern(10000, 3)),
        storage("Sub", {raw_stream("Zero", {}), raw_stream("Small", pattern(63, 4)), raw_stream("Exact", pattern(4096, 5)),
                        storage("Inner", std::move(deep))}),
    });
}

// 8197 bytes give chunks of 4096, 4096 and 5 bytes with indexes 0, 1 and 2. Empty data gives no
// chunk at all, not one empty chunk.
TEST(StreamChunks, CutAndJoin) {
    EXPECT_TRUE(chunk_stream_data(Bytes{}).empty());
    const Bytes data = pattern(4096 * 2 + 5);
    ChunkList chunks = chunk_stream_data(data);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].bytes.size(), 4096u);
    EXPECT_EQ(chunks[2].bytes.size(), 5u);
    EXPECT_EQ(chunks[2].index, 2);
    // Joining orders by index and does not need contiguous indexes.
    std::swap(chunks[0], chunks[2]);
    // The list now holds the indexes 2, 7, 0, so joining must yield the first 4096 bytes, then the
    // last 5, then the middle 4096.
    chunks[1].index = 7;
    Bytes expected(data.begin(), data.begin() + 4096);
    expected.insert(expected.end(), data.begin() + 8192, data.end());
    expected.insert(expected.end(), data.begin() + 4096, data.begin() + 8192);
    EXPECT_EQ(join_stream_chunks(chunks), expected);
}

TEST(CompoundFileRead, InputThatIsNoCompoundFileStaysWhole) {
    const Bytes good = write_compound_file(sample_tree());
    // Each call patches a fresh copy of the good file, so one case differs from a valid file in a
    // single 16-bit field. Offset 30 holds the sector shift (9 and 12 are accepted elsewhere in
    // these tests, 8 and 13 lie just outside), offset 32 the mini sector shift, which is 6 in
    // written files.
    auto patched = [&](std::size_t at, std::uint16_t v) {
        Bytes b = good;
        le::set_u16(b, at, v);
        return b;
    };
    // The reader must not skip the failing header and settle on the good file behind it: the whole
    // input has to stay in leading_bytes.
    Bytes second_signature = patched(30, 8);  // a failing header, then a good file
    second_signature.insert(second_signature.end(), good.begin(), good.end());
    const std::vector<Bytes> cases{
        {}, {0xD0, 0xCF, 0x11}, pattern(3000),
        Bytes(good.begin(), good.begin() + 511),  // less than a header
        patched(30, 8), patched(30, 13), patched(32, 5), patched(32, 9), second_signature,
    };
    for (const auto& input : cases) {
        const CompoundFile f = read_compound_file(input);
        EXPECT_FALSE(f.parsed.has_value()) << input.size();
        EXPECT_TRUE(f.trailing_bytes.empty());
        EXPECT_EQ(join_stream_chunks(f.leading_bytes), input);
        EXPECT_EQ(write_compound_file(f), input);
    }
}

TEST(CompoundFileRoundTrip, TreeAndStreamsSurviveWithBothSectorSizes) {
    const CompoundFile tree = sample_tree();
    // Only the expectation is sorted; the writer still gets the unsorted tree, so the test also
    // covers the reader's reordering.
    CompoundFile expected = tree;
    sort_like_reader(expected.parsed->root);
    for (std::uint16_t shift : {9, 12}) {
        SCOPED_TRACE(shift);
        const Bytes first = write_compound_file(tree, {shift});
        // The sector size decides the version: shift 9 (512 bytes) is written as version 3, shift
        // 12 (4096 bytes) as version 4.
        EXPECT_EQ(le::u16(first, 26), shift == 9 ? 3 : 4);
        EXPECT_EQ(le::u16(first, 30), shift);
        // The header takes up a full sector too, so the file is a whole number of sectors even
        // with 4096-byte ones.
        EXPECT_EQ(first.size() % (std::size_t{1} << shift), 0u);
        const CompoundFile read = read_compound_file(first);
        ASSERT_TRUE(read.parsed);
        EXPECT_EQ(read.parsed->root, expected.parsed->root);
        EXPECT_EQ(read.parsed->minor_version, 0x3E);
        EXPECT_EQ(read.parsed->major_version, shift == 9 ? 3 : 4);
        // What the writer produced, it reads back and writes byte for byte.
        const Bytes second = write_compound_file(read, {shift});
        // The byte comparison starts from the second file, not the first: the first has its
        // entries in the held order of sample_tree, and only after one read are they in name order
        // and stable.
        const CompoundFile again = read_compound_file(second);
        EXPECT_EQ(write_compound_file(again, {shift}), second);
        // Written without options every file becomes version 3, 512-byte sectors.
        const Bytes v3 = write_compound_file(read);
        EXPECT_EQ(le::u16(v3, 26), 3);
        EXPECT_EQ(read_compound_file(v3).parsed->root, expected.parsed->root);
    }
}

TEST(CompoundFileRoundTrip, BytesAroundTheFileAreKept) {
    CompoundFile tree = sample_tree();
    // Without this sort the last check would fail, since reading reorders the children and the
    // rewritten directory would then differ from body.
    sort_like_reader(tree.parsed->root);
    const Bytes body = write_compound_file(tree);
    Bytes input = pattern(100, 42);
    input.insert(input.end(), body.begin(), body.end());
    // 777 bytes are one whole 512-byte sector and 265 more, so the tail is not merely an
    // incomplete last sector that could be told apart by its size.
    const Bytes tail = pattern(777, 43);
    input.insert(input.end(), tail.begin(), tail.end());
    const CompoundFile f = read_compound_file(input);
    ASSERT_TRUE(f.parsed);
    EXPECT_EQ(join_stream_chunks(f.leading_bytes), pattern(100, 42));
    EXPECT_EQ(join_stream_chunks(f.trailing_bytes), tail);
    EXPECT_EQ(write_compound_file(f), input);
}

TEST(CompoundFileRoundTrip, ReadsAndWritesRunOnPoolThreadsAtOnce) {
    const Bytes file = write_compound_file(sample_tree());
    const Bytes expected = write_compound_file(read_compound_file(file));
    // All 32 jobs read the same input and must match the result computed on this thread
    // beforehand. The second callback supplies an empty result, which can never equal expected, so
    // a job that ended up with it would show as a failure.
    const auto results = platform::parallel_map<Bytes>(
        32, [&](std::size_t) { return write_compound_file(read_compound_file(file)); },
        [](std::size_t) { return Bytes{}; });
    for (const auto& r : results) EXPECT_EQ(r, expected);
}

TEST(CompoundFileWrite, EmptyRootLayout) {
    const Bytes out = write_compound_file(compound({}));
    // The three sectors are the header, one directory sector and one FAT sector; with no streams
    // there is no mini FAT and no mini stream.
    ASSERT_EQ(out.size(), 3u * 512);
    Layout512 l{out};
    // Bytes 26 to 33 are four little-endian words: major version 3, the byte order mark 0xFFFE,
    // sector shift 9 (512 bytes) and mini sector shift 6 (64 bytes).
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 26, out.begin() + 34),
              (std::vector<std::uint8_t>{0x03, 0x00, 0xFE, 0xFF, 0x09, 0x00, 0x06, 0x00}));
    EXPECT_EQ(le::u32(out, 44), 1u);
    EXPECT_EQ(le::u32(out, 56), 4096u);
    EXPECT_EQ(le::u32(out, 60), kEndOfChain);
    EXPECT_EQ(le::u32(out, 64), 0u);
    EXPECT_EQ(le::u32(out, 68), kEndOfChain);
    const std::size_t root = l.entry(0);
    EXPECT_EQ(out[root + 66], 5);
    EXPECT_EQ(le::u32(out, root + 76), kNoStream);
    EXPECT_EQ(le::u32(out, root + 116), kEndOfChain);
    EXPECT_EQ(le::u64(out, root + 120), 0u);
    // Unused entries are zero except for their "no stream" links.
    for (std::uint32_t i = 1; i < 4; ++i) {
        // A 512-byte sector holds four 128-byte entries; the root takes the first, which leaves 1
        // to 3 unused. Zero would be a valid entry id, so the links must hold kNoStream instead.
        const std::size_t e = l.entry(i);
        EXPECT_EQ(le::u32(out, e + 68), kNoStream);
        EXPECT_EQ(le::u32(out, e + 72), kNoStream);
        EXPECT_EQ(le::u32(out, e + 76), kNoStream);
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(e), out.begin() + static_cast<std::ptrdiff_t>(e + 68),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(CompoundFileWrite, EntriesKeepHeldOrderAndSiblingsFollowNames) {
    const Bytes out = write_compound_file(
        compound({raw_stream("b", pattern(10)), raw_stream("A", {}), storage("c", {})}));
    Layout512 l{out};
    // Names are stored as UTF-16LE, so the first byte of an entry is its first character as long
    // as that is ASCII.
    auto name_at = [&](std::uint32_t i) { return static_cast<char>(out[l.entry(i)]); };
    EXPECT_EQ(name_at(1), 'b');
    EXPECT_EQ(name_at(2), 'A');
    EXPECT_EQ(name_at(3), 'c');
    // Compared in upper case the names run A, B, C, so the middle one becomes the top of the
    // sibling tree although its entry comes first.
    EXPECT_EQ(le::u32(out, l.entry(0) + 76), 1u);   // root's child: b
    EXPECT_EQ(le::u32(out, l.entry(1) + 68), 2u);   // b's left: A
    EXPECT_EQ(le::u32(out, l.entry(1) + 72), 3u);   // b's right: c
    EXPECT_EQ(out[l.entry(1) + 67], 1);             // black
    EXPECT_EQ(out[l.entry(2) + 67], 0);             // red
    EXPECT_EQ(out[l.entry(3) + 67], 0);
    // An empty stream and a storage start nowhere and have size 0.
    for (std::uint32_t i : {2u, 3u}) {
        EXPECT_EQ(le::u32(out, l.entry(i) + 116), kEndOfChain);
        EXPECT_EQ(le::u64(out, l.entry(i) + 120), 0u);
    }
}

TEST(CompoundFileWrite, MiniStreamSplitAt4096) {
    const Bytes out = write_compound_file(compound({raw_stream("a", pattern(4095)), raw_stream("b", pattern(4096))}));
    Layout512 l{out};
    // 4095 bytes go to the mini stream as 64 mini sectors; 4096 to regular sectors.
    EXPECT_EQ(le::u32(out, l.entry(1) + 116), 0u);
    // The root entry's size is the length of the mini stream: 4095 bytes round up to 64 mini
    // sectors, which is 4096 bytes. Their 64 mini FAT entries of 4 bytes fill half a sector.
    EXPECT_EQ(le::u64(out, l.entry(0) + 120), 64u * 64);
    EXPECT_EQ(le::u32(out, 64), 1u);                  // one mini FAT sector
    EXPECT_EQ(le::u32(out, l.entry(2) + 116), 0u);    // first regular sector
    // Stream "b" takes 4096 / 512 = 8 sectors, numbers 0 to 7, so the mini stream starts at 8.
    EXPECT_EQ(le::u32(out, l.entry(0) + 116), 8u);    // mini stream after it
}

TEST(CompoundFileWrite, NamesAreCutWithoutSplittingASurrogatePair) {
    // The name is 32 units long and the field has room for 31 plus a terminator. Cutting at 31
    // would keep the first half of the pair alone, so the whole pair goes; the stored length is
    // (30 + 1) * 2 = 62 bytes.
    const std::string name = std::string(30, 'n') + "\xF0\x9F\x98\x80";  // 30 units + a pair
    const Bytes out = write_compound_file(compound({raw_stream(name, {})}));
    Layout512 l{out};
    EXPECT_EQ(le::u16(out, l.entry(1) + 64), 62);
    EXPECT_EQ(read_compound_file(out).parsed->root.children.at(0).name(), std::string(30, 'n'));
}

TEST(CompoundFileWrite, ManyFatSectorsUseTheDifat) {
    const Bytes big = pattern(14000 * 512, 11);
    const Bytes out = write_compound_file(compound({raw_stream("big", big)}));
    // 14000 data sectors, 1 directory, 1 DIFAT and 111 FAT sectors make 14113 in total, and at 128
    // entries per FAT sector 110 would cover only 14080. The header lists 109 FAT sectors, so the
    // last two need the DIFAT sector.
    EXPECT_EQ(le::u32(out, 44), 111u);
    EXPECT_EQ(le::u32(out, 72), 1u);
    EXPECT_EQ(le::u32(out, 68), 14001u);  // first sector after the directory
    const CompoundFile f = read_compound_file(out);
    ASSERT_TRUE(f.parsed);
    const auto* s = find_stream(f.parsed->root, {"big"});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(join_stream_chunks(std::get<RawStream>(s->content).bytes), big);
    EXPECT_TRUE(f.trailing_bytes.empty());
}

TEST(CompoundFileWrite, DeepStoragesUseNoRecursion) {
    DirectoryNode node = raw_stream("leaf", pattern(5));
    // Each round wraps the node built so far, which makes s299 the outermost storage and s0 the
    // one holding the leaf.
    for (int i = 0; i < 300; ++i) {
        std::string name = "s";
        name += std::to_string(i);
        node = storage(name, {std::move(node)});
    }
    const CompoundFile file = compound({std::move(node)});
    const Bytes out = write_compound_file(file);
    const CompoundFile back = read_compound_file(out);
    ASSERT_TRUE(back.parsed);
    // Nesting beyond the depth limit is left out when reading.
    std::size_t depth = 0;
    // Each level has at most one child, so following children[0] walks the whole chain. The root
    // is not counted, hence the limit minus one below.
    const StorageNode* at = &back.parsed->root;
    while (!at->children.empty()) {
        at = std::get_if<StorageNode>(&at->children[0].node);
        if (!at) break;
        ++depth;
    }
    EXPECT_EQ(depth, kMaxStorageDepth - 1);
    // The shortened tree must itself be stable: one more write and read may not cut or reorder it
    // again.
    EXPECT_EQ(write_compound_file(read_compound_file(write_compound_file(back))), write_compound_file(back));
}

}  // namespace
}  // namespace tessark::test
