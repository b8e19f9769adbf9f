// Linux side of the worker count: the affinity mask and the cgroup CPU quota.
// Other POSIX systems report neither, and the pool falls back to the
// hardware count.
#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#ifdef __linux__
#include <sched.h>
#endif

#include "platform/thread_pool.hpp"

namespace platform {

#ifdef __linux__
namespace {

std::optional<std::string> read_small_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buffer[4096];
    // These files are a line or a few; a longer one is not what was expected.
    while (in && text.size() < 65536) {
        in.read(buffer, sizeof buffer);
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

// The cgroup's folder and those above it up to the hierarchy's root, each as
// a path under the mount point. The path of a cgroup namespace's own root is
// "/", so inside a container only the mount point itself is read.
template <class Visit>
void for_each_level(const std::string& mount, std::string path, Visit visit) {
    for (;;) {
        visit(path == "/" ? mount : mount + path);
        if (path == "/" || path.empty()) return;
        const std::size_t slash = path.find_last_of('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
}

void keep_smaller(std::optional<std::size_t>& limit, std::optional<std::size_t> found) {
    if (found && (!limit || *found < *limit)) limit = found;
}

}  // namespace

std::optional<std::size_t> affinity_processor_count() {
    // The mask grows until it holds every processor the kernel knows.
    for (int processors = CPU_SETSIZE; processors <= (1 << 20); processors *= 2) {
        cpu_set_t* set = CPU_ALLOC(processors);
        if (set == nullptr) return std::nullopt;
        const std::size_t size = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(size, set);
        if (sched_getaffinity(0, size, set) == 0) {
            const int count = CPU_COUNT_S(size, set);
            CPU_FREE(set);
            return count > 0 ? std::optional<std::size_t>(static_cast<std::size_t>(count)) : std::nullopt;
        }
        const int error = errno;
        CPU_FREE(set);
        if (error != EINVAL) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::size_t> quota_processor_limit() {
    const auto groups = read_small_file("/proc/self/cgroup");
    if (!groups) return std::nullopt;
    std::optional<std::size_t> limit;
    // The unified (v2) hierarchy, mounted alone or beside the v1 ones.
    if (const auto path = cgroup_path(*groups, "")) {
        for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"})
            for_each_level(mount, *path, [&](const std::string& folder) {
                if (const auto text = read_small_file(folder + "/cpu.max"))
                    keep_smaller(limit, cgroup_v2_cpu_limit(*text));
            });
    }
    // The v1 "cpu" controller, mounted alone or together with "cpuacct".
    if (const auto path = cgroup_path(*groups, "cpu")) {
        for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpuacct,cpu"})
            for_each_level(mount, *path, [&](const std::string& folder) {
                const auto quota = read_small_file(folder + "/cpu.cfs_quota_us");
                const auto period = read_small_file(folder + "/cpu.cfs_period_us");
                if (quota && period) keep_smaller(limit, cgroup_v1_cpu_limit(*quota, *period));
            });
    }
    return limit;
}

#else

std::optional<std::size_t> affinity_processor_count() { return std::nullopt; }
std::optional<std::size_t> quota_processor_limit() { return std::nullopt; }

#endif

}  // namespace platform
