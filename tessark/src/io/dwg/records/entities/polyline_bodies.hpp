#pragma once
// The bodies of the polyline family: lightweight polylines (one record), and
// the old-style 2-D/3-D polylines, polyface and polygon meshes, each an owner
// record followed by vertex (and face) records and a SEQEND. One field list
// per record, used for reading and for writing.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "entities/kinds/lw_polyline.hpp"
#include "entities/kinds/polyface_mesh.hpp"
#include "entities/kinds/polygon_mesh.hpp"
#include "entities/kinds/polyline_2d.hpp"
#include "entities/kinds/polyline_3d.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

// Curve types that the file keeps as they are; every other value reads as 0.
inline std::uint8_t smooth_surface_type(std::uint16_t stored) {
    return (stored == 5 || stored == 6 || stored == 8) ? static_cast<std::uint8_t>(stored) : 0;
}

// --- lightweight polyline -----------------------------------------------------

// The flag word, built from the data: which optional members follow.
std::uint16_t lw_polyline_flags(const LwPolyline& p, const RecordContext& ctx);

// The body of a lightweight polyline. `all_raw` stores every point as two
// raw doubles (the embedded form, and files before AC1015).
template <class C, class K>
void lw_polyline_fields(C& c, K& p, bool all_raw = false) {
    std::uint16_t flags = 0;
    if constexpr (!C::kReading) flags = lw_polyline_flags(p, c.ctx());
    c.bs(flags);
    if (flags & 4) c.bd(p.constant_width);
    if (flags & 8) c.bd(p.elevation);
    if (flags & 2) c.bd(p.thickness);
    if (flags & 1) c.bd3(p.normal);
    // Each count is bounded by the bits the record has left: a point takes
    // at least 4 bits (two unchanged DD values), a bulge or id 2, a pair of
    // widths 4. No fixed cap: a survey contour holds hundreds of thousands.
    const std::size_t points = c.count_bl(p.vertices.size(), 4);
    const std::size_t bulges = (flags & 0x10) ? c.count_bl(p.vertices.size(), 2) : 0;
    const std::size_t ids = (flags & 0x400) ? c.count_bl(p.vertices.size(), 2) : 0;
    const std::size_t widths = (flags & 0x20) ? c.count_bl(p.vertices.size(), 4) : 0;
    if constexpr (C::kReading) {
        p.vertices.assign(points, LwPolylineVertex{});
        p.closed = (flags & 512) != 0;
        p.plinegen = (flags & 256) != 0;
    }
    const bool raw = all_raw || c.ctx().family == FormatFamily::AC12;
    for (std::size_t i = 0; i < points; ++i) {
        auto& v = p.vertices[i];
        if (raw || i == 0) {
            c.rd(v.position.x);
            c.rd(v.position.y);
        } else {
            c.dd(v.position.x, p.vertices[i - 1].position.x);
            c.dd(v.position.y, p.vertices[i - 1].position.y);
        }
    }
    // Items beyond the points are read and dropped.
    auto each = [&](std::size_t n, auto&& item) {
        for (std::size_t i = 0; i < n; ++i) {
            if (i < points) {
                item(p.vertices[i]);
            } else if constexpr (C::kReading) {
                LwPolylineVertex spare;
                item(spare);
            }
        }
    };
    each(bulges, [&](auto& v) { c.bd(v.bulge); });
    each(ids, [&](auto& v) { c.bl(v.vertex_id); });
    each(widths, [&](auto& v) {
        c.bd(v.start_width);
        c.bd(v.end_width);
    });
}

// --- 2-D polyline and its vertices ----------------------------------------------

template <class C, class K>
void polyline_2d_fields(C& c, K& p) {
    c.bs(p.flags);
    std::uint16_t curve = p.curve_type;
    c.bs(curve);
    if constexpr (C::kReading) p.curve_type = smooth_surface_type(curve);
    c.bd(p.start_width);
    c.bd(p.end_width);
    c.bt(p.thickness);
    c.bd(p.elevation);
    c.be(p.normal);
}

