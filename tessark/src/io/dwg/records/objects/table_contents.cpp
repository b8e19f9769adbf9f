/*
 * Runs the one shared table content field list over the table the object points to, in all three
 * directions, so the pointer must be set before any body is called.
 */
#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/objects/table_contents.hpp"

#include "io/dwg/records/objects/table_content_fields.hpp"

namespace tessark {

void read_body(RecordReadCodec& c, TableContent& o) { table_content_fields(c, *o.table); }
void write_body(RecordWriteCodec& c, const TableContent& o) { table_content_fields(c, *o.table); }
void visit_body(RecordHandleCodec& c, TableContent& o) {
    table_content_fields(c, *o.table);
}

namespace object_descriptors {

bool TableContentDescriptor::read_fields(ObjectReadArgs& a, TableContent& o) {
    read_body(a.c, o);
    // Asked last, since nested counts are met throughout the body.
    return !a.c.count_was_bounded();
}

}  // namespace object_descriptors

}  // namespace tessark
