// The rows of the section manager, section settings and detail and section view styles.
#include "io/dwg/records/objects/named/section_view_fields.hpp"
#include "io/dwg/records/objects/named_objects.hpp"

namespace tessark {

std::span<const NamedObjectRow> section_view_rows() { return {}; }

}  // namespace tessark
