// The readers of LIGHT records (the light's own values, then, after a 295
// pair, its photometric values, under several codes that meant other things
// before it; layer, colour and line weight as in every entity) and of the
// section symbol (SECTIONLINE), which the DWG records describe beside the
// light.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "entities/kinds/light.hpp"
#include "entities/kinds/section_line.hpp"
#include "io/dxf/reader/entities/view_symbol_records.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

namespace {

bool light_flag(const DxfPair& p) { return p.value.as_bool().value_or(false); }

// The light colour of a 421 value: red, green and blue from its low three
// bytes; a value that is no 32-bit integer is black.
Color light_true_color(const DxfPair& p) {
    const auto v = p.value.as_i32();
    const std::uint32_t rgb = v ? static_cast<std::uint32_t>(*v) & 0xFFFFFFu : 0u;
    return Color::rgb(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                      static_cast<std::uint8_t>(rgb));
}

// The photometric values after the 295 pair.
struct LightExtra {
    LightPhotometricData d;
    PointAccumulator vector_43;
};

bool take_light_extra_code(const DxfPair& p, LightExtra& x) {
    LightPhotometricData& d = x.d;
    const double real = p.value.as_double().value_or(0.0);
    // The z of the vector comes under a colour code, which types integers.
    const std::optional<double> coordinate =
        p.value.as_double() ? p.value.as_double()
        : p.value.as_int()  ? std::optional<double>(static_cast<double>(*p.value.as_int()))
                            : std::nullopt;
    const std::int16_t small = p.value.as_i16().value_or(0);
    switch (p.code) {
        case 300:
            d.web_file = p.text;
            d.has_web_file = !p.text.empty();
            return true;
        case 40: d.physical_intensity = real; return true;
        case 41: d.illuminance_distance = real; return true;
        case 42: d.lamp_color_temperature = real; return true;
        case 43: if (coordinate) x.vector_43.x = *coordinate; return true;
        case 53: if (coordinate) x.vector_43.y = *coordinate; return true;
        case 63: if (coordinate) x.vector_43.z = *coordinate; return true;
        case 46: d.extended_light_length = real; return true;
        case 47: d.extended_light_width = real; return true;
        case 48: d.extended_light_radius = real; return true;
        case 49: d.web_flux = real; return true;
        case 50: d.web_angles[0] = real; return true;
        case 51: d.web_angles[1] = real; return true;
        case 52: d.web_angles[2] = real; return true;
        case 54: d.web_angles[4] = real; return true;
        case 70: d.physical_intensity_method = small; return true;
        case 71: d.lamp_color_type = small; return true;
        case 72: d.lamp_color_preset = small; return true;
        case 73: d.extended_light_shape = small; return true;
        case 74: d.web_file_type = small; return true;
        case 75: d.web_symmetry = small; return true;
        case 76: d.has_target_grip = small; return true;
        case 77: d.glyph_display_type = small; return true;
        case 290: return true;  // no field of the photometric part holds it
        case 1:
        case 90:
        case 280: return true;  // no meaning in this part
        default: return false;
    }
}

}  // namespace

