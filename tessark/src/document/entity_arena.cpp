#include "document/entity_arena.hpp"

#include <cstdint>

namespace tessark {

// The blocks. Only the thread that makes entities in the arena takes space
// from it; freeing an entity gives nothing back (the space goes with the
// block), so the allocators in the control blocks only hold the store alive.
struct EntityArena::Store {
    std::vector<std::unique_ptr<std::byte[]>> blocks;
    std::byte* next = nullptr;
    std::size_t left = 0;

    static std::byte* aligned(std::byte* p, std::size_t align) {
        return p + (align - reinterpret_cast<std::uintptr_t>(p) % align) % align;
    }

    void* take(std::size_t bytes, std::size_t align) {
        if (bytes + align > kBlockBytes) {
            // A block for this one large entity; the current block stays.
            blocks.emplace_back(new std::byte[bytes + align]);
            return aligned(blocks.back().get(), align);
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
            blocks.emplace_back(new std::byte[kBlockBytes]);
            next = blocks.back().get();
            left = kBlockBytes;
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

EntityArena::Scope::Scope(EntityArena& arena) : previous_(t_current) { t_current = &arena; }
EntityArena::Scope::~Scope() { t_current = previous_; }

SharedEntity make_arena_entity(EntityType&& entity) {
    if (t_current) return t_current->make(std::move(entity));
    return std::make_shared<EntityType>(std::move(entity));
}

}  // namespace tessark
