// The memory that writing a drawing's five targets allocates follows what
// the drawing holds, not how far its handles reach: a drawing whose handles
// lie far apart and high up costs about what the same drawing with dense
// low handles does.
//
// The program's allocations are counted by replacing the global operator
// new, while a write is measured only.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "conversion_support.hpp"
#include "document/document.hpp"
#include "entities/entity.hpp"
#include "io/kept_buffers.hpp"
#include "platform/thread_pool.hpp"

namespace {

std::atomic<bool> counting{false};
std::atomic<std::uint64_t> allocated{0};

}  // namespace

// Every unaligned form is replaced, so that whatever one of them allocates
// the matching form frees from the same heap (a sanitizer's own nothrow
// form would otherwise be freed here).
namespace {

void* counted_malloc(std::size_t n) noexcept {
    if (counting.load(std::memory_order_relaxed)) allocated.fetch_add(n, std::memory_order_relaxed);
    return std::malloc(n == 0 ? 1 : n);
}

}  // namespace

void* operator new(std::size_t n) {
    if (void* p = counted_malloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = counted_malloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted_malloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted_malloc(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace conversion_test {
namespace {

// Rounds of model-space lines and 2-D polylines (whose vertices and end
// are records of their own), enough for the long runs that are written in
// chunks on the pool. From `first` on (0: where the default content ends),
// `gap` handles are left unused before each round.
Document drawing(Handle first, Handle gap, int rounds = 200) {
    Document doc = new_document();
    if (first != 0) doc.next_handle = doc.header.HANDSEED = first;
    for (int round = 0; round < rounds; ++round) {
        doc.next_handle = doc.header.HANDSEED = doc.next_handle + gap;
        for (int i = 0; i < 6; ++i) {
            Line l = new_line();
            l.start_point = {static_cast<double>(round), static_cast<double>(i), 0};
            l.end_point = {round + 5.0, i + 0.5, 0};
            EXPECT_TRUE(add_entity(doc, l).has_value());
        }
        Polyline2D p = new_polyline_2d();
        for (int v = 0; v < 4; ++v) {
            Vertex2D vx;
            vx.position = {round + 2.0 * v, 1.0 + v % 2, 0};
            p.vertices.push_back(vx);
        }
        EXPECT_TRUE(add_entity(doc, p).has_value());
    }
    return doc;
}

// The bytes allocated while the document is written as each target.
std::uint64_t bytes_allocated_writing(Document& doc) {
    allocated = 0;
    counting = true;
    for (const DwgVersion v : kTargets) {
        const std::vector<std::uint8_t> bytes = write_bytes(doc, v);
        EXPECT_GT(bytes.size(), 1000u);
    }
    counting = false;
    return allocated;
}

TEST(WriteMemory, HandlesFarApartAndHighCostNoMoreThanDenseOnes) {
    Document dense = drawing(0, 0);
    Document sparse = drawing(Handle{1} << 28, 997);
    ASSERT_EQ(dense.entities.size(), sparse.entities.size());
    // What the first write of the process allocates once (tables made on
    // first use, the pool's threads) is not measured.
    (void)bytes_allocated_writing(dense);
    const std::uint64_t dense_bytes = bytes_allocated_writing(dense);
    const std::uint64_t sparse_bytes = bytes_allocated_writing(sparse);
    // The sparse drawing's records are longer (its handles take more bytes)
    // and its sets of handles are tables of some bytes per record rather
    // than bitmaps of a bit per handle; a bitmap up to the largest handle
    // would add a megabyte per set and target, more than the dense
    // drawing's whole write.
    EXPECT_LT(sparse_bytes, dense_bytes + dense_bytes / 2)
        << "dense " << dense_bytes << " bytes, sparse " << sparse_bytes << " bytes, workers "
        << platform::worker_count();
}

// A write takes over the objects section's buffer that the write before
// it kept (more than a megabyte here) and keeps it again for the next,
// until the buffer is given back.
TEST(WriteMemory, AWriteTakesOverTheSectionBufferOfTheOneBefore) {
    Document doc = drawing(0, 0, 1200);
    tessark::release_kept_buffers();
    (void)write_bytes(doc, DwgVersion::AC1018);
    std::vector<std::uint8_t> kept = tessark::take_kept_buffer();
    ASSERT_GE(kept.capacity(), std::size_t{1} << 20);
    // Each write builds its section in the same memory, unless it needs
    // more room than the buffer has.
    for (const DwgVersion v : kTargets) {
        const std::uint8_t* const room = kept.data();
        const std::size_t capacity = kept.capacity();
        tessark::keep_buffer(std::move(kept));
        (void)write_bytes(doc, v);
        kept = tessark::take_kept_buffer();
        EXPECT_TRUE(kept.data() == room || kept.capacity() > capacity)
            << "the write as " << static_cast<int>(v) << " built its section elsewhere";
    }
    tessark::release_kept_buffers();
    EXPECT_EQ(tessark::take_kept_buffer().capacity(), 0u);
}

}  // namespace
}  // namespace conversion_test