EntityResult read_light_record(DxfPairReader& r) {
    Light e = new_light();
    std::optional<LightExtra> extra;
    bool version_read = false;
    std::int64_t graphics_size = 0;
    std::vector<std::uint8_t> graphics;
    bool graphics_seen = false;
    std::string marker;
    auto pts = points(10, 11);
    constexpr CodeRow<Light> kNoCodes[] = {Rows<Light>::with(-1, [](const DxfPair&, Light&) { return false; })};
    auto st = read_kind_record<Light>(r, e.common, pts, {}, kNoCodes, e, [&](const DxfPair& p) -> Result<bool> {
        if (p.code == 100) {
            marker = std::string(trim_unicode_space(p.text));
            return true;
        }
        if (marker == "AcDbEntity" && (p.code == 92 || p.code == 160 || p.code == 310)) {
            if (p.code == 310) {
                append_hex_bytes(graphics, p.text);
                graphics_seen = true;
            } else {
                const auto v = p.value.as_i32();
                graphics_size = v && *v > 0 ? *v : 0;
            }
            return true;
        }
        // Codes read alike before and after the 295 pair.
        switch (p.code) {
            case 421: e.light_color = light_true_color(p); return true;
            case 91: take_i16(p, e.shadow_map_size); return true;
            case 291: e.plot_glyph = light_flag(p); return true;
            case 292: e.use_attenuation_limits = light_flag(p); return true;
            case 293: e.cast_shadows = light_flag(p); return true;
            case 295:
                if (!extra) extra.emplace();
                return true;
            default: break;
        }
        if (extra) return take_light_extra_code(p, *extra);
        switch (p.code) {
            case 1: e.name = p.text; return true;
            case 40: take_real(p, e.intensity); return true;
            case 41: take_real(p, e.attenuation_start_limit); return true;
            case 42: take_real(p, e.attenuation_end_limit); return true;
            // The file gives the cone angles in degrees; the light holds
            // radians, as the DWG record stores them.
            case 50: take_degrees(p, e.hotspot_angle); return true;
            case 51: take_degrees(p, e.falloff_angle); return true;
            case 63: {
                const auto v = p.value.as_i16();
                e.light_color = color_from_index(v ? *v : 256);
                return true;
            }
            case 90:
                // The first 90 is the version. Files of 2000 give the light
                // colour as a second 90, a colour word with its method byte
                // (0xC3000005: index 5); taking it as the version would lose
                // the colour and corrupt the version.
                if (!version_read) {
                    version_read = take_i32(p, e.version);
                } else if (const auto v = p.value.as_i32()) {
                    e.light_color = color_from_raw_value(static_cast<std::uint32_t>(*v));
                }
                return true;
            case 70: take_i32(p, e.light_type); return true;
            case 72: take_i32(p, e.attenuation_type); return true;
            case 73: take_i32(p, e.shadow_type); return true;
            case 280: {
                const auto v = p.value.as_i16();
                e.shadow_map_softness = v ? static_cast<std::uint8_t>(std::clamp<int>(*v, 0, 255)) : 0;
                return true;
            }
            case 290: e.is_on = light_flag(p); return true;
            default: return false;
        }
    });
    pts.assign(e, {&Light::position, &Light::target});
    if (extra) {
        extra->d.web_rotation = extra->vector_43.point_or({1, 1, 1});
        e.photometric_data = std::move(extra->d);
        e.has_photometric_data = true;
        e.photometric_marker = true;
    }
    if (graphics_size > 0 || graphics_seen) {
        if (static_cast<std::uint64_t>(graphics_size) <= graphics.size())
            graphics.resize(static_cast<std::size_t>(graphics_size));
        e.common.set_graphics(std::move(graphics));
    }
    return done(st, std::move(e));
}

namespace {

using dxf_view_symbols::handle_or_zero;
using dxf_view_symbols::kSectionSymbolMarker;
using dxf_view_symbols::kViewSymbolMarker;
using dxf_view_symbols::read_view_symbol_record;
using dxf_view_symbols::real_or_zero;

}  // namespace

// The section symbol: under "AcDbViewSymbol" its scale (40), two flags
// (the first two 70), its view (330) and style (340); under
// "AcDbSectionSymbol" its flags (70), two values and the segment count (the
// three 90s) and one segment per 10 pair, which the pairs after it fill
// (1 label, 20 and 30 the point, 40, 11, 21 and 31 the direction, 280).
// A record without a count holds as many segments as it gives.
EntityResult read_section_line_record(DxfPairReader& r) {
    SectionLine e = new_section_line();
    std::size_t view_flags = 0, numbers = 0;
    auto st = read_view_symbol_record(r, e.common, [&](const DxfPair& p, std::string_view marker) -> bool {
        if (marker == kViewSymbolMarker) {
            switch (p.code) {
                case 40: e.symbol_scale = p.value.as_double().value_or(1.0); return true;
                case 70:
                    if (view_flags < 2) (view_flags == 0 ? e.view_symbol_value_1 : e.view_symbol_value_2) = i16_or_zero(p);
                    ++view_flags;
                    return true;
                case 330: e.view_handle = handle_or_zero(p); return true;
                case 340: e.style_handle = handle_or_zero(p); return true;
                default: return false;
            }
        }
        if (marker != kSectionSymbolMarker) return false;
        switch (p.code) {
            case 10:
                e.segments.emplace_back().point.x = real_or_zero(p);
                return true;
            case 70: e.section_symbol_value = i16_or_zero(p); return true;
            case 90:
                if (numbers == 0) e.section_value_1 = i32_or_zero(p);
                if (numbers == 1) e.section_value_2 = i32_or_zero(p);
                if (numbers == 2) e.segment_count = i32_or_zero(p);
                ++numbers;
                return true;
            default: break;
        }
        if (e.segments.empty()) return false;
        SectionLineSegment& s = e.segments.back();
        switch (p.code) {
            case 1: s.label = p.text; return true;
            case 20: s.point.y = real_or_zero(p); return true;
            case 30: s.point.z = real_or_zero(p); return true;
            case 40: s.segment_value = real_or_zero(p); return true;
            case 11: s.direction.x = real_or_zero(p); return true;
            case 21: s.direction.y = real_or_zero(p); return true;
            case 31: s.direction.z = real_or_zero(p); return true;
            case 280: s.segment_flag = static_cast<std::uint8_t>(i16_or_zero(p)); return true;
            default: return false;
        }
    });
    if (numbers < 3) e.segment_count = static_cast<std::int32_t>(std::min<std::size_t>(e.segments.size(), std::numeric_limits<std::int32_t>::max()));
    take_ends_from_segments(e);
    return done(st, std::move(e));
}

}  // namespace tessark
