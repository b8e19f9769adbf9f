#pragma once
// The descriptors of the hatch and the MPOLYGON (a hatch held under its
// class, with a fill colour and offset more). Their fields are in
// hatch_bodies.hpp.
#include <cstdint>
#include <string_view>

#include "entities/entity.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

struct HatchDescriptor {
    using Model = Hatch;
    static constexpr std::uint16_t type_code = 78;
    static constexpr std::string_view name = "HATCH";
    static constexpr DwgVersion first_version = DwgVersion::AC1014;
    static constexpr std::uint8_t form = 0;
    static std::uint8_t form_of(const Hatch& h) { return h.is_mpolygon ? 1 : 0; }
    static void read(EntityReadArgs& a);
    static void write(ObjectWriter& w, const EntityRow& row, std::uint16_t code, const Hatch& h);
};

struct MPolygonDescriptor {
    using Model = Hatch;
    static constexpr std::uint16_t type_code = 65508;
    static constexpr std::string_view name = "MPOLYGON";
    static constexpr std::string_view class_name = "MPOLYGON";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;  // wherever the output has the class
    static constexpr std::uint8_t form = 1;
    static void read(EntityReadArgs& a);
};

}  // namespace tessark
