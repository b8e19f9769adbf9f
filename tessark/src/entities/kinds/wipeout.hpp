#pragma once
#include <string_view>

#include "entities/entity_kind.hpp"
#include "entities/kinds/image_placement.hpp"

namespace tessark {

// Entity kind 37: a masking area with the geometry of a raster image; by
// default a square of one pixel.
struct Wipeout : ImagePlacement {
    static constexpr EntityKind kKind = EntityKind::Wipeout;
    static constexpr std::string_view kName = "WIPEOUT";
    Wipeout() {
        clip_vertices = {{-0.5, -0.5}, {0.5, 0.5}};
        display_flags = 7;
        clipping_enabled = true;
    }
    bool operator==(const Wipeout&) const = default;
};

Wipeout new_wipeout();

}  // namespace tessark
