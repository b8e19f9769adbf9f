#pragma once
// The bodies of the extended entities (the class-numbered entity kinds held
// under one kind with an inner value), each described once for both
// directions. The framing (type code, common data, close) is the caller's.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compound_file/compound_file.hpp"
#include "entities/kinds/extended_entity.hpp"
#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/entities/block_parameter_fields.hpp"

namespace tessark {

// The most data bytes an OLEFRAME record is read with.
inline constexpr std::size_t kMaxOleFrameBytes = 100000;

template <class C, class K>
void camera_fields(C& c, K& k) {
    c.h(k.view_handle, 5);
}

template <class C, class K>
void section_object_fields(C& c, K& k) {
    c.bl(k.state);
    c.bl(k.flags);
    c.t(k.name);
    c.bd3(k.vertical_direction);
    c.bd(k.top_height);
    c.bd(k.bottom_height);
    c.bs(k.indicator_transparency);
    c.cmc(k.indicator_color);
    c.list_bl(k.vertices, 6, [&](auto& p) { c.bd3(p); });
    c.list_bl(k.back_line_vertices, 6, [&](auto& p) { c.bd3(p); });
    c.h(k.section_settings_handle, 5);
}

// A stored flag held in a 16-bit field of the record.
template <class C, class B>
void flag_as_bs(C& c, B& flag) {
    std::int16_t v = 0;
    if constexpr (!C::kReading) v = flag ? 1 : 0;
    c.bs(v);
    if constexpr (C::kReading) flag = v != 0;
}

// Text reals, the four texts, the arc's reals, the colour, eleven 16-bit
// values (six of them flags) and the arc.
template <class C, class K>
void arc_aligned_text_fields(C& c, K& k) {
    c.bd(k.text_height);
    c.bd(k.width_factor);
    c.bd(k.char_spacing);
    c.t(k.text);
    c.t(k.font_name);
    c.t(k.bigfont_name);
    c.t(k.style_name);
    c.bd(k.offset_from_arc);
    c.bd(k.right_offset);
    c.bd(k.left_offset);
    c.bd3(k.center);
    c.bd(k.radius);
    c.bd(k.start_angle);
    c.bd(k.end_angle);
    c.bd3(k.normal);
    c.bl(k.text_color);
    c.bs(k.direction);
    c.bs(k.alignment);
    flag_as_bs(c, k.reversed_character_order);
    flag_as_bs(c, k.bold);
    flag_as_bs(c, k.italic);
    flag_as_bs(c, k.underline);
    c.bs(k.side);
    flag_as_bs(c, k.font_type);
    flag_as_bs(c, k.dwg_flag);
    c.bs(k.character_set);
    c.bs(k.pitch);
    c.h(k.arc_handle, 5);
}

// `style` is the text style written: the stored handle, else the entry of
// the stored style name (the writer resolves it).
template <class C, class K>
void rtext_fields(C& c, K& k, Handle& style) {
    c.bd3(k.insertion_point);
    c.bd3(k.normal);
    c.bd(k.rotation);
    c.bd(k.height);
    c.bs(k.flags);
    c.t(k.contents);
    c.h(style, 5);
}

// The marker up to the bit that says whether a multi-line text follows; the
// text itself is the caller's.
template <class C, class K>
void position_marker_fields(C& c, K& k, bool& has_text) {
    c.bl(k.marker_type);
    c.bd3(k.position);
    c.bd(k.radius);
    c.t(k.notes);
    c.bd(k.landing_gap);
    c.b(k.flag_1);
    c.rc(k.text_alignment);
    c.b(has_text);
}

template <class C, class K>
void coordination_model_fields(C& c, K& k) {
    c.bs(k.value_16);
    c.h(k.definition_handle, 2);
    for (auto& v : k.placement.m) c.bd(v);
    c.bd(k.value);
}

// One clip boundary of a point cloud: a rectangle of two points, or for
// kind 3 a polygon with its count; kind 1 adds the two Z limits.
template <class C, class B>
void point_cloud_boundary_fields(C& c, B& b) {
    c.b(b.inverted);
    c.bs(b.kind);
    std::size_t n = 2;
    if (b.kind == 3)
        n = c.count_bl(b.points.size(), 128);
    else if constexpr (!C::kReading)
        n = std::min<std::size_t>(2, b.points.size());
    if constexpr (C::kReading) b.points.resize(n);
    for (std::size_t i = 0; i < n; ++i) c.rd2(b.points[i]);
    if constexpr (!C::kReading) {
        // A rectangle always has its two corners.
        const Vector2 origin{};
        for (std::size_t i = n; i < 2 && b.kind != 3; ++i) c.rd2(origin);
    }
    if (b.kind == 1) {
        c.bd(b.z_min);
        c.bd(b.z_max);
    }
}

template <class C, class K>
void point_cloud_fields(C& c, K& k) {
    c.bs(k.class_version);
    c.bd3(k.origin);
    c.t(k.saved_file_name);
    const std::size_t n = c.count_bl(k.source_file_names.size(), 8);
    if (n != 0) {
        c.items(k.source_file_names, n, [&](auto& t) { c.t(t); });
        if constexpr (C::kReading) k.source_file_names.resize(n);
        return;
    }
    if constexpr (C::kReading) k.source_file_names.clear();
    c.bd3(k.extents_min);
    c.bd3(k.extents_max);
    c.bll(k.point_count);
    c.t(k.ucs_name);
    c.bd3(k.ucs_origin);
    c.bd3(k.ucs_x_axis);
    c.bd3(k.ucs_y_axis);
    c.bd3(k.ucs_z_axis);
    if (!c.ctx().r2013_plus()) return;
    c.h(k.definition_handle, 5);
    c.h(k.reactor_handle, 3);
    c.b(k.show_intensity);
    c.bs(k.intensity_scheme);
    for (auto& v : k.intensity_values) c.bd(v);
    c.b(k.clipping);
    c.list_bl(k.clip_boundaries, 4, [&](auto& b) { point_cloud_boundary_fields(c, b); });
}

// The extended point cloud: its frame, then either its clip boundaries or
// its intensity, colour-map and clipping settings (kept as lists of texts,
// reals and numbers in record order).
template <class C, class K>
void point_cloud_ex_fields(C& c, K& k) {
    c.bs(k.class_version);
    c.bd3(k.extents_min);
    c.bd3(k.extents_max);
    c.bd3(k.ucs_origin);
    c.bd3(k.ucs_x_axis);
    c.bd3(k.ucs_y_axis);
    c.bd3(k.ucs_z_axis);
    c.b(k.locked);
    c.h(k.definition_handle, 5);
    c.h(k.reactor_handle, 3);
    c.t(k.name);
    bool first = false, second = false;
    c.b(first);
    c.b(second);
    const std::size_t n = c.count_bl(k.clip_boundaries.size(), 16);
    if (n != 0) {
        if constexpr (C::kReading) k.clip_boundaries.resize(n);
        c.items(k.clip_boundaries, n, [&](auto& b) {
            c.bs(b.kind);
            c.b(b.inverted);
            bool unused = false;
            c.b(unused);
            Vector3 origin, axis, extent;
            if constexpr (!C::kReading) {
                origin = {0, 0, b.z_min};
                extent = {0, 0, b.z_max};
            }
            c.bd3(origin);
            c.bd3(axis);
            c.bd3(extent);
            if constexpr (C::kReading) {
                b.z_min = origin.z;
                b.z_max = extent.z;
            }
            c.list_bl(b.points, 6, [&](auto& p) {
                Vector3 q{p.x, p.y, 0.0};
                c.bd3(q);
                if constexpr (C::kReading) p = {q.x, q.y};
            });
        });
        return;
    }
    if constexpr (C::kReading) k.clip_boundaries.clear();
    // Settings: BL, BL, BS, T, T, T, BD, BD, BL, BL, BS, BS, B, B, B.
    auto text = [&](std::size_t i) {
        std::string v;
        if constexpr (!C::kReading) {
            if (i < k.setting_texts.size()) v = k.setting_texts[i];
        }
        c.t(v);
        if constexpr (C::kReading) k.setting_texts.push_back(v);
    };
    auto real = [&](std::size_t i) {
        double v = 0.0;
        if constexpr (!C::kReading) {
            if (i < k.setting_reals.size()) v = k.setting_reals[i];
        }
        c.bd(v);
        if constexpr (C::kReading) k.setting_reals.push_back(v);
    };
    auto long_value = [&](std::size_t i) {
        std::int32_t v = 0;
        if constexpr (!C::kReading) {
            if (i < k.setting_values_32.size()) v = k.setting_values_32[i];
        }
        c.bl(v);
        if constexpr (C::kReading) k.setting_values_32.push_back(v);
    };
    auto short_value = [&](std::size_t i) {
        std::int16_t v = 0;
        if constexpr (!C::kReading) {
            if (i < k.setting_values_16.size()) v = k.setting_values_16[i];
        }
        c.bs(v);
        if constexpr (C::kReading) k.setting_values_16.push_back(v);
    };
    if constexpr (C::kReading) {
        k.setting_texts.clear();
        k.setting_reals.clear();
        k.setting_values_32.clear();
        k.setting_values_16.clear();
    }
    long_value(0);
    long_value(1);
    short_value(0);
    text(0);
    text(1);
    text(2);
    real(0);
    real(1);
    long_value(2);
    long_value(3);
    short_value(1);
    short_value(2);
    // The three closing flags are kept as the last 16-bit settings.
    for (std::size_t i = 3; i < 6; ++i) {
        bool v = false;
        if constexpr (!C::kReading) v = i < k.setting_values_16.size() && k.setting_values_16[i] != 0;
        c.b(v);
        if constexpr (C::kReading) k.setting_values_16.push_back(v ? 1 : 0);
    }
}

// OLEFRAME: flags, the mode (from R2000) and the data bytes, which hold a
// compound file. Reading takes at most 100,000 bytes and fills with zeros
// what the record lacks.
template <class C, class K>
void ole_frame_fields(C& c, K& k) {
    c.bs(k.flags);
    if (c.ctx().r2000_plus()) c.bs(k.second_value);
    if constexpr (C::kReading) {
        std::int32_t size = 0;
        c.bl(size);
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, size)), kMaxOleFrameBytes);
        std::vector<std::uint8_t> bytes;
        c.bytes(bytes, n);
        bytes.resize(n, 0);
        k.ole_data = read_compound_file(bytes);
    } else {
        const std::vector<std::uint8_t> bytes = write_compound_file(k.ole_data);
        c.bytes(bytes, c.count_bl(bytes.size(), 8));
    }
}

template <class C, class K>
void layout_print_config_fields(C& c, K& k) {
    c.bs(k.value_1);
    c.bs(k.value_2);
}

// The angular constraint parameter entity: the two-point parameter, its
// dependency, two points, two texts, the value, a flag and the value set.
template <class C, class K>
void angular_constraint_parameter_fields(C& c, K& k) {
    two_point_parameter_fields(c, k.two_point);
    c.h(k.dependency_handle, 5);
    c.bd3(k.first_point);
    c.bd3(k.second_point);
    c.t(k.first_text);
    c.t(k.second_text);
    c.bd(k.value);
    c.b(k.flag);
    value_set_fields(c, k.value_set);
}

}  // namespace tessark
