/*
 * Runs one ordered sequence of codec calls per dimension, so the order of the statements is the
 * record layout in both directions. The whole-body function passes the common data and the two
 * handles first, then picks the kind's branch at compile time. Code under `C::kReading` turns
 * stored values back into model values, while the other paths prepare temporaries from the model.
 * The definition point has no stored field of its own here: reading derives it from one of the
 * kind's points, so changing it alone does not alter what is written.
 */
#pragma once
// The bodies of the nine dimension records: the common dimension data, then
// each kind's points and values. One field list per kind, used for reading
// and for writing.
#include <cstdint>

#include "document/handle.hpp"
#include "entities/kinds/dimension.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

// The handles of the common dimension data; the entity keeps names.
struct DimensionHandles {
    Handle style = 0;
    Handle block = 0;
};

template <class C, class D, class H>
void dimension_common_fields(C& c, D& d, H& handles) {
    if (c.ctx().r2010_plus()) c.rc(d.version);
    c.bd3(d.normal);
    // The midpoint is stored as a raw 2-D point followed by its elevation as a separate BD, so it
    // is split into temporaries and rejoined only when reading.
    Vector2 mid{d.text_midpoint.x, d.text_midpoint.y};
    double elevation = d.text_midpoint.z;
    c.rd2(mid);
    c.bd(elevation);
    if constexpr (C::kReading) d.text_midpoint = {mid.x, mid.y, elevation};
    // Bit 0 follows `user_text_position`, whatever `flag_byte` holds there, and the other bits
    // pass through. For example, a `flag_byte` of 6 with a user position goes out as 7; reading 7
    // back keeps 7 and sets the flag.
    std::uint8_t flags = static_cast<std::uint8_t>((d.flag_byte & ~1u) | (d.user_text_position ? 1u : 0u));
    c.rc(flags);
    if constexpr (C::kReading) {
        d.flag_byte = flags;
        d.user_text_position = (flags & 1) != 0;
    }
    if constexpr (C::kReading) {
        c.t(d.text);
    } else {
        // An override that is set takes precedence over `text`. Reading fills `text` alone and
        // leaves `text_override` as it was.
        c.t(d.text_override ? *d.text_override : d.text);
    }
    c.bd(d.text_rotation);
    c.bd(d.horizontal_direction);
    c.bd3(d.insertion_scale);
    c.bd(d.insertion_rotation);
    if (c.ctx().r2000_plus()) {
        // The full 16-bit value is range-checked before it is narrowed: 257 becomes 5, whereas
        // casting first would have turned it into 1.
        std::uint16_t attachment = d.attachment_point;
        c.bs(attachment);
        if constexpr (C::kReading)
            d.attachment_point = (attachment >= 1 && attachment <= 9) ? static_cast<std::uint8_t>(attachment) : 5;
        c.bs(d.line_spacing_style);
        c.bd(d.line_spacing_factor);
        c.bd(d.measurement);
    } else if constexpr (C::kReading) {
        // Records before R2000 lack these four fields, so reading resets them to fixed values
        // instead of keeping what the object held before.
        d.attachment_point = 5;
        d.line_spacing_style = 1;
        d.line_spacing_factor = 1.0;
        d.measurement = 0.0;
    }
    if (c.ctx().r2007_plus()) {
        c.b(d.extra_flag);
        c.b(d.flip_arrow1);
        c.b(d.flip_arrow2);
    }
    // Only x and y are stored: an insertion point of (4, 5, 6) is read back as (4, 5, 0).
    Vector2 insertion{d.insertion_point.x, d.insertion_point.y};
    c.rd2(insertion);
    if constexpr (C::kReading) d.insertion_point = {insertion.x, insertion.y, 0.0};
    c.h(handles.style, 5);
    c.h(handles.block, 5);
}

