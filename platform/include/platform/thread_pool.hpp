#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

// The process-wide worker pool: by default one worker per logical processor,
// created on first use. Jobs share no mutable state; results come back in
// input order. A thread that waits for its jobs runs queued jobs itself, so a
// job may use the pool again without deadlock; that thread counts as one of
// the workers, so N workers are N threads at work (one worker: every job on
// the calling thread).

// Sets the worker count; takes effect only before the pool's first use.
// Returns false when the pool already exists.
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

}  // namespace platform
