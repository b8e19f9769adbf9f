#pragma once
#include <cstddef>
#include <cstdint>

namespace tessark {

// The library's readers and writers share one process-wide worker pool,
// created when it is first needed. By default it has one worker per
// processor the process may run on: those in its affinity mask, no more than
// its CPU quota allows (Linux cgroups), at least one. Any count gives the
// same documents and the same file bytes.

// Below these sizes a step runs on the calling thread whatever the count:
// waking workers, and waiting for one the system has not yet run, costs more
// than they save. Neither changes what is read or written.
// The object records of a drawing with fewer records are decoded serially
// (unless the reader is given a worker count of its own).
inline constexpr std::size_t kParallelRecords = 8192;
// The pages of a section holding fewer bytes are decompressed and decoded
// serially.
inline constexpr std::uint64_t kParallelSectionBytes = 1 << 20;
// The pages of a section holding fewer bytes are compressed and encoded
// serially. Compressing a page costs far more than decompressing it, so
// the pool pays from a few pages on (an objects section of 600 KB is
// encoded in a third of the time on 15 workers).
inline constexpr std::uint64_t kParallelWrittenSectionBytes = 1 << 17;

// Sets the worker count (1 for no threads beside the caller's, 0 for the
// default). It takes effect only when called before the library's first
// read or write; false when the pool already exists.
bool set_worker_count(std::size_t count);

// The pool's worker count (creates the pool).
std::size_t worker_count();

}  // namespace tessark

