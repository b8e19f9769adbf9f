/*
 * Gives out handles, stores entities and finds them again by handle. Entities live in a list in
 * insertion order, and an index maps each handle to a position in it, so removing or reordering
 * list items without updating the index breaks lookups. Adding an entity settles its handle first,
 * then its owner, then its place in a block record, because each step uses the result of the one
 * before.
 */
#include "document/document.hpp"

#include <algorithm>
#include <limits>
#include <cstdio>
#include <cstdlib>

#include "entities/entity.hpp"

namespace tessark {

Document empty_document() { return Document{}; }

Handle give_out_handle(Document& doc) {
    // The counters may differ, for instance after a header is read. With 16 and 0x20 the result is
    // 0x20, and both then hold 0x21.
    const Handle h = std::max<Handle>(doc.next_handle, doc.header.HANDSEED);
    doc.next_handle = h + 1;
    doc.header.HANDSEED = h + 1;
    return h;
}

Handle give_out_unused_handle(Document& doc, platform::HashSet<Handle>& used) {
    // Each pass raises the counters even when the handle was taken, so the loop ends.
    while (std::max<Handle>(doc.next_handle, doc.header.HANDSEED) < kMapHandleLimit) {
        const Handle h = give_out_handle(doc);
        if (used.insert(h).second) return h;
    }
    // Fewer handles are in use than lie below the limit, so one is free.
    Handle h = 1;
    while (!used.insert(h).second) ++h;
    return h;
}

Result<Handle> add_entity(Document& doc, EntityType entity) {
    // Refers into the local entity, so it must not be used after the move at the end.
    EntityCommon& common = entity_common_mut(entity);
    Handle handle = common.handle;
    // No handle is left above the top one: the next free handle would wrap
    // to 0 and be given to the next record.
    constexpr Handle kTop = std::numeric_limits<Handle>::max();
    if (handle == 0 && std::max<Handle>(doc.next_handle, doc.header.HANDSEED) == kTop)
        return fail(CadError::other("Handle space exhausted: no handle is left above 0xFFFFFFFFFFFFFFFF"));
    if (handle != 0) {
        // A handle at or past the map's limit is kept for now (the reader
        // moves it below the limit when the drawing is complete) but does
        // not raise the counters: fresh handles stay below the limit.
        if (handle >= doc.next_handle && !is_damaged_handle(handle)) {
            // An entity that brings handle 0x50 while the next is 0x40 moves both counters to
            // 0x51; a lower handle changes nothing.
            doc.next_handle = handle + 1;
            doc.header.HANDSEED = handle + 1;
        }
    } else {
        handle = give_out_handle(doc);
        as_entity(entity).set_handle(handle);
    }

    if (common.owner_handle == 0) {
        if (common.entity_mode == 1 && doc.header.paper_space_block_handle != 0)
            common.owner_handle = doc.header.paper_space_block_handle;
        else if (doc.header.model_space_block_handle != 0)
            common.owner_handle = doc.header.model_space_block_handle;
    }

    // These three kinds are stored and indexed like the others but are not listed among a block's
    // entities.
    if (!entity.is<Block>() && !entity.is<BlockEnd>() && !entity.is<Attribute>()) {
        BlockRecord* owner = nullptr;
        if (common.owner_handle != 0) {
            Document::OwnerLookup& last = doc.owner_lookup;
            if (last.owner == common.owner_handle) {
                owner = doc.block_records.entries.get(last.key);
                // The remembered key may now name a record with another handle; then the full
                // search below runs.
                if (owner && owner->handle != common.owner_handle) owner = nullptr;
            }
            if (!owner) {
                for (auto& [key, record] : doc.block_records.entries) {
                    if (record.handle == common.owner_handle) {
                        owner = &record;
                        last = {common.owner_handle, key};
                        break;
                    }
                }
            }
        }
        if (owner) {
            owner->entities.push_back(handle);
        } else if (BlockRecord* model = doc.block_records.get("*Model_Space")) {
            model->entities.push_back(handle);
            // With no block found for the owner, the entity joins model space and its owner is
            // rewritten to match.
            common.owner_handle = model->handle;
        }
    }

    doc.entities.push_back(std::make_shared<EntityType>(std::move(entity)));
    // A repeated handle now leads to the newer entity, while the older one stays in the list.
    doc.entity_index.insert_or_assign(handle, doc.entities.size() - 1);
    return handle;
}

namespace {

std::size_t checked_position(const Document& doc, std::size_t pos) {
    if (pos >= doc.entities.size()) {
        std::fputs("entity index points past the entity list\n", stderr);
        std::abort();
    }
    return pos;
}

}  // namespace

const EntityType* get_entity(const Document& doc, Handle handle) {
    const auto it = doc.entity_index.find(handle);
    if (it == doc.entity_index.end()) return nullptr;
    return doc.entities[checked_position(doc, it->second)].get();
}

EntityType* get_entity_mut(Document& doc, Handle handle) {
    const auto it = doc.entity_index.find(handle);
    if (it == doc.entity_index.end()) return nullptr;
    SharedEntity& slot = doc.entities[checked_position(doc, it->second)];
    // Copies the entity only when it is shared. The copy goes into the same slot, so the index
    // stays right, but pointers from earlier get_entity calls still show the old one.
    if (slot.use_count() > 1) slot = std::make_shared<EntityType>(*slot);
    return slot.get();
}

std::uint64_t count_drawn_entities(const Document& doc) {
    std::uint64_t n = 0;
    // Empty slots are skipped; attributes are counted.
    for (const auto& e : doc.entities)
        if (e && !e->is<Block>() && !e->is<BlockEnd>()) ++n;
    return n;
}

}  // namespace tessark
