#pragma once
// The descriptor of the table entity (class "ACAD_TABLE"). Its fields are in
// table_bodies.hpp.
#include <cstdint>
#include <string_view>

#include "entities/entity.hpp"
#include "io/dwg/records/entities/table_bodies.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

struct TableEntityDescriptor {
    using Model = TableEntity;
    static constexpr std::string_view class_name = "ACAD_TABLE";
    static constexpr std::uint16_t type_code = 65520;
    static constexpr std::string_view name = "ACAD_TABLE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    // A record with a count that cannot fit in its bits is kept as it is.
    static constexpr bool kept_when_cut = true;
    static Model make() { return new_table_cell_grid(0, 0); }
    // The block record found by the block's name when no handle is stored,
    // and what the target's form needs that a table read in the other form
    // does not hold.
    static void before_write(TableEntity& t, const ObjectWriter& w);
    template <class C, class K>
    static void fields(C& c, K& k) { table_entity_fields(c, k); }
};

// A table read in one form made ready for the other: for the older cell
// grid (up to AC1021) the cell types, handles and merged sizes from the
// contents and merged ranges; for the table content (from AC1024) the
// merged ranges from the cells' merged sizes and the borders of the cell
// overrides in their styles' edge masks. What a table already holds
// for the target's form is left as it is.
void prepare_table_for_cell_grid(TableEntity& t);
void prepare_table_for_content(TableEntity& t);

}  // namespace tessark
