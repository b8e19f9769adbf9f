#pragma once
// The readers of the remaining core objects, by file: each file's lookup
// gives the reader of a record name it holds, nullptr for any other.
#include <optional>
#include <string_view>

#include "io/dxf/reader/entities/entity_readers.hpp"
#include "io/dxf/reader/loop/object_records.hpp"
#include "io/dxf/reader/objects/table_content_fields.hpp"
#include "objects/cell_style.hpp"

namespace tessark {

// Line-style definitions and components, proxy objects and the records
// kept wrapped with their pairs (names compared upper-cased where the
// kinds allow any case).
DxfObjectReaderFn line_style_or_wrapped_reader_of(std::string_view name);
// Line-style definitions and components alone (names in any case).
DxfObjectReaderFn line_style_object_reader_of(std::string_view name);
// Geographic data and spatial filters.
DxfObjectReaderFn geo_object_reader_of(std::string_view name);
// The annotation-scale context data kinds.
DxfObjectReaderFn context_data_reader_of(std::string_view name);

}  // namespace tessark
