#pragma once
#include <string>
#include <string_view>

#include "entities/entity_kind.hpp"
#include "entities/kinds/attribute_base.hpp"

namespace tessark {

// Entity kind 23: the template of a named text field in a block definition.
struct AttributeDefinition : AttributeData {
    static constexpr EntityKind kKind = EntityKind::AttributeDefinition;
    static constexpr std::string_view kName = "ATTDEF";
    std::string prompt;
    std::string default_value;

    BoundingBox bounding_box() const { return text_box(default_value); }
    bool operator==(const AttributeDefinition&) const = default;
};

AttributeDefinition new_attribute_definition(std::string tag, std::string prompt, std::string default_value);

inline void attribute_definition_transform_core(AttributeDefinition& a, const Matrix4& m) { a.transform(m); }

}  // namespace tessark
