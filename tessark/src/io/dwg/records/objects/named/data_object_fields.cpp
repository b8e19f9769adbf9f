// The rows of the indexes, layer filter, VBA project, data tables and links, document objects.
#include "io/dwg/records/objects/named/data_object_fields.hpp"
#include "io/dwg/records/objects/named_objects.hpp"

namespace tessark {

std::span<const NamedObjectRow> data_object_rows() { return {}; }

}  // namespace tessark
