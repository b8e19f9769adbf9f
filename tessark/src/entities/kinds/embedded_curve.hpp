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
// can be written back unchanged: the full stored type code, the bit count
// and the bits (high bit first, the last byte filled with zero bits).
struct RawEmbeddedCurve {
    std::vector<std::uint8_t> bytes;
    std::int32_t dwg_type = 0;
    std::uint64_t bit_size = 0;
    bool operator==(const RawEmbeddedCurve&) const = default;
};

// The bits a record stored a decoded curve in: its type code, its bit count
// and the bits. Kept so that the curve is written back as it was stored
// (a type code with high bits, a count above the bits its fields take, a
// direction stored unnormalised, bits after the fields) while they still
// decode to the curve. It is the record's form, not part of the curve's
// value: it never makes two curves differ.
struct EmbeddedCurveBits {
    std::vector<std::uint8_t> bytes;
    std::uint64_t bit_count = 0;  // 0: none kept
    std::int32_t type_code = 0;
    bool operator==(const EmbeddedCurveBits&) const { return true; }
};

// A curve of a surface's construction held with the surface: an entity of
// one of the curve kinds, each with its own common data, or a raw record.
struct EmbeddedCurve {
    using Value = std::variant<Point, Line, Arc, Circle, Ellipse, Spline, LwPolyline, Ray, XLine, RawEmbeddedCurve>;
    Value curve = RawEmbeddedCurve{};
    EmbeddedCurveBits stored;
    bool operator==(const EmbeddedCurve&) const = default;
};

}  // namespace tessark
