#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 38: one shape of a shape file, placed like a text character in
// the OCS of its normal.
struct Shape {
    static constexpr EntityKind kKind = EntityKind::Shape;
    static constexpr std::string_view kName = "SHAPE";
    EntityCommon common;
    std::string shape_name;
    std::uint16_t shape_number = 0;
    std::optional<Handle> shape_file_handle;
    Vector3 insertion_point;  // OCS
    double size = 1.0;
    double rotation = 0.0;
    double width_factor = 1.0;
    double oblique_angle = 0.0;
    Vector3 normal{0, 0, 1};
    double thickness = 0.0;

    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);  // shape_transform_core
    // The transform core, then width factor and oblique angle negated.
    void mirror(const Matrix4& m);
    bool operator==(const Shape&) const = default;
};

Shape new_shape();

}  // namespace tessark
