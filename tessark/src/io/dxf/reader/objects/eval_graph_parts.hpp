#pragma once
// What the readers of the evaluation-graph family share across their files:
// the expression part that begins every node, and the reader lookup of the
// dynamic-block objects (parameters, grips, actions and their helpers).
#include <string_view>

#include "entities/kinds/dynamic_block_element.hpp"
#include "io/dxf/reader/loop/object_records.hpp"

namespace tessark {

namespace dxf_eval_graph {

// The "AcDbEvalExpr" part of an object's kept pairs.
EvalExpr read_eval_expr(const CollectedObject& o);

}  // namespace dxf_eval_graph

// The reader of a dynamic-block object name, nullptr for any other name.
DxfObjectReaderFn dynamic_block_reader_of(std::string_view name);

}  // namespace tessark
