#pragma once
// The fields of a multi-leader record and of its annotation context, one
// description for reading and writing.
//
// The context is stored in two places: inside every MULTILEADER record
// (entity form) and as the body of the stand-alone multi-leader context
// object (object form), where a root count of 0 may be followed by five
// flag bits and a compact count of up to two roots. `multileader_context_fields`
// serves both.
//
// Every count is bounded by the bits the record has left before anything is
// allocated or read for it; a count that had to be cut shows in the read
// codec's `count_was_bounded`, and the caller then keeps the record as it is.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "entities/kinds/multi_leader.hpp"
#include "entities/multileader_values.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

enum class MultiLeaderContextForm : std::uint8_t { Entity, Object };

namespace multileader_detail {

// The fewest main-stream bits each item of a list takes, which bound the
// lists' counts.
inline constexpr unsigned kRootBits = 22;      // 2 B, 2 3BD, 3 BL, BD
inline constexpr unsigned kLineBits = 6;       // 3 BL
inline constexpr unsigned kPointBits = 6;      // 3BD
inline constexpr unsigned kBreakBits = 12;     // 2 3BD
inline constexpr unsigned kGroupBits = 4;      // 2 BL
inline constexpr unsigned kColumnBits = 2;     // BD
inline constexpr unsigned kLabelBits = 4;      // BS, BD (text and handle elsewhere or more)

// A BS code held as its mapped value `v`; the code read is kept in `kept`
// where the value does not give it back, and written again while it still
// maps to the value.
template <class C, class V, class Kept, class Map>
void mapped_code(C& c, V& v, Kept& kept, Map map) {
    using T = std::remove_cvref_t<V>;
    std::int16_t code = 0;
    if constexpr (!C::kReading) {
        code = static_cast<std::int16_t>(v);
        if (kept.stored && map(*kept.stored) == code) code = *kept.stored;
    }
    c.bs(code);
    if constexpr (C::kReading) {
        const std::int16_t mapped = map(code);
        v = static_cast<T>(mapped);
        if (code != mapped)
            kept.stored = code;
        else
            kept.stored.reset();
    }
}

// A reference the model holds only when it names a record (not 0).
template <class C, class V>
void optional_h(C& c, V& v, std::uint8_t code, ReferenceTarget target = ReferenceTarget::Object) {
    c.h(v, code, target);
    if constexpr (C::kReading)
        if (v && *v == 0) v.reset();
}

template <class C, class B>
void break_pair_fields(C& c, B& b) {
    c.bd3(b.start);
    c.bd3(b.end);
}

// The break groups of a line: when the line holds none but its copy of a
// group (a line made elsewhere), that copy is written as the one group.
template <class C, class L>
void break_group_fields(C& c, L& line) {
    if constexpr (C::kReading) {
        c.list_bl(line.break_infos, kGroupBits, [&](auto& g) {
            c.bl(g.segment_index);
            c.list_bl(g.pairs, kBreakBits, [&](auto& b) { break_pair_fields(c, b); });
        });
        line.break_info_count = static_cast<std::int32_t>(line.break_infos.size());
        if (!line.break_infos.empty()) {
            line.segment_index = line.break_infos.front().segment_index;
            line.breaks = line.break_infos.front().pairs;
        } else {
            line.segment_index = 0;
            line.breaks.clear();
        }
    } else if (!line.break_infos.empty()) {
        c.list_bl(line.break_infos, 0, [&](const auto& g) {
            c.bl(g.segment_index);
            c.list_bl(g.pairs, 0, [&](const auto& b) { break_pair_fields(c, b); });
        });
    } else if (line.break_info_count < 1 && line.breaks.empty()) {
        c.count_bl(0, 0);
    } else {
        c.count_bl(1, 0);
        c.bl(line.segment_index);
        c.list_bl(line.breaks, 0, [&](const auto& b) { break_pair_fields(c, b); });
    }
}

template <class C, class L>
void leader_line_fields(C& c, L& line) {
    if constexpr (C::kReading) {
        // What a line holds where the record stores no style of its own.
        line.leader_type = 1;
        line.color = Color::by_block();
        line.line_weight = LineWeight::by_block();
    }
    c.list_bl(line.points, kPointBits, [&](auto& p) { c.bd3(p); });
    break_group_fields(c, line);
    c.bl(line.line_index);
    if (c.ctx().r2010_plus()) {
        mapped_code(c, line.leader_type, line.stored_leader_type, narrow_multileader_line_type);
        c.cmc(line.color);
        optional_h(c, line.line_type_handle, 5, kNamesKeptRecord);
        lineweight_bl(c, line.line_weight);
        c.bd(line.arrow_size);
        optional_h(c, line.arrowhead_handle, 5, kNamesKeptRecord);
        c.bl(line.flags);
    }
}

template <class C, class R>
void leader_root_fields(C& c, R& root) {
    c.b(root.has_last_point);
    c.b(root.has_dogleg_vector);
    c.bd3(root.last_point);
    c.bd3(root.dogleg_vector);
    c.list_bl(root.breaks, kBreakBits, [&](auto& b) { break_pair_fields(c, b); });
    c.bl(root.branch_index);
    c.bd(root.dogleg_length);
    c.list_bl(root.lines, kLineBits, [&](auto& line) { leader_line_fields(c, line); });
    if (c.ctx().r2010_plus())
        mapped_code(c, root.attachment_direction, root.stored_attachment_direction, narrow_multileader_flag);
    else if constexpr (C::kReading)
        root.attachment_direction = false;
}

// The root count: a BL, or in the object form a BL 0 followed by the five
// flag bits and the compact count (a bit for two roots, then a bit for one;
// after a set first bit the second says nothing and is kept as read).
template <class C, class K>
std::size_t root_count_fields(C& c, K& k, MultiLeaderContextForm form) {
    const bool object = form == MultiLeaderContextForm::Object;
    if constexpr (C::kReading) {
        std::int32_t stored = 0;
        c.bl(stored);
        k.compact_root_count = false;
        k.object_flags = 0;
        if (!object || stored > 0) return c.bounded(stored, kRootBits);
        for (unsigned i = 0; i < 5; ++i) {
            bool bit = false;
            c.b(bit);
            if (bit) k.object_flags = static_cast<std::uint8_t>(k.object_flags | (1u << i));
        }
        bool two = false, one = false;
        c.b(two);
        if (two) c.kept(k.stored_codes.count_tail_bit, false, [&](auto& v) { c.b(v); });
        else c.b(one);
        k.compact_root_count = true;
        return c.bounded(two ? 2 : one ? 1 : 0, kRootBits);
    } else {
        const std::size_t n = k.roots.size();
        if (!object || !k.compact_root_count || n > 2) return c.count_bl(n, 0);
        c.count_bl(0, 0);
        for (unsigned i = 0; i < 5; ++i) c.b(((k.object_flags >> i) & 1u) != 0);
        c.b(n == 2);
        if (n == 2)
            c.kept(k.stored_codes.count_tail_bit, false, [&](const bool& v) { c.b(v); });
        else
            c.b(n == 1);
        return n;
    }
}

template <class C, class K>
void text_content_fields(C& c, K& k) {
    auto& codes = k.stored_codes;
    c.t(k.default_text);
    c.bd3(k.text_normal);
    optional_h(c, k.text_style_handle, 5, kNamesKeptRecord);
    c.bd3(k.text_location);
    c.bd3(k.text_direction);
    c.bd(k.text_rotation);
    c.bd(k.text_boundary_width);
    c.bd(k.text_boundary_height);
    c.bd(k.line_spacing_factor);
    mapped_code(c, k.line_spacing_style, codes.line_spacing_style, narrow_multileader_spacing_style);
    c.cmc(k.text_color);
    mapped_code(c, k.text_attachment, codes.text_attachment, narrow_multileader_justification);
    mapped_code(c, k.flow_direction, codes.flow_direction, narrow_multileader_flow_direction);
    c.cmc(k.background_color);
    c.bd(k.background_scale);
    c.bl(k.background_transparency);
    c.b(k.background_color_on);
    c.b(k.background_fill_on);
    c.bs(k.column_type);
    c.b(k.auto_height);
    c.bd(k.column_width);
    c.bd(k.column_gutter);
    c.b(k.column_flow_reversed);
    c.list_bl(k.column_heights, kColumnBits, [&](auto& v) { c.bd(v); });
    c.b(k.word_break);
    c.b(k.text_tail_flag);
}

template <class C, class K>
void block_content_fields(C& c, K& k) {
    optional_h(c, k.block_content_handle, 4, kNamesKeptRecord);
    c.bd3(k.block_normal);
    c.bd3(k.block_position);
    c.bd3(k.block_scale);
    c.bd(k.block_rotation);
    c.cmc(k.block_color);
    for (auto& v : k.block_matrix) c.bd(v);
}

}  // namespace multileader_detail

