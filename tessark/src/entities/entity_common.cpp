#include "entities/entity_common.hpp"

namespace tessark {

void EntityCommon::add_visual_style(Handle h) {
    for (auto* slot : {&full_visual_style, &face_visual_style, &edge_visual_style}) {
        if (!slot->has_value()) {
            *slot = h;
            return;
        }
    }
}

}  // namespace tessark
