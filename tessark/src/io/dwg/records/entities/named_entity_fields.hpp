#pragma once
// The bodies of the extended entities (the class-numbered entity kinds held
// under one kind with an inner value), each described once for both
// directions. The framing (type code, common data, close) is the caller's.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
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

// A flag held in a 16-bit field of the record, set when not 0. A word
// other than 0 and 1 is kept and written again while it still says what
// the flag says.
template <class C, class B, class K>
void flag_as_bs(C& c, B& flag, K& kept) {
    std::int16_t v = 0;
    if constexpr (!C::kReading) v = kept.stored && (*kept.stored != 0) == flag ? *kept.stored : (flag ? 1 : 0);
    c.bs(v);
    if constexpr (C::kReading) {
        flag = v != 0;
        if (v == 0 || v == 1)
            kept.stored.reset();
        else
            kept.stored = v;
    }
}

// What a record holds after the fields its kind reads: the rest of its
// data, its texts and its references, kept to be written again.
template <class C, class K>
void record_rest_fields(C& c, K& kept) {
    if constexpr (C::kReading) {
        KeptRecordRest rest;
        c.rest_bits(rest.main_bits);
        c.string_bits(rest.string_bits);
        c.references(rest.references);
        kept.stored = std::move(rest);
    } else if (kept.stored) {
        c.rest_bits(kept.stored->main_bits);
        c.string_bits(kept.stored->string_bits);
        c.references(kept.stored->references);
    }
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
    auto& words = k.stored_flag_words;
    flag_as_bs(c, k.reversed_character_order, words[0]);
    flag_as_bs(c, k.bold, words[1]);
    flag_as_bs(c, k.italic, words[2]);
    flag_as_bs(c, k.underline, words[3]);
    c.bs(k.side);
    flag_as_bs(c, k.font_type, words[4]);
    flag_as_bs(c, k.dwg_flag, words[5]);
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
    // Each file name takes at least a text's length.
    const std::size_t n = c.count_bl(k.source_file_names.size(), c.ctx().r2007_plus() ? 1 : 2);
    if (n != 0) {
        // The rest of the record is not read as fields: it is kept.
        if constexpr (C::kReading) k.source_file_names.resize(n);
        c.items(k.source_file_names, n, [&](auto& t) { c.t(t); });
        record_rest_fields(c, k.rest);
        return;
    }
    if constexpr (C::kReading) {
        k.source_file_names.clear();
        k.rest.stored.reset();
    }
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

// One cropping of an extended point cloud: its kind, two flags, its frame
// (nine reals, whose third and ninth are the Z limits) and its points in
// three dimensions. The model holds the limits and the points' X and Y;
// the second flag, the other reals and the heights are kept as read.
template <class C, class B>
void point_cloud_cropping_fields(C& c, B& b) {
    c.bs(b.kind);
    c.b(b.inverted);
    c.kept(b.flag_2, false, [&](bool& v) { c.b(v); });
    std::array<double, 9> frame{};
    if constexpr (!C::kReading) {
        if (b.frame_reals.stored) frame = *b.frame_reals.stored;
        frame[2] = b.z_min;
        frame[8] = b.z_max;
    }
    for (double& v : frame) c.bd(v);
    if constexpr (C::kReading) {
        b.z_min = frame[2];
        b.z_max = frame[8];
        b.frame_reals.stored = frame;
    }
    const std::size_t n = c.count_bl(b.points.size(), 6);
    if constexpr (C::kReading) {
        b.points.resize(n);
        std::vector<double> heights(n, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            Vector3 q;
            c.bd3(q);
            b.points[i] = {q.x, q.y};
            heights[i] = q.z;
        }
        b.point_heights.stored = std::move(heights);
    } else {
        const std::vector<double> none;
        const std::vector<double>& heights = b.point_heights.stored ? *b.point_heights.stored : none;
        for (std::size_t i = 0; i < n; ++i) {
            const Vector2& p = b.points[i];
            c.bd3(Vector3{p.x, p.y, i < heights.size() ? heights[i] : 0.0});
        }
    }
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
    c.kept(k.name_flags, {false, false}, [&](auto& flags) {
        c.b(flags[0]);
        c.b(flags[1]);
    });
    // A cropping takes at least its kind, two flags, nine reals and a count.
    const std::size_t n = c.count_bl(k.clip_boundaries.size(), 2 + 2 + 9 * 2 + 2);
    if (n != 0) {
        if constexpr (C::kReading) k.clip_boundaries.resize(n);
        c.items(k.clip_boundaries, n, [&](auto& b) { point_cloud_cropping_fields(c, b); });
        record_rest_fields(c, k.rest);
        return;
    }
    if constexpr (C::kReading) {
        k.clip_boundaries.clear();
        k.rest.stored.reset();
    }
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

// The compound file an OLEFRAME's data bytes hold: that of their first
// 100,000 bytes.
inline CompoundFile ole_frame_compound_file(std::span<const std::uint8_t> bytes) {
    return read_compound_file(bytes.first(std::min(bytes.size(), kMaxOleFrameBytes)));
}

// OLEFRAME: flags, the mode (from R2000) and the data bytes, which hold a
// compound file. The compound file is read from at most 100,000 bytes; all
// the bytes are kept and written again while the compound file is what
// they hold. A count larger than the rest of the record is not this
// record's: the record stays unknown.
template <class C, class K>
void ole_frame_fields(C& c, K& k) {
    c.bs(k.flags);
    if (c.ctx().r2000_plus()) c.bs(k.second_value);
    if constexpr (C::kReading) {
        std::int32_t size = 0;
        c.bl(size);
        const std::size_t n = static_cast<std::size_t>(std::max(0, size));
        if (n > c.reader().main.remaining_bits() / 8) {
            c.count_cannot_fit();
            return;
        }
        std::vector<std::uint8_t> bytes;
        c.bytes(bytes, n);
        k.ole_data = ole_frame_compound_file(bytes);
        k.source_bytes.stored = std::move(bytes);
    } else {
        const std::vector<std::uint8_t>* kept = k.source_bytes.stored ? &*k.source_bytes.stored : nullptr;
        if (kept && ole_frame_compound_file(*kept) == k.ole_data) {
            c.bytes(*kept, c.count_bl(kept->size(), 8));
        } else {
            const std::vector<std::uint8_t> bytes = write_compound_file(k.ole_data);
            c.bytes(bytes, c.count_bl(bytes.size(), 8));
        }
    }
}

template <class C, class K>
void layout_print_config_fields(C& c, K& k) {
    c.bs(k.value_1);
    c.bs(k.value_2);
}

}  // namespace tessark
