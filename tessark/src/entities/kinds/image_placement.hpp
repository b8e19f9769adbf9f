#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/kept_value.hpp"
#include "entities/entity_common.hpp"

namespace tessark {

// What raster images and wipeouts share: a picture-like rectangle placed by
// an insertion point and two pixel vectors, with a clip boundary in pixel
// coordinates and display settings. One record decoder fills both kinds.
struct ImagePlacement {
    EntityCommon common;
    std::optional<Handle> image_definition_handle;          // stored only when not 0
    std::optional<Handle> image_definition_reactor_handle;  // stored only when not 0
    std::vector<Vector2> clip_vertices;
    std::uint16_t clip_boundary_type = 1;  // 1 rectangle by two corners, 2 polygon
    bool clip_mode = false;
    Vector3 insertion_point;  // WCS corner from which the pixel vectors run
    Vector3 u_vector{1, 0, 0};  // one pixel along the width
    Vector3 v_vector{0, 1, 0};  // one pixel along the height
    Vector2 image_size{1, 1};   // width and height in pixels
    std::uint32_t class_version = 0;
    std::uint16_t display_flags = 5;  // low four bits only
    bool clipping_enabled = false;
    std::uint8_t brightness = 50;
    std::uint8_t contrast = 50;
    std::uint8_t fade = 0;
    // As the record stored them where the model holds them mapped: the
    // display word (its low four bits are `display_flags`), the boundary
    // type (any but 1 is a polygon) and a negative vertex count (no vertices).
    KeptValue<std::int16_t> stored_display_flags;
    KeptValue<std::int16_t> stored_clip_boundary_type;
    KeptValue<std::int32_t> stored_clip_count;

    // The image parallelogram; the clip boundary does not enter it.
    BoundingBox bounding_box() const;
    void translate(const Vector3& d) { insertion_point = insertion_point + d; }
    // The insertion point as a point, the pixel vectors as directions (their
    // lengths carry the matrix's scale); the pixel size stays.
    void transform(const Matrix4& m);
    bool operator==(const ImagePlacement&) const = default;
};

}  // namespace tessark
