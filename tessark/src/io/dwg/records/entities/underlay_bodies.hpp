#pragma once
// The bodies of the underlay records (PDF, DWF and DGN documents placed
// through a definition object) and of the drawing-view border. One
// description for reading and writing; K is the kind when reading and the
// const kind when writing.
#include <cstdint>

#include "entities/kinds/drawing_view.hpp"
#include "entities/kinds/underlay.hpp"
#include "io/dwg/records/codec/kept_steps.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

namespace underlay_detail {

inline constexpr std::uint8_t kClipInverted = 16;

// The flags byte an underlay is written with: its low five bits with the
// clip sense from `clip_inverted`; the stored byte while its low five bits
// are those.
inline std::uint8_t flags_for_writing(const Underlay& u) {
    const auto low = static_cast<std::uint8_t>((u.flags & 0x1Fu & ~kClipInverted) | (u.clip_inverted ? kClipInverted : 0));
    if (u.stored_flags.stored && (*u.stored_flags.stored & 0x1Fu) == low) return *u.stored_flags.stored;
    return low;
}

}  // namespace underlay_detail

template <class C, class K>
void underlay_fields(C& c, K& u) {
    using namespace underlay_detail;
    c.bd3(u.normal);
    c.bd3(u.insertion_point);
    c.bd(u.rotation);
    c.bd3(u.scale);
    std::uint8_t flags = 0;
    if constexpr (!C::kReading) flags = flags_for_writing(u);
    c.rc(flags);
    if constexpr (C::kReading) {
        u.flags = flags & 0x1Fu;
        u.clip_inverted = (flags & kClipInverted) != 0;
        if (flags != u.flags)
            u.stored_flags.stored = flags;
        else
            u.stored_flags.stored.reset();
    }
    c.rc(u.contrast);
    c.rc(u.fade);
    c.h(u.definition_handle, 5);
    const std::size_t n = signed_count_bl(c, u.clip_vertices.size(), 128, u.stored_clip_count);
    c.items(u.clip_vertices, n, [&](auto& p) { c.rd2(p); });
}

// The border's two corners, then its four reals in the order of their DXF
// groups (scale, value, the reference point's x and y).
template <class C, class K>
void drawing_view_fields(C& c, K& v) {
    c.h(v.view_handle, 4);
    c.h(v.style_handle, 5);
    c.bs(v.view_flags);
    c.rd2(v.extents_min);
    c.rd2(v.extents_max);
    c.rd(v.view_scale);
    c.rd(v.view_value);
    c.rd(v.reference_point.x);
    c.rd(v.reference_point.y);
}

}  // namespace tessark
