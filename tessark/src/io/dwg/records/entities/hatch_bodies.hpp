#pragma once
// The body of HATCH and MPOLYGON records: gradient, pattern, boundary paths
// with their edges, pattern lines and seed points. One field list for both
// directions; paths are first put into a form whose flags and edges agree.
#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "entities/kinds/hatch.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

// A path as it can be written: a polyline path (flag 2) holds exactly one
// polyline edge; an edge path holds no polyline edge (each of its segments
// becomes a line or an arc edge).
BoundaryPath writable_boundary_path(const BoundaryPath& path);

BoundaryEdge bulge_segment_edge(const PolylineEdgeVertex& a, const PolylineEdgeVertex& b);

namespace hatch_detail {

template <class C, class E>
void spline_edge_fields(C& c, E& s) {
    c.bl(s.degree);
    c.b(s.rational);
    c.b(s.periodic);
    const std::size_t knots = c.count_bl(s.knots.size(), 2);
    const std::size_t points = c.count_bl(s.control_points.size(), 128);
    c.items(s.knots, knots, [&](auto& k) { c.bd(k); });
    const bool rational = s.rational;
    c.items(s.control_points, points, [&](auto& p) {
        c.rd(p.x);
        c.rd(p.y);
        if (rational) c.bd(p.weight);
    });
    if (c.ctx().r2010_plus()) {
        const std::size_t fits = c.count_bl(s.fit_points.size(), 128);
        if (fits > 0) {
            c.items(s.fit_points, fits, [&](auto& p) { c.rd2(p); });
            c.rd2(s.start_tangent);
            c.rd2(s.end_tangent);
        }
    }
}

// The fields of one edge of an edge path, after its type byte. The type byte
// is the edge's alternative in `BoundaryEdge` plus one: 1 line, 2 circular
// arc, 3 elliptic arc, 4 spline. Polyline edges have no type byte: they stand
// alone in a polyline path.
inline constexpr std::uint8_t kEdgeTypeCount = 4;
static_assert(std::is_same_v<std::variant_alternative_t<0, BoundaryEdge>, LineEdge> &&
              std::is_same_v<std::variant_alternative_t<1, BoundaryEdge>, CircularArcEdge> &&
              std::is_same_v<std::variant_alternative_t<2, BoundaryEdge>, EllipticArcEdge> &&
              std::is_same_v<std::variant_alternative_t<3, BoundaryEdge>, SplineEdge>);

// The sweep that both arc edges end with.
template <class C, class E>
void arc_sweep_fields(C& c, E& e) {
    c.bd(e.start_angle);
    c.bd(e.end_angle);
    c.b(e.counter_clockwise);
}

template <class C, class E>
void edge_fields(C& c, E& e) {
    using T = std::remove_cvref_t<E>;
    if constexpr (std::is_same_v<T, LineEdge>) {
        c.rd2(e.start);
        c.rd2(e.end);
    } else if constexpr (std::is_same_v<T, CircularArcEdge>) {
        c.rd2(e.center);
        c.bd(e.radius);
        arc_sweep_fields(c, e);
    } else if constexpr (std::is_same_v<T, EllipticArcEdge>) {
        c.rd2(e.center);
        c.rd2(e.major_axis);
        c.bd(e.minor_ratio);
        arc_sweep_fields(c, e);
    } else if constexpr (std::is_same_v<T, SplineEdge>) {
        spline_edge_fields(c, e);
    }
}

// An empty edge of a type byte from 1 to kEdgeTypeCount.
template <std::size_t... I>
BoundaryEdge edge_of_type(std::uint8_t type, std::index_sequence<I...>) {
    BoundaryEdge edge;
    ((type == I + 1 ? (edge.emplace<I>(), 0) : 0), ...);
    return edge;
}

// One boundary path; `handle_count` is the number of boundary-object handles
// that follow the body in the handle stream.
template <class C, class P>
void path_fields(C& c, P& p, std::size_t& handle_count) {
    c.bl(p.flags);
    if (p.flags & BoundaryPath::kPolylineFlag) {
        // A written polyline path holds exactly its one polyline edge.
        PolylineEdge read;
        auto& e = [&]() -> auto& {
            if constexpr (C::kReading) return read;
            else return std::get<PolylineEdge>(p.edges.front());
        }();
        bool bulges = false;
        if constexpr (!C::kReading)
            for (const auto& v : e.vertices) bulges = bulges || v.bulge != 0.0;
        c.b(bulges);
        c.b(e.closed);
        const std::size_t n = c.count_bl(e.vertices.size(), 128);
        c.items(e.vertices, n, [&](auto& v) {
            c.rd(v.x);
            c.rd(v.y);
            if (bulges) c.bd(v.bulge);
        });
        if constexpr (C::kReading) p.edges.assign(1, std::move(read));
    } else {
        const std::size_t n = c.count_bl(p.edges.size(), 8);
        if constexpr (C::kReading) {
            p.edges.clear();
            p.edges.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                std::uint8_t type = 0;
                c.rc(type);
                // An unknown edge type carries nothing more and is dropped.
                if (type < 1 || type > kEdgeTypeCount) continue;
                BoundaryEdge edge = edge_of_type(type, std::make_index_sequence<kEdgeTypeCount>{});
                std::visit([&](auto& x) { edge_fields(c, x); }, edge);
                p.edges.push_back(std::move(edge));
            }
        } else {
            for (const auto& edge : p.edges) {
                // Polyline edges never reach here: writable_boundary_path expands them.
                if (edge.index() >= kEdgeTypeCount) continue;
                c.rc(static_cast<std::uint8_t>(edge.index() + 1));
                std::visit([&](const auto& x) { edge_fields(c, x); }, edge);
            }
        }
    }
    handle_count = c.count_bl_handles(p.boundary_handles.size());
}

