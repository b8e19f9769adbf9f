// The ACIS SAB binary reader.
#include <span>

#include "entities/acis/sab.hpp"
#include "harness.hpp"

TESSARK_FUZZ_ENTRY(sab) {
    (void)tessark::parse_sab(std::span<const std::uint8_t>(data, size));
    return 0;
}