// One VERTEX_2D body.
template <class C, class V>
void vertex_2d_fields(C& c, V& v) {
    std::uint8_t flags = v.flags;
    c.rc(flags);
    if constexpr (C::kReading) v.flags = flags;
    c.bd3(v.position);
    // Equal widths are stored once, negated; a negative first width reads as
    // both widths. Widths are never negative themselves.
    if constexpr (C::kReading) {
        double start = 0.0;
        c.bd(start);
        if (start < 0.0) {
            v.start_width = v.end_width = -start;
        } else {
            v.start_width = start;
            c.bd(v.end_width);
        }
    } else {
        const double start = std::fabs(v.start_width);
        if (start > 0.0 && v.end_width == v.start_width) {
            c.bd(-start);
        } else {
            c.bd(start);
            c.bd(v.end_width);
        }
    }
    c.bd(v.bulge);
    if (c.ctx().r2010_plus()) c.bl(v.vertex_id);
    c.bd(v.tangent_direction);
}

// --- 3-D polyline, meshes -----------------------------------------------------

// The flags byte of a 3-D polyline record from the entity's flags.
std::uint8_t polyline_3d_flags(const Polyline3D& p);
void apply_polyline_3d_flags(Polyline3D& p, std::uint8_t curve, std::uint8_t flags);

template <class C, class K>
void polyline_3d_fields(C& c, K& p) {
    std::uint8_t curve = p.curve_type, flags = 0;
    if constexpr (!C::kReading) {
        if (curve == 0 && p.spline_fit) curve = 5;
        flags = polyline_3d_flags(p);
    }
    c.rc(curve);
    c.rc(flags);
    if constexpr (C::kReading) apply_polyline_3d_flags(p, curve, flags);
}

// VERTEX_3D, VERTEX_MESH and VERTEX_PFACE bodies.
template <class C, class V>
void vertex_point_fields(C& c, V& v) {
    std::uint8_t flags = static_cast<std::uint8_t>(v.flags);
    c.rc(flags);
    if constexpr (C::kReading) v.flags = flags;
    c.bd3(v.position);
}

// VERTEX_PFACE_FACE body.
template <class C, class F>
void pface_face_fields(C& c, F& f) {
    for (auto& i : f.vertex_indices) c.bs(i);
}

// The header counts of a polyface mesh (read and dropped: the vertices come
// with their own records).
template <class C>
void polyface_mesh_fields(C& c, std::int16_t& vertices, std::int16_t& faces) {
    c.bs(vertices);
    c.bs(faces);
}

template <class C, class K>
void polygon_mesh_fields(C& c, K& m) {
    std::uint16_t flags = m.flags;
    c.bs(flags);
    if constexpr (C::kReading) m.flags = flags & 0xB7;
    std::uint16_t curve = m.surface_type;
    c.bs(curve);
    if constexpr (C::kReading) m.surface_type = smooth_surface_type(curve);
    c.bs(m.m_vertex_count);
    c.bs(m.n_vertex_count);
    c.bs(m.m_density);
    c.bs(m.n_density);
}

// The owned sub-records of a polyline or mesh record: the count from AC1018,
// then before AC1018 the first and last sub-record (H 4), from AC1018 every
// one (H 3); then the SEQEND (H 3). Reading keeps what the record lists.
template <class C, class Vec, class H>
void owned_records_fields(C& c, Vec& owned, H& seqend) {
    if (c.ctx().r2004_plus()) {
        // Bounded by the bits of the handle stream only: a polyline lists
        // every one of its vertices, however many.
        const std::size_t n = c.count_bl_handles(owned.size(), SIZE_MAX);
        c.items(owned, n, [&](auto& h) { c.h(h, 3); });
    } else {
        Handle first = owned.empty() ? 0 : owned.front();
        Handle last = owned.empty() ? 0 : owned.back();
        c.h(first, 4);
        c.h(last, 4);
        if constexpr (C::kReading) {
            owned.clear();
            if (first != 0) owned.push_back(first);
            if (last != 0 && last != first) owned.push_back(last);
        }
    }
    c.h(seqend, 3);
}

}  // namespace tessark
