#include "io/dwg/records/record_type_codes.hpp"

#include <string>

#include "document/unicode_upper.hpp"

namespace tessark {

std::optional<std::uint16_t> record_type_code_for_class(std::string_view dxf_name) {
    const std::string upper = to_upper_full(dxf_name);
    if (const auto c = class_type_code_entry(upper)) return c->code;
    return std::nullopt;
}

std::optional<std::string_view> class_name_of_type_code(std::uint16_t code) {
    for (const ClassTypeCode& c : kClassTypeCodes)
        if (c.code == code) return c.dxf_name;
    return std::nullopt;
}

}  // namespace tessark
