// The dynamic-block and solid-history objects of the OBJECTS section.
#include "io/dxf/reader/section_reader/object_records.hpp"

namespace tessark {

DxfObjectReaderFn evaluation_graph_reader_of(std::string_view) { return nullptr; }

}  // namespace tessark
