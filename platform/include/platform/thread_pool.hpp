#pragma once
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The process-wide worker pool, created on first use with
// `default_worker_count()` workers unless `set_worker_count` said otherwise.
// Its threads start when a batch first has work for them. Jobs share no
// mutable state; results come back in input order. A thread that waits for
// its jobs runs queued jobs itself, so a job may use the pool again without
// deadlock; that thread counts as one of the workers, so N workers are at
// most N threads at work (one worker: every job on the calling thread).

// Sets the worker count (0: the default); takes effect only before the
// pool's first use. Returns false when the pool already exists.
bool set_worker_count(std::size_t count);
// The number of workers (creates the pool).
std::size_t worker_count();

// Runs job(i) for every i in [0, count) on the pool and waits for all. A
// job that throws (running out of memory, say) does not end the process:
// the exception stays in the pool, the other jobs still run, and the result
// is false. True when every job returned.
bool parallel_for(std::size_t count, const std::function<void(std::size_t)>& job);

// Runs job(i) for every i and collects the results in input order. In place
// of a job that threw stands on_failure(i), a result that records the
// failure for the caller.
template <typename T, typename Job, typename OnFailure>
std::vector<T> parallel_map(std::size_t count, Job&& job, OnFailure&& on_failure) {
    std::vector<std::optional<T>> slots(count);
    parallel_for(count, [&](std::size_t i) { slots[i].emplace(job(i)); });
    std::vector<T> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (slots[i])
            out.push_back(std::move(*slots[i]));
        else
            out.push_back(on_failure(i));
    }
    return out;
}

// Runs `first` and `second` at the same time on the pool and waits for
// both. A failure of either (memory exhausted, say) is thrown again here, the
// first's before the second's, as if they had run one after the other.
template <class First, class Second>
void run_side_by_side(First&& first, Second&& second) {
    std::exception_ptr failure[2];
    (void)parallel_for(2, [&](std::size_t i) {
        try {
            if (i == 0)
                first();
            else
                second();
        } catch (...) {
            failure[i] = std::current_exception();
        }
    });
    for (const std::exception_ptr& f : failure)
        if (f) std::rethrow_exception(f);
}

// The worker count the machine gives this process: the processors in its
// affinity mask, no more than its CPU quota allows (Linux cgroups), at least
// one. When the mask cannot be read, std::thread::hardware_concurrency().
std::size_t default_worker_count();

// The system's side of `default_worker_count`, each empty when unknown:
// the processors the process may run on (Linux: the calling thread's
// affinity mask; Windows: the process's mask in its processor group), and
// the processors' worth of time its quota allows (Linux: the cgroup v2
// "cpu.max" or v1 "cpu.cfs_quota_us" of the process's cgroup and of every
// cgroup above it, the smallest; Windows: none is read).
std::optional<std::size_t> affinity_processor_count();
std::optional<std::size_t> quota_processor_limit();

// The pure parts of the reading, exposed for tests.
//
// The processors' worth of a cgroup v2 "cpu.max" text, "QUOTA PERIOD" with
// QUOTA "max" for no limit: QUOTA / PERIOD rounded up, at least 1; empty for
// no limit and for text that is not of that form.
std::optional<std::size_t> cgroup_v2_cpu_limit(std::string_view cpu_max);
// The same from the v1 files "cpu.cfs_quota_us" (-1 for no limit) and
// "cpu.cfs_period_us".
std::optional<std::size_t> cgroup_v1_cpu_limit(std::string_view quota_us, std::string_view period_us);
// The process's cgroup path in a "/proc/self/cgroup" text: of the v2
// hierarchy ("0::PATH") when `controller` is empty, else of the v1 hierarchy
// whose controller list holds `controller` ("N:cpu,cpuacct:PATH"). Empty
// when there is no such line.
std::optional<std::string> cgroup_path(std::string_view proc_self_cgroup, std::string_view controller);
// The count from what was found: the affinity count (else the hardware
// count, else 1), capped by the quota limit, at least 1.
std::size_t choose_worker_count(std::optional<std::size_t> affinity, std::optional<std::size_t> quota,
                                std::size_t hardware);

}  // namespace platform
