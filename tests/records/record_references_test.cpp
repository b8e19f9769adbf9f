// Every kind's references followed through renumbering. The cases come from
// the dispatch rows: one record of every entity and object kind whose row
// walks its fields, and one of every member of the families of inner kinds
// (the extended entities' inner kinds; the class-named, associative,
// evaluation-graph and context-data objects), so that a kind or member
// added to a table is covered with no change here. Each record is the
// fixture record (DWG and DXF) holding the most references, or an empty
// model where the fixtures hold none. Every reference the walk names is
// pointed at a handle that a table entry and an object share, so that the
// object moves. After renumbering no reference to an object is left at an
// old handle, and every reference to a table entry, block record or entity
// still names it.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "document/document.hpp"
#include "document/renumber_handles.hpp"
#include "entities/entity.hpp"
#include "io/dwg/records/entities/named_entities.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dwg/records/handle_walk.hpp"
#include "io/dwg/records/objects/assoc_objects.hpp"
#include "io/dwg/records/objects/eval_graph_objects.hpp"
#include "io/dwg/records/objects/named_objects.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dxf/reader/section_reader.hpp"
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

std::vector<Reference> references_of(NonGraphicalObject& o) {
    std::vector<Reference> out;
    auto take = [&](Handle& h, std::uint8_t, ReferenceTarget t) { out.push_back({h, t}); };
    for_each_object_reference(o, HandleVisitor(take));
    return out;
}

// The value of alternative `i` of a variant, made empty.
template <class V, std::size_t... I>
V alternative_at(std::size_t i, std::index_sequence<I...>) {
    V v;
    (void)((I == i ? (v.template emplace<I>(), true) : false) || ...);
    return v;
}
template <class V>
V alternative_at(std::size_t i) {
    return alternative_at<V>(i, std::make_index_sequence<std::variant_size_v<V>>{});
}

// What a case stands for: a row's kind, and for a family kind the class of
// its member.
using CaseKey = std::pair<int, std::string>;

template <class Family>
std::string member_of(std::span<const FamilyRow<Family>> rows, const typename Family::Value& v) {
    const FamilyRow<Family>* r = family_row_of(rows, v);
    return r ? std::string(r->class_name) : "inner kind " + std::to_string(v.index());
}

CaseKey key_of(const EntityType& e) {
    const int kind = static_cast<int>(e.kind());
    if (const auto* x = e.get_if<ExtendedEntity>()) return {kind, member_of(named_entity_rows(), x->data.value)};
    return {kind, ""};
}

CaseKey key_of(const NonGraphicalObject& o) {
    const int kind = static_cast<int>(o.kind());
    if (const auto* k = o.get_if<NamedObject>()) return {kind, member_of(named_object_rows(), k->kind)};
    if (const auto* k = o.get_if<AssocObject>()) return {kind, member_of(assoc_object_rows(), k->body)};
    if (const auto* k = o.get_if<EvalGraphObject>()) return {kind, member_of(eval_graph_object_rows(), k->kind)};
    if (const auto* k = o.get_if<ObjectContextData>())
        return {kind, member_of(object_context_data_rows(), k->kind)};
    return {kind, ""};
}

// The fixture documents: every DWG drawing and every DXF drawing.
const std::vector<Document>& dxf_documents() {
    static const std::vector<Document> docs = [] {
        std::vector<Document> out;
        for (const char* name : {"ac1009_example_r12.dxf", "ac1014_small_r14.dxf", "ac1015_example.dxf",
                                 "ac1021_sample.dxf", "ac1027_acad_table.dxf", "ac1032_example.dxf"}) {
            auto doc = read_dxf_file(std::string(TESSARK_FIXTURES_DIR) + "/dxf/" + name);
            EXPECT_TRUE(doc) << name;
            if (doc) out.push_back(std::move(*doc));
        }
        return out;
    }();
    return docs;
}

template <class F>
void for_each_fixture_document(F&& f) {
    for (const ReadDrawing& d : every_read_drawing())
        if (d.result) f(d.doc());
    for (const Document& d : dxf_documents()) f(d);
}

// Per key, the record with the most references.
template <class Record>
void keep_richest(std::map<CaseKey, std::pair<std::size_t, Record>>& best, const Record& record) {
    Record copy = record;
    const std::size_t n = references_of(copy).size();
    const CaseKey key = key_of(copy);
    auto it = best.find(key);
    if (it == best.end() || n > it->second.first)
        best.insert_or_assign(key, std::pair<std::size_t, Record>{n, std::move(copy)});
}

