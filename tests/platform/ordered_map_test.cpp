/*
 * Checks that OrderedMap iterates in the order of first insertion, whatever is replaced or erased
 * in between, and that the seeded hash treats all text forms alike. One test goes through the
 * rules by hand, one compares the map with a plain vector of pairs, and one uses values that
 * cannot be copied. The hash test belongs here because finding a std::string key through a view
 * works only if both hash to the same value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/ordered_map.hpp"

using platform::OrderedMap;

namespace {

// Built by appending: g++ 12 warns falsely (-Wrestrict) on "K" + std::string at -O2.
std::string key_for(int i) {
    // For example, 7 gives "K7".
    std::string key = std::to_string(i);
    key.insert(key.begin(), 'K');
    return key;
}

template <typename Map>
std::vector<std::string> keys_of(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

}  // namespace

TEST(OrderedMap, KeepsInsertionOrderThroughReplaceAndErase) {
    OrderedMap<std::string, int> map;
    EXPECT_TRUE(map.try_emplace("LAYER", 1).second);
    EXPECT_TRUE(map.try_emplace("0", 2).second);
    EXPECT_TRUE(map.insert_or_assign("STANDARD", 3).second);
    EXPECT_FALSE(map.try_emplace("0", 99).second);  // present: left alone
    EXPECT_EQ(*map.get("0"), 2);
    EXPECT_FALSE(map.insert_or_assign("LAYER", 10).second);  // replaced in place
    EXPECT_EQ(keys_of(map), (std::vector<std::string>{"LAYER", "0", "STANDARD"}));
    EXPECT_EQ(*map.get("LAYER"), 10);

    EXPECT_TRUE(map.erase(std::string_view("0")));
    EXPECT_FALSE(map.erase("0"));
    EXPECT_EQ(keys_of(map), (std::vector<std::string>{"LAYER", "STANDARD"}));
    map["0"] = 5;  // back at the end
    EXPECT_EQ(keys_of(map), (std::vector<std::string>{"LAYER", "STANDARD", "0"}));
    EXPECT_EQ(map.size(), 3u);

    // Views and C strings find string keys without a copy.
    EXPECT_TRUE(map.contains(std::string_view("STANDARD")));
    EXPECT_EQ(map.find("none"), map.end());
    EXPECT_EQ(map.get("none"), nullptr);
    const auto& constant = map;
    EXPECT_EQ(constant.find("LAYER")->second, 10);

    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.begin(), map.end());
    // A cleared map must take new entries as a fresh one does, with nothing of the old order left.
    map["again"] = 1;
    EXPECT_EQ(keys_of(map), std::vector<std::string>{"again"});
}

// Random inserts, replacements and erasures against a plain model: the order
// and contents must match after every step, across index growth, probe-run
// repairs and compaction.
TEST(OrderedMap, MatchesModelUnderRandomOperations) {
    OrderedMap<std::uint64_t, std::uint64_t> map;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> model;
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937_64 rng(12345);
    for (int step = 0; step < 20000; ++step) {
        // With 600 keys over 20000 steps each key comes up about 33 times, so present and absent
        // keys both meet every operation. Inserts and erasures are equally likely, which keeps
        // about half of the keys in the map.
        const std::uint64_t key = rng() % 600;
        const int op = static_cast<int>(rng() % 3);
        // The iterator serves this step only, since changing the vector can invalidate it.
        auto it = std::find_if(model.begin(), model.end(), [&](auto& e) { return e.first == key; });
        if (op == 0) {
            map.insert_or_assign(key, static_cast<std::uint64_t>(step));
            // A replacement keeps its place in the model and a new key goes to the end, which is
            // the order the map has to show.
            if (it != model.end()) it->second = step;
            else model.emplace_back(key, step);
        } else if (op == 1) {
            EXPECT_EQ(map.erase(key), it != model.end());
            if (it != model.end()) model.erase(it);
        } else {
            const auto* value = map.get(key);
            ASSERT_EQ(value != nullptr, it != model.end());
            if (value) {
                EXPECT_EQ(*value, it->second);
            }
        }
        // The full walk runs on every 997th step to save time; in between, the results of erase
        // and get are compared. The last step is named separately because 19999 is not a multiple
        // of 997.
        if (step % 997 == 0 || step == 19999) {
            ASSERT_EQ(map.size(), model.size());
            std::size_t k = 0;
            for (const auto& [mk, mv] : map) {
                ASSERT_EQ(mk, model[k].first);
                ASSERT_EQ(mv, model[k].second);
                ++k;
            }
            // Catches a walk that ends before it has visited all entries.
            ASSERT_EQ(k, model.size());
        }
    }
}

TEST(OrderedMap, HoldsMoveOnlyValuesAndLargeCounts) {
    OrderedMap<std::string, std::unique_ptr<int>> map;
    // Far fewer than the 5000 entries that follow, so the map must also grow past its reservation.
    map.reserve(10);
    for (int i = 0; i < 5000; ++i) map.try_emplace(key_for(i), std::make_unique<int>(i));
    // Erasing the even numbers leaves 1, 3, 5 up to 4999, which is why the walk below starts at 1
    // and steps by 2.
    for (int i = 0; i < 5000; i += 2) ASSERT_TRUE(map.erase(key_for(i)));
    ASSERT_EQ(map.size(), 2500u);
    int expected = 1;
    for (const auto& [key, value] : map) {
        ASSERT_EQ(*value, expected);
        ASSERT_EQ(key, key_for(expected));
        expected += 2;
    }
}

TEST(SeededHash, TextFormsAgreeAndSeedIsSet) {
    const platform::SeededHash<std::string> hash;
    EXPECT_EQ(hash(std::string("Standard")), hash(std::string_view("Standard")));
    EXPECT_EQ(hash(std::string("Standard")), hash("Standard"));
    EXPECT_NE(hash("Standard"), hash("STANDARD"));
    EXPECT_NE(platform::hash_seed(), 0u);
    platform::HashMap<std::string, int> plain;
    plain["a"] = 1;
    EXPECT_EQ(plain.find(std::string_view("a"))->second, 1);
}
