#include "platform/thread_pool.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/process.hpp"

namespace platform {
namespace {

// One batch of parallel_for: a shared counter hands out indices, so any
// thread (worker or waiting caller) can run the next index of any batch.
struct Batch {
    std::size_t count = 0;
    const std::function<void(std::size_t)>* job = nullptr;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> failed{false};
    std::mutex m;
    std::condition_variable finished;

    // Runs one index; false when every index has been handed out.
    bool run_one() {
        const std::size_t i = next.fetch_add(1);
        if (i >= count) return false;
        try {
            (*job)(i);
        } catch (...) {
            // The job's own failure; its caller learns of it from the result.
            failed.store(true);
        }
        if (done.fetch_add(1) + 1 == count) {
            std::lock_guard<std::mutex> lock(m);
            finished.notify_all();
        }
        return true;
    }
    bool complete() const { return done.load() >= count; }
};

class Pool {
public:
    // The thread that waits for a batch runs its jobs too, so it is one of
    // the `workers`: the pool has at most one thread fewer, and a pool of one
    // worker runs every job on the caller's thread. Threads are started when
    // a batch first has work for them, so a run whose batches are all small
    // starts none.
    explicit Pool(std::size_t workers) : workers_(workers == 0 ? 1 : workers) {}
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        std::lock_guard<std::mutex> lock(start_m_);
        for (auto& t : threads_) t.join();
    }
    std::size_t size() const { return workers_; }

    bool run(std::size_t count, const std::function<void(std::size_t)>& job) {
        if (count == 0) return true;
        auto batch = std::make_shared<Batch>();
        batch->count = count;
        batch->job = &job;
        // Only a batch with work beyond the caller's share is queued, and
        // only as many threads are woken as it has indices for: waking idle
        // threads for nothing costs more than small jobs take.
        if (count > 1 && workers_ > 1) {
            const std::size_t helpers = std::min(count - 1, workers_ - 1);
            const std::size_t threads = start_threads(helpers);
            {
                std::lock_guard<std::mutex> lock(m_);
                queue_.push_back(batch);
            }
            if (helpers >= threads) {
                cv_.notify_all();
            } else {
                for (std::size_t i = 0; i < helpers; ++i) cv_.notify_one();
            }
        }
        // The caller takes part in its own batch and, while others finish its
        // last indices, in any other queued batch (nested use never blocks).
        while (batch->run_one()) {
        }
        while (!batch->complete()) {
            if (!help_once()) {
                std::unique_lock<std::mutex> lock(batch->m);
                batch->finished.wait_for(lock, std::chrono::milliseconds(1), [&] { return batch->complete(); });
            }
        }
        return !batch->failed.load();
    }

private:
    // Starts threads until there are `wanted`; returns how many there are.
    std::size_t start_threads(std::size_t wanted) {
        std::size_t started = started_.load(std::memory_order_acquire);
        if (started >= wanted) return started;
        std::lock_guard<std::mutex> lock(start_m_);
        try {
            while (threads_.size() < wanted) threads_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No more threads to be had: the caller and those there are run
            // the jobs.
        }
        started_.store(threads_.size(), std::memory_order_release);
        return threads_.size();
    }

    // Runs one index of some queued batch; false when there was none.
    bool help_once() {
        std::shared_ptr<Batch> b;
        {
            std::lock_guard<std::mutex> lock(m_);
            while (!queue_.empty() && queue_.front()->next.load() >= queue_.front()->count) queue_.pop_front();
            if (queue_.empty()) return false;
            b = queue_.front();
        }
        return b->run_one();
    }

    void work() {
        prepare_thread_heap();
        for (;;) {
            std::shared_ptr<Batch> b;
            {
                std::unique_lock<std::mutex> lock(m_);
                cv_.wait(lock, [&] {
                    while (!queue_.empty() && queue_.front()->next.load() >= queue_.front()->count) queue_.pop_front();
                    return stop_ || !queue_.empty();
                });
                if (stop_ && queue_.empty()) return;
                b = queue_.front();
            }
            while (b->run_one()) {
            }
        }
    }

