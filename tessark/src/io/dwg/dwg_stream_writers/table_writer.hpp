#pragma once
// The writers of the table controls and table records, called by the
// object writer's main pass in its fixed order.
#include "document/table_entries.hpp"
#include "io/dwg/dwg_stream_writers/object_writer.hpp"

namespace tessark {

// The ten table controls (BLOCK, LAYER, STYLE, LTYPE, VIEW, UCS, VPORT,
// APPID, DIMSTYLE, VP_ENT_HDR), then the records of the tables LAYER,
// STYLE, LTYPE, VIEW, UCS, VPORT, APPID, DIMSTYLE and VP_ENT_HDR.
void write_table_controls_and_records(ObjectWriter& w);

// The BLOCK_HEADER record of one block, written before its BLOCK entity.
void write_block_header_record(ObjectWriter& w, const BlockRecord& block);

}  // namespace tessark
