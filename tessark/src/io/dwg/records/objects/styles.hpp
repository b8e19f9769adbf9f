#pragma once
// Multiline styles, groups and multileader styles: MLINESTYLE, GROUP and
// MLEADERSTYLE bodies.
#include "document/document.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/codec/record_contract.hpp"
#include "io/dwg/records/objects/described_objects.hpp"
#include "objects/mline_style.hpp"
#include "objects/multileader_style.hpp"

namespace tessark {

class RecordHandleCodec;

void read_body(RecordReadCodec& c, MLineStyle& s);
void write_body(RecordWriteCodec& c, const MLineStyle& s);
void visit_body(RecordHandleCodec& c, MLineStyle& s);
void read_body(RecordReadCodec& c, Group& g);
void write_body(RecordWriteCodec& c, const Group& g);
void visit_body(RecordHandleCodec& c, Group& g);
void read_body(RecordReadCodec& c, MultiLeaderStyle& s);
void write_body(RecordWriteCodec& c, const MultiLeaderStyle& s);
void visit_body(RecordHandleCodec& c, MultiLeaderStyle& s);

// After reading: each element's line-type name from its index (before
// AC1032) or handle (AC1032): index 32767 "ByLayer", an index or handle that
// names no line type "BYLAYER".
void resolve_mline_style_line_types(MLineStyle& s, DwgVersion version, const RecordLookups& lookups);
// Before writing: each element's index and handle from its line-type name in
// the document's table (32767 and 0 for "ByLayer", "ByBlock", an empty or
// unknown name; "ByLayer" and "ByBlock" entries are not counted).
MLineStyle mline_style_for_writing(MLineStyle s, const Document& doc);

namespace object_descriptors {

struct GroupDescriptor {
    using Model = Group;
    static constexpr ObjectForm forms[] = {{72, "GROUP", 72}};
};

// The elements' line types: names in the model, indexes or handles in the record.
struct MLineStyleDescriptor {
    using Model = MLineStyle;
    static constexpr ObjectForm forms[] = {{73, "MLINESTYLE", 73}};
    static void after_read(MLineStyle& s, ObjectReadArgs& a);
    static void before_write(MLineStyle& s, const ObjectWriter& w);
};

struct MultiLeaderStyleDescriptor {
    using Model = MultiLeaderStyle;
    static constexpr ObjectForm forms[] = {{123, "MLEADERSTYLE"}};
};

}  // namespace object_descriptors

}  // namespace tessark
