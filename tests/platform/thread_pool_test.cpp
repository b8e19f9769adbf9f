/*
 * Exercises the worker pool through parallel_for and parallel_map: result order, nested calls and
 * jobs that throw. A failed job makes parallel_for return false, while parallel_map fills that
 * job's slot from the function passed last.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <new>
#include <stdexcept>

#include "platform/thread_pool.hpp"

namespace {
// Fallback for runs where no job may fail: being called fails the test, so the 0 cannot pass for a
// real result.
const auto kNever = [](std::size_t) -> std::size_t {
    ADD_FAILURE() << "no job fails here";
    return 0;
};
}  // namespace

TEST(ThreadPool, ResultsComeBackInInputOrder) {
    auto out = platform::parallel_map<std::size_t>(1000, [](std::size_t i) { return i * i; }, kNever);
    ASSERT_EQ(out.size(), 1000u);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], i * i);
    EXPECT_TRUE(platform::parallel_map<int>(0, [](std::size_t) { return 1; }, [](std::size_t) { return 0; }).empty());
}

TEST(ThreadPool, NestedUseDoesNotDeadlock) {
    std::atomic<std::size_t> total{0};
    platform::parallel_for(64, [&](std::size_t) {
        auto inner = platform::parallel_map<std::size_t>(50, [](std::size_t j) { return j; }, kNever);
        std::size_t s = 0;
        for (auto v : inner) s += v;
        // Outer jobs may finish at the same time, so the shared sum is atomic; each adds 0 + 1 +
        // ... + 49 = 1225.
        total += s;
    });
    EXPECT_EQ(total.load(), 64u * (49u * 50u / 2u));
    EXPECT_GE(platform::worker_count(), 1u);
    EXPECT_FALSE(platform::set_worker_count(2));  // the pool exists now
}

// A job that throws ends neither the process nor the other jobs: the caller
// learns of it from the result.
TEST(ThreadPool, FailingJobsGiveTheCallerAnError) {
    std::atomic<std::size_t> ran{0};
    EXPECT_FALSE(platform::parallel_for(100, [&](std::size_t i) {
        if (i % 10 == 3) throw std::bad_alloc();
        ++ran;
    }));
    // Jobs 3, 13, 23 up to 93 throw, which leaves 90 of 100.
    EXPECT_EQ(ran.load(), 90u);
    // An earlier failure must not carry over into the next call.
    EXPECT_TRUE(platform::parallel_for(10, [](std::size_t) {}));
    const auto out = platform::parallel_map<long>(
        20,
        [](std::size_t i) -> long {
            if (i == 7) throw std::runtime_error("no");
            return static_cast<long>(i);
        },
        [](std::size_t) { return -1L; });
    ASSERT_EQ(out.size(), 20u);
    EXPECT_EQ(out[6], 6);
    EXPECT_EQ(out[7], -1);
    EXPECT_EQ(out[8], 8);
}
