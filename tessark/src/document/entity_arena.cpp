#include "document/entity_arena.hpp"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tessark {

namespace {

// A block of the largest size is aligned to it, so that the system can back
// it with one huge page rather than 512 small ones (one fault instead of 512).
// A huge page is resident as a whole from its first touch, so only blocks
// that are bound to fill are backed so: those after an arena's first block
// of the largest size. The first stays in small pages, which become resident
// only as entities fill them; a drawing whose arenas end in their first
// large block (one arena per worker) thus holds no huge page it leaves
// mostly empty.
constexpr std::align_val_t kLargestBlockAlignment{EntityArena::kLargestBlockBytes};

struct ArenaBlock {
    std::byte* bytes = nullptr;
    std::size_t size = 0;

    ArenaBlock(std::size_t n, bool huge_pages) : size(n) {
        if (n == EntityArena::kLargestBlockBytes) {
            bytes = static_cast<std::byte*>(::operator new(n, kLargestBlockAlignment));
#if defined(MADV_HUGEPAGE)
            // Only a hint: without huge pages the block is still usable.
            if (huge_pages) (void)madvise(bytes, n, MADV_HUGEPAGE);
#else
            (void)huge_pages;
#endif
        } else {
            bytes = static_cast<std::byte*>(::operator new(n));
        }
    }
    ArenaBlock(ArenaBlock&& o) noexcept : bytes(std::exchange(o.bytes, nullptr)), size(o.size) {}
    ArenaBlock(const ArenaBlock&) = delete;
    ArenaBlock& operator=(const ArenaBlock&) = delete;
    ArenaBlock& operator=(ArenaBlock&&) = delete;
    ~ArenaBlock() {
        if (!bytes) return;
        if (size == EntityArena::kLargestBlockBytes)
            ::operator delete(bytes, kLargestBlockAlignment);
        else
            ::operator delete(bytes);
    }
};

}  // namespace

// The blocks. Only one thread at a time takes space from an arena (the one
// whose job holds it); freeing an entity gives nothing back (the space goes
// with the block), so the allocators in the control blocks only hold the
// store alive.
struct EntityArena::Store {
    std::vector<ArenaBlock> blocks;
    std::byte* next = nullptr;
    std::size_t left = 0;
    std::size_t next_block_bytes = kFirstBlockBytes;
    std::size_t reserved = 0;
    std::size_t largest_blocks = 0;  // blocks of kLargestBlockBytes taken so far

    static std::byte* aligned(std::byte* p, std::size_t align) {
        return p + (align - reinterpret_cast<std::uintptr_t>(p) % align) % align;
    }

    void* take(std::size_t bytes, std::size_t align) {
        if (bytes + align > kFirstBlockBytes) {
            // A block for this one large entity; the current block stays.
            blocks.emplace_back(bytes + align, false);
            reserved += bytes + align;
            return aligned(blocks.back().bytes, align);
        }
        for (;;) {
            if (next) {
                std::byte* out = aligned(next, align);
                const auto padding = static_cast<std::size_t>(out - next);
                if (left >= padding && left - padding >= bytes) {
                    next = out + bytes;
                    left -= padding + bytes;
                    return out;
                }
            }
            const std::size_t size = next_block_bytes;
            blocks.emplace_back(size, size == kLargestBlockBytes && largest_blocks++ > 0);
            reserved += size;
            next = blocks.back().bytes;
            left = size;
            next_block_bytes = std::min(size * 2, kLargestBlockBytes);
        }
    }
};

namespace {

template <typename T>
struct ArenaAllocator {
    using value_type = T;
    std::shared_ptr<EntityArena::Store> store;

    explicit ArenaAllocator(std::shared_ptr<EntityArena::Store> s) : store(std::move(s)) {}
    template <typename U>
    ArenaAllocator(const ArenaAllocator<U>& other) : store(other.store) {}  // NOLINT: rebinding

    T* allocate(std::size_t n) { return static_cast<T*>(store->take(n * sizeof(T), alignof(T))); }
    void deallocate(T*, std::size_t) noexcept {}

    template <typename U>
    bool operator==(const ArenaAllocator<U>& other) const {
        return store == other.store;
    }
};

thread_local EntityArena* t_current = nullptr;

}  // namespace

EntityArena::EntityArena() : store_(std::make_shared<Store>()) {}

SharedEntity EntityArena::make(EntityType&& entity) {
    return std::allocate_shared<EntityType>(ArenaAllocator<EntityType>(store_), std::move(entity));
}

std::size_t EntityArena::block_count() const { return store_->blocks.size(); }
std::size_t EntityArena::reserved_bytes() const { return store_->reserved; }

EntityArena::Scope::Scope(EntityArena& arena) : previous_(t_current) { t_current = &arena; }
EntityArena::Scope::~Scope() { t_current = previous_; }

EntityArenaPool::Lease::Lease(EntityArenaPool& pool) : pool_(pool) {
    {
        const std::lock_guard<std::mutex> lock(pool_.mutex_);
        if (!pool_.free_.empty()) {
            arena_ = std::move(pool_.free_.back());
            pool_.free_.pop_back();
        }
    }
    if (!arena_) arena_ = std::make_unique<EntityArena>();
}

EntityArenaPool::Lease::~Lease() {
    const std::lock_guard<std::mutex> lock(pool_.mutex_);
    pool_.free_.push_back(std::move(arena_));
}

std::size_t EntityArenaPool::arena_count() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return free_.size();
}

std::size_t EntityArenaPool::reserved_bytes() {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::size_t total = 0;
    for (const auto& a : free_) total += a->reserved_bytes();
    return total;
}

SharedEntity make_arena_entity(EntityType&& entity) {
    if (t_current) return t_current->make(std::move(entity));
    return std::make_shared<EntityType>(std::move(entity));
}

}  // namespace tessark
