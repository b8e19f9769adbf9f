// The ENTITIES and BLOCKS sections: each record is read by the reader its
// name selects, and the entity is added to the document.
#include "entities/entity.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/section_reader/entity_readers.hpp"

namespace tessark {

namespace {

// A handle that another entity holds already is given up, so that the
// document gives the entity one of its own.
void drop_taken_handle(const Document& doc, EntityType& entity) {
    const Handle h = entity_common(entity).handle;
    // Zero stands for no handle, and read_block_definition gives out a new one when it meets it.
    // If a taken handle stayed, insert_or_assign there would turn the index entry of the earlier
    // entity towards the later one.
    if (h != 0 && doc.entity_index.contains(h)) as_entity(entity).set_handle(0);
}

}  // namespace

Status read_entities_section(SectionReadContext& ctx, Document& doc) {
    DxfPairReader& reader = ctx.reader;
    for (;;) {
        auto p = next_section_record(reader);
        if (!p) return fail(p.error());
        if (!*p) return {};
        const std::string name = std::move((*p)->text);
        bool unknown = false;
        auto entity = read_named_entity(reader, name, false, unknown);
        if (!entity) return fail(entity.error());
        // An unknown record is still an entity: it is reported here and then goes on to be added
        // to the document like the others.
        if (unknown)
            push_notification(doc.notifications, NotificationKind::NotSupported,
                              "Entity not supported, read as UnknownEntity: " + name);
        if (!*entity) continue;
        drop_taken_handle(doc, **entity);
        // The kind is tested before the next line moves the entity away. Block and BlockEnd
        // markers are added too, but they do not count as records read.
        const bool drawn = !(*entity)->is<Block>() && !(*entity)->is<BlockEnd>();
        (void)add_entity(doc, std::move(**entity));
        if (drawn && ctx.records_read != std::numeric_limits<std::uint64_t>::max()) ++ctx.records_read;
    }
}

// Works in three stages: the pairs of BLOCK, the entities up to ENDBLK, and the pairs of ENDBLK.
// The document is changed only after all three, so a read error, or a stream that ends before
// ENDBLK (result false), leaves it as it was.
Result<bool> read_block_definition(DxfPairReader& reader, Document& doc) {
    std::string name, xref_path;
    Handle block_handle = 0, end_handle = 0;
    std::int16_t flags = 0;
    PointAccumulator base;
    for (;;) {
        auto p = next_record_pair(reader);
        if (!p) return fail(p.error());
        if (!*p) break;
        const DxfPair& q = **p;
        switch (q.code) {
            case 2: name = q.text; break;
            case 3:
                // The name in code 2 wins in any order of the pairs: code 3 counts only while no
                // name is known, and a later code 2 overwrites it.
                if (name.empty()) name = q.text;
                break;
            case 1: xref_path = q.text; break;
            case 5:
                if (const auto h = parse_untrimmed_hex_handle(q.text)) block_handle = *h;
                break;
            case 70: take_i16(q, flags); break;
            case 10:
            case 20:
            case 30: add_coordinate(base, q); break;
            default: break;
        }
    }

    std::vector<EntityType> entities;
    for (;;) {
        auto p = reader.read_pair();
        if (!p) return fail(p.error());
        if (!*p) return false;
        if ((*p)->code != 0) continue;
        const std::string entity_name = std::move((*p)->text);
        if (entity_name == "ENDBLK") break;
        bool unknown = false;
        auto entity = read_named_entity(reader, entity_name, true, unknown);
        if (!entity) return fail(entity.error());
        if (*entity) entities.push_back(std::move(**entity));
    }
    // The ENDBLK record: only its handle is kept.
    for (;;) {
        auto p = next_record_pair(reader);
        if (!p) return fail(p.error());
        if (!*p) break;
        if ((*p)->code == 5)
            if (const auto h = parse_untrimmed_hex_handle((*p)->text)) end_handle = *h;
    }

    std::vector<Handle> handles;
    handles.reserve(entities.size());
    for (EntityType& e : entities) {
        // Testing and indexing alternate entity by entity, so two entities of this same block that
        // share a handle are caught as well: the first is in the index when the second is tested.
        drop_taken_handle(doc, e);
        Handle h = entity_common(e).handle;
        if (h == 0) {
            h = give_out_handle(doc);
            as_entity(e).set_handle(h);
        } else if (h >= doc.next_handle) {
            // Keeps next_handle above each handle taken from the file: with next_handle at 0x50,
            // an entity with 0x7A moves it to 0x7B, so a handle given out later cannot meet it.
            doc.next_handle = h + 1;
        }
        doc.entities.push_back(std::make_shared<EntityType>(std::move(e)));
        doc.entity_index.insert_or_assign(h, doc.entities.size() - 1);
        handles.push_back(h);
    }

    // A record that exists under this name, such as one read from the tables, is filled in and
    // keeps its handle; a new one is made only when the lookup finds none.
    BlockRecord* record = doc.block_records.get(name);
    if (!record) {
        BlockRecord fresh;
        fresh.name = name;
        fresh.handle = give_out_handle(doc);
        (void)add_block_record(doc.block_records, std::move(fresh));
        record = doc.block_records.get(name);
        if (!record) return false;
    }
    record->entities = std::move(handles);
    record->xref_path = xref_path;
    // Each bit of code 70 is its own switch: a value of 5 (1 + 4) gives an anonymous block that is
    // also an external reference.
    record->anonymous = flags & 1;
    record->has_attributes = flags & 2;
    record->is_xref = flags & 4;
    record->is_xref_overlaid = flags & 8;
    record->base_point = base.point_or(record->base_point);
    // Zero means that the file gave no readable handle, and then the handle the record already has
    // stays.
    if (block_handle != 0) record->block_entity_handle = block_handle;
    if (end_handle != 0) record->end_block_handle = end_handle;
    return true;
}

}  // namespace tessark
