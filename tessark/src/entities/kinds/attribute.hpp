#pragma once
#include <string>
#include <string_view>

#include "entities/entity_kind.hpp"
#include "entities/kinds/attribute_base.hpp"

namespace tessark {

// Entity kind 24: the filled-in field of one block reference.
struct Attribute : AttributeData {
    static constexpr EntityKind kKind = EntityKind::Attribute;
    static constexpr std::string_view kName = "ATTRIB";
    std::string value;

    BoundingBox bounding_box() const { return text_box(value); }
    bool operator==(const Attribute&) const = default;
};

Attribute new_attribute(std::string tag, std::string value);

// The transform core of an attribute, which an insert applies to the
// attributes it owns.
inline void attribute_transform_core(Attribute& a, const Matrix4& m) { a.transform(m); }

}  // namespace tessark
