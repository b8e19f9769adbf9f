#pragma once
#include <string>
#include <string_view>

#include "entities/entity_kind.hpp"
#include "entities/kinds/image_placement.hpp"

namespace tessark {

// Entity kind 29: a raster image that refers to an image definition object.
struct RasterImage : ImagePlacement {
    static constexpr EntityKind kKind = EntityKind::RasterImage;
    static constexpr std::string_view kName = "IMAGE";
    // The image file; empty until the reader or the image definition names it.
    std::string file_name;
    bool operator==(const RasterImage&) const = default;
};

// An image of width x height pixels at the insertion point, clipped to its
// whole pixel area.
RasterImage new_raster_image(const Vector3& insertion_point, double width, double height);

}  // namespace tessark
