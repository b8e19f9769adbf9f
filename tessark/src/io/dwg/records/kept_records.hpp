#pragma once
// Records kept without being understood: unknown entities and objects (as
// their source bytes), proxy entities and objects (as their bits), wrapped
// objects and the extended entities held as source bytes.
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

// What a wrapped record of another application's class holds after its
// common data: the rest of its main data as bits, then the references that
// follow, up to the first null one.
template <class C, class Bits, class Refs>
void wrapped_record_fields(C& c, Bits& data, Refs& references) {
    c.rest_bits(data);
    c.references_before_null(references);
}

// The fallbacks of the dispatch: an entity or object without a reader, or
// whose reader declined.
void keep_unknown_entity(EntityReadArgs& a);
NonGraphicalObject keep_unknown_object(ObjectReadArgs& a);

void read_proxy_entity(EntityReadArgs& a);
std::optional<NonGraphicalObject> read_proxy_object(ObjectReadArgs& a);
// A record of one of the object classes of other applications that are
// kept wrapped (by the upper-cased DXF name); none for any other class.
std::optional<NonGraphicalObject> read_wrapper_class_object(ObjectReadArgs& a);

// The object classes of other applications whose records are kept wrapped,
// by upper-cased DXF name.
std::span<const std::string_view> wrapper_object_classes();

void write_unknown_entity(ObjectWriter& w, const EntityType& e);
bool unknown_entity_writable(const ObjectWriter& w, const EntityType& e);
void write_extended_entity(ObjectWriter& w, const EntityType& e);
bool extended_entity_writable(const ObjectWriter& w, const EntityType& e);
// The proxy-entity form of an extended entity (inner kind 82).
void write_proxy_entity(ObjectWriter& w, const ExtendedEntity& x);

void write_unknown_object(ObjectWriter& w, const NonGraphicalObject& o);
bool unknown_object_writable(const ObjectWriter& w, const NonGraphicalObject& o);
void write_proxy_object(ObjectWriter& w, const NonGraphicalObject& o);
void write_wrapped_object(ObjectWriter& w, const NonGraphicalObject& o);
bool wrapped_object_writable(const ObjectWriter& w, const NonGraphicalObject& o);

// The references of the kinds kept as read, as their writers store them:
// an extended entity's by its inner kind (a proxy's and a wrapped record's
// kept references among them); a proxy or wrapped object's common data and
// kept references; an unknown object's common data (the references inside
// its kept bytes are not the model's).
void visit_extended_entity(RecordHandleCodec& c, EntityType& e);
void visit_proxy_object(RecordHandleCodec& c, NonGraphicalObject& o);
void visit_wrapped_object(RecordHandleCodec& c, NonGraphicalObject& o);
void visit_unknown_object(RecordHandleCodec& c, NonGraphicalObject& o);

// Whether bytes kept from a record of `source_version` (255 none) may be
// copied unchanged into the writer's target.
bool source_bytes_fit(const ObjectWriter& w, std::uint8_t source_version);

// A record that the target receives as the source bytes kept from reading.
struct CopiedRecord {
    Handle handle = 0;
    std::span<const std::uint8_t> bytes;
    std::uint64_t handle_stream_bits = 0;
};
// The source record that the writer copies unchanged for this entity or
// object in this target, or none when it writes the record from its fields.
std::optional<CopiedRecord> copied_source_record(const ObjectWriter& w, const EntityType& e);
std::optional<CopiedRecord> copied_source_record(const ObjectWriter& w, const NonGraphicalObject& o);
// Whether the entity is of a kind that copied_source_record can give a
// record for in some target (it gives none for every other entity).
bool may_copy_source_record(const EntityType& e);
// Calls `visit` with every entity of the writer's document that
// may_copy_source_record admits, in document order: from the writer's
// indexes where they list them, else from the document.
template <class Visit>
void for_each_copy_candidate(const ObjectWriter& w, Visit visit) {
    if (w.indexes->copy_candidates_listed) {
        for (const EntityType* e : w.indexes->copy_candidates) visit(*e);
        return;
    }
    for (const auto& e : w.doc().entities)
        if (e && may_copy_source_record(*e)) visit(*e);
}

// Every non-null handle that the handle stream of a copied record stores,
// as absolute handles, in stream order. The bytes are read as a record of
// the writer's format; a record that cannot be framed gives none, and so
// does every record of the oldest layout, which has no handle stream.
std::vector<Handle> copied_record_references(const ObjectWriter& w, const CopiedRecord& r);

// The owner that a copied entity record stores: the block record or entity
// its owner handle names, or the space its entity mode stands for. None
// where the record cannot be framed or read that far, and for the oldest
// layout (whose records are not read here).
std::optional<Handle> copied_entity_owner(const ObjectWriter& w, const CopiedRecord& r);

// Both of the above for a copied entity record, which is framed once.
struct CopiedEntityFacts {
    std::vector<Handle> references;
    std::optional<Handle> owner;
};
CopiedEntityFacts copied_entity_facts(const ObjectWriter& w, const CopiedRecord& r);

}  // namespace tessark
