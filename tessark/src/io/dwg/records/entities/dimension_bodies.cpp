/*
 * Turns a dimension's kind index into a type code, so table order matters.
 */
#include "io/dwg/records/entities/dimension_bodies.hpp"

namespace tessark {

std::uint16_t dimension_type_code(const Dimension& d) {
    static constexpr std::uint16_t kCodes[] = {22, 21, 25, 26, 24, 23, 20, 0, 0};
    return kCodes[d.kind.index()];
}

}  // namespace tessark
