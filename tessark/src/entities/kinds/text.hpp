#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 9: a single line of text placed in the OCS of its normal.
struct Text {
    static constexpr EntityKind kKind = EntityKind::Text;
    static constexpr std::string_view kName = "TEXT";
    EntityCommon common;
    std::string value;  // UTF-8
    std::string style_name = "Standard";
    Vector3 insertion_point;                 // OCS
    std::optional<Vector3> alignment_point;  // OCS
    double text_height = 1.0;
    double rotation = 0.0;
    double width_factor = 1.0;
    double oblique_angle = 0.0;
    Vector3 normal{0, 0, 1};
    double thickness = 0.0;
    std::uint16_t generation_flags = 0;
    std::uint8_t horizontal_alignment = 0;
    std::uint8_t vertical_alignment = 0;

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);  // text_transform_core
    // The transform core, then the oblique angle negated: a mirrored text
    // slants the other way.
    void mirror(const Matrix4& m);
    bool operator==(const Text&) const = default;
};

Text new_text();

}  // namespace tessark
