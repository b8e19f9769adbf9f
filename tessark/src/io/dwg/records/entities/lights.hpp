#pragma once
// The descriptors of the light (class "LIGHT") and the section symbol
// (class "SECTIONLINE"). Their fields are in light_bodies.hpp.
#include <cstdint>
#include <string_view>

#include "entities/entity.hpp"
#include "io/dwg/records/entities/light_bodies.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

struct LightDescriptor {
    using Model = Light;
    static constexpr std::string_view class_name = "LIGHT";
    static constexpr std::uint16_t type_code = 65519;
    static constexpr std::string_view name = "LIGHT";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return new_light(); }
    template <class C, class K>
    static void fields(C& c, K& k) { light_fields(c, k); }
};

struct SectionLineDescriptor {
    using Model = SectionLine;
    static constexpr std::string_view class_name = "SECTIONLINE";
    // The class has no code of its own: its records are read by the class's
    // program name.
    static constexpr std::uint16_t type_code = 0;
    static constexpr std::string_view program_class = "AcDbSectionSymbol";
    static constexpr std::string_view name = "SECTIONLINE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return new_section_line(); }
    // A record whose segment count is out of range or cannot fit in its
    // bits is kept as it is, with a notification.
    static void read(EntityReadArgs& a);
    template <class C, class K>
    static void fields(C& c, K& k) { section_line_fields(c, k); }
};

}  // namespace tessark
