#pragma once
// The bodies of the light and the section symbol (SECTIONLINE), each
// described once for both directions. The framing (type code, common data,
// close) is the caller's.
#include <cstdint>

#include "entities/kinds/light.hpp"
#include "entities/kinds/section_line.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

// The photometric values of a light, in their stored order.
template <class C, class P>
void light_photometric_fields(C& c, P& p) {
    c.b(p.has_web_file);
    c.t(p.web_file);
    c.bs(p.physical_intensity_method);
    c.bd(p.physical_intensity);
    c.bd(p.illuminance_distance);
    c.bs(p.lamp_color_type);
    c.bd(p.lamp_color_temperature);
    c.bs(p.lamp_color_preset);
    c.bd3(p.web_rotation);
    c.bs(p.extended_light_shape);
    c.bd(p.extended_light_length);
    c.bd(p.extended_light_width);
    c.bd(p.extended_light_radius);
    c.bs(p.web_file_type);
    c.bs(p.web_symmetry);
    c.bs(p.has_target_grip);
    c.bd(p.web_flux);
    for (auto& angle : p.web_angles) c.bd(angle);
    c.bs(p.glyph_display_type);
}

// The light. The photometric part follows the shadow softness only in a
// record of the photometric layout: reading, in a drawing whose lighting
// units are photometric, which the light's marker then records; writing,
// exactly when the light has the marker.
template <class C, class K>
void light_fields(C& c, K& k) {
    c.bl(k.version);
    c.t(k.name);
    c.bl(k.light_type);
    c.b(k.is_on);
    c.cmc(k.light_color);
    c.b(k.plot_glyph);
    c.bd(k.intensity);
    c.bd3(k.position);
    c.bd3(k.target);
    c.bl(k.attenuation_type);
    c.b(k.use_attenuation_limits);
    c.bd(k.attenuation_start_limit);
    c.bd(k.attenuation_end_limit);
    c.bd(k.hotspot_angle);
    c.bd(k.falloff_angle);
    c.b(k.cast_shadows);
    c.bl(k.shadow_type);
    c.bs(k.shadow_map_size);
    c.rc(k.shadow_map_softness);
    if constexpr (C::kReading) {
        k.photometric_marker = c.ctx().photometric;
        if (!k.photometric_marker) return;
        c.b(k.has_photometric_data);
        if (k.has_photometric_data) light_photometric_fields(c, k.photometric_data.emplace());
    } else {
        if (!k.photometric_marker) return;
        const bool present = k.has_photometric_data;
        c.b(present);
        if (!present) return;
        static const LightPhotometricData kDefaults;
        light_photometric_fields(c, k.photometric_data ? *k.photometric_data : kDefaults);
    }
}

// The most segments a section symbol record holds.
inline constexpr std::int32_t kMaxSectionLineSegments = 1000000;
// The fewest main-stream bits of a segment: seven BD and the RC code.
inline constexpr unsigned kSectionLineSegmentBits = 7 * 2 + 8;

// Whether a stored segment count can be read: 0 to the most segments, and
// no more than the record's bits can hold.
template <class C>
bool section_line_count_fits(C& c, std::int32_t n) {
    if (n < 0 || n > kMaxSectionLineSegments) return false;
    if constexpr (C::kReading)
        return static_cast<std::uint64_t>(n) <= c.reader().main.remaining_bits() / kSectionLineSegmentBits;
    return true;
}

// The section symbol. The segment count is written as stored, with as many
// segments (missing ones default). Reading stops after a count that
// `section_line_count_fits` refuses and returns false; the record is then
// not a section line the fields can describe.
template <class C, class K>
bool section_line_fields(C& c, K& k) {
    c.bs(k.view_symbol_value_1);
    c.h(k.style_handle, 5);
    c.bd(k.symbol_scale);
    c.h(k.view_handle, 4);
    c.bs(k.view_symbol_value_2);
    c.bs(k.section_symbol_value);
    c.bl(k.section_value_1);
    c.bl(k.section_value_2);
    c.bl(k.segment_count);
    if (!section_line_count_fits(c, k.segment_count)) return false;
    const auto n = static_cast<std::size_t>(k.segment_count);
    auto segment = [&](auto& s) {
        c.bd3(s.point);
        c.bd(s.segment_value);
        c.t(s.label);
        c.bd3(s.direction);
        c.rc(s.segment_flag);
    };
    if constexpr (C::kReading) {
        c.items(k.segments, n, segment);
        take_ends_from_segments(k);
    } else {
        static const SectionLineSegment kDefault;
        for (std::size_t i = 0; i < n; ++i) segment(i < k.segments.size() ? k.segments[i] : kDefault);
    }
    return true;
}

}  // namespace tessark
