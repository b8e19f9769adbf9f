// Objects that name their owner relative to their own handle: a break data
// object whose owner has a smaller handle and a view representation. The
// owner reference is the first of the record's handle stream; it is read
// back with its code and resolves to the owner again through the dispatch.
#include <gtest/gtest.h>

#include <string>

#include "classes/class_collection.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

// The owner reference of the one record a writer wrote, with its code: the
// first reference of the record's handle stream.
HandleReference stored_owner(const ObjectWriter& w, Handle own) {
    ObjectSectionContext s;
    s.data = share_bytes(w.output);
    s.version = w.version;
    s.family = w.family;
    auto f = read_object_record(s, w.map_entries.at(0).offset);
    EXPECT_TRUE(f);
    if (!f) return {};
    ObjectReader reader = f->reader;
    (void)read_handle_and_extended_data(w.family, reader, f->type);
    return reader.handle_reader().read_handle_reference_with_code(own);
}

// The first byte of the owner reference: its code and the number of its
// value bytes.
std::uint8_t owner_first_byte(const ObjectWriter& w) {
    ObjectSectionContext s;
    s.data = share_bytes(w.output);
    s.version = w.version;
    s.family = w.family;
    auto f = read_object_record(s, w.map_entries.at(0).offset);
    if (!f) return 0;
    ObjectReader reader = f->reader;
    (void)read_handle_and_extended_data(w.family, reader, f->type);
    return static_cast<std::uint8_t>(reader.handle_reader().read_bits(8));
}

StubObject break_data(Handle handle, Handle owner) {
    StubObject s;
    s.kind = StubKind::BreakData;
    s.handle = handle;
    s.owner_handle = owner;
    s.value = 3;
    s.handle_1 = 0;
    s.handle_2 = 0;
    return s;
}

}  // namespace

// A break data object whose owner has a smaller handle names it as an offset
// back from its own handle (owner 0x20 of 0x2A: the byte 0xC1, then 0x0A);
// an owner of a larger handle is a plain pointer. Either reads back as the
// owner through the dispatch.
TEST(RelativeOwner, BreakDataNamesASmallerOwnerBackFromItsOwnHandle) {
    const struct {
        Handle owner;
        std::uint8_t code;
        std::uint8_t first_byte;
    } cases[] = {{0x20, 0xC, 0xC1}, {0x29, 0x8, 0x80}, {0x30, 4, 0x41}};
    for (const DwgVersion v : kTargets) {
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(display_dwg_version(v)) + " owner " + std::to_string(k.owner));
            const Document d = document_for(v);
            ObjectWriter w = writer_for(d);
            write_nongraphical_object(w, NonGraphicalObject(break_data(0x2A, k.owner)));
            ASSERT_EQ(w.map_entries.size(), 1u);
            const HandleReference owner = stored_owner(w, 0x2A);
            EXPECT_EQ(owner.code, k.code);
            EXPECT_EQ(owner.handle, k.owner);
            EXPECT_EQ(owner_first_byte(w), k.first_byte);
            const DecodeOutput back = read_as_drawing(d, w);
            ASSERT_EQ(back.objects.size(), 1u);
            const StubObject* s = back.objects[0].second.get_if<StubObject>();
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->kind, StubKind::BreakData);
            EXPECT_EQ(s->owner_handle, k.owner);
        }
    }
}

// A view representation names its owner relative to its own handle, before
// or after it; another named object names it as a pointer.
TEST(RelativeOwner, ViewRepresentationNamesItsOwnerRelatively) {
    for (const DwgVersion v : kTargets) {
        for (const Handle owner : {Handle{0x20}, Handle{0x2B}, Handle{0x90}}) {
            SCOPED_TRACE(std::string(display_dwg_version(v)) + " owner " + std::to_string(owner));
            Document d = document_for(v);
            add_or_update_class(d.classes, new_class_record("ACDBVIEWREP", "AcDbViewRep"));
            NamedObject n;
            n.handle = 0x2A;
            n.owner_handle = owner;
            n.kind = ViewRep{};
            ObjectWriter w = writer_for(d);
            write_nongraphical_object(w, NonGraphicalObject(n));
            ASSERT_EQ(w.map_entries.size(), 1u);
            const HandleReference stored = stored_owner(w, 0x2A);
            EXPECT_EQ(stored.code, owner == 0x2B ? 6 : owner > 0x2A ? 0xA : 0xC);
            EXPECT_EQ(stored.handle, owner);
            const DecodeOutput back = read_as_drawing(d, w);
            ASSERT_EQ(back.objects.size(), 1u);
            const NamedObject* m = back.objects[0].second.get_if<NamedObject>();
            ASSERT_NE(m, nullptr);
            EXPECT_TRUE(std::holds_alternative<ViewRep>(m->kind));
            EXPECT_EQ(m->owner_handle, owner);
        }
    }
}
