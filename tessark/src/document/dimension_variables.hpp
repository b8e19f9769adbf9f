#pragma once
// The dimension variables by name, once: where a dimension style holds each
// one, where the drawing header holds its current value, and the group code
// that a DXF DIMSTYLE entry gives it. The DXF header and DIMSTYLE readers
// take their DIM* variables from this table.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "document/color.hpp"
#include "document/header_variables.hpp"
#include "document/table_entries.hpp"

namespace tessark {

using DimStyleField = std::variant<std::monostate, double DimStyle::*, std::int16_t DimStyle::*, bool DimStyle::*,
                                   std::string DimStyle::*>;
// A header flag is a std::uint8_t (0 or 1); the decimal separator a
// character.
using DimHeaderField = std::variant<std::monostate, double HeaderVariables::*, std::int16_t HeaderVariables::*,
                                    std::uint8_t HeaderVariables::*, std::string HeaderVariables::*,
                                    Color HeaderVariables::*, char32_t HeaderVariables::*>;

struct DimensionVariable {
    std::string_view name;        // "DIMSCALE"; the DXF header names it "$DIMSCALE"
    std::int16_t style_code = 0;  // its group code in a DXF DIMSTYLE entry; 0: none
    DimStyleField style;          // none: a header-only variable (DIMASO), or one a style holds otherwise
    DimHeaderField header;        // none: a variable only styles hold (DIMFXL)
};

// Sorted by name. A style field read from a code that is not a plain value
// (a handle, the second 70, the 290s) is not in the table.
std::span<const DimensionVariable> dimension_variables();
const DimensionVariable* dimension_variable(std::string_view name);
const DimensionVariable* dimension_variable_of_style_code(std::int32_t code);

}  // namespace tessark
