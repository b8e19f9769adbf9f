// The rows of the point-cloud and coordination-model definitions.
#include "io/dwg/records/objects/named/point_cloud_definition_fields.hpp"
#include "io/dwg/records/objects/named_objects.hpp"

namespace tessark {

std::span<const NamedObjectRow> point_cloud_definition_rows() { return {}; }

}  // namespace tessark
