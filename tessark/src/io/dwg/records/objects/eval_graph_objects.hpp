#pragma once
// The evaluation-graph objects (object kind EvalGraphObject): the objects of
// a dynamic block (its graph, parameters, grips, actions and their helpers)
// and a solid's history, one family whose members are the inner kinds of
// `EvalGraphKind`, each read and written by one description
// (eval_graph_fields.hpp); and the block visibility parameter, an object
// kind of its own made from the same portions.
//
// Reading: the class route (`read_eval_graph_object`, object_families.hpp)
// and the catalogue code of the block representation data. Writing: the
// kind's row, under the class the record was read under, numbered by the
// output's class of that name; a target without the class does not take
// the object.
#include <optional>
#include <span>
#include <string_view>

#include "io/dwg/records/objects/described_objects.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

class RecordHandleCodec;

using EvalGraphObjectRow = FamilyRow<EvalGraphObjectFamily>;

// The row that writes an object's kind; none for a kind without one.
const EvalGraphObjectRow* eval_graph_object_row_of(const EvalGraphObject& o);

// The class an object is written under: the class it was read under when
// the output has it, else its row's class.
std::string_view eval_graph_object_class_name(const ObjectWriter& w, const EvalGraphObject& o);

bool eval_graph_object_writable(const ObjectWriter& w, const NonGraphicalObject& o);
void write_eval_graph_object(ObjectWriter& w, const NonGraphicalObject& o);
// The references of the object: its common data and its kind's fields.
void visit_eval_graph_object(RecordHandleCodec& c, NonGraphicalObject& o);

// The block visibility parameter, filed under its own object kind.
struct BlockVisibilityParameterDescriptor {
    using Model = BlockVisibilityParameter;
    static constexpr ObjectForm forms[] = {{132, "BLOCKVISIBILITYPARAMETER"}};
    // Declined (the record is kept as read) when the fields do not read it
    // exactly or a count cannot fit in the bits the record has left.
    static bool read_fields(ObjectReadArgs& a, BlockVisibilityParameter& m);
    static void fields(RecordReadCodec& c, BlockVisibilityParameter& m);
    static void fields(RecordWriteCodec& c, const BlockVisibilityParameter& m);
    static void fields(RecordHandleCodec& c, BlockVisibilityParameter& m);
};

}  // namespace tessark
