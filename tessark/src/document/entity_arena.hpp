#pragma once
// Storage for many entities made at once (a batch of decoded records): they
// are placed one after another in large blocks instead of each in a heap
// allocation of its own, which keeps the allocator out of the per-record cost
// of a large drawing. Every entity still has a control block of its own, so
// its use count and copy-on-write behave as with std::make_shared; a block is
// freed once the last entity placed in it is gone.
#include <cstddef>
#include <memory>
#include <vector>

#include "document/document.hpp"

namespace tessark {

class EntityArena {
public:
    // Blocks of this many bytes (an entity larger than that gets a block of
    // its own).
    static constexpr std::size_t kBlockBytes = 64 * 1024;

    EntityArena();

    // The entity, moved into the arena.
    SharedEntity make(EntityType&& entity);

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

// The entity in this thread's current arena, or in an allocation of its own
// when no arena is in scope.
SharedEntity make_arena_entity(EntityType&& entity);

}  // namespace tessark
