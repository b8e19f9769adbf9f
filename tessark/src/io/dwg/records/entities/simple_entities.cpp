#include "io/dwg/records/entities/simple_entities.hpp"

namespace tessark {

void ToleranceDescriptor::before_write(Tolerance& t, const ObjectWriter& w) {
    if (t.dimension_style_handle) return;
    const DimStyle* style = w.doc().dim_styles.get(t.dimension_style_name);
    t.dimension_style_handle = style ? style->handle : 0;
}

void BlockDescriptor::read(EntityReadArgs& a) {
    std::string name;
    block_fields(a.c, name);
    Block b = new_block(std::move(name));
    b.common = std::move(a.common);
    box_entity(a.out, EntityType(std::move(b)));
}

void BlockEndDescriptor::read(EntityReadArgs& a) {
    BlockEnd b = new_block_end();
    b.common = std::move(a.common);
    box_entity(a.out, EntityType(std::move(b)));
}

// A SEQEND leaves only (owner, its own handle); the owner is 0 unless the
// entity mode names it.
void SeqendDescriptor::read(EntityReadArgs& a) {
    const Handle owner = a.common.entity_mode == std::uint8_t{0} ? a.common.owner_handle : 0;
    a.out.seqend_links.emplace_back(owner, a.common.handle);
}

}  // namespace tessark
