#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/kept_value.hpp"
#include "objects/object_kind.hpp"

namespace tessark {

// Object kind SpatialFilter: the clip boundary of a block reference: a 2-D
// polygon in the plane of `normal` through `origin`, optional front and
// back clipping distances and two transforms whose last row is (0, 0, 0, 1).
struct SpatialFilter {
    static constexpr ObjectKind kKind = ObjectKind::SpatialFilter;
    Handle handle = 0;
    Handle owner_handle = 0;
    std::vector<Vector2> boundary;
    Vector3 normal, origin;
    bool display_boundary = false;
    std::optional<double> front_clip, back_clip;
    Matrix4 inverse_block_transform, clip_bound_transform;
    // The three flag words as read (any value but 0 sets a flag).
    KeptValue<std::int16_t> stored_display_boundary, stored_front_flag, stored_back_flag;
    bool operator==(const SpatialFilter&) const = default;
};

}  // namespace tessark