    std::size_t workers_ = 1;
    std::mutex start_m_;  // guards threads_
    std::vector<std::thread> threads_;
    std::atomic<std::size_t> started_{0};
    std::deque<std::shared_ptr<Batch>> queue_;
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
};

std::mutex g_create_mutex;
std::atomic<Pool*> g_pool{nullptr};
std::size_t g_requested = 0;

Pool& pool() {
    Pool* p = g_pool.load(std::memory_order_acquire);
    if (p) return *p;
    std::lock_guard<std::mutex> lock(g_create_mutex);
    p = g_pool.load(std::memory_order_relaxed);
    if (!p) {
        const std::size_t n = g_requested != 0 ? g_requested : default_worker_count();
        // The pool lives until the process ends; it is never destroyed so that
        // no worker is joined during static destruction.
        p = new Pool(n);
        g_pool.store(p, std::memory_order_release);
    }
    return *p;
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// A whole text as a decimal number above 0.
std::optional<std::uint64_t> positive_number(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value == 0) return std::nullopt;
    return value;
}

std::optional<std::size_t> processors_of(std::uint64_t quota, std::uint64_t period) {
    const std::uint64_t rounded_up = quota / period + (quota % period != 0 ? 1 : 0);
    return static_cast<std::size_t>(std::min<std::uint64_t>(rounded_up, SIZE_MAX));
}

}  // namespace

std::optional<std::size_t> cgroup_v2_cpu_limit(std::string_view cpu_max) {
    const std::string_view text = trimmed(cpu_max);
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::string_view quota = text.substr(0, blank);
    const auto period = positive_number(text.substr(blank + 1));
    if (!period || quota == "max") return std::nullopt;
    const auto q = positive_number(quota);
    if (!q) return std::nullopt;
    return processors_of(*q, *period);
}

std::optional<std::size_t> cgroup_v1_cpu_limit(std::string_view quota_us, std::string_view period_us) {
    const auto q = positive_number(trimmed(quota_us));  // -1, no limit, is no positive number
    const auto period = positive_number(trimmed(period_us));
    if (!q || !period) return std::nullopt;
    return processors_of(*q, *period);
}

std::optional<std::string> cgroup_path(std::string_view proc_self_cgroup, std::string_view controller) {
    std::string_view rest = proc_self_cgroup;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // "ID:CONTROLLERS:PATH"; the path itself may hold colons.
        const std::size_t first = line.find(':');
        if (first == std::string_view::npos) continue;
        const std::size_t second = line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        if (path.empty() || path.front() != '/') continue;
        if (controller.empty()) {
            if (id == "0" && controllers.empty()) return std::string(path);
            continue;
        }
        std::string_view list = controllers;
        while (!list.empty()) {
            const std::size_t comma = std::min(list.find(','), list.size());
            if (list.substr(0, comma) == controller) return std::string(path);
            list.remove_prefix(std::min(comma + 1, list.size()));
        }
    }
    return std::nullopt;
}

std::size_t choose_worker_count(std::optional<std::size_t> affinity, std::optional<std::size_t> quota,
                                std::size_t hardware) {
    std::size_t n = affinity && *affinity != 0 ? *affinity : hardware;
    if (quota && *quota != 0) n = std::min(n == 0 ? *quota : n, *quota);
    return n == 0 ? 1 : n;
}

std::size_t default_worker_count() {
    return choose_worker_count(affinity_processor_count(), quota_processor_limit(),
                               std::thread::hardware_concurrency());
}

bool set_worker_count(std::size_t count) {
    std::lock_guard<std::mutex> lock(g_create_mutex);
    if (g_pool.load()) return false;
    g_requested = count;
    return true;
}

std::size_t worker_count() { return pool().size(); }

bool parallel_for(std::size_t count, const std::function<void(std::size_t)>& job) { return pool().run(count, job); }

}  // namespace platform
