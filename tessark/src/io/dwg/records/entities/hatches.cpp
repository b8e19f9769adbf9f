/*
 * Reads and writes hatches and MPOLYGONs through one shared field list, with a flag choosing the
 * form. Both readers go through the same helper, which fills a new Hatch and boxes it as an
 * entity.
 */
#include "io/dwg/records/entities/hatches.hpp"

#include <utility>

#include "io/dwg/records/entities/hatch_bodies.hpp"
#include "io/dwg/records/entities/owned_records.hpp"

namespace tessark {

namespace {

void read_hatch_form(EntityReadArgs& a, bool mpolygon) {
    Hatch h = new_hatch();
    // Kept in the model because write picks the field list form from it.
    h.is_mpolygon = mpolygon;
    h.common = std::move(a.common);
    hatch_fields(a.c, h, mpolygon);
    box_entity(a.out, EntityType(std::move(h)));
}

}  // namespace

void HatchDescriptor::read(EntityReadArgs& a) { read_hatch_form(a, false); }
void MPolygonDescriptor::read(EntityReadArgs& a) { read_hatch_form(a, true); }

void HatchDescriptor::write(ObjectWriter& w, const EntityRow&, std::uint16_t code, const Hatch& h) {
    write_body(w, code, h.common, [&](auto& c) { hatch_fields(c, h, h.is_mpolygon); });
}

}  // namespace tessark
