#pragma once
// The records one write gives its target, decided before the first record
// is written, so that every reference is written with the same answer: a
// reference to a record the target does not receive is written null or left
// out of its list.
#include <span>
#include <vector>

#include "document/document.hpp"
#include "io/dwg/sections/object_writer.hpp"

namespace tessark {

// A block's entities that the target receives, in the order they are
// written: those of `block_owned_handles` that the target can take, without
// BLOCK and ENDBLK entities (the block's own brackets are written apart);
// none for an external reference's block.
std::vector<Handle> written_block_entities(const ObjectWriter& w, const BlockRecord& block);
// The same with the block's entities already looked up: `resolved` holds
// the entity of each handle of the block's list (null where the document
// has none).
std::vector<Handle> written_block_entities(const ObjectWriter& w, const BlockRecord& block,
                                           std::span<const EntityType* const> resolved);

// True when the target receives the block's list whole, in its order, with
// every entity of it present in `resolved` (the entity of each handle of
// the list): what `written_block_entities` would give is then the list
// itself, which is found out here without building that copy.
bool block_written_as_listed(const ObjectWriter& w, const BlockRecord& block,
                             std::span<const EntityType* const> resolved);

// The handles of every record the write gives the target: the table
// controls and entries, the block records with their brackets, the entities
// of `block_entities` (one list per block, in table order) with the
// records they write for their vertices, attributes and SEQEND, and the
// objects that the target can take. Handles from the writer's next free
// handle on are records that the write adds itself.
WrittenRecords decide_written_records(const ObjectWriter& w, const std::vector<std::vector<Handle>>& block_entities);
// The same with the entities of those lists already looked up (`entities`
// holds, list by list, the entity of each handle, all present).
WrittenRecords decide_written_records(const ObjectWriter& w, std::span<const std::span<const Handle>> block_entities,
                                      std::span<const std::span<const EntityType* const>> entities);

// Refuses, against the records `w.written` gives the target, the copies of
// source records whose handle streams name a record the target does not
// receive, and of entity records that store another owner than the
// entity's (`w.refused_copies`). A refused record that its kind cannot
// write from its fields leaves the target too, and so, in turn, do the
// copies that name it. True when any copy was refused: the write then
// decides its records again.
bool refuse_copies_with_lost_references(ObjectWriter& w);

}  // namespace tessark
