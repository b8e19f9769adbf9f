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
#include "io/dwg/data_store.hpp"
#include "io/dwg/dwg_stream_writers/object_writer.hpp"

namespace tessark {

struct ObjectSectionOutput {
    std::optional<BoundingBox> extents;
    std::vector<std::uint8_t> output;
    std::vector<ObjectOffset> map_entries;
    std::vector<DataStoreRecord> data_store_entries;
    // Records that the target could not take, counted by kind.
    std::map<std::string, std::size_t> not_written;
};

// Writes the table controls and records, per block its BLOCK_HEADER, BLOCK,
// entities and ENDBLK, then the non-graphical objects (those referenced
// first, through the object queue, then the rest in ascending handle order).
ObjectSectionOutput write_objects(ObjectWriter w);

// The drawing extents: the union of the model-space entities' boxes,
// leaving out kinds without geometry and unbounded ones (rays, xlines).
std::optional<BoundingBox> drawing_extents(const Document& doc);

// The name under which a block is stored in DWG records: "*Model_Space"
// and "*Paper_Space" without their digits, "*U" and the like without their
// number; any other name unchanged.
std::string dwg_block_name(std::string_view name);

// The entities of one run written in chunks on the pool, merged in order;
// gives the same bytes as writing them one by one. False (and nothing
// written) when a chunk would have drawn a handle of its own.
bool write_entities_parallel(ObjectWriter& w, std::span<const Handle> run);

}  // namespace tessark
