#pragma once
// The descriptors of the text records: TEXT, ATTRIB, ATTDEF and MTEXT. Their
// fields are in text_bodies.hpp; the records hold style handles where the
// kinds hold style names, so each has its own reader and writer.
#include <cstdint>
#include <string_view>

#include "entities/entity.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/records/entities/text_bodies.hpp"

namespace tessark {

struct TextDescriptor {
    using Model = Text;
    static constexpr std::uint16_t type_code = 1;
    static constexpr std::string_view name = "TEXT";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static void read(EntityReadArgs& a);
    static void write(ObjectWriter& w, const EntityRow& row, std::uint16_t code, const Text& t);
};

// An attribute is filed under the insert its record names; a standalone
// one (that no insert owns) is written as an ATTRIB record of its own.
struct AttributeDescriptor {
    using Model = Attribute;
    static constexpr std::uint16_t type_code = 2;
    static constexpr std::string_view name = "ATTRIB";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static void read(EntityReadArgs& a);
    static void write(ObjectWriter& w, const EntityRow& row, std::uint16_t code, const Attribute& at);
};

struct AttributeDefinitionDescriptor {
    using Model = AttributeDefinition;
    static constexpr std::uint16_t type_code = 3;
    static constexpr std::string_view name = "ATTDEF";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static void read(EntityReadArgs& a);
    static void write(ObjectWriter& w, const EntityRow& row, std::uint16_t code, const AttributeDefinition& d);
};

struct MTextDescriptor {
    using Model = MText;
    static constexpr std::uint16_t type_code = 44;
    static constexpr std::string_view name = "MTEXT";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static void read(EntityReadArgs& a);
    static void write(ObjectWriter& w, const EntityRow& row, std::uint16_t code, const MText& m);
};

// The fields of an attribute record as the writer builds them: the style
// handles of the writer's document.
AttributeFields attribute_fields_for(const ObjectWriter& w, const Attribute& a);

}  // namespace tessark
