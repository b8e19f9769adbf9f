#pragma once
// The descriptors of the spline and the helix (a spline with an axis, held
// under its class). Their fields are in spline_bodies.hpp.
#include <cstdint>
#include <string_view>

#include "entities/entity.hpp"
#include "io/dwg/records/entities/spline_bodies.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

struct SplineDescriptor {
    using Model = Spline;
    static constexpr std::uint16_t type_code = 36;
    static constexpr std::string_view name = "SPLINE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static Model make() { return new_spline(); }
    template <class C, class K>
    static void fields(C& c, K& k) { spline_fields(c, k); }
};

struct HelixDescriptor {
    using Model = Helix;
    static constexpr std::uint16_t type_code = 65521;
    static constexpr std::string_view name = "HELIX";
    static constexpr std::string_view class_name = "HELIX";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;  // wherever the output has the class
    static Model make() { return new_helix(); }
    template <class C, class K>
    static void fields(C& c, K& k) { helix_fields(c, k); }
};

}  // namespace tessark
