#pragma once
// The seven surface records (SURFACE, PLANESURFACE, EXTRUDEDSURFACE,
// LOFTEDSURFACE, REVOLVEDSURFACE, SWEPTSURFACE, NURBSURFACE), all read into
// the one entity kind `Surface`: one stored form per class, numbered by the
// class, and the surface's construction data choosing the class it is
// written under (so a record is written under the class it was read under).
// The curves they embed are decoded and encoded here
// (embedded_entity_fields.hpp).
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "entities/entity.hpp"
#include "entities/kinds/surface.hpp"
#include "io/dwg/records/entities/embedded_entity_fields.hpp"
#include "io/dwg/records/entities/modeler_data_fields.hpp"
#include "io/dwg/records/entities/surface_fields.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

// The whole body of a surface record: the modeler data (with the surfaces'
// second block), then the surface's own fields.
template <class C, class S>
void surface_fields(C& c, S& s) {
    modeler_data_fields(c, s, ModelerFieldsContext{.in_data_store = s.common.has_ds_data, .surface = true});
    surface_detail_fields(c, s);
}

// The curve an entity of a curve kind gives for embedding (with fresh
// common data); none for other kinds.
std::optional<EmbeddedCurve> embedded_curve_of(const EntityType& e);

// The surface as the writer's target holds its curves. Before AC1021 a
// lofted surface embeds its curves: those it names by handle are embedded
// from the entities they name. From AC1021 it names them: embedded curves
// without handles are not written (no entities are made for them), nor is
// a revolved surface's profile, which that form does not hold; each such
// loss is noted in the writer's notes.
void prepare_surface_curves(ObjectWriter& w, Surface& s);

// The record: curves and modeler data prepared for the target, the common
// data, the fields, the close.
void write_surface(ObjectWriter& w, std::uint16_t code, const Surface& s);

template <std::uint8_t Kind>
struct SurfaceDescriptor {
    using Model = Surface;
    static constexpr std::array<std::string_view, 7> kNames = {
        "SURFACE", "PLANESURFACE", "EXTRUDEDSURFACE", "LOFTEDSURFACE", "REVOLVEDSURFACE", "SWEPTSURFACE",
        "NURBSURFACE"};
    static constexpr std::uint16_t type_code = static_cast<std::uint16_t>(65531 - Kind);
    static constexpr std::string_view name = kNames[Kind];
    static constexpr std::string_view class_name = kNames[Kind];
    static constexpr DwgVersion first_version = DwgVersion::AC1012;
    static constexpr std::uint8_t form = Kind;
    static constexpr bool kept_when_cut = true;
    static std::uint8_t form_of(const Surface& s) { return static_cast<std::uint8_t>(s.surface_data.index()); }
    static Surface make() { return new_surface(Kind); }
    template <class C, class K>
    static void fields(C& c, K& k) { surface_fields(c, k); }
    static void write(ObjectWriter& w, const EntityRow&, std::uint16_t code, const Surface& s) {
        write_surface(w, code, s);
    }
};

using PlainSurfaceDescriptor = SurfaceDescriptor<0>;
using PlaneSurfaceDescriptor = SurfaceDescriptor<1>;
using ExtrudedSurfaceDescriptor = SurfaceDescriptor<2>;
using LoftedSurfaceDescriptor = SurfaceDescriptor<3>;
using RevolvedSurfaceDescriptor = SurfaceDescriptor<4>;
using SweptSurfaceDescriptor = SurfaceDescriptor<5>;
using NurbsSurfaceDescriptor = SurfaceDescriptor<6>;

}  // namespace tessark