template <class C, class H>
void gradient_fields(C& c, H& h) {
    std::int32_t gradient = h.is_gradient ? 1 : 0, single = h.single_color_gradient ? 1 : 0;
    c.bl(gradient);
    c.bl(h.gradient_reserved);
    c.bd(h.gradient_angle);
    c.bd(h.gradient_shift);
    c.bl(single);
    c.bd(h.gradient_tint);
    if constexpr (C::kReading) {
        h.is_gradient = gradient != 0;
        h.single_color_gradient = single != 0;
    }
    c.list_bl(h.gradient_colors, 4, [&](auto& g) {
        c.bd(g.value);
        c.cmc(g.color);
    });
    c.t(h.gradient_name);
}

template <class C, class H>
void pattern_fields(C& c, H& h) {
    c.bd(h.pattern_angle);
    c.bd(h.pattern_scale);
    c.b(h.double_pattern);
    c.list_bs(h.pattern_lines, 12, [&](auto& line) {
        c.bd(line.angle);
        c.bd(line.base_point.x);
        c.bd(line.base_point.y);
        c.bd(line.offset.x);
        c.bd(line.offset.y);
        c.list_bs(line.dash_lengths, 2, [&](auto& d) { c.bd(d); });
    });
}

}  // namespace hatch_detail

// The whole body. `mpolygon` selects the MPOLYGON form.
template <class C, class H>
void hatch_fields(C& c, H& h, bool mpolygon) {
    using namespace hatch_detail;
    std::uint16_t style = static_cast<std::uint16_t>(h.style);
    std::uint16_t pattern_type = static_cast<std::uint16_t>(h.pattern_type);
    // The polygon version, kept as read (the hatch style when there is none).
    if (mpolygon) c.kept(h.polygon_version, style, [&](auto& v) { c.bs(v); });
    if (c.ctx().r2004_plus()) gradient_fields(c, h);
    c.bd(h.elevation);
    c.bd3(h.normal);
    c.t(h.pattern_name);
    c.b(h.solid_fill);
    c.b(h.associative);

    std::vector<BoundaryPath> written;
    if constexpr (!C::kReading) {
        written.reserve(h.boundary_paths.size());
        for (const auto& p : h.boundary_paths) written.push_back(writable_boundary_path(p));
    }
    auto& paths = [&]() -> auto& {
        if constexpr (C::kReading) return h.boundary_paths;
        else return std::as_const(written);
    }();
    std::vector<std::size_t> handle_counts;
    const std::size_t n = c.count_bl(paths.size(), 34);
    handle_counts.resize(n);
    std::size_t i = 0;
    c.items(paths, n, [&](auto& p) { path_fields(c, p, handle_counts[i++]); });

    c.bs(style);
    c.bs(pattern_type);
    if constexpr (C::kReading) {
        h.style = style == 1 ? HatchStyle::Outer : style == 2 ? HatchStyle::Ignore : HatchStyle::Normal;
        h.pattern_type = pattern_type == 0   ? HatchPatternType::UserDefined
                         : pattern_type == 2 ? HatchPatternType::Custom
                                             : HatchPatternType::Predefined;
    }
    if (!h.solid_fill) pattern_fields(c, h);
    if (mpolygon) {
        c.cmc(h.mpolygon_fill_color);
        c.rd2(h.mpolygon_x_direction);
        c.bl(h.degenerate_path_count);
    } else {
        bool pixel = false;
        for (const auto& p : paths) pixel = pixel || (p.flags & 4) != 0;
        if (pixel) c.bd(h.pixel_size);
        c.list_bl(h.seed_points, 128, [&](auto& s) { c.rd2(s); });
    }
    // The boundary objects of every path, in path order; null handles are dropped.
    i = 0;
    for (auto& p : paths) {
        if (i == n) break;
        const std::size_t count = handle_counts[i++];
        if constexpr (C::kReading) {
            for (std::size_t k = 0; k < count; ++k) {
                Handle hd = 0;
                c.h(hd, 4);
                if (hd != 0) p.boundary_handles.push_back(hd);
            }
        } else {
            for (const Handle hd : p.boundary_handles) c.h(hd, 4);
        }
    }
}

}  // namespace tessark
