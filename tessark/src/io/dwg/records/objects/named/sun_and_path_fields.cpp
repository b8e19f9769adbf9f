// The rows of the sun, sun study, light list, motion paths and geographic map image.
#include "io/dwg/records/objects/named/sun_and_path_fields.hpp"
#include "io/dwg/records/objects/named_objects.hpp"

namespace tessark {

std::span<const NamedObjectRow> sun_and_path_rows() { return {}; }

}  // namespace tessark