// Every entity kind whose row walks it, and every inner kind of the
// extended entities' family.
std::map<CaseKey, EntityType> entity_cases() {
    std::map<CaseKey, std::pair<std::size_t, EntityType>> best;
    for_each_fixture_document([&](const Document& doc) {
        for (const SharedEntity& slot : doc.entities) keep_richest(best, *slot);
    });
    std::map<CaseKey, EntityType> out;
    const auto take = [&](const EntityType& empty) {
        const CaseKey key = key_of(empty);
        const auto it = best.find(key);
        out.insert_or_assign(key, it != best.end() ? it->second.second : empty);
    };
    for (const EntityRow& r : entity_rows()) {
        if (!r.visit) continue;
        if (r.kind == EntityKind::ExtendedEntity) {
            for (const NamedEntityRow& m : named_entity_rows()) {
                ExtendedEntity x;
                x.data.value = alternative_at<ExtendedEntityData::Value>(m.alternative);
                if (!m.holds(x.data.value)) {
                    // A member that shares its alternative: only from the fixtures.
                    for (const auto& [key, entry] : best)
                        if (key.first == static_cast<int>(r.kind) && key.second == m.class_name)
                            out.insert_or_assign(key, entry.second);
                    continue;
                }
                take(EntityType(std::move(x)));
            }
            // The inner kinds outside the family (proxy, wrapped record, OLE frame).
            for (const auto& [key, entry] : best)
                if (key.first == static_cast<int>(r.kind)) out.emplace(key, entry.second);
            continue;
        }
        EntityType empty;
        empty.value = alternative_at<EntityVariant>(static_cast<std::size_t>(r.kind));
        take(empty);
    }
    return out;
}

template <class Family, class Model, class Value>
void add_family_cases(std::map<CaseKey, NonGraphicalObject>& out,
                      const std::map<CaseKey, std::pair<std::size_t, NonGraphicalObject>>& best,
                      std::span<const FamilyRow<Family>> rows, Value Model::*member) {
    for (const FamilyRow<Family>& r : rows) {
        const CaseKey key{static_cast<int>(Model::kKind), std::string(r.class_name)};
        if (const auto it = best.find(key); it != best.end()) {
            out.insert_or_assign(key, it->second.second);
            continue;
        }
        Model m;
        m.*member = alternative_at<Value>(r.alternative);
        if (r.holds(m.*member)) out.insert_or_assign(key, NonGraphicalObject(std::move(m)));
    }
}

// Every object kind whose row walks it, and every member of the object
// families.
std::map<CaseKey, NonGraphicalObject> object_cases() {
    std::map<CaseKey, std::pair<std::size_t, NonGraphicalObject>> best;
    for_each_fixture_document([&](const Document& doc) {
        for (const auto& [h, o] : doc.objects) keep_richest(best, o);
    });
    std::map<CaseKey, NonGraphicalObject> out;
    std::set<ObjectKind> families = {ObjectKind::NamedObject, ObjectKind::AssocObject, ObjectKind::EvalGraphObject,
                                     ObjectKind::ObjectContextData};
    for (const ObjectRow& r : object_rows()) {
        if (!r.visit || families.contains(r.kind)) continue;
        const CaseKey key{static_cast<int>(r.kind), ""};
        const auto it = best.find(key);
        out.insert_or_assign(key, it != best.end() ? it->second.second
                                                   : NonGraphicalObject{alternative_at<ObjectVariant>(
                                                         static_cast<std::size_t>(r.kind))});
    }
    add_family_cases(out, best, named_object_rows(), &NamedObject::kind);
    add_family_cases(out, best, assoc_object_rows(), &AssocObject::body);
    add_family_cases(out, best, eval_graph_object_rows(), &EvalGraphObject::kind);
    add_family_cases(out, best, object_context_data_rows(), &ObjectContextData::kind);
    return out;
}