// The annotation context, in the entity or the object form.
template <class C, class K>
void multileader_context_fields(C& c, K& k, MultiLeaderContextForm form) {
    using namespace multileader_detail;
    auto& codes = k.stored_codes;
    const std::size_t roots = root_count_fields(c, k, form);
    c.items(k.roots, roots, [&](auto& root) { leader_root_fields(c, root); });
    c.bd(k.content_scale);
    c.bd3(k.content_base_point);
    c.bd(k.text_height);
    c.bd(k.arrowhead_size);
    c.bd(k.landing_gap);
    mapped_code(c, k.left_attachment, codes.left_attachment, narrow_multileader_attachment);
    mapped_code(c, k.right_attachment, codes.right_attachment, narrow_multileader_attachment);
    mapped_code(c, k.text_align_type, codes.text_align_type, narrow_multileader_text_alignment);
    mapped_code(c, k.attachment_type, codes.attachment_type, narrow_multileader_flag);
    c.b(k.has_text);
    if (k.has_text) {
        text_content_fields(c, k);
    } else {
        c.b(k.has_block);
        if (k.has_block) block_content_fields(c, k);
    }
    c.bd3(k.plane_origin);
    c.bd3(k.plane_x_axis);
    c.bd3(k.plane_y_axis);
    c.b(k.plane_normal_reversed);
    if (c.ctx().r2010_plus()) {
        mapped_code(c, k.top_attachment, codes.top_attachment, narrow_multileader_attachment);
        mapped_code(c, k.bottom_attachment, codes.bottom_attachment, narrow_multileader_attachment);
    } else if constexpr (C::kReading) {
        k.top_attachment = 9;
        k.bottom_attachment = 9;
    }
}

