#pragma once
#include <cstdint>
#include <string_view>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 45: the border of a drawing view, a rectangle in the XY plane.
// The corners are held as the file gave them; a transform orders them.
struct DrawingView {
    static constexpr EntityKind kKind = EntityKind::DrawingView;
    static constexpr std::string_view kName = "DRAWINGVIEW";
    EntityCommon common;
    Vector2 extents_min;
    Vector2 extents_max;
    Vector2 reference_point;
    double view_scale = 1.0;
    double view_value = 0.0;
    Handle view_handle = 0;
    Handle style_handle = 0;
    std::int16_t view_flags = 0;

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    bool operator==(const DrawingView&) const = default;
};

inline DrawingView new_drawing_view() { return DrawingView{}; }

}  // namespace tessark
