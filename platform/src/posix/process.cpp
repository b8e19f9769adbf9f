// POSIX side of the process layer: posix_spawn and a bounded wait that ends
// the child's whole process group when it runs out.
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/process.hpp"

extern char** environ;

namespace platform {
namespace {

void pause_ms(long ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

ProcessOutcome failure(ProcessOutcome::State state, int error) {
    ProcessOutcome out;
    out.state = state;
    out.error = static_cast<std::uint32_t>(error);
    out.error_text = system_error_text(out.error);
    return out;
}

ProcessOutcome from_status(int status) {
    ProcessOutcome out;
    out.state = ProcessOutcome::State::exited;
    if (WIFEXITED(status)) {
        out.exit_code = static_cast<std::uint32_t>(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        out.exit_code = 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    }
    return out;
}

}  // namespace

ProcessOutcome run_process(const std::string& program, std::span<const std::string> arguments,
                           std::uint32_t timeout_ms) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The child leads a process group of its own, so that a timeout ends
    // whatever it started as well: a child left running would keep this
    // process's standard handles open after the call has returned.
    posix_spawnattr_t attributes;
    int rc = posix_spawnattr_init(&attributes);
    if (rc != 0) return failure(ProcessOutcome::State::start_failed, rc);
    rc = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    if (rc == 0) rc = posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    if (rc == 0) rc = posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    (void)posix_spawnattr_destroy(&attributes);
    if (rc != 0) return failure(ProcessOutcome::State::start_failed, rc);

    // Poll the child: a short pause between looks keeps the wait cheap.
    long waited = 0;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return from_status(status);
        if (r < 0 && errno != EINTR) return failure(ProcessOutcome::State::wait_failed, errno);
        if (waited >= static_cast<long>(timeout_ms)) break;
        pause_ms(10);
        waited += 10;
    }
    // The whole group: the child and every process it started that is still
    // in its group.
    kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ProcessOutcome out;
    out.state = ProcessOutcome::State::timed_out;
    return out;
}

std::string system_error_text(std::uint32_t code) { return std::strerror(static_cast<int>(code)); }

#if defined(__GLIBC__)
namespace {
// Free space at the top of a heap that glibc keeps before it gives the rest
// back. Its default, 128 KiB, has a worker's heap shrink and fault its pages
// in again many times over in one conversion.
constexpr std::size_t kKeptHeapTop = 2 * 1024 * 1024;
// How much more than an allocation needs a heap grows by: the workers'
// heaps otherwise grow a few pages at a time, each step a system call that
// holds the address space locked against every other thread's page faults
// (a conversion of 81k records made about 2,000 of them), and glibc keeps
// the pad when it trims a heap, so that the next target's write finds its
// pages already faulted in.
constexpr std::size_t kHeapGrowth = 4 * 1024 * 1024;
// Blocks below the fixed mmap threshold that a worker takes and frees at its
// start: together a little less than the space a heap keeps, so that the
// freeing gives nothing back.
constexpr std::size_t kReserveBlock = 120 * 1024;
constexpr std::size_t kReserveBlocks = 16;
static_assert(kReserveBlock * kReserveBlocks < kKeptHeapTop);
// The most room one call readies.
constexpr std::size_t kMaxReserveBlocks = 32;

// Takes `count` blocks of kReserveBlock and frees them, the last first: the
// heap's writable reach grows by one system call per block where it has
// to grow, and the freed blocks join its free top again.
void take_and_free_blocks(std::size_t count) {
#if defined(__SANITIZE_ADDRESS__)
    // The address checker's allocator serves these instead of glibc's heaps,
    // and only holds the freed blocks back.
    (void)count;
#else
    std::array<void*, kMaxReserveBlocks> blocks{};
    count = std::min(count, blocks.size());
    for (std::size_t i = 0; i < count; ++i) blocks[i] = std::malloc(kReserveBlock);
    for (std::size_t i = count; i-- > 0;) std::free(blocks[i]);
#endif
}
}  // namespace
#endif

void return_large_blocks_to_system() {
#if defined(__GLIBC__)
    // A fixed threshold: glibc otherwise raises it up to 32 MiB whenever a
    // large block is freed, and serves later blocks below it from the heap,
    // whose freed space it keeps.
    (void)mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    (void)mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptHeapTop));
    (void)mallopt(M_TOP_PAD, static_cast<int>(kHeapGrowth));
#endif
}

void prepare_thread_heap() {
#if defined(__GLIBC__)
    // A thread's heap grows by what each allocation needs, mostly one page at
    // a time, and every step is a system call that holds the address space
    // locked against the page faults of all other threads. Growing it once
    // here, in a few steps, leaves its later growth without such calls: glibc
    // keeps the space usable when it shrinks the heap again.
    take_and_free_blocks(kReserveBlocks);
#endif
}

void reserve_thread_heap(std::size_t bytes) {
#if defined(__GLIBC__)
    // glibc grows a worker's heap past its reach so far by just what an
    // allocation lacks, mostly a page, and each step is a system call that
    // holds the address space locked against every other thread's page
    // faults: a build of 10^6 records on 15 workers made 35,000 of them.
    // Reaching ahead in blocks left 4,500; glibc keeps the reach when it
    // trims the heap, and pages never written take no memory.
    take_and_free_blocks(bytes / kReserveBlock + (bytes % kReserveBlock != 0 ? 1 : 0));
#else
    (void)bytes;
#endif
}

void return_free_memory_to_system() {
#if defined(__GLIBC__)
    (void)malloc_trim(0);
#endif
}

void make_resident_for_writing(void* data, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    const long page_size = sysconf(_SC_PAGESIZE);
    if (page_size <= 0 || bytes == 0) return;
    const auto page = static_cast<std::uintptr_t>(page_size);
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + bytes) / page * page;
    // Kernels without the call refuse it; the pages then fault on first use.
    if (end > first) (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

void prefer_huge_pages(void* data, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t end = (start + bytes) / kHugePage * kHugePage;
    // Only the whole huge pages inside the buffer: the system backs them
    // when they are first written, and the rest stays in small pages.
    if (end > first) (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace platform
