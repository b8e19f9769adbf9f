#include "io/kept_buffers.hpp"

#include <mutex>
#include <utility>

namespace tessark {

namespace {

// Below this the heap serves the buffer from space it keeps anyway.
constexpr std::size_t kWorthKeepingBytes = std::size_t{1} << 20;

struct Kept {
    std::mutex mutex;
    std::vector<std::uint8_t> buffer;
};

Kept& kept() {
    static Kept k;
    return k;
}

}  // namespace

std::vector<std::uint8_t> take_kept_buffer() {
    std::vector<std::uint8_t> b;
    {
        Kept& k = kept();
        const std::lock_guard lock(k.mutex);
        b.swap(k.buffer);
    }
    b.clear();
    return b;
}

void keep_buffer(std::vector<std::uint8_t>&& buffer) {
    std::vector<std::uint8_t> b = std::move(buffer);
    buffer = {};
    if (b.capacity() < kWorthKeepingBytes) return;
    Kept& k = kept();
    const std::lock_guard lock(k.mutex);
    // The smaller of the two is freed once the lock is given up.
    if (b.capacity() > k.buffer.capacity()) b.swap(k.buffer);
}

void release_kept_buffers() {
    std::vector<std::uint8_t> b;
    Kept& k = kept();
    const std::lock_guard lock(k.mutex);
    b.swap(k.buffer);
}

}  // namespace tessark
