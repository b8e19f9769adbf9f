#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/kept_value.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// The parameters of one style element at one vertex.
struct MLineElement {
    std::vector<double> parameters;
    std::vector<double> area_fill_parameters;
    bool operator==(const MLineElement&) const = default;
};

struct MLineVertex {
    std::vector<MLineElement> elements;  // one per style element
    Vector3 position;
    Vector3 direction;        // of the segment that starts here
    Vector3 miter_direction;  // of the miter at this vertex
    bool operator==(const MLineVertex&) const = default;
};

// Entity kind 27: a multiline, a chain of vertices along which the parallel
// elements of a multiline style run.
struct MLine {
    static constexpr EntityKind kKind = EntityKind::MLine;
    static constexpr std::string_view kName = "MLINE";
    static constexpr std::uint16_t kClosedFlag = 2;
    EntityCommon common;
    std::optional<Handle> style_handle;
    std::string style_name = "Standard";
    std::vector<MLineVertex> vertices;
    Vector3 normal{0, 0, 1};
    double scale_factor = 1.0;
    Vector3 start_point;
    std::uint64_t element_count = 2;
    std::uint16_t justification = 1;  // 0, 1 or 2
    std::uint16_t flags = 1;          // low four bits; value 2 marks a closed multiline
    // The justification and open/closed value a record stored where they
    // map to other values (justification other than 0 to 2, open/closed
    // bits above the low four).
    KeptValue<std::int16_t> stored_justification;
    KeptValue<std::int16_t> stored_flags;

    // The vertex positions only.
    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    bool operator==(const MLine&) const = default;
};

MLine new_mline();

}  // namespace tessark
