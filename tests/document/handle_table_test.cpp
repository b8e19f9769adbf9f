#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

#include "document/handle_table.hpp"

using tessark::Handle;
using tessark::HandleTable;

namespace {

// The table's entries, checked against a reference map: every entry found
// with its value, iteration visiting each exactly once.
void expect_same(const HandleTable<std::uint64_t>& table, const std::map<Handle, std::uint64_t>& reference) {
    ASSERT_EQ(table.size(), reference.size());
    for (const auto& [h, v] : reference) {
        const auto it = table.find(h);
        ASSERT_NE(it, table.end()) << h;
        EXPECT_EQ(it->second, v) << h;
    }
    std::map<Handle, std::uint64_t> seen;
    for (const auto& [h, v] : table) EXPECT_TRUE(seen.emplace(h, v).second) << "visited twice: " << h;
    EXPECT_EQ(seen, reference);
}

}  // namespace

// Inserts, overwrites and erasures over handle patterns that stress the
// grouping of neighbouring handles: runs, strides that leave groups part
// full or put one handle per group, huge strides, handle 0 and the largest.
TEST(HandleTable, AgreesWithAReferenceMapOverHandlePatterns) {
    const std::vector<std::pair<const char*, std::function<Handle(std::uint64_t)>>> patterns = {
        {"run", [](std::uint64_t i) { return i; }},
        {"stride 3", [](std::uint64_t i) { return 0x100 + 3 * i; }},
        {"stride 8", [](std::uint64_t i) { return 8 * i; }},
        {"stride 2^20", [](std::uint64_t i) { return i << 20; }},
        {"top", [](std::uint64_t i) { return UINT64_MAX - i; }},
        {"random", [](std::uint64_t i) { return std::mt19937_64(i)(); }},
    };
    for (const auto& [name, key] : patterns) {
        SCOPED_TRACE(name);
        HandleTable<std::uint64_t> table;
        std::map<Handle, std::uint64_t> reference;
        std::mt19937 pick(7);
        for (std::uint64_t i = 0; i < 5000; ++i) {
            const Handle h = key(i);
            table.insert_or_assign(h, i);
            reference[h] = i;
            // Now and then an overwrite or the erasure of an earlier handle,
            // so that erasure shifts entries of long probe runs back.
            const Handle earlier = key(pick() % (i + 1));
            if (i % 3 == 0) {
                table[earlier] = i * 7;
                reference[earlier] = i * 7;
            } else if (i % 5 == 0) {
                EXPECT_EQ(table.erase(earlier), reference.erase(earlier));
            }
        }
        expect_same(table, reference);
        EXPECT_EQ(table.erase(key(1u << 30)), reference.erase(key(1u << 30)));
        // Erasing all but a few leaves those findable.
        std::vector<Handle> all;
        for (const auto& [h, v] : reference) all.push_back(h);
        for (std::size_t i = 0; i < all.size(); ++i)
            if (i % 97 != 0) {
                EXPECT_EQ(table.erase(all[i]), 1u);
                reference.erase(all[i]);
            }
        expect_same(table, reference);
    }
}

TEST(HandleTable, CopiesLookupsAndEmptyTables) {
    HandleTable<std::uint64_t> empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.find(0), empty.end());
    EXPECT_FALSE(empty.contains(5));
    EXPECT_EQ(empty.erase(5), 0u);
    EXPECT_EQ(empty.begin(), empty.end());
    EXPECT_THROW((void)empty.at(5), std::out_of_range);

    HandleTable<std::uint64_t> table;
    table.reserve(1000);
    for (Handle h = 0; h < 1000; ++h) table.try_emplace(h, h * 2);
    EXPECT_FALSE(table.try_emplace(10, 99).second);  // kept, as a map keeps it
    EXPECT_EQ(table.at(10), 20u);
    EXPECT_EQ(table.count(999), 1u);
    EXPECT_EQ(table.count(1000), 0u);

    HandleTable<std::uint64_t> copy = table;
    copy[10] = 1;
    EXPECT_EQ(table.at(10), 20u);
    EXPECT_EQ(copy.at(10), 1u);
    const HandleTable<std::uint64_t> moved = std::move(copy);
    EXPECT_EQ(moved.size(), 1000u);
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(table.contains(10));
    table[3] = 4;
    EXPECT_EQ(table.at(3), 4u);
}
