#pragma once
// Storage for many entities made at once (a batch of decoded records): they
// are placed one after another in large blocks instead of each in a heap
// allocation of its own, which keeps the allocator out of the per-record cost
// of a large drawing. Every entity still has a control block of its own, so
// its use count and copy-on-write behave as with std::make_shared; a block is
// freed once the last entity placed in it is gone.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "document/document.hpp"

namespace tessark {

class EntityArena {
public:
    // The first block has kFirstBlockBytes; each further one twice the size
    // of the one before, up to kLargestBlockBytes (the size of a huge page,
    // which the system is asked to back the second and later such blocks of
    // an arena with where it can). A small
    // drawing thus takes little, a large one few page faults. An entity
    // larger than the first block gets a block of its own.
    static constexpr std::size_t kFirstBlockBytes = 64 * 1024;
    static constexpr std::size_t kLargestBlockBytes = 2 * 1024 * 1024;

    EntityArena();

    // The entity, moved into the arena.
    SharedEntity make(EntityType&& entity);

    // The blocks taken so far, and their bytes.
    std::size_t block_count() const;
    std::size_t reserved_bytes() const;

    // The arena that make_arena_entity uses on this thread while a Scope is
    // alive; scopes nest.
    class Scope {
    public:
        explicit Scope(EntityArena& arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        EntityArena* previous_;
    };

    struct Store;

private:
    std::shared_ptr<Store> store_;
};

// Arenas for many short jobs on several threads: a job borrows an arena (a
// new one when none is free) and gives it back when done, so that the jobs
// of a pass fill as many arenas as jobs run at once instead of one each.
class EntityArenaPool {
public:
    class Lease {
    public:
        explicit Lease(EntityArenaPool& pool);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        EntityArena& arena() { return *arena_; }

    private:
        EntityArenaPool& pool_;
        std::unique_ptr<EntityArena> arena_;
    };

    // The arenas given back so far, and the bytes of their blocks.
    std::size_t arena_count();
    std::size_t reserved_bytes();

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<EntityArena>> free_;
};

// The entity in this thread's current arena, or in an allocation of its own
// when no arena is in scope.
SharedEntity make_arena_entity(EntityType&& entity);

}  // namespace tessark
