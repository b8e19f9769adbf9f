#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// One vertex of a plain polyline: a WCS point and its flag byte.
struct PolylineVertex {
    Vector3 position;
    std::uint8_t flags = 0;
    bool operator==(const PolylineVertex&) const = default;
};

// Entity kind 5: a plain polyline of WCS points. No reader builds one; the
// writer writes it as a 3-D polyline.
struct Polyline {
    static constexpr EntityKind kKind = EntityKind::Polyline;
    static constexpr std::string_view kName = "POLYLINE";
    EntityCommon common;
    std::vector<PolylineVertex> vertices;
    bool closed = false;

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    bool operator==(const Polyline&) const = default;
};

}  // namespace tessark
