#pragma once
// The fields of the annotation-scale context data records: the common head
// (version, default flag, scale), then one field list per context kind, in
// stored order. Reader and writer run the same lists.
//
// `Env` is what a kind's fields see besides the codec: while reading, the
// family's reading state, whose `exact` a list clears when its count is one
// the record cannot have been written with (below 0, above the most a list
// holds); writing, the writer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "io/dwg/records/codec/record_codec.hpp"
#include "objects/object_context_data.hpp"

namespace tessark {

// The most entries of a list of context data: pattern lines and dashes of
// a hatch context; points, indices and handles of the other kinds.
inline constexpr std::size_t kMostHatchContextLines = 10000;
inline constexpr std::size_t kMostContextItems = 100000;

namespace context_data_detail {

template <class C, class Env>
void mark_not_exact(Env& env) {
    if constexpr (C::kReading) env.exact = false;
}

// A list with its count (a BS or a BL, by `Count`) in the main stream, each
// item at least `min_item_bits` bits there. The count is bounded by the bits
// the record has left (a count cut so keeps the record as it is), and one
// below 0 or above `most` is one no writer gives: the record is then not
// taken either.
template <class Count, class C, class Env, class Vec, class F>
void counted_list(C& c, Env& env, Vec& v, unsigned min_item_bits, std::size_t most, F&& item) {
    Count n = C::kReading ? Count{0} : static_cast<Count>(v.size());
    if constexpr (std::is_same_v<Count, std::int16_t>)
        c.bs(n);
    else
        c.bl(n);
    std::size_t count = c.bounded(n, min_item_bits);
    if constexpr (C::kReading) {
        if (n < 0 || count > most) {
            mark_not_exact<C>(env);
            count = std::min(count, most);
        }
    }
    c.items(v, count, item);
}

}  // namespace context_data_detail

// The head every context record begins with; the scale is the first
// reference after the common object data.
template <class C, class O>
void context_data_head_fields(C& c, O& o) {
    c.bs(o.class_version);
    c.b(o.is_default);
    c.h(o.scale_handle, 5);
}

template <class C, class K, class Env>
void block_reference_context_fields(C& c, K& k, Env&) {
    c.bd(k.rotation);
    c.bd3(k.insertion_point);
    c.bd3(k.scale_factors);
}

template <class C, class K, class Env>
void text_context_fields(C& c, K& k, Env&) {
    c.bs(k.horizontal_mode);
    c.bd(k.rotation);
    c.rd2(k.insertion_point);
    c.rd2(k.alignment_point);
}

// Whether the column heights follow the column data: column type 2 without
// automatic height.
inline bool context_column_heights_stored(const ContextColumns& k) { return k.type == 2 && !k.auto_height; }

// Ten values (x direction, insertion point, rectangle and extents), then the
// column type and, when it is not 0, the column data. The heights have no
// count of their own: there is one per column.
template <class C, class K, class Env>
void context_mtext_fields(C& c, K& k, Env& env) {
    c.bd3(k.x_direction);
    c.bd3(k.insertion_point);
    c.bd(k.rectangle_width);
    c.bd(k.rectangle_height);
    c.bd(k.extents_width);
    c.bd(k.extents_height);
    auto& col = k.columns;
    c.bl(col.type);
    if (col.type == 0) return;
    std::int32_t count = col.count;
    if constexpr (!C::kReading) {
        // A model made without a reader may hold heights that disagree
        // with its count: the heights written decide.
        if (context_column_heights_stored(col) &&
            static_cast<std::size_t>(std::max<std::int32_t>(count, 0)) != col.heights.size())
            count = static_cast<std::int32_t>(col.heights.size());
    }
    c.bl(count);
    if constexpr (C::kReading) col.count = count;
    c.bd(col.width);
    c.bd(col.gutter);
    c.b(col.auto_height);
    c.b(col.flow_reversed);
    if (!context_column_heights_stored(col)) return;
    std::size_t heights = c.bounded(count, 2);
    if constexpr (C::kReading) {
        if (heights > kMostContextItems) {
            context_data_detail::mark_not_exact<C>(env);
            heights = kMostContextItems;
        }
    }
    c.items(col.heights, heights, [&](auto& h) { c.bd(h); });
}

template <class C, class K, class Env>
void mtext_context_fields(C& c, K& k, Env& env) {
    c.bl(k.attachment);
    context_mtext_fields(c, k.text, env);
}

// The points: one for the aligned, angular and radial classes, two for the
// diametric, large radial and ordinate classes.
template <class C, class K, class Env>
void dimension_context_fields(C& c, K& k, Env&) {
    c.rd2(k.text_position);
    c.b(k.text_position_flag);
    c.bd(k.text_rotation);
    for (auto& f : k.flags) c.b(f);
    c.rc(k.override_code);
    for (auto& f : k.more_flags) c.b(f);
    c.bd3(k.first_point);
    if (has_second_point(k.dimension_class)) c.bd3(k.second_point);
    c.h(k.block_handle, 5);
}

// The placement, then the multi-line part when the flag says one follows:
// the count of its handle list, its values (one flag only from AC1027 on),
// its text geometry, and after the scale its references: the first, the
// list, one more when the flag after the count is clear, and the last.
template <class C, class K, class Env>
void mtext_attribute_context_fields(C& c, K& k, Env& env) {
    c.bs(k.horizontal_mode);
    c.bd(k.rotation);
    c.rd2(k.insertion_point);
    c.rd2(k.alignment_point);
    bool has_mtext = k.mtext.has_value();
    c.b(has_mtext);
    if constexpr (C::kReading) {
        k.mtext.reset();
        if (has_mtext) k.mtext.emplace();
    }
    if (!has_mtext) return;
    auto& m = *k.mtext;
    std::int32_t n = C::kReading ? 0 : static_cast<std::int32_t>(m.handles.size());
    c.bl(n);
    std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    if constexpr (C::kReading) {
        // The references live in the handle stream, at least a byte each.
        const std::uint64_t room = c.reader().handle_reader().remaining_bits() / 8;
        if (n < 0 || count > kMostContextItems || count > room) {
            env.exact = false;
            count = 0;
        }
    }
    c.b(m.flag_after_count);
    if (c.ctx().r2013_plus()) c.b(m.flag_since_ac1027);
    c.bs(m.value_16);
    c.b(m.flag);
    c.bl(m.value_32);
    context_mtext_fields(c, m.text, env);
    c.h(m.first_handle, 4);
    c.items(m.handles, count, [&](auto& h) { c.h(h, 4); });
    if (!m.flag_after_count) c.h(m.extra_handle, 3);
    c.h(m.last_handle, 5);
}

template <class C, class K, class Env>
void leader_context_fields(C& c, K& k, Env& env) {
    context_data_detail::counted_list<std::int32_t>(c, env, k.points, 6, kMostContextItems,
                                                    [&](auto& p) { c.bd3(p); });
    c.bd3(k.x_direction);
    c.b(k.hook_line_flag);
    c.bd3(k.insertion_offset);
    c.bd3(k.end_point_projection);
}

template <class C, class K, class Env>
void tolerance_context_fields(C& c, K& k, Env&) {
    c.bd3(k.location);
    c.bd3(k.horizontal_direction);
}

// The pattern lines (each five values and its dashes), a value and a point,
// the index list and a flag.
template <class C, class K, class Env>
void hatch_scale_context_fields(C& c, K& k, Env& env) {
    using context_data_detail::counted_list;
    counted_list<std::int16_t>(c, env, k.lines, 12, kMostHatchContextLines, [&](auto& line) {
        c.bd(line.angle);
        c.bd(line.base_point.x);
        c.bd(line.base_point.y);
        c.bd(line.offset.x);
        c.bd(line.offset.y);
        counted_list<std::int16_t>(c, env, line.dashes, 2, kMostHatchContextLines, [&](auto& d) { c.bd(d); });
    });
    c.bd(k.value);
    c.bd3(k.point);
    counted_list<std::int32_t>(c, env, k.indices, 2, kMostContextItems, [&](auto& i) { c.bl(i); });
    c.b(k.flag);
}

template <class C, class K, class Env>
void hatch_view_context_fields(C& c, K& k, Env& env) {
    hatch_scale_context_fields(c, k.pattern, env);
    for (auto& v : k.values) c.bd(v);
    c.b(k.flag);
    c.h(k.handle, 2);
}

}  // namespace tessark
