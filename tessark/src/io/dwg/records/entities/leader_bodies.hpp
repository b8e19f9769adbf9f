#pragma once
// The bodies of the leader (type 45) and the multiline (type 47), each
// described once for both directions. The framing (type code, common data,
// close) is the caller's.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "entities/kinds/leader.hpp"
#include "entities/kinds/mline.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

// An RC code held as its model value: `map` gives the model value of a
// stored code. A stored code that the model value does not give back is
// kept in `raw` and written again while it still maps to the model value.
template <class C, class V, class Raw, class Map>
void mapped_rc(C& c, V& v, Raw& raw, Map map) {
    std::uint8_t code = 0;
    if constexpr (!C::kReading) {
        code = static_cast<std::uint8_t>(v);
        if (raw && static_cast<std::uint8_t>(map(static_cast<std::uint8_t>(*raw))) == code)
            code = static_cast<std::uint8_t>(*raw);
    }
    c.rc(code);
    if constexpr (C::kReading) {
        v = map(code);
        if (code != static_cast<std::uint8_t>(v))
            raw = static_cast<std::int16_t>(code);
        else
            raw.reset();
    }
}

// The annotation type: 0 to 3 as they are, any other value 0.
inline LeaderAnnotationKind leader_annotation_kind(std::int16_t code) {
    return code >= 0 && code < 4 ? static_cast<LeaderAnnotationKind>(code) : LeaderAnnotationKind::Text;
}

// The bit value of the R13/R14 arrowhead type that marks the hook line.
inline constexpr std::int16_t kLeaderHookLineBit = 8;

// The leader. `style` is the dimension-style reference, which the entity
// holds as a name.
template <class C, class K, class H>
void leader_fields(C& c, K& k, H& style) {
    const RecordContext& ctx = c.ctx();
    c.b(k.leading_flag);
    mapped_bs(c, k.annotation_kind, k.stored_annotation_type.stored, leader_annotation_kind);
    mapped_bs(c, k.is_spline, k.stored_path_type.stored, [](std::int16_t code) { return code == 1; });
    c.list_bl(k.vertices, 6, [&](auto& p) { c.bd3(p); });
    // The leader's end point: a model without one writes its first point.
    if constexpr (C::kReading) {
        c.bd3(k.origin);
    } else {
        const bool unset = k.origin.x == 0.0 && k.origin.y == 0.0 && k.origin.z == 0.0;
        c.bd3(unset && !k.vertices.empty() ? k.vertices.front() : k.origin);
    }
    c.bd3(k.normal);
    c.bd3(k.horizontal_direction);
    c.bd3(k.block_offset);
    if (ctx.version >= DwgVersion::AC1014) c.bd3(k.annotation_offset);
    if (!ctx.r2000_plus()) c.bd(k.dimension_gap);
    if (!ctx.r2010_plus()) {
        c.bd(k.text_height);
        c.bd(k.text_width);
    }
    c.b(k.hookline_along_horizontal);
    c.b(k.arrowhead_enabled);
    if (!ctx.r2000_plus()) {
        // The arrowhead type carries the hook-line flag in its bit value 8.
        std::int16_t type = 0;
        if constexpr (!C::kReading)
            type = static_cast<std::int16_t>(k.has_hookline ? (k.arrowhead_type | kLeaderHookLineBit)
                                                            : (k.arrowhead_type & ~kLeaderHookLineBit));
        c.bs(type);
        if constexpr (C::kReading) {
            k.arrowhead_type = type;
            k.has_hookline = (type & kLeaderHookLineBit) != 0;
        }
        c.bd(k.arrowhead_size);
        c.b(k.legacy_flags[0]);
        c.b(k.legacy_flags[1]);
        c.bs(k.passthrough_word);
        c.bs(k.byblock_color);
    } else {
        c.bs(k.passthrough_word);
    }
    c.b(k.trailing_flags[0]);
    c.b(k.trailing_flags[1]);
    c.h(k.annotation_handle, 5);
    c.h(style, 5);
}

// The justification: 0 and 2 as they are, any other value 1.
inline std::uint16_t mline_justification(std::uint8_t code) { return code == 0 || code == 2 ? code : 1; }

// The fewest bits of a multiline vertex with `lines` style lines: three
// 3BD and two BS counts per line.
constexpr unsigned mline_vertex_bits(std::size_t lines) { return 18 + 4 * static_cast<unsigned>(lines); }

// The multiline. The number of style lines is that of the first vertex's
// entries when there are vertices, else the stored number; every vertex is
// written with that many entries (missing ones empty), so that the record
// reads back as written. `style` is the style reference (0: none).
template <class C, class K, class H>
void mline_fields(C& c, K& k, H& style) {
    c.bd(k.scale_factor);
    mapped_rc(c, k.justification, k.stored_justification.stored, mline_justification);
    c.bd3(k.start_point);
    c.bd3(k.normal);
    mapped_bs(c, k.flags, k.stored_flags.stored,
              [](std::int16_t code) { return static_cast<std::uint16_t>(code & 0xF); });
    std::uint8_t lines = 0;
    if constexpr (!C::kReading)
        lines = static_cast<std::uint8_t>(k.vertices.empty() ? k.element_count : k.vertices.front().elements.size());
    c.rc(lines);
    if constexpr (C::kReading) k.element_count = lines;
    auto parameters = [&](auto& list) { c.list_bs(list, 2, [&](auto& x) { c.bd(x); }); };
    auto entry = [&](auto& e) {
        parameters(e.parameters);
        parameters(e.area_fill_parameters);
    };
    c.list_bs(k.vertices, mline_vertex_bits(lines), [&](auto& v) {
        c.bd3(v.position);
        c.bd3(v.direction);
        c.bd3(v.miter_direction);
        if constexpr (C::kReading) {
            c.items(v.elements, lines, entry);
        } else {
            static const MLineElement kEmpty;
            for (std::size_t i = 0; i < lines; ++i) entry(i < v.elements.size() ? v.elements[i] : kEmpty);
        }
    });
    c.h(style, 5);
}

}  // namespace tessark
