// The remaining core objects of the OBJECTS section: styles, fields,
// geographic data, annotation context data, stubs, line-style objects,
// proxies and wrapped objects.
#include "io/dxf/reader/section_reader/object_records.hpp"

namespace tessark {

DxfObjectReaderFn core_object_reader_of(std::string_view) { return nullptr; }

}  // namespace tessark
