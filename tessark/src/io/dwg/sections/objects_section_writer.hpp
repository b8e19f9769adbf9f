#pragma once
// The object writer's main pass: every record of the objects section in its
// fixed order, with the drawing extents and the object-map entries.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/geometry.hpp"
#include "io/dwg/sections/data_store.hpp"
#include "io/dwg/sections/object_writer.hpp"

namespace tessark {

struct ObjectSectionOutput {
    std::optional<BoundingBox> extents;
    std::vector<std::uint8_t> output;
    std::vector<ObjectOffset> map_entries;
    std::vector<DataStoreRecord> data_store_entries;
    // Records that the target could not take, counted by kind.
    std::map<std::string, std::size_t> not_written;
    // References to records not in the output, written null or left out.
    std::uint64_t references_dropped = 0;
    // Entities other than block-begin and block-end records that the blocks
    // of the section hold (their attributes and vertices not counted apart).
    std::uint64_t entities_written = 0;
    // Conditions of the document met while writing (a block whose BLOCK
    // entity is missing, say).
    std::vector<std::string> notes;
};

// Writes the table controls and records, per block its BLOCK_HEADER, BLOCK,
// entities and ENDBLK, then the non-graphical objects (those referenced
// first, through the object queue, then the rest in ascending handle order).
ObjectSectionOutput write_objects(ObjectWriter w);
// The same with the drawing extents worked out before (`drawing_extents`,
// shared by the writes of several targets of one document).
ObjectSectionOutput write_objects(ObjectWriter w, const std::optional<BoundingBox>& known_extents);

// The records of the document that its version cannot take, counted by
// kind: the same test that leaves them (and every reference to them) out of
// the written file.
std::map<std::string, std::size_t> count_records_not_written(const Document& doc);
// The same for the given target version, from the writer base worked out
// once for the document (none: worked out here).
std::map<std::string, std::size_t> count_records_not_written(const Document& doc, DwgVersion target,
                                                             const ObjectWriterBase* base = nullptr);

// Adds one NotSupported notification per kind that `count_records_not_written`
// lists, and gives the lines for the log ("{n} {kind} record(s) not written
// for {version}").
std::vector<std::string> report_records_not_written(NotificationList& notifications,
                                                    const std::map<std::string, std::size_t>& counts,
                                                    DwgVersion target);

// Notes on blocks whose BLOCK entity is missing from the document, or whose
// BLOCK handle names an entity of another kind (the writer then writes the
// BLOCK record from the block's own data, under the block's BLOCK handle,
// and says so on standard error too).
std::vector<std::string> block_entity_notes(const Document& doc);
// Adds each of `block_entity_notes` as an Info notification and gives the
// lines for the log.
std::vector<std::string> report_block_entity_notes(NotificationList& notifications, const Document& doc);

// The drawing extents: the union of what the model-space entities add
// (`extents_of_entities`: block references with their blocks' contents,
// empty boxes of kinds without geometry left out, rays and construction
// lines only by their base points); none when nothing adds anything, so
// that the header keeps the extents it had.
std::optional<BoundingBox> drawing_extents(const Document& doc);
// The same from every block's entities looked up before
// (`resolve_block_entities`); the model space's list is taken from there.
std::optional<BoundingBox> drawing_extents(const Document& doc,
                                           const std::vector<std::vector<const EntityType*>>& block_entities);

// Every block's entities looked up in the document: one list per block of
// the table, in table order, holding the entity of each handle of the
// block's list (null where the document has none).
std::vector<std::vector<const EntityType*>> resolve_block_entities(const Document& doc);

// The name under which a block is stored in DWG records: "*Model_Space"
// and "*Paper_Space" without their digits, "*U" and the like without their
// number; any other name unchanged.
std::string dwg_block_name(std::string_view name);

// The entities of one run written in chunks on the pool, merged in order;
// gives the same bytes as writing them one by one. False when a part of the
// run could not be written that way (a record written before it, say) and
// was written one by one instead, or when the run holds an entity that is
// missing or of a kind written one by one (nothing is then written).
bool write_entities_parallel(ObjectWriter& w, std::span<const Handle> run);

}  // namespace tessark
