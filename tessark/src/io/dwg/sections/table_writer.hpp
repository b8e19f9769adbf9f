#pragma once
// The writers of the table controls and table records, called by the
// object writer's main pass in its fixed order.
#include <span>

#include "document/table_entries.hpp"
#include "io/dwg/sections/object_writer.hpp"

namespace tessark {

// The ten table controls (BLOCK, LAYER, STYLE, LTYPE, VIEW, UCS, VPORT,
// APPID, DIMSTYLE, VP_ENT_HDR), then the records of the tables LAYER,
// STYLE, LTYPE, VIEW, UCS, VPORT, APPID, DIMSTYLE and VP_ENT_HDR.
void write_table_controls_and_records(ObjectWriter& w);

// The BLOCK_HEADER record of one block, written before its BLOCK entity,
// listing `owned` (the entities written for it, in their order).
void write_block_header_record(ObjectWriter& w, const BlockRecord& block, std::span<const Handle> owned);

// The handles a block's header lists as owned: its entities that the
// document holds, in the order the source file listed them when that list
// covers them all, else in the block's own order; none for external references.
std::vector<Handle> block_owned_handles(const Document& doc, const BlockRecord& block);
// The base point a block is written with.
Vector3 block_base_point(const Document& doc, const BlockRecord& block);

}  // namespace tessark
