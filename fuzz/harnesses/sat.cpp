// The ACIS SAT text reader.
#include <string_view>

#include "entities/acis/parser.hpp"
#include "harness.hpp"

TESSARK_FUZZ_ENTRY(sat) {
    (void)tessark::parse_sat(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
