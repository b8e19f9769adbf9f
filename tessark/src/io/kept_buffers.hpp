#pragma once
// A large byte buffer kept from one write to the next. The objects section
// of a target is built in one buffer of many megabytes; freeing it gives
// its pages back to the system, and the next target's write faults as many
// fresh pages in again. Kept instead, the buffer is taken over by that next
// write, its pages resident already. One buffer is kept for the process,
// whichever thread wrote it: writes run their steps on the worker pool.
#include <cstdint>
#include <vector>

namespace tessark {

// An empty buffer: the one kept (its room kept), else a new one.
std::vector<std::uint8_t> take_kept_buffer();

// Keeps the buffer's room for the next `take_kept_buffer`, where it is
// large enough to be worth keeping; of two, the larger stays.
void keep_buffer(std::vector<std::uint8_t>&& buffer);

// Frees the buffer kept: for a caller that writes nothing more.
void release_kept_buffers();

}  // namespace tessark
