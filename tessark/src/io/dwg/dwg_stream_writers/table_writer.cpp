#include "io/dwg/dwg_stream_writers/table_writer.hpp"

namespace tessark {

// The table records are not written yet: the section then holds the blocks,
// entities and objects only.
void write_table_controls_and_records(ObjectWriter&) {}

void write_block_header_record(ObjectWriter&, const BlockRecord&) {}

}  // namespace tessark
