// A pool of one worker: the calling thread is that worker, so every job runs
// on it and nothing runs beside it. The count is set before the pool's first
// use, which is why this program holds only tests that need a pool of one.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/thread_pool.hpp"

namespace {
// Before main, so before any test can create the pool.
const bool kOneWorker = platform::set_worker_count(1);
}  // namespace

TEST(OneWorkerPool, EveryJobRunsOnTheCallingThread) {
    ASSERT_TRUE(kOneWorker);
    EXPECT_EQ(platform::worker_count(), 1u);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> ran_on(500);
    std::atomic<int> running{0}, most{0};
    EXPECT_TRUE(platform::parallel_for(ran_on.size(), [&](std::size_t i) {
        const int now = ++running;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        ran_on[i] = std::this_thread::get_id();
        --running;
    }));
    for (const std::thread::id id : ran_on) EXPECT_EQ(id, caller);
    EXPECT_EQ(most.load(), 1);
}

TEST(OneWorkerPool, NestedUseRunsInlineInOrder) {
    std::vector<std::size_t> order;
    EXPECT_TRUE(platform::parallel_for(4, [&](std::size_t i) {
        platform::parallel_for(3, [&](std::size_t j) { order.push_back(i * 3 + j); });
    }));
    ASSERT_EQ(order.size(), 12u);
    for (std::size_t k = 0; k < order.size(); ++k) EXPECT_EQ(order[k], k);
}
