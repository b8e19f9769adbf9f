/*
 * Passes the worker count calls through to the platform layer, keeping no state here.
 */
#include "io/workers.hpp"

#include "platform/thread_pool.hpp"

namespace tessark {

bool set_worker_count(std::size_t count) { return platform::set_worker_count(count); }

std::size_t worker_count() { return platform::worker_count(); }

}  // namespace tessark
