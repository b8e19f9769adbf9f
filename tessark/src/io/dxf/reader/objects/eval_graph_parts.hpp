#pragma once
// What the readers of the evaluation-graph family share across their files:
// the expression part that begins every node, the record names the
// evaluation-graph rows give each kind, and the reader lookup of the
// dynamic-block objects (parameters, grips, actions and their helpers).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "entities/kinds/dynamic_block_element.hpp"
#include "io/dxf/reader/loop/object_records.hpp"

namespace tessark {

namespace dxf_eval_graph {

// The "AcDbEvalExpr" part of an object's kept pairs.
EvalExpr read_eval_expr(const CollectedObject& o);

}  // namespace dxf_eval_graph

// The record name that the evaluation-graph rows give the kind of `tag`:
// its row's class name (`at` 0) or the row's `at`-th further name. The
// history nodes (one kind, several rows) take the row of `node_kind`. Empty
// where the rows have no such name.
std::string_view eval_graph_record_name(std::uint8_t tag, std::size_t at, std::uint8_t node_kind = 0);

// The reader of a dynamic-block object name, nullptr for any other name.
DxfObjectReaderFn dynamic_block_reader_of(std::string_view name);

}  // namespace tessark
