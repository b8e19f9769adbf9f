#include "entities/kinds/surface.hpp"

#include <array>

namespace tessark {

namespace {

template <std::size_t... I>
SurfaceData surface_data_of(std::size_t kind, std::index_sequence<I...>) {
    SurfaceData data;
    ((kind == I ? (data.emplace<I>(), true) : false) || ...);
    return data;
}

}  // namespace

Surface new_surface(std::uint8_t kind) {
    Surface s;
    s.surface_kind = kind;
    s.surface_data = surface_data_of(kind, std::make_index_sequence<std::variant_size_v<SurfaceData>>{});
    return s;
}

constexpr std::array<std::string_view, 7> kSurfaceNames = {
    "SURFACE", "PLANESURFACE", "EXTRUDEDSURFACE", "LOFTEDSURFACE", "REVOLVEDSURFACE", "SWEPTSURFACE", "NURBSURFACE"};

std::string_view surface_kind_name(std::uint8_t kind) {
    return kind < kSurfaceNames.size() ? kSurfaceNames[kind] : kSurfaceNames[0];
}

std::uint8_t surface_kind_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kSurfaceNames.size(); ++i)
        if (kSurfaceNames[i] == name) return static_cast<std::uint8_t>(i);
    return 0;
}

}  // namespace tessark
