#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/kept_value.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 39: a PDF, DWF or DGN document placed through an underlay
// definition object. The readers start from the member defaults.
struct Underlay {
    static constexpr EntityKind kKind = EntityKind::Underlay;
    EntityCommon common;
    // In the underlay's own 2-D coordinates, before scale and rotation.
    std::vector<Vector2> clip_vertices;
    Handle definition_handle = 0;
    Vector3 insertion_point;
    Vector3 scale{1, 1, 1};
    double rotation = 0.0;  // about the normal, radians
    Vector3 normal{0, 0, 1};
    bool clip_inverted = false;      // bit value 16 of the underlay flags
    std::uint8_t underlay_kind = 0;  // 0 PDF, 1 DWF, 2 DGN
    std::uint8_t flags = 2;          // the low five bits of the underlay flags
    std::uint8_t contrast = 100;
    std::uint8_t fade = 0;
    // As the record stored them: the flags byte with its high bits, and a
    // negative clip point count (no clip boundary).
    KeptValue<std::uint8_t> stored_flags;
    KeptValue<std::int32_t> stored_clip_count;

    std::string_view object_name() const {
        switch (underlay_kind) {
            case 1: return "DWFUNDERLAY";
            case 2: return "DGNUNDERLAY";
            default: return "PDFUNDERLAY";
        }
    }
    // The clip polygon scaled, rotated and placed; the insertion point alone
    // without clip vertices.
    BoundingBox bounding_box() const;
    void translate(const Vector3& d) { insertion_point = insertion_point + d; }
    void transform(const Matrix4& m);
    bool operator==(const Underlay&) const = default;
};

}  // namespace tessark
