#pragma once
// The records an owner writes after its own: the attributes of an insert,
// the vertices and faces of an old-style polyline or mesh, each chained to
// its neighbours, and the SEQEND that closes them.
#include <optional>
#include <utility>
#include <vector>

#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/sections/object_writer.hpp"

namespace tessark {

// The owner a sub-record is filed under: the one its common data gives
// (stored, or the block that its entity mode names), so that records whose
// entity mode is not 0 stay with their owner.
inline Handle filing_owner(const EntityCommon& common) { return common.owner_handle; }

// The common data of a record the writer adds for an owner: its layer and
// colour, by-layer line type and weight, nothing else.
EntityCommon child_common(const EntityCommon& parent, Handle handle, Handle owner);

// The stored handle, or a fresh one for 0.
inline Handle settled(ObjectWriter& w, Handle h) { return h != 0 ? h : w.take_handle(); }

// Saves the writer's entity links and restores them when it goes.
struct LinkScope {
    ObjectWriter& w;
    std::optional<Handle> previous, next;
    explicit LinkScope(ObjectWriter& writer) : w(writer), previous(writer.previous_entity), next(writer.next_entity) {}
    LinkScope(const LinkScope&) = delete;
    LinkScope& operator=(const LinkScope&) = delete;
    ~LinkScope() {
        w.previous_entity = previous;
        w.next_entity = next;
    }
    void chain(const std::vector<Handle>& handles, std::size_t i) {
        w.previous_entity = i > 0 ? std::optional<Handle>(handles[i - 1]) : std::nullopt;
        w.next_entity = i + 1 < handles.size() ? std::optional<Handle>(handles[i + 1]) : std::nullopt;
    }
};

// The SEQEND record that closes an owner's records.
void write_seqend(ObjectWriter& w, Handle seqend, Handle owner, const EntityCommon& parent);

// A whole entity record: handle `h`, owner `owner`, the rest of the common
// data from `common`, then what `fields` writes through the codec.
template <class Fields>
void write_record(ObjectWriter& w, std::uint16_t code, Handle h, Handle owner, const EntityCommon& common,
                  Fields&& fields) {
    write_common_entity_data(w, code, h, owner, common);
    RecordWriteCodec c = record_codec(w);
    fields(c);
    finish_object_record(w, h);
}

// A record with the entity's own handle and owner.
template <class Fields>
void write_body(ObjectWriter& w, std::uint16_t code, const EntityCommon& common, Fields&& fields) {
    write_record(w, code, common.handle, common.owner_handle, common, std::forward<Fields>(fields));
}

// A record the writer adds under `parent` (a vertex of a polyline or mesh):
// the parent's layer and colour, nothing else of its own common data.
template <class Fields>
void write_child_record(ObjectWriter& w, std::uint16_t code, const EntityCommon& parent, Handle h, Fields&& fields) {
    write_record(w, code, h, parent.handle, child_common(parent, h, parent.handle), std::forward<Fields>(fields));
}

// The records an owner holds, after the owner's own record: each chained to
// its neighbours, then the SEQEND that closes them. `sub(i, h)` writes owned
// record i with handle h.
template <class Sub>
void write_owned_chain(ObjectWriter& w, const EntityCommon& owner, const std::vector<Handle>& owned, Handle seqend,
                       Sub&& sub) {
    LinkScope scope(w);
    for (std::size_t i = 0; i < owned.size(); ++i) {
        scope.chain(owned, i);
        sub(i, owned[i]);
    }
    write_seqend(w, seqend, owner.handle, owner);
}

}  // namespace tessark
