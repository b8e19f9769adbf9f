#pragma once
// The fields of the render settings, environments and backgrounds: one description per kind, run by the reading and
// the writing codec.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "objects/named_object.hpp"

namespace tessark {

namespace render_fields_detail {

// The stored code of each of the mental-ray renderer's values, in record
// order.
enum class Code : std::uint8_t { B, BS, BL, BD, T };

inline constexpr std::array<Code, kMentalRayValueCount> kMentalRayCodes = [] {
    std::array<Code, kMentalRayValueCount> a{};
    // Value numbers from 1, as the record orders them.
    const auto set = [&a](std::size_t from, std::size_t to, Code code) {
        for (std::size_t i = from; i <= to; ++i) a[i - 1] = code;
    };
    set(1, 3, Code::BL);
    set(4, 4, Code::BS);
    set(5, 10, Code::BD);
    set(11, 11, Code::BS);
    set(12, 13, Code::B);
    set(14, 16, Code::BL);
    set(17, 17, Code::B);
    set(18, 18, Code::BL);
    set(19, 19, Code::B);
    set(20, 20, Code::BD);
    set(21, 24, Code::BL);
    set(25, 25, Code::B);
    set(26, 26, Code::BL);
    set(27, 29, Code::B);
    set(30, 32, Code::BD);
    set(33, 34, Code::BS);
    set(35, 35, Code::BD);
    set(36, 37, Code::BS);
    set(38, 38, Code::B);
    set(39, 39, Code::T);
    set(40, 40, Code::BL);
    set(41, 41, Code::BS);
    set(42, 42, Code::BL);
    set(43, 43, Code::B);
    set(44, 44, Code::BD);
    return a;
}();

// A whole number held as a double: written as the integer it holds
// (saturated to the code's range).
template <class T>
T whole_of(double v) {
    if (!(v == v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

template <class C, class V>
void mental_ray_value(C& c, Code code, V& v) {
    switch (code) {
        case Code::B: {
            bool b = C::kReading ? false : v != 0.0;
            c.b(b);
            if constexpr (C::kReading) v = b ? 1.0 : 0.0;
            return;
        }
        case Code::BS: {
            std::int16_t s = C::kReading ? 0 : whole_of<std::int16_t>(v);
            c.bs(s);
            if constexpr (C::kReading) v = s;
            return;
        }
        case Code::BL: {
            std::int32_t l = C::kReading ? 0 : whole_of<std::int32_t>(v);
            c.bl(l);
            if constexpr (C::kReading) v = l;
            return;
        }
        case Code::BD: c.bd(v); return;
        case Code::T: return;  // the text value has a field of its own
    }
}

// The class version of the render settings, held in one form for every
// version: `offset` is what the record's version adds to the held value.
template <class C, class V>
void shifted_class_version(C& c, V& held, std::int32_t offset) {
    // Wrapping arithmetic: any stored word gives itself back.
    std::int32_t stored = 0;
    if constexpr (!C::kReading)
        stored = static_cast<std::int32_t>(static_cast<std::uint32_t>(held) + static_cast<std::uint32_t>(offset));
    c.bl(stored);
    if constexpr (C::kReading)
        held = static_cast<std::int32_t>(static_cast<std::uint32_t>(stored) - static_cast<std::uint32_t>(offset));
}

}  // namespace render_fields_detail

// The part the three render-settings kinds share. `rapid`: the rapid
// renderer's form, whose class version AC1027 alone stores one lower and
// whose predefined flag comes last in its record; the other two store their
// version one higher from AC1027 on, and their flag here from AC1027 on.
template <class C, class S>
void render_settings_common_fields(C& c, S& s, bool rapid) {
    const DwgVersion v = c.ctx().version;
    const std::int32_t offset = rapid ? (v == DwgVersion::AC1027 ? -1 : 0) : (v >= DwgVersion::AC1027 ? 1 : 0);
    render_fields_detail::shifted_class_version(c, s.class_version, offset);
    c.t(s.name);
    c.b(s.fog_enabled);
    c.b(s.fog_background_enabled);
    c.b(s.backfaces_enabled);
    c.b(s.environment_image_enabled);
    c.t(s.environment_image_file_name);
    c.t(s.description);
    c.bl(s.display_index);
    if (!rapid && v >= DwgVersion::AC1027) c.b(s.is_predefined);
}

template <class C, class K>
void render_settings_fields(C& c, K& k) {
    render_settings_common_fields(c, k.common, false);
}

template <class C, class K>
void mental_ray_render_settings_fields(C& c, K& k) {
    using render_fields_detail::Code;
    render_settings_common_fields(c, k.common, false);
    for (std::size_t i = 0; i < kMentalRayValueCount; ++i) {
        const Code code = render_fields_detail::kMentalRayCodes[i];
        if (code == Code::T)
            c.t(k.text);
        else
            render_fields_detail::mental_ray_value(c, code, k.values[i]);
    }
}

template <class C, class K>
void rapid_rt_render_settings_fields(C& c, K& k) {
    render_settings_common_fields(c, k.common, true);
    for (auto& v : k.values) c.bl(v);
    c.bd(k.filter_width);
    c.bd(k.filter_height);
    c.b(k.common.is_predefined);
}

template <class C, class K>
void gradient_background_fields(C& c, K& k) {
    c.bl(k.class_version);
    c.bl(k.color_top);
    c.bl(k.color_middle);
    c.bl(k.color_bottom);
    c.bd(k.horizon);
    c.bd(k.height);
    c.bd(k.rotation);
}

template <class C, class K>
void ground_plane_background_fields(C& c, K& k) {
    c.bl(k.class_version);
    for (auto& v : k.colors) c.bl(v);
}

template <class C, class K>
void rapid_rt_render_environment_fields(C& c, K& k) {
    c.bl(k.class_version);
    c.b(k.enabled);
    c.t(k.image_name);
    c.bd(k.rotation);
    c.b(k.display_image);
    c.h(k.background, 5);
}

template <class C, class K>
void image_background_fields(C& c, K& k) {
    c.bl(k.class_version);
    c.t(k.file_name);
    c.b(k.fit_to_screen);
    c.b(k.maintain_aspect_ratio);
    c.b(k.use_tiling);
    c.bd2(k.offset);
    c.bd2(k.scale);
}

template <class C, class K>
void skylight_background_fields(C& c, K& k) {
    c.bl(k.class_version);
    c.h(k.sun, 5);
}

template <class C, class K>
void solid_background_fields(C& c, K& k) {
    c.bl(k.class_version);
    c.bl(k.color);
}

template <class C, class K>
void render_entry_fields(C& c, K& k) {
    c.bl(k.class_version);
    c.t(k.image_file_name);
    c.t(k.preset_name);
    c.t(k.view_name);
    c.bl(k.width);
    c.bl(k.height);
    for (auto& v : k.start_time) c.bs(v);
    for (auto& v : k.end_time) c.bs(v);
    c.bd(k.render_time);
    for (auto& v : k.values) c.bl(v);
}

template <class C, class K>
void render_environment_fields(C& c, K& k) {
    c.bl(k.class_version);
    c.b(k.fog_enabled);
    c.b(k.fog_background_enabled);
    for (auto& v : k.fog_color) c.rc(v);
    c.bd(k.fog_density_near);
    c.bd(k.fog_density_far);
    c.bd(k.fog_distance_near);
    c.bd(k.fog_distance_far);
    c.b(k.environment_image_enabled);
    c.t(k.environment_image_file_name);
}

template <class C, class K>
void render_global_fields(C& c, K& k) {
    c.bl(k.class_version);
    c.bl(k.procedure);
    c.bl(k.destination);
    c.b(k.save_enabled);
    c.t(k.save_file_name);
    c.bl(k.image_width);
    c.bl(k.image_height);
    c.b(k.predefined_presets_first);
    c.b(k.high_info_level);
}

}  // namespace tessark
