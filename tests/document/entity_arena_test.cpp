#include <gtest/gtest.h>

#include <vector>

#include "document/entity_arena.hpp"
#include "entities/entity.hpp"

using namespace tessark;

namespace {
Line numbered_line(std::size_t i) {
    Line l;
    l.common.handle = 0x100 + i;
    l.common.layer = "layer " + std::to_string(i);
    l.start_point = {static_cast<double>(i), 0, 0};
    l.end_point = {static_cast<double>(i), 1, 0};
    return l;
}
}  // namespace

// Entities made in an arena hold their values across many blocks, count
// their own uses, and outlive the arena that made them.
TEST(EntityArena, EntitiesKeepValuesAndOutliveTheArena) {
    std::vector<SharedEntity> kept;
    const std::size_t n = 3 * EntityArena::kFirstBlockBytes / sizeof(EntityType) + 7;
    {
        EntityArena arena;
        for (std::size_t i = 0; i < n; ++i) kept.push_back(arena.make(EntityType(numbered_line(i))));
        // An entity whose parts live on the heap frees them with itself.
        Polyline3D p;
        p.common.handle = 0x99;
        p.vertices.resize(5000);
        kept.push_back(arena.make(EntityType(p)));
    }
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(kept[i]->is<Line>());
        const Line& l = *kept[i]->get_if<Line>();
        EXPECT_EQ(l.common.handle, 0x100 + i);
        EXPECT_EQ(l.common.layer, "layer " + std::to_string(i));
        EXPECT_EQ(l.start_point.x, static_cast<double>(i));
        EXPECT_EQ(kept[i].use_count(), 1);
    }
    EXPECT_EQ(kept.back()->get_if<Polyline3D>()->vertices.size(), 5000u);
    // Copy on write sees a shared entity as shared and a lone one as lone.
    SharedEntity second = kept[3];
    EXPECT_EQ(kept[3].use_count(), 2);
    second.reset();
    EXPECT_EQ(kept[3].use_count(), 1);
    // Dropping entities in any order frees nothing twice (checked under ASan).
    for (std::size_t i = 0; i < kept.size(); i += 2) kept[i].reset();
    kept.clear();
}

// make_arena_entity takes the arena in scope on this thread, the one of an
// outer scope again when an inner one ends, and its own allocation outside.
TEST(EntityArena, ScopesNest) {
    SharedEntity outside, inner, outer;
    {
        EntityArena a;
        const EntityArena::Scope sa(a);
        {
            EntityArena b;
            const EntityArena::Scope sb(b);
            inner = make_arena_entity(EntityType(numbered_line(1)));
        }
        outer = make_arena_entity(EntityType(numbered_line(2)));
    }
    outside = make_arena_entity(EntityType(numbered_line(3)));
    EXPECT_EQ(inner->get_if<Line>()->common.handle, 0x101u);
    EXPECT_EQ(outer->get_if<Line>()->common.handle, 0x102u);
    EXPECT_EQ(outside->get_if<Line>()->common.handle, 0x103u);
}

// Blocks double from the first size to the largest: a small batch takes one
// small block, a large one few blocks; the entities keep their values.
TEST(EntityArena, BlocksGrowFromSmallToHugePageSize) {
    std::vector<SharedEntity> kept;
    EntityArena small;
    kept.push_back(small.make(EntityType(numbered_line(0))));
    EXPECT_EQ(small.reserved_bytes(), EntityArena::kFirstBlockBytes);
    EXPECT_EQ(small.block_count(), 1u);

    EntityArena large;
    const std::size_t n = 8 * EntityArena::kLargestBlockBytes / sizeof(EntityType);
    for (std::size_t i = 0; i < n; ++i) kept.push_back(large.make(EntityType(numbered_line(i))));
    EXPECT_GE(large.reserved_bytes(), n * sizeof(EntityType));
    EXPECT_LE(large.reserved_bytes(), 2 * n * (sizeof(EntityType) + 64));
    EXPECT_LE(large.block_count(), 16u);
    for (std::size_t i = 0; i < n; i += 997) EXPECT_EQ(kept[1 + i]->get_if<Line>()->common.handle, 0x100 + i);
}

// A pool lends an arena to one job at a time, and the next job goes on
// filling an arena given back instead of starting a block of its own.
TEST(EntityArena, PoolLendsArenasOneJobAtATime) {
    std::vector<SharedEntity> kept;
    EntityArenaPool pool;
    const EntityArena* first = nullptr;
    const EntityArena* second = nullptr;
    {
        EntityArenaPool::Lease a(pool);
        EntityArenaPool::Lease b(pool);
        EXPECT_NE(&a.arena(), &b.arena());
        first = &a.arena();
        second = &b.arena();
        kept.push_back(a.arena().make(EntityType(numbered_line(1))));
    }
    for (int job = 0; job < 3; ++job) {
        EntityArenaPool::Lease c(pool);
        EXPECT_TRUE(&c.arena() == first || &c.arena() == second);
        const EntityArena::Scope scope(c.arena());
        kept.push_back(make_arena_entity(EntityType(numbered_line(2))));
        EXPECT_EQ(c.arena().reserved_bytes(), EntityArena::kFirstBlockBytes);
    }
    EXPECT_EQ(kept.front()->get_if<Line>()->common.handle, 0x101u);
}
