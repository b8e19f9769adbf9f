#pragma once
#include <string>
#include <string_view>

#include "document/geometry.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_kind.hpp"

namespace tessark {

// Entity kind 18: the start of a block definition, with its name and WCS base
// point. Every operation works on the base point alone.
struct Block {
    static constexpr EntityKind kKind = EntityKind::Block;
    static constexpr std::string_view kName = "BLOCK";
    EntityCommon common;
    std::string name;
    std::string description;
    std::string xref_path;
    Vector3 base_point;

    BoundingBox bounding_box() const { return BoundingBox::from_point(base_point); }
    void translate(const Vector3& d);
    void transform(const Matrix4& m);
    bool operator==(const Block&) const = default;
};

Block new_block(std::string name);

}  // namespace tessark
