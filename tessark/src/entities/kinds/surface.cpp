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

std::string_view surface_kind_name(std::uint8_t kind) {
    static constexpr std::array<std::string_view, 7> kNames = {
        "SURFACE", "PLANESURFACE", "EXTRUDEDSURFACE", "LOFTEDSURFACE", "REVOLVEDSURFACE", "SWEPTSURFACE", "NURBSURFACE"};
    return kind < kNames.size() ? kNames[kind] : kNames[0];
}

}  // namespace tessark
