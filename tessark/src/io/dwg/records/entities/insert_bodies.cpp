/*
 * Chooses the code that tells which scale factors an insert record spells out.
 */
#include "io/dwg/records/entities/insert_bodies.hpp"

namespace tessark {

std::uint8_t insert_scale_code(const Insert& i) {
    // Scales (1, 1, 1) give 3; (1, 2, 1) give 1.
    if (i.x_scale == 1.0) return (i.y_scale == 1.0 && i.z_scale == 1.0) ? 3 : 1;
    if (i.y_scale == i.x_scale && i.z_scale == i.x_scale) return 2;
    return 0;
}

}  // namespace tessark
