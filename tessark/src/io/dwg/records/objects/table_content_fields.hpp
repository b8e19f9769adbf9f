#pragma once
// The table content: name and description, columns, rows with their cells,
// field references, the table's cell style, merged ranges and the table
// style. The TABLECONTENT object stores it alone; a table entity from AC1024
// stores it inside its own record. Both describe it by these fields.
#include "entities/kinds/table_entity.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/cad_value_fields.hpp"

namespace tessark {

template <class C, class T>
void table_content_fields(C& c, T& t) {
    (void)c;
    (void)t;
}

}  // namespace tessark
