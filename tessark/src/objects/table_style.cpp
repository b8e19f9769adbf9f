#include "objects/table_style.hpp"

namespace tessark {

TableStyle default_table_style(std::string name) {
    TableStyle s;
    s.name = std::move(name);
    s.second_row_style.text_height = s.third_row_style.text_height = 0.25;
    s.second_row_style.alignment = s.third_row_style.alignment = 2;
    return s;
}

}  // namespace tessark
