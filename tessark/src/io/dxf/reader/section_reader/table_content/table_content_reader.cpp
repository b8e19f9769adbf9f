// Table content objects with their cell styles, columns, rows and cells.
#include "io/dxf/reader/section_reader/object_records.hpp"

namespace tessark {

DxfObjectReaderFn table_content_reader_of(std::string_view) { return nullptr; }

}  // namespace tessark
