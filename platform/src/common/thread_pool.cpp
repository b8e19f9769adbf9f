#include "platform/thread_pool.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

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
    // the `workers`: the pool starts one thread fewer, and a pool of one
    // worker runs every job on the caller's thread.
    explicit Pool(std::size_t workers) : workers_(workers == 0 ? 1 : workers) {
        for (std::size_t i = 1; i < workers_; ++i) threads_.emplace_back([this] { work(); });
    }
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        for (auto& t : threads_) t.join();
    }
    std::size_t size() const { return workers_; }

    bool run(std::size_t count, const std::function<void(std::size_t)>& job) {
        if (count == 0) return true;
        auto batch = std::make_shared<Batch>();
        batch->count = count;
        batch->job = &job;
        if (count > 1 && !threads_.empty()) {
            std::lock_guard<std::mutex> lock(m_);
            queue_.push_back(batch);
        }
        cv_.notify_all();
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
    std::vector<std::thread> threads_;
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
        std::size_t n = g_requested;
        if (n == 0) n = std::thread::hardware_concurrency();
        if (n == 0) n = 1;
        // The pool lives until the process ends; it is never destroyed so that
        // no worker is joined during static destruction.
        p = new Pool(n);
        g_pool.store(p, std::memory_order_release);
    }
    return *p;
}

}  // namespace

bool set_worker_count(std::size_t count) {
    std::lock_guard<std::mutex> lock(g_create_mutex);
    if (g_pool.load()) return false;
    g_requested = count;
    return true;
}

std::size_t worker_count() { return pool().size(); }

bool parallel_for(std::size_t count, const std::function<void(std::size_t)>& job) { return pool().run(count, job); }

}  // namespace platform
