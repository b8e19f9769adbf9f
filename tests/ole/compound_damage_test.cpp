#include <gtest/gtest.h>

#include <random>

#include "compound_file/compound_file.hpp"
#include "ole_test_util.hpp"

namespace tessark::test {
namespace {

// Root entry 0, then "a" (10000 bytes in sectors 0..19), "b", "c" and a
// storage "d" holding "e"; entries in that order.
Bytes sample() {
    return write_compound_file(compound({raw_stream("a", pattern(10000, 1)), raw_stream("b", pattern(100, 2)),
                                         raw_stream("c", pattern(700, 3)), storage("d", {raw_stream("e", pattern(5))})}));
}

// Empty streams named s0, s1, ...
std::vector<DirectoryNode> empty_streams(int count) {
    std::vector<DirectoryNode> many;
    for (int i = 0; i < count; ++i) {
        std::string name = "s";
        name += std::to_string(i);
        many.push_back(raw_stream(name, {}));
    }
    return many;
}

// Calls `fn` for every node below the root.
template <typename F>
void for_each_node(const StorageNode& root, F fn) {
    std::vector<const StorageNode*> todo{&root};
    while (!todo.empty()) {
        const StorageNode* s = todo.back();
        todo.pop_back();
        for (const auto& c : s->children) {
            fn(c);
            if (const auto* st = std::get_if<StorageNode>(&c.node)) todo.push_back(st);
        }
    }
}

std::size_t total_stream_bytes(const StorageNode& root) {
    std::size_t total = 0;
    for_each_node(root, [&](const DirectoryNode& c) {
        if (const auto* st = std::get_if<StreamNode>(&c.node)) total += stream_content_bytes(st->content).size();
    });
    return total;
}

std::size_t node_count(const StorageNode& root) {
    std::size_t total = 0;
    for_each_node(root, [&](const DirectoryNode&) { ++total; });
    return total;
}

TEST(CompoundFileDamage, LoopingFatChainCutsTheStream) {
    Bytes f = sample();
    Layout512 l{f};
    le::set_u32(f, l.fat_entry(2), 0);  // sector 2 points back to sector 0
    const CompoundFile c = read_compound_file(f);
    ASSERT_TRUE(c.parsed);
    const auto* a = find_stream(c.parsed->root, {"a"});
    ASSERT_NE(a, nullptr);
    const Bytes got = stream_content_bytes(a->content);
    const Bytes full = pattern(10000, 1);
    EXPECT_EQ(got, Bytes(full.begin(), full.begin() + 3 * 512));
}

TEST(CompoundFileDamage, SizesPastTheEndReadOnlyWhatIsThere) {
    Bytes f = sample();
    Layout512 l{f};
    le::set_u32(f, l.entry(1) + 120, 0xFFFFFF00u);
    // A version-3 file reads only the low half of the size field.
    le::set_u32(f, l.entry(2) + 124, 0xFFFFFFFFu);
    const CompoundFile c = read_compound_file(f);
    ASSERT_TRUE(c.parsed);
    EXPECT_EQ(stream_content_bytes(find_stream(c.parsed->root, {"a"})->content).size(), 10240u);
    EXPECT_EQ(stream_content_bytes(find_stream(c.parsed->root, {"b"})->content), pattern(100, 2));
}

TEST(CompoundFileDamage, SiblingAndStorageCyclesEnd) {
    Bytes f = sample();
    Layout512 l{f};
    // Name order a, b, c, d: the root's child is c (entry 3) with b left.
    ASSERT_EQ(le::u32(f, l.entry(0) + 76), 3u);
    le::set_u32(f, l.entry(2) + 68, 3);   // b's left back to c
    le::set_u32(f, l.entry(4) + 72, 1);   // d's right to a, reached already
    le::set_u32(f, l.entry(4) + 76, 4);   // storage d holds itself
    le::set_u32(f, l.entry(5) + 68, 99);  // an id outside the directory
    const CompoundFile c = read_compound_file(f);
    ASSERT_TRUE(c.parsed);
    EXPECT_LE(c.parsed->root.children.size(), 4u);
    EXPECT_NE(find_stream(c.parsed->root, {"c"}), nullptr);
    // Once read again, the damaged order is the name order, and stays so.
    const Bytes again = write_compound_file(read_compound_file(write_compound_file(c)));
    EXPECT_EQ(write_compound_file(read_compound_file(again)), again);
}

TEST(CompoundFileDamage, DegenerateSiblingChainAsLongAsTheDirectory) {
    Bytes f = write_compound_file(compound(empty_streams(3000)));
    Layout512 l{f};
    le::set_u32(f, l.entry(0) + 76, 1);
    for (std::uint32_t i = 1; i <= 3000; ++i) {
        le::set_u32(f, l.entry(i) + 68, i < 3000 ? i + 1 : kNoStream);
        le::set_u32(f, l.entry(i) + 72, kNoStream);
    }
    const CompoundFile c = read_compound_file(f);
    ASSERT_TRUE(c.parsed);
    ASSERT_EQ(c.parsed->root.children.size(), 3000u);
    EXPECT_EQ(c.parsed->root.children.front().name(), "s2999");
}

// Every storage's sibling tree runs into one shared chain: each entry is
// still listed once, under the first storage that reaches it, so the tree
// and the file written from it stay within the size of the input.
TEST(CompoundFileDamage, StoragesSharingOneSiblingChainListEachEntryOnce) {
    constexpr std::uint32_t kStorages = 120, kStreams = 120;
    std::vector<DirectoryNode> children;
    for (std::uint32_t i = 0; i < kStorages; ++i) children.push_back(storage("d" + std::to_string(i), {}));
    for (std::uint32_t i = 0; i < kStreams; ++i)
        children.push_back(raw_stream("s" + std::to_string(i), pattern(100, static_cast<std::uint8_t>(i))));
    Bytes f = write_compound_file(compound(std::move(children)));
    Layout512 l{f};
    const std::uint32_t shared = le::u32(f, l.entry(0) + 76);
    for (std::uint32_t i = 1; i <= kStorages; ++i) {
        ASSERT_EQ(f[l.entry(i) + 66], 1) << i;
        le::set_u32(f, l.entry(i) + 76, shared);
    }
    const CompoundFile c = read_compound_file(f);
    ASSERT_TRUE(c.parsed);
    EXPECT_EQ(node_count(c.parsed->root), std::size_t{kStorages + kStreams});
    EXPECT_EQ(c.parsed->root.children.size(), std::size_t{kStorages + kStreams});
    const Bytes out = write_compound_file(c);
    EXPECT_LE(out.size(), 2 * f.size());
}

TEST(CompoundFileDamage, CrossLinkedStreamsReadNoMoreThanTheFile) {
    std::vector<DirectoryNode> many = empty_streams(400);
    many.insert(many.begin(), raw_stream("big", pattern(20000)));
    Bytes f = write_compound_file(compound(std::move(many)));
    Layout512 l{f};
    // Every stream claims the big one's sectors.
    for (std::uint32_t i = 2; i <= 401; ++i) {
        le::set_u32(f, l.entry(i) + 116, 0);
        le::set_u32(f, l.entry(i) + 120, 20000);
    }
    const CompoundFile c = read_compound_file(f);
    ASSERT_TRUE(c.parsed);
    EXPECT_EQ(c.parsed->root.children.size(), 401u);
    EXPECT_LE(total_stream_bytes(c.parsed->root), 2 * f.size());
}

TEST(CompoundFileDamage, EntryFieldsAtTheirLimits) {
    Bytes f = sample();
    Layout512 l{f};
    le::set_u16(f, l.entry(0) + 64, 0);   // root without a name
    le::set_u16(f, l.entry(2) + 64, 66);  // name length past the field
    f[l.entry(3) + 66] = 3;               // an entry type the tree does not hold
    const CompoundFile c = read_compound_file(f);
    ASSERT_TRUE(c.parsed);
    EXPECT_EQ(c.parsed->root.name, "Root Entry");
    std::vector<std::string> names;
    for (const auto& ch : c.parsed->root.children) names.push_back(ch.name());
    EXPECT_NE(std::find(names.begin(), names.end(), ""), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "c"), names.end());
}

TEST(CompoundFileDamage, RepeatedFatAndLoopingDifatStayBounded) {
    Bytes f = sample();
    const Bytes tail(700, 0x54);
    const std::uint32_t fat_sector = le::u32(f, 76);
    for (std::size_t i = 0; i < 109; ++i) le::set_u32(f, 76 + 4 * i, fat_sector);
    le::set_u32(f, 44, 0xFFFFFFFFu);
    le::set_u32(f, 68, 2);  // a DIFAT chain through a data sector...
    le::set_u32(f, 72, 0xFFFFFFFFu);
    Layout512 l{f};
    le::set_u32(f, l.sector(2) + 508, 2);  // ...that names itself next
    f.insert(f.end(), tail.begin(), tail.end());
    const CompoundFile c = read_compound_file(f);
    ASSERT_TRUE(c.parsed);
    // The FAT holds the one FAT sector once: the bytes after the file stay trailing.
    EXPECT_EQ(join_stream_chunks(c.trailing_bytes), tail);
}

TEST(CompoundFileDamage, TruncatedFilesNeverFail) {
    const Bytes f = sample();
    for (std::size_t len = 0; len <= f.size(); len += 97) {
        const Bytes cut(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(len));
        const CompoundFile c = read_compound_file(cut);
        if (c.parsed) {
            EXPECT_LE(total_stream_bytes(c.parsed->root), 2 * cut.size());
        }
        const Bytes out = write_compound_file(c);
        if (!c.parsed) {
            EXPECT_EQ(out, cut);
        }
    }
}

TEST(CompoundFileDamage, RandomCorruptionEndsAsDamage) {
    const Bytes f = sample();
    std::mt19937 rng(1234);
    for (int round = 0; round < 400; ++round) {
        Bytes m = f;
        const int flips = 1 + static_cast<int>(rng() % 12);
        for (int k = 0; k < flips; ++k) {
            const std::size_t at = rng() % m.size();
            // Hit the header, the directory and the FAT more often than data.
            const std::size_t hot[] = {at % 512, m.size() - 1 - at % 1024, at};
            m[hot[rng() % 3]] = static_cast<std::uint8_t>(rng());
        }
        const CompoundFile c = read_compound_file(m);
        if (c.parsed) {
            EXPECT_LE(total_stream_bytes(c.parsed->root), 2 * m.size());
        }
        const Bytes out = write_compound_file(c);
        const CompoundFile back = read_compound_file(out);
        EXPECT_EQ(back.parsed.has_value(), c.parsed.has_value());
    }
}

}  // namespace
}  // namespace tessark::test
