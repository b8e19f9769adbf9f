// The rows of the render settings, environments and backgrounds.
#include "io/dwg/records/objects/named/render_setting_fields.hpp"
#include "io/dwg/records/objects/named_objects.hpp"

namespace tessark {

std::span<const NamedObjectRow> render_setting_rows() { return {}; }

}  // namespace tessark
