#include "objects/table_style.hpp"

namespace tessark {

TableStyle default_table_style(std::string name) {
    TableStyle s;
    // Real drawings hold their default table style with its name as the
    // description ("Standard") and every border visible.
    s.description = name;
    s.name = std::move(name);
    s.second_row_style.text_height = s.third_row_style.text_height = 0.25;
    s.second_row_style.alignment = s.third_row_style.alignment = 2;
    return s;
}

}  // namespace tessark