// Points every reference the walk names at a handle of its own from kBase
// on, each shared by a layer (which keeps it) and a place holder (which
// moves); gives the end of those handles.
constexpr Handle kBase = 0x10000;
template <class Walk>
Handle point_references(Document& doc, Walk&& walk, Handle next = kBase) {
    const Handle first = next;
    auto point = [&](Handle& h, std::uint8_t, ReferenceTarget) { h = next++; };
    walk(HandleVisitor(point));
    for (Handle h = first; h < next; ++h) {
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
void expect_followed(const std::vector<Reference>& refs, Handle end, std::size_t& followed, std::size_t& stayed) {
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

std::string case_name(const CaseKey& key, const char* what) {
    return std::string(what) + " " + std::to_string(key.first) + (key.second.empty() ? "" : " " + key.second);
}

}  // namespace

TEST(RecordReferencesTest, EveryEntityKindsReferencesFollowRenumbering) {
    const std::map<CaseKey, EntityType> records = entity_cases();
    // Kinds and inner kinds the fixtures hold with references of their own.
    std::set<int> with_references;
    std::size_t followed = 0, stayed = 0;
    for (const auto& [key, record] : records) {
        EntityType e = record;
        SCOPED_TRACE(case_name(key, "entity kind") + " " + std::string(as_entity(e).object_name()));
        Document doc = empty_document();
        entity_common_mut(e).handle = 0x50;
        entity_common_mut(e).owner_handle = 0;
        Handle end = point_references(doc, [&](HandleVisitor v) { for_each_entity_reference(e, v); });
        // The common data's references to objects follow too.
        EntityCommon& common = entity_common_mut(e);
        if (auto* r = common.rare_if())
            for (auto* o : {&r->color_handle, &r->full_visual_style, &r->face_visual_style, &r->edge_visual_style,
                            &r->material_handle, &r->plot_style_handle})
                o->reset();
        common.xdictionary = end;
        common.reactors = {end + 1};
        const Handle kind_end = end;
        end = point_references(doc, [&](HandleVisitor v) {
            v(*common.xdictionary, 3, ReferenceTarget::Object);
            v(common.reactors[0], 4, ReferenceTarget::Object);
        }, end);
        if (kind_end > kBase) with_references.insert(key.first);
        ASSERT_TRUE(add_entity(doc, e));
        doc.next_handle = 0x100000;
        ASSERT_TRUE(renumber_handles(doc, record_handle_walk()));
        for (Handle h = kBase; h < end; ++h) ASSERT_FALSE(doc.objects.contains(h));

        EntityType back = *get_entity(doc, 0x50);
        expect_followed(references_of(back), end, followed, stayed);
        const EntityCommon& c = entity_common(back);
        ASSERT_TRUE(c.xdictionary && c.reactors.size() == 1);
        EXPECT_GE(*c.xdictionary, end);
        EXPECT_GE(c.reactors[0], end);
        // The writer, which runs the kind's description itself, finds every
        // reference it writes among the records: none was left behind.
        EXPECT_EQ(write_objects_section(doc).references_dropped, 0u);
    }
    for (const EntityKind k : {EntityKind::Viewport, EntityKind::MultiLeader, EntityKind::RasterImage,
                               EntityKind::Solid3D, EntityKind::TableEntity, EntityKind::Insert,
                               EntityKind::ExtendedEntity})
        EXPECT_TRUE(with_references.contains(static_cast<int>(k))) << "no record with references of kind "
                                                                    << static_cast<int>(k);
    // Every inner kind of the family has a case.
    for (const NamedEntityRow& m : named_entity_rows())
        if (m.holds(alternative_at<ExtendedEntityData::Value>(m.alternative)))
            EXPECT_TRUE(records.contains({static_cast<int>(EntityKind::ExtendedEntity), std::string(m.class_name)}))
                << m.class_name;
    EXPECT_GT(followed, 0u);
    EXPECT_GT(stayed, 0u);
}

TEST(RecordReferencesTest, EveryObjectKindsReferencesFollowRenumbering) {
    const std::map<CaseKey, NonGraphicalObject> records = object_cases();
    std::set<int> with_references;
    std::size_t followed = 0, stayed = 0, members = 0;
    for (const auto& [key, record] : records) {
        SCOPED_TRACE(case_name(key, "object kind") + " " + std::string(object_kind_name(record.kind())));
        NonGraphicalObject o = record;
        o.set_handle(0x60);
        Document doc = empty_document();
        const Handle end = point_references(doc, [&](HandleVisitor v) { for_each_object_reference(o, v); });
        // Every kind's walk names at least its owner.
        ASSERT_GT(end, kBase);
        if (end > kBase + 1) with_references.insert(key.first);
        if (!key.second.empty()) ++members;
        doc.objects.insert_or_assign(0x60, o);
        doc.next_handle = 0x100000;
        ASSERT_TRUE(renumber_handles(doc, record_handle_walk()));
        for (Handle h = kBase; h < end; ++h) ASSERT_FALSE(doc.objects.contains(h));
        ASSERT_TRUE(doc.objects.contains(0x60));
        NonGraphicalObject back = doc.objects.find(0x60)->second;
        expect_followed(references_of(back), end, followed, stayed);
        EXPECT_EQ(write_objects_section(doc).references_dropped, 0u);
    }
    for (const ObjectKind k : {ObjectKind::Dictionary, ObjectKind::Layout, ObjectKind::XRecord, ObjectKind::Group,
                               ObjectKind::MultiLeaderStyle, ObjectKind::SortEntitiesTable, ObjectKind::NamedObject,
                               ObjectKind::AssocObject, ObjectKind::EvalGraphObject, ObjectKind::ObjectContextData,
                               ObjectKind::ProxyObject})
        EXPECT_TRUE(with_references.contains(static_cast<int>(k)))
            << "no record with references of kind " << object_kind_name(k);
    EXPECT_GT(members, 50u);
    EXPECT_GT(followed, 0u);
    EXPECT_GT(stayed, 0u);
}
