#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"
#include "entities/kinds/attribute.hpp"

namespace tessark {

// Entity kind 17: a reference to a block, placed at an OCS insertion point
// with scale factors, a rotation about the normal and, for a multiple insert,
// a grid of columns and rows. It owns the attributes of the reference.
struct Insert {
    static constexpr EntityKind kKind = EntityKind::Insert;
    // Scale factors never get closer to 0 than this.
    static constexpr double kMinScale = 1e-12;
    EntityCommon common;
    std::string block_name;
    Vector3 insertion_point;  // OCS
    double x_scale = 1.0;
    double y_scale = 1.0;
    double z_scale = 1.0;
    double rotation = 0.0;
    Vector3 normal{0, 0, 1};
    std::uint16_t column_count = 1;
    std::uint16_t row_count = 1;
    double column_spacing = 0.0;
    double row_spacing = 0.0;
    bool is_minsert = false;
    std::vector<Attribute> attributes;
    std::optional<Handle> seqend_handle;
    std::optional<Handle> view_representation_handle;

    std::string_view object_name() const;
    BoundingBox bounding_box() const;
    void translate(const Vector3& d);
    void transform(const Matrix4& m);  // insert_transform_core; mirror is the same
    bool operator==(const Insert&) const = default;
};

Insert new_insert(std::string block_name, const Vector3& insertion_point);

}  // namespace tessark