// The whole body of a MULTILEADER record after the common entity data.
template <class C, class K>
void multileader_fields(C& c, K& m) {
    using namespace multileader_detail;
    auto& codes = m.stored_codes;
    if (c.ctx().r2010_plus())
        c.bs(m.version);
    else if constexpr (C::kReading)
        m.version = 2;
    multileader_context_fields(c, m.context, MultiLeaderContextForm::Entity);
    optional_h(c, m.leader_style_handle, 5);
    c.bl(m.property_override_flags);
    mapped_code(c, m.leader_line_type, codes.leader_line_type, narrow_multileader_line_type);
    c.cmc(m.leader_line_color);
    optional_h(c, m.leader_line_type_handle, 5, kNamesKeptRecord);
    lineweight_bl(c, m.leader_line_weight);
    c.b(m.landing_enabled);
    c.b(m.dogleg_enabled);
    c.bd(m.dogleg_length);
    optional_h(c, m.arrowhead_handle, 5, kNamesKeptRecord);
    c.bd(m.arrowhead_size);
    mapped_code(c, m.content_type, codes.content_type, narrow_multileader_content_type);
    optional_h(c, m.text_style_handle, 5, kNamesKeptRecord);
    mapped_code(c, m.left_attachment, codes.left_attachment, narrow_multileader_attachment);
    mapped_code(c, m.right_attachment, codes.right_attachment, narrow_multileader_attachment);
    mapped_code(c, m.text_angle_type, codes.text_angle_type, narrow_multileader_line_type);
    mapped_code(c, m.text_alignment_type, codes.text_alignment_type, narrow_multileader_text_alignment);
    c.cmc(m.text_color);
    c.b(m.frame_text);
    optional_h(c, m.block_content_handle, 5, kNamesKeptRecord);
    c.cmc(m.block_color);
    c.bd3(m.block_scale);
    c.bd(m.block_rotation);
    mapped_code(c, m.block_connection_type, codes.block_connection_type, narrow_multileader_flag);
    c.b(m.annotation_scale_enabled);
    if constexpr (C::kReading) {
        // Before R2010 the lines store no style: they take the entity's.
        if (!c.ctx().r2010_plus())
            for (auto& root : m.context.roots)
                for (auto& line : root.lines) {
                    line.leader_type = m.leader_line_type;
                    line.color = m.leader_line_color;
                    line.line_type_handle = m.leader_line_type_handle;
                    line.line_weight = m.leader_line_weight;
                    line.arrowhead_handle = m.arrowhead_handle;
                    line.arrow_size = m.arrowhead_size;
                }
    }
    // The arrow heads: R2007 files store them too (the drawings show it).
    if (!c.ctx().r2010_plus()) {
        const std::size_t n = c.count_bl_handles(m.arrowheads.size());
        std::int32_t index = 0;
        c.items(m.arrowheads, n, [&](auto& a) {
            c.b(a.is_default);
            optional_h(c, a.handle, 5, kNamesKeptRecord);
            if constexpr (C::kReading) a.index = index++;
        });
    } else if constexpr (C::kReading) {
        m.arrowheads.clear();
    }
    c.list_bl(m.attributes, kLabelBits, [&](auto& a) {
        optional_h(c, a.handle, 5, kNamesKeptRecord);
        c.t(a.text);
        c.bs(a.index);
        c.bd(a.width);
    });
    c.b(m.text_direction_negative);
    c.bs(m.text_align_in_ipe);
    mapped_code(c, m.text_attachment_point, codes.text_attachment_point, narrow_multileader_justification);
    c.bd(m.scale_factor);
    if (c.ctx().r2010_plus()) {
        mapped_code(c, m.text_attachment_direction, codes.text_attachment_direction, narrow_multileader_flag);
        mapped_code(c, m.top_attachment, codes.top_attachment, narrow_multileader_attachment);
        mapped_code(c, m.bottom_attachment, codes.bottom_attachment, narrow_multileader_attachment);
    } else if constexpr (C::kReading) {
        m.text_attachment_direction = 0;
        m.top_attachment = 9;
        m.bottom_attachment = 9;
    }
    if (c.ctx().r2013_plus())
        c.b(m.extend_to_text);
    else if constexpr (C::kReading)
        m.extend_to_text = false;
}

}  // namespace tessark
