#pragma once
#include <cstdint>
#include <variant>
#include <vector>

#include "entities/kinds/arc.hpp"
#include "entities/kinds/circle.hpp"
#include "entities/kinds/ellipse.hpp"
#include "entities/kinds/line.hpp"
#include "entities/kinds/lw_polyline.hpp"
#include "entities/kinds/point.hpp"
#include "entities/kinds/ray.hpp"
#include "entities/kinds/spline.hpp"
#include "entities/kinds/xline.hpp"

namespace tessark {

// A curve that no entity kind here describes, kept as its record so that it
// can be written back unchanged.
struct RawEmbeddedCurve {
    std::vector<std::uint8_t> bytes;
    std::uint16_t dwg_type = 0;
    std::uint64_t bit_size = 0;
    bool operator==(const RawEmbeddedCurve&) const = default;
};

// A curve of a surface's construction held with the surface: an entity of
// one of the curve kinds, each with its own common data, or a raw record.
struct EmbeddedCurve {
    using Value = std::variant<Point, Line, Arc, Circle, Ellipse, Spline, LwPolyline, Ray, XLine, RawEmbeddedCurve>;
    Value curve = RawEmbeddedCurve{};
    bool operator==(const EmbeddedCurve&) const = default;
};

}  // namespace tessark