// The kind's own fields after the common data; reading also sets the
// definition point as the file defines it for the kind.
template <class C, class K>
void dimension_kind_fields(C& c, K& k) {
    using T = std::remove_cvref_t<K>;
    if constexpr (std::is_same_v<T, DimensionAligned> || std::is_same_v<T, DimensionLinear>) {
        c.bd3(k.first_point);
        c.bd3(k.second_point);
        c.bd3(k.dimension_line_point);
        c.bd(k.oblique_angle);
        // The linear kind shares the aligned layout and appends its rotation after the oblique
        // angle.
        if constexpr (std::is_same_v<T, DimensionLinear>) c.bd(k.rotation);
        if constexpr (C::kReading) k.data.definition_point = k.dimension_line_point;
    } else if constexpr (std::is_same_v<T, DimensionRadius>) {
        c.bd3(k.center);
        c.bd3(k.chord_point);
        c.bd(k.leader_length);
        if constexpr (C::kReading) k.data.definition_point = k.chord_point;
    } else if constexpr (std::is_same_v<T, DimensionDiameter>) {
        c.bd3(k.far_chord_point);
        c.bd3(k.chord_point);
        c.bd(k.leader_length);
        if constexpr (C::kReading) k.data.definition_point = k.chord_point;
    } else if constexpr (std::is_same_v<T, DimensionAngular2Line>) {
        // Unlike the other points of this kind, the arc point is a raw 2-D pair, so its z is not
        // written and reads back as 0.
        Vector2 arc{k.arc_point.x, k.arc_point.y};
        c.rd2(arc);
        if constexpr (C::kReading) k.arc_point = {arc.x, arc.y, 0.0};
        c.bd3(k.first_line_start);
        c.bd3(k.first_line_end);
        c.bd3(k.second_line_start);
        c.bd3(k.second_line_end);
        if constexpr (C::kReading) k.data.definition_point = k.second_line_end;
    } else if constexpr (std::is_same_v<T, DimensionAngular3Point>) {
        c.bd3(k.arc_point);
        c.bd3(k.first_point);
        c.bd3(k.second_point);
        c.bd3(k.vertex);
        if constexpr (C::kReading) k.data.definition_point = k.arc_point;
    } else if constexpr (std::is_same_v<T, DimensionOrdinate>) {
        c.bd3(k.origin);
        c.bd3(k.feature_location);
        c.bd3(k.leader_endpoint);
        std::uint8_t type = k.is_x_type ? 1 : 0;
        c.rc(type);
        if constexpr (C::kReading) {
            k.is_x_type = type == 1;
            k.data.definition_point = k.origin;
        }
    } else if constexpr (std::is_same_v<T, ArcDimension>) {
        c.bd3(k.arc_point);
        c.bd3(k.first_point);
        c.bd3(k.second_point);
        c.bd3(k.arc_center);
        c.b(k.is_partial);
        c.bd(k.arc_start_param);
        c.bd(k.arc_end_param);
        c.b(k.has_leader);
        c.bd3(k.leader_point1);
        c.bd3(k.leader_point2);
        if constexpr (C::kReading) k.data.definition_point = k.arc_point;
    } else if constexpr (std::is_same_v<T, LargeRadialDimension>) {
        c.bd3(k.center);
        c.bd3(k.chord_point);
        c.bd(k.leader_length);
        c.bd3(k.override_center);
        c.bd3(k.jog_point);
        // Here the centre becomes the definition point, while the plain radius kind uses its chord
        // point.
        if constexpr (C::kReading) k.data.definition_point = k.center;
    }
}

// A whole dimension body (common data and kind fields). Writing an ordinate
// dimension states the measurement computed from its points.
template <class C, class K, class H>
void dimension_body_fields(C& c, K& k, H& handles) {
    using T = std::remove_cvref_t<K>;
    if constexpr (!C::kReading && std::is_same_v<T, DimensionOrdinate>) {
        // The computed measurement goes into a copy, so writing leaves the caller's dimension
        // unchanged.
        DimensionData data = k.data;
        data.measurement = dimension_measurement(k);
        dimension_common_fields(c, data, handles);
    } else {
        dimension_common_fields(c, k.data, handles);
    }
    dimension_kind_fields(c, k);
    // This has to follow the kind fields, because the measurement comes from points that have only
    // just been read. It replaces the stored value, or the 0.0 set for records before R2000.
    if constexpr (C::kReading && std::is_same_v<T, DimensionOrdinate>) k.data.measurement = dimension_measurement(k);
}

}  // namespace tessark
