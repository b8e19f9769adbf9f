/*
 * Reads a multi-leader record into a fresh model and emits it, or keeps the record if a count was
 * cut.
 */
#include "io/dwg/records/entities/multileaders.hpp"

#include <utility>

#include "io/dwg/records/kept_records.hpp"

namespace tessark {

void MultiLeaderDescriptor::read(EntityReadArgs& a) {
    MultiLeader m = make();
    multileader_fields(a.c, m);
    if (a.c.count_was_bounded()) {
        keep_unknown_entity(a);
        return;
    }
    // Moved only now, so the fallback above still gets `a.common` intact.
    m.common = std::move(a.common);
    box_entity(a.out, EntityType(std::move(m)));
}

}  // namespace tessark
