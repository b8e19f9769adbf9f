// The rows of the view-representation objects.
#include "io/dwg/records/objects/named/view_representation_fields.hpp"
#include "io/dwg/records/objects/named_objects.hpp"

namespace tessark {

std::span<const NamedObjectRow> view_representation_rows() { return {}; }

}  // namespace tessark
