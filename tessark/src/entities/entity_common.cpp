/*
 * Assigns visual style handles by call order, passing over slots already set.
 */
#include "entities/entity_common.hpp"

namespace tessark {

void EntityCommon::add_visual_style(Handle h) {
    EntityRareData& r = rare_.edit();
    for (auto* slot : {&r.full_visual_style, &r.face_visual_style, &r.edge_visual_style}) {
        // A stored zero handle still counts as filled.
        if (!slot->has_value()) {
            *slot = h;
            return;
        }
    }
}

}  // namespace tessark
