#pragma once
// The TABLECONTENT object: a table's content stored on its own, read into
// and written from the table record its model holds.
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/described_objects.hpp"
#include "objects/table_content.hpp"

namespace tessark {

class RecordHandleCodec;

void read_body(RecordReadCodec& c, TableContent& o);
void write_body(RecordWriteCodec& c, const TableContent& o);
void visit_body(RecordHandleCodec& c, TableContent& o);

namespace object_descriptors {

// A record one of whose counts cannot fit in the bits it has left is kept
// as it is, so that nothing it holds is lost.
struct TableContentDescriptor {
    using Model = TableContent;
    static constexpr ObjectForm forms[] = {{105, "TABLECONTENT"}};
    static bool read_fields(ObjectReadArgs& a, TableContent& o);
};

}  // namespace object_descriptors

}  // namespace tessark
