// Every kind's references followed through renumbering: for one record of
// each kind the rows walk (the fixture record holding the most references),
// every reference its description names is pointed at a handle that a table
// entry and an object share, so that the object moves. After renumbering no
// reference to an object is left at an old handle, and every reference to a
// table entry, block record or entity still names it.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/document.hpp"
#include "document/renumber_handles.hpp"
#include "entities/entity.hpp"
#include "io/dwg/records/handle_walk.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "records/support/fixture_records.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

struct Reference {
    Handle value = 0;
    ReferenceTarget target = ReferenceTarget::Object;
};

std::vector<Reference> references_of(EntityType& e) {
    std::vector<Reference> out;
    auto take = [&](Handle& h, std::uint8_t, ReferenceTarget t) { out.push_back({h, t}); };
    for_each_entity_reference(e, HandleVisitor(take));
    return out;
}

// The kinds whose rows walk their fields.
std::set<EntityKind> walked_kinds() {
    std::set<EntityKind> kinds;
    for (const EntityRow& r : entity_rows())
        if (r.visit) kinds.insert(r.kind);
    return kinds;
}

// Per walked kind, the fixture entity with the most references.
std::map<EntityKind, EntityType> richest_entities() {
    const std::set<EntityKind> kinds = walked_kinds();
    std::map<EntityKind, std::pair<std::size_t, EntityType>> best;
    for (const ReadDrawing& d : every_read_drawing()) {
        if (!d.result) continue;
        for (const SharedEntity& slot : d.doc().entities) {
            if (!kinds.contains(slot->kind())) continue;
            EntityType copy = *slot;
            const std::size_t n = references_of(copy).size();
            auto it = best.find(slot->kind());
            if (n > 0 && (it == best.end() || n > it->second.first))
                best.insert_or_assign(slot->kind(), std::pair<std::size_t, EntityType>{n, std::move(copy)});
        }
    }
    std::map<EntityKind, EntityType> out;
    for (auto& [kind, entry] : best) out.emplace(kind, std::move(entry.second));
    return out;
}

std::vector<Reference> references_of(NonGraphicalObject& o) {
    std::vector<Reference> out;
    auto take = [&](Handle& h, std::uint8_t, ReferenceTarget t) { out.push_back({h, t}); };
    for_each_object_reference(o, HandleVisitor(take));
    return out;
}

// Per object kind whose rows walk their fields, the fixture object with the
// most references besides its owner.
std::map<ObjectKind, NonGraphicalObject> richest_objects() {
    std::set<ObjectKind> kinds;
    for (const ObjectRow& r : object_rows())
        if (r.visit) kinds.insert(r.kind);
    std::map<ObjectKind, std::pair<std::size_t, NonGraphicalObject>> best;
    for (const ReadDrawing& d : every_read_drawing()) {
        if (!d.result) continue;
        for (const auto& [h, o] : d.doc().objects) {
            if (!kinds.contains(o.kind())) continue;
            NonGraphicalObject copy = o;
            const std::size_t n = references_of(copy).size();
            auto it = best.find(o.kind());
            if (n > 1 && (it == best.end() || n > it->second.first))
                best.insert_or_assign(o.kind(), std::pair<std::size_t, NonGraphicalObject>{n, std::move(copy)});
        }
    }
    std::map<ObjectKind, NonGraphicalObject> out;
    for (auto& [kind, entry] : best) out.emplace(kind, std::move(entry.second));
    return out;
}

// Points every reference the walk names at a handle of its own from kBase
// on, each shared by a layer (which keeps it) and a place holder (which
// moves); gives the end of those handles.
constexpr Handle kBase = 0x10000;
template <class Walk>
Handle point_references(Document& doc, Walk&& walk) {
    Handle next = kBase;
    auto point = [&](Handle& h, std::uint8_t, ReferenceTarget) { h = next++; };
    walk(HandleVisitor(point));
    for (Handle h = kBase; h < next; ++h) {
        Layer layer;
        layer.name = "L" + std::to_string(h);
        layer.handle = h;
        EXPECT_TRUE(add_layer(doc.layers, layer));
        doc.objects.insert_or_assign(h, PlaceHolder{h, 0});
    }
    return next;
}

