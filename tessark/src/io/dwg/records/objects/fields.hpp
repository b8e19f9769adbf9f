#pragma once
// Fields (the live texts that multi-line texts, attributes and table cells
// refer to) and the drawing's list of them: one description of each record
// for both directions, and their descriptors.
#include <cstddef>

#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/described_objects.hpp"
#include "objects/field.hpp"
#include "objects/field_list.hpp"

namespace tessark {

class RecordHandleCodec;

// The fewest main-stream bits one child-data entry of a field takes: before
// AC1021 its key's length (BS) and its value's data type (BL), from AC1021
// (the key in the string stream) its value's flags, data type and unit
// type (BL each).
inline unsigned field_child_data_min_bits(const RecordContext& ctx) { return ctx.r2007_plus() ? 6 : 4; }

// A FIELD body: evaluator and code, the child and object counts, the
// format text before AC1021, the evaluation words and error message, the
// cached value, its text and length, the child data, then the child field
// and object handles. Values keep the general type (512) from AC1021 only.
void read_body(RecordReadCodec& c, Field& f);
void write_body(RecordWriteCodec& c, const Field& f);
void visit_body(RecordHandleCodec& c, Field& f);

// A FIELDLIST body: the count, a flag, then the field handles.
void read_body(RecordReadCodec& c, FieldList& l);
void write_body(RecordWriteCodec& c, const FieldList& l);
void visit_body(RecordHandleCodec& c, FieldList& l);

namespace object_descriptors {

// A record one of whose counts cannot fit in its bits is kept as read.
struct FieldDescriptor {
    using Model = Field;
    static constexpr ObjectForm forms[] = {{138, "FIELD"}};
    static bool read_fields(ObjectReadArgs& a, Field& f);
};

struct FieldListDescriptor {
    using Model = FieldList;
    static constexpr ObjectForm forms[] = {{139, "FIELDLIST"}};
    static bool read_fields(ObjectReadArgs& a, FieldList& l);
};

}  // namespace object_descriptors

}  // namespace tessark
