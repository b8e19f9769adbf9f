// Windows side of the worker count: the processors of the process's affinity
// mask. A process runs in one processor group unless it asks for more, so the
// mask (at most 64 processors) is what its threads may use. CPU rate limits
// of job objects are not read.
#include <windows.h>

#include <bit>
#include <optional>

#include "platform/thread_pool.hpp"

namespace platform {

std::optional<std::size_t> affinity_processor_count() {
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) || process_mask == 0)
        return std::nullopt;
    return static_cast<std::size_t>(std::popcount(static_cast<unsigned long long>(process_mask)));
}

std::optional<std::size_t> quota_processor_limit() { return std::nullopt; }

}  // namespace platform
