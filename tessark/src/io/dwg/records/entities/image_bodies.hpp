#pragma once
// The body that raster images and wipeouts share: the placement by an
// insertion point and two pixel vectors, the pixel size, the display
// settings, the clip boundary and the references to the image definition
// and its reactor. One description for reading and writing; K is the kind
// when reading and the const kind when writing.
#include <array>
#include <cstdint>
#include <optional>

#include "entities/kinds/raster_image.hpp"
#include "entities/kinds/wipeout.hpp"
#include "io/dwg/records/codec/kept_steps.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

namespace image_detail {

// The model's display flags are the low four bits of the stored word.
inline std::uint16_t display_flags_of(std::int16_t code) { return static_cast<std::uint16_t>(code) & 0xFu; }
// A stored boundary type 1 is a rectangle by two corners; any other a polygon.
inline std::uint16_t clip_boundary_type_of(std::int16_t code) { return code == 1 ? 1 : 2; }

// A reference read as 0 is no reference.
template <class C>
void optional_reference(C& c, auto& h, std::uint8_t code) {
    c.h(h, code);
    if constexpr (C::kReading)
        if (h && *h == 0) h.reset();
}

}  // namespace image_detail

// `corners(k)` gives the two corners a rectangular boundary is written
// with (the kinds differ in what stands for missing clip vertices).
template <class C, class K, class Corners>
void image_placement_fields(C& c, K& k, Corners&& corners) {
    using namespace image_detail;
    c.bl(k.class_version);
    c.bd3(k.insertion_point);
    c.bd3(k.u_vector);
    c.bd3(k.v_vector);
    c.rd2(k.image_size);
    mapped_code<std::int16_t>(c, k.display_flags, k.stored_display_flags, display_flags_of,
                              [&](std::int16_t& v) { c.bs(v); });
    c.b(k.clipping_enabled);
    c.rc(k.brightness);
    c.rc(k.contrast);
    c.rc(k.fade);
    if (c.ctx().r2010_plus()) c.b(k.clip_mode);
    const std::int16_t type = mapped_code<std::int16_t>(c, k.clip_boundary_type, k.stored_clip_boundary_type,
                                                        clip_boundary_type_of, [&](std::int16_t& v) { c.bs(v); });
    if (type == 1) {
        // Two corners and no count.
        if constexpr (C::kReading) {
            k.clip_vertices.resize(2);
            c.rd2(k.clip_vertices[0]);
            c.rd2(k.clip_vertices[1]);
            k.stored_clip_count.stored.reset();
        } else {
            const std::array<Vector2, 2> two = corners(k);
            c.rd2(two[0]);
            c.rd2(two[1]);
        }
    } else {
        const std::size_t n = signed_count_bl(c, k.clip_vertices.size(), 128, k.stored_clip_count);
        c.items(k.clip_vertices, n, [&](auto& p) { c.rd2(p); });
    }
    // The definition by a hard pointer, its reactor by a soft one.
    optional_reference(c, k.image_definition_handle, 5);
    optional_reference(c, k.image_definition_reactor_handle, 3);
}

// A raster image without two clip vertices is written with two corners at 0.
template <class C, class K>
void raster_image_fields(C& c, K& k) {
    image_placement_fields(c, k, [](const ImagePlacement& p) {
        if (p.clip_vertices.size() < 2) return std::array<Vector2, 2>{};
        return std::array<Vector2, 2>{p.clip_vertices[0], p.clip_vertices[1]};
    });
}

// A wipeout's missing corners are those of its one-pixel square.
template <class C, class K>
void wipeout_fields(C& c, K& k) {
    image_placement_fields(c, k, [](const ImagePlacement& p) {
        const auto& v = p.clip_vertices;
        return std::array<Vector2, 2>{v.size() > 0 ? v[0] : Vector2{-0.5, -0.5}, v.size() > 1 ? v[1] : Vector2{0.5, 0.5}};
    });
}

}  // namespace tessark
