// The objects named by their class: sun, render settings, backgrounds,
// point clouds, view representations, data tables, section styles and the
// like, read into the named-object kinds.
#include "io/dxf/reader/section_reader/object_records.hpp"

namespace tessark {

DxfObjectReaderFn misc_object_reader_of(std::string_view) { return nullptr; }

}  // namespace tessark
