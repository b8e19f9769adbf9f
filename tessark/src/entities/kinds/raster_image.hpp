#pragma once
#include <string_view>

#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 29: a placed raster image.
struct RasterImage {
    static constexpr EntityKind kKind = EntityKind::RasterImage;
    static constexpr std::string_view kName = "IMAGE";
    EntityCommon common;
    bool operator==(const RasterImage&) const = default;
};

}  // namespace tessark