// After renumbering: references to objects at new handles of moved objects,
// references to kept records at their old handles.
void expect_followed(const Document& doc, const std::vector<Reference>& refs, Handle end, std::size_t& followed,
                     std::size_t& stayed) {
    for (const Reference& r : refs) {
        if (r.value == 0) continue;  // a value the writer works out, not the model's
        const bool old = r.value >= kBase && r.value < end;
        if (r.target == ReferenceTarget::Object) {
            EXPECT_FALSE(old) << "a reference to an object left at 0x" << std::hex << r.value;
            ++followed;
        } else {
            EXPECT_TRUE(old) << "a reference to a kept record moved to 0x" << std::hex << r.value;
            ++stayed;
        }
    }
}

}  // namespace

TEST(RecordReferencesTest, EveryEntityKindsReferencesFollowRenumbering) {
    const std::map<EntityKind, EntityType> records = richest_entities();
    // Kinds the fixtures hold with references of their own.
    for (const EntityKind k : {EntityKind::Viewport, EntityKind::MultiLeader, EntityKind::RasterImage,
                               EntityKind::Solid3D, EntityKind::TableEntity, EntityKind::Insert})
        EXPECT_TRUE(records.contains(k)) << "no fixture record of kind " << static_cast<int>(k);
    std::size_t followed = 0, stayed = 0;
    for (const auto& [kind, record] : records) {
        EntityType e = record;
        const std::string name(as_entity(e).object_name());
        SCOPED_TRACE(name);
        Document doc = empty_document();
        const Handle end = point_references(doc, [&](HandleVisitor v) { for_each_entity_reference(e, v); });
        ASSERT_GT(end, kBase);
        entity_common_mut(e).handle = 0x50;
        entity_common_mut(e).owner_handle = 0;
        ASSERT_TRUE(add_entity(doc, e));
        doc.next_handle = 0x100000;
        ASSERT_TRUE(renumber_handles(doc, record_handle_walk()));
        for (Handle h = kBase; h < end; ++h) ASSERT_FALSE(doc.objects.contains(h));

        EntityType back = *get_entity(doc, 0x50);
        expect_followed(doc, references_of(back), end, followed, stayed);
    }
    EXPECT_GT(followed, 0u);
    EXPECT_GT(stayed, 0u);
}

TEST(RecordReferencesTest, EveryObjectKindsReferencesFollowRenumbering) {
    const std::map<ObjectKind, NonGraphicalObject> records = richest_objects();
    for (const ObjectKind k : {ObjectKind::Dictionary, ObjectKind::Layout, ObjectKind::XRecord, ObjectKind::Group,
                               ObjectKind::MultiLeaderStyle, ObjectKind::SortEntitiesTable})
        EXPECT_TRUE(records.contains(k)) << "no fixture object of kind " << object_kind_name(k);
    std::size_t followed = 0, stayed = 0;
    for (const auto& [kind, record] : records) {
        SCOPED_TRACE(std::string(object_kind_name(kind)));
        NonGraphicalObject o = record;
        o.set_handle(0x60);
        Document doc = empty_document();
        const Handle end = point_references(doc, [&](HandleVisitor v) { for_each_object_reference(o, v); });
        ASSERT_GT(end, kBase);
        doc.objects.insert_or_assign(0x60, o);
        doc.next_handle = 0x100000;
        ASSERT_TRUE(renumber_handles(doc, record_handle_walk()));
        for (Handle h = kBase; h < end; ++h) ASSERT_FALSE(doc.objects.contains(h));
        ASSERT_TRUE(doc.objects.contains(0x60));
        NonGraphicalObject back = doc.objects.find(0x60)->second;
        expect_followed(doc, references_of(back), end, followed, stayed);
    }
    EXPECT_GT(followed, 0u);
    EXPECT_GT(stayed, 0u);
}
