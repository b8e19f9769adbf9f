#pragma once
// The descriptors of the raster image, the wipeout (an image-like masking
// area) and the subdivision mesh, all held under classes of their own.
// Their fields are in image_bodies.hpp and mesh_bodies.hpp.
#include <cstdint>
#include <string_view>

#include "entities/entity.hpp"
#include "io/dwg/records/entities/image_bodies.hpp"
#include "io/dwg/records/entities/mesh_bodies.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

struct RasterImageDescriptor {
    using Model = RasterImage;
    static constexpr std::uint16_t type_code = 65535;
    static constexpr std::string_view name = "IMAGE";
    static constexpr std::string_view class_name = "IMAGE";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;  // wherever the output has the class
    static constexpr bool kept_when_cut = true;
    static Model make() { return new_raster_image({}, 1, 1); }
    template <class C, class K>
    static void fields(C& c, K& k) { raster_image_fields(c, k); }
};

struct WipeoutDescriptor {
    using Model = Wipeout;
    static constexpr std::uint16_t type_code = 65532;
    static constexpr std::string_view name = "WIPEOUT";
    static constexpr std::string_view class_name = "WIPEOUT";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static constexpr bool kept_when_cut = true;
    static Model make() { return new_wipeout(); }
    template <class C, class K>
    static void fields(C& c, K& k) { wipeout_fields(c, k); }
};

struct MeshDescriptor {
    using Model = Mesh;
    static constexpr std::uint16_t type_code = 65534;
    static constexpr std::string_view name = "MESH";
    static constexpr std::string_view class_name = "MESH";
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static constexpr bool kept_when_cut = true;
    static Model make() { return new_mesh(); }
    template <class C, class K>
    static void fields(C& c, K& k) { mesh_fields(c, k); }
};

}  // namespace tessark
