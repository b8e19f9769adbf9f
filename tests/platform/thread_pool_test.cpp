#include <gtest/gtest.h>

#include <atomic>

#include "platform/thread_pool.hpp"

TEST(ThreadPool, ResultsComeBackInInputOrder) {
    auto out = platform::parallel_map<std::size_t>(1000, [](std::size_t i) { return i * i; });
    ASSERT_EQ(out.size(), 1000u);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], i * i);
    EXPECT_TRUE(platform::parallel_map<int>(0, [](std::size_t) { return 1; }).empty());
}

TEST(ThreadPool, NestedUseDoesNotDeadlock) {
    std::atomic<std::size_t> total{0};
    platform::parallel_for(64, [&](std::size_t) {
        auto inner = platform::parallel_map<std::size_t>(50, [](std::size_t j) { return j; });
        std::size_t s = 0;
        for (auto v : inner) s += v;
        total += s;
    });
    EXPECT_EQ(total.load(), 64u * (49u * 50u / 2u));
    EXPECT_GE(platform::worker_count(), 1u);
    EXPECT_FALSE(platform::set_worker_count(2));  // the pool exists now
}
