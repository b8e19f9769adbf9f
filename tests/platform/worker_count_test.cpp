// The pool's default size: the cgroup files read as the kernel writes them,
// and a process allowed one processor starting one worker.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#ifdef __linux__
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
// POSIX leaves the declaration of environ to the program.
extern char** environ;
#endif
#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/thread_pool.hpp"

namespace {

using Limit = std::optional<std::size_t>;

TEST(WorkerCount, CgroupQuotaTexts) {
    struct Case {
        const char* text;
        Limit limit;
    };
    // The limit is quota divided by period, rounded up: 150000 / 100000 gives 2, and 50000 /
    // 100000 gives 1. A quota of "max", a zero, a negative number or malformed text gives no
    // limit.
    const Case v2[] = {
        {"max 100000\n", std::nullopt}, {"150000 100000\n", 2}, {"50000 100000", 1},  {"200000 100000\n", 2},
        {"100001 100000", 2},           {"garbage", std::nullopt}, {"", std::nullopt}, {"max", std::nullopt},
        {"150000 max", std::nullopt},   {"-1 100000", std::nullopt}, {"0 100000", std::nullopt},
        {"150000 0", std::nullopt},     {"1.5 1", std::nullopt},    {"18446744073709551615 1", SIZE_MAX},
    };
    for (const Case& c : v2) EXPECT_EQ(platform::cgroup_v2_cpu_limit(c.text), c.limit) << '"' << c.text << '"';

    struct V1 {
        const char* quota;
        const char* period;
        Limit limit;
    };
    // Version 1 has quota and period as separate texts, and a quota of -1 means no limit.
    const V1 v1[] = {
        {"-1\n", "100000\n", std::nullopt}, {"150000\n", "100000\n", 2}, {"50000", "100000", 1},
        {"x", "100000", std::nullopt},      {"", "", std::nullopt},      {"300000", "0", std::nullopt},
    };
    for (const V1& c : v1)
        EXPECT_EQ(platform::cgroup_v1_cpu_limit(c.quota, c.period), c.limit) << c.quota << " / " << c.period;
}

TEST(WorkerCount, CgroupPathOfTheProcess) {
    // Each line is number, controller list and path. Only the first two colons separate fields, so
    // the path "/user.slice/s:1" keeps its own colon. An empty controller name selects the "0::"
    // line, and "cpu" is found anywhere in the comma-separated list.
    const std::string hybrid = "9:name=systemd:/user.slice\n4:memory:/m/x\n2:cpuacct,cpu:/a/b\n0::/user.slice/s:1\n";
    EXPECT_EQ(platform::cgroup_path(hybrid, ""), "/user.slice/s:1");
    EXPECT_EQ(platform::cgroup_path(hybrid, "cpu"), "/a/b");
    EXPECT_EQ(platform::cgroup_path(hybrid, "cpuset"), std::nullopt);
    EXPECT_EQ(platform::cgroup_path("0::/\n", "cpu"), std::nullopt);
    EXPECT_EQ(platform::cgroup_path("1:cpu:/\n", ""), std::nullopt);
    EXPECT_EQ(platform::cgroup_path("garbage\n:\n0:x\n", ""), std::nullopt);
    EXPECT_EQ(platform::cgroup_path("", ""), std::nullopt);
}

TEST(WorkerCount, AffinityCappedByQuota) {
    // The smaller of the first two arguments wins. The third counts only when the first is absent,
    // and a 0 there is ignored: with a quota of 3 the result is 3, with no quota it is 1.
    EXPECT_EQ(platform::choose_worker_count(8, std::nullopt, 16), 8u);
    EXPECT_EQ(platform::choose_worker_count(8, 2, 16), 2u);
    EXPECT_EQ(platform::choose_worker_count(1, 4, 16), 1u);
    EXPECT_EQ(platform::choose_worker_count(std::nullopt, std::nullopt, 6), 6u);
    EXPECT_EQ(platform::choose_worker_count(std::nullopt, 3, 6), 3u);
    EXPECT_EQ(platform::choose_worker_count(std::nullopt, std::nullopt, 0), 1u);
    EXPECT_EQ(platform::choose_worker_count(std::nullopt, 3, 0), 3u);
}

#ifdef __linux__
// The test runs again as a child process allowed only the first processor
// of this one's mask; there it checks the pool it creates.
constexpr const char* kPinnedChild = "PLATFORM_TEST_PINNED_CHILD=1";

TEST(WorkerCount, OneProcessorInTheAffinityMaskStartsOneWorker) {
    // The variable tells the child from the parent; without this return the child would fork
    // again. A new process is needed because the pool in this one may already exist with another
    // size.
    if (const char* child = std::getenv("PLATFORM_TEST_PINNED_CHILD"); child != nullptr) {
        EXPECT_EQ(platform::affinity_processor_count(), 1u);
        EXPECT_EQ(platform::worker_count(), 1u);
        return;
    }
    cpu_set_t mask;
    CPU_ZERO(&mask);
    ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    // Processor 0 may lie outside the allowed set, so the first permitted one is looked up.
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &mask)) ++first;
    ASSERT_LT(first, CPU_SETSIZE);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);

    // Everything the child needs is made before fork: after it only system calls.
    std::vector<char*> env;
    // Only the pointers are copied; the strings stay where they are. execve needs the null pointer
    // at the end of the list.
    for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
    env.push_back(const_cast<char*>(kPinnedChild));
    env.push_back(nullptr);
    // Limits the child to this one test.
    std::string filter = "--gtest_filter=WorkerCount.OneProcessorInTheAffinityMaskStartsOneWorker";
    char self[] = "/proc/self/exe";
    char* argv[] = {self, filter.data(), nullptr};
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The affinity mask survives execve, so the new program starts with it. _exit ends the
        // child without running the exit handlers or flushing the stream buffers copied from the
        // parent.
        if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(126);
        execve(self, argv, env.data());
        // Reached only if execve fails, since on success it does not return.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit status to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "126: the mask was not set; 127: the test did not start; 1: it failed";
}
#endif

#ifdef _WIN32
TEST(WorkerCount, OneProcessorInTheAffinityMaskGivesOneWorker) {
    DWORD_PTR process_mask = 0, system_mask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask));
    // Keeps the lowest set bit: for binary 1100, ~mask + 1 ends in 0100, and the AND leaves 0100.
    const DWORD_PTR lowest = process_mask & (~process_mask + 1);
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), lowest));
    // Has to run while the narrowed mask is in force.
    const std::size_t count = platform::default_worker_count();
    // The mask belongs to the whole process, so it is put back for the tests that follow.
    SetProcessAffinityMask(GetCurrentProcess(), process_mask);
    EXPECT_EQ(count, 1u);
}
#endif

}  // namespace
