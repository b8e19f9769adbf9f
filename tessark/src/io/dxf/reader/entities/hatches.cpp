// The reader of HATCH and MPOLYGON records: boundary paths with their
// edges, pattern lines, seed points and gradient data. The groups a count
// opens are read only as far as their pairs follow: a count never makes the
// reader produce items the file does not hold.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "entities/kinds/hatch.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"
#include "io/dwg/records/entities/hatches.hpp"

namespace tessark {

namespace {

// Radians in one degree: a stored 180 becomes about 3.14159.
constexpr double kDegree = 0.017453292519943295;

// Covers a pair that is present but holds no real; a missing pair never gets here and leaves the
// field's default.
double edge_real(const DxfPair& p, double fallback) { return p.value.as_double().value_or(fallback); }

// One pair of a group: none at the end of the stream.
Result<std::optional<DxfPair>> group_pair(DxfPairReader& r) { return r.read_pair(); }

// Reads up to `reads` pairs of the codes `take` accepts; another code is
// pushed back and ends the run.
template <typename Take>
Status read_bounded(DxfPairReader& r, int reads, Take&& take) {
    // The limit counts pairs, not different codes, so a repeated code uses up a turn and its last
    // value wins. The limit matters where a code returns with another meaning: after the four
    // pairs of a line edge, a further 10 is left for whoever reads next.
    for (int i = 0; i < reads; ++i) {
        auto p = group_pair(r);
        if (!p) return fail(p.error());
        if (!*p) continue;
        if (!take(**p)) {
            r.push_back(std::move(**p));
            return {};
        }
    }
    return {};
}

// Only a stored 0 means clockwise; a value that is no integer counts as counterclockwise, the same
// default the edges start with.
bool ccw_of(const DxfPair& p) {
    const auto v = p.value.as_i16();
    return v ? *v != 0 : true;
}

// The four coordinates may come in any order, and one that is missing keeps its default, because
// the first foreign code ends the edge without an error.
Result<LineEdge> read_line_edge(DxfPairReader& r) {
    LineEdge e;
    auto st = read_bounded(r, 4, [&](const DxfPair& p) {
        switch (p.code) {
            case 10: e.start.x = edge_real(p, 0.0); return true;
            case 20: e.start.y = edge_real(p, 0.0); return true;
            case 11: e.end.x = edge_real(p, 0.0); return true;
            case 21: e.end.y = edge_real(p, 0.0); return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return e;
}

Result<CircularArcEdge> read_arc_edge(DxfPairReader& r) {
    CircularArcEdge e;
    // Set before reading so that an arc without a 73 pair runs counterclockwise.
    e.counter_clockwise = true;
    auto st = read_bounded(r, 6, [&](const DxfPair& p) {
        switch (p.code) {
            case 10: e.center.x = edge_real(p, 0.0); return true;
            case 20: e.center.y = edge_real(p, 0.0); return true;
            case 40: e.radius = edge_real(p, 0.0); return true;
            // File angles are in degrees and the edge keeps radians: 90 is stored as about 1.5708.
            case 50: e.start_angle = edge_real(p, 0.0) * kDegree; return true;
            case 51: e.end_angle = edge_real(p, 0.0) * kDegree; return true;
            case 73: e.counter_clockwise = ccw_of(p); return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return e;
}

Result<EllipticArcEdge> read_ellipse_edge(DxfPairReader& r) {
    EllipticArcEdge e;
    // These defaults describe a full circle of radius 1, so an edge with missing pairs still has a
    // usable axis, ratio and end angle.
    e.major_axis = {1, 0};
    e.minor_ratio = 1.0;
    e.end_angle = 2 * std::numbers::pi;
    e.counter_clockwise = true;
    auto st = read_bounded(r, 8, [&](const DxfPair& p) {
        switch (p.code) {
            case 10: e.center.x = edge_real(p, 0.0); return true;
            case 20: e.center.y = edge_real(p, 0.0); return true;
            case 11: e.major_axis.x = edge_real(p, 0.0); return true;
            case 21: e.major_axis.y = edge_real(p, 0.0); return true;
            case 40: e.minor_ratio = edge_real(p, 1.0); return true;
            case 50: e.start_angle = edge_real(p, 0.0) * kDegree; return true;
            case 51:
                // An unreadable end angle means a full turn, not 0 as for the other angles, which
                // matches the default set above.
                if (const auto d = p.value.as_double()) e.end_angle = *d * kDegree;
                else e.end_angle = 2 * std::numbers::pi;
                return true;
            case 73: e.counter_clockwise = ccw_of(p); return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return e;
}

// A count that is no integer becomes 0, and the loops that use it then read nothing. The 64-bit
// type matches their counters.
std::int64_t count_of(const DxfPair& p) { return p.value.as_i32().value_or(0); }

// Reads one pair of `code`: its value (or the fallback when it is no real);
// none, with the pair pushed back, for another code or at the end.
Result<std::optional<double>> coordinate(DxfPairReader& r, std::int32_t code, double fallback) {
    auto p = group_pair(r);
    if (!p) return fail(p.error());
    if (!*p) return std::optional<double>();
    // The pair goes back untouched, so callers can use this to ask whether an optional value
    // follows without losing what does.
    if ((*p)->code != code) {
        r.push_back(std::move(**p));
        return std::optional<double>();
    }
    // A pair of the right code always gives a value, even when it is unreadable: a bad 40 among
    // the knots adds a knot of 0.0 and does not end the list.
    return std::optional<double>(edge_real(**p, fallback));
}

// The parts are read in a fixed order: header, knots, control points, fit points, tangents. Each
// stops at the first pair that is not its own and hands it on, so a missing part does not upset
// the next one.
Result<SplineEdge> read_spline_edge(DxfPairReader& r) {
    SplineEdge e;
    e.degree = 3;
    std::int64_t knots = 0, controls = 0;
    // The knot and control point counts are only noted here, since the header's pairs can come in
    // any order before the lists begin.
    auto st = read_bounded(r, 5, [&](const DxfPair& p) {
        switch (p.code) {
            case 73: e.rational = p.value.as_i16().value_or(0) != 0; return true;
            case 74: e.periodic = p.value.as_i16().value_or(0) != 0; return true;
            case 94: e.degree = p.value.as_i32().value_or(3); return true;
            case 95: knots = count_of(p); return true;
            case 96: controls = count_of(p); return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    // Knots: as many 40 pairs as follow, up to the count; the end of the
    // stream ends them.
    for (std::int64_t i = 0; i < knots; ++i) {
        auto k = coordinate(r, 40, 0.0);
        if (!k) return fail(k.error());
        if (!*k) break;
        e.knots.push_back(**k);
    }
    // Control points: each begins with a 10 pair; without one (another code
    // or the end of the stream) no further point is added.
    for (std::int64_t i = 0; i < controls; ++i) {
        auto x = coordinate(r, 10, 0.0);
        if (!x) return fail(x.error());
        if (!*x) break;
        SplineControlPoint cp;
        cp.x = **x;
        // Only x is required for a point. With 10 = 1, 20 = 2 and then another 10, the point is
        // (1, 2) with weight 1, and the second 10 is pushed back to open the next point.
        auto y = coordinate(r, 20, 0.0);
        if (!y) return fail(y.error());
        cp.y = y->value_or(0.0);
        auto w = coordinate(r, 42, 1.0);
        if (!w) return fail(w.error());
        cp.weight = w->value_or(1.0);
        e.control_points.push_back(cp);
    }
    // Fit points after their 97 count, read the same way.
    auto p = group_pair(r);
    if (!p) return fail(p.error());
    if (*p) {
        if ((*p)->code == 97) {
            const std::int64_t fits = count_of(**p);
            for (std::int64_t i = 0; i < fits; ++i) {
                auto x = coordinate(r, 11, 0.0);
                if (!x) return fail(x.error());
                // Without a further 11 pair the list ends, however large the count was.
                if (!*x) break;
                auto y = coordinate(r, 21, 0.0);
                if (!y) return fail(y.error());
                e.fit_points.push_back({**x, y->value_or(0.0)});
            }
        } else {
            r.push_back(std::move(**p));
        }
    }
    // The tangents are optional; the first pair that is none of these four codes is left for the
    // hatch's own loop.
    st = read_bounded(r, 4, [&](const DxfPair& q) {
        switch (q.code) {
            case 12: e.start_tangent.x = edge_real(q, 0.0); return true;
            case 22: e.start_tangent.y = edge_real(q, 0.0); return true;
            case 13: e.end_tangent.x = edge_real(q, 0.0); return true;
            case 23: e.end_tangent.y = edge_real(q, 0.0); return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return e;
}

// The reading state of one hatch.
struct HatchRead {
    Hatch h = new_hatch();
    // The path being filled. Edges and source handles are added here, and it moves to the hatch
    // only through close_path.
    BoundaryPath path;
    // Set by the first 92 pair and not cleared again; from then on 10, 20 and 30 are no longer
    // taken as the elevation.
    bool in_path = false;
    // Follows the latest 100 pair, and matters only for an MPOLYGON, where codes 11 and 62 have a
    // meaning of their own under that marker.
    bool in_polygon_marker = false;

    // Called when a new path begins and once more at the end of the record. A path without edges
    // is not stored and not reset, so the handles it has gathered remain.
    void close_path() {
        if (in_path && !path.edges.empty()) {
            h.boundary_paths.push_back(std::move(path));
            // The old object has been moved from, so a new one is needed before the next path is
            // filled.
            path = BoundaryPath{};
        }
    }
};

// A polyline path's header and vertices, right after its 92 pair.
Status read_polyline_path(DxfPairReader& r, HatchRead& s) {
    bool bulges = false;
    PolylineEdge edge;
    std::int64_t count = 0;
    // The header must be complete before the first vertex, because its bulge flag decides which
    // pairs make up a vertex.
    auto st = read_bounded(r, 3, [&](const DxfPair& p) {
        switch (p.code) {
            case 72: bulges = p.value.as_i16().value_or(0) != 0; return true;
            case 73: edge.closed = p.value.as_i16().value_or(0) != 0; return true;
            case 93: count = count_of(p); return true;
            default: return false;
        }
    });
    if (!st) return st;
    // A negative count reads no vertex.
    for (std::int64_t i = 0; i < count; ++i) {
        auto x = coordinate(r, 10, 0.0);
        if (!x) return fail(x.error());
        if (!*x) break;
        PolylineEdgeVertex v;
        v.x = **x;
        auto y = coordinate(r, 20, 0.0);
        if (!y) return fail(y.error());
        v.y = y->value_or(0.0);
        // The 42 pair is looked for only when the header announced bulges. A vertex that lacks its
        // own then keeps 0.0, and the pair found in its place is pushed back.
        if (bulges) {
            auto b = coordinate(r, 42, 0.0);
            if (!b) return fail(b.error());
            v.bulge = b->value_or(0.0);
        }
        edge.vertices.push_back(v);
    }
    // Added even when no vertex followed, so the path counts as having an edge and close_path
    // stores it.
    s.path.edges.emplace_back(std::move(edge));
    return {};
}

// The source objects after a 97 count: 330 pairs only; any other code ends
// them and is pushed back.
Status read_source_objects(DxfPairReader& r, HatchRead& s, std::int64_t n) {
    // The count covers pairs, not handles: a 330 whose text is no handle uses up a turn and adds
    // nothing.
    for (std::int64_t i = 0; i < n; ++i) {
        auto p = group_pair(r);
        if (!p) return fail(p.error());
        if (!*p) return {};
        if ((*p)->code != 330) {
            r.push_back(std::move(**p));
            return {};
        }
        if (const auto h = try_parse_hex_handle((*p)->text)) s.path.boundary_handles.push_back(*h);
    }
    return {};
}

Status read_seed_points(DxfPairReader& r, HatchRead& s, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) {
        auto x = coordinate(r, 10, 0.0);
        if (!x) return fail(x.error());
        if (!*x) return {};
        // A seed point without a 20 pair gets y = 0.0, and the pair read in its place is pushed
        // back.
        auto y = coordinate(r, 20, 0.0);
        if (!y) return fail(y.error());
        s.h.seed_points.push_back({**x, y->value_or(0.0)});
    }
    return {};
}

// Code 49 is left out on purpose of this test: dash lengths are read only right after the 79 count
// that announces them.
bool is_pattern_code(std::int32_t c) { return c == 53 || (c >= 43 && c <= 46) || c == 79; }

// Up to `n` pattern lines: a line is read only while pattern pairs follow.
Status read_pattern_lines(DxfPairReader& r, HatchRead& s, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) {
        PatternLine line;
        bool any = false, ended = false;
        // One round of the outer loop gathers one line. The pairs 53, 43, 44, 45, 46, 79 = 2, 49,
        // 49 make a line with two dashes; the 79 closes it, and the next 53 opens another.
        for (;;) {
            auto p = group_pair(r);
            if (!p) return fail(p.error());
            if (!*p) {
                ended = true;
                break;
            }
            const DxfPair& q = **p;
            if (!is_pattern_code(q.code)) {
                r.push_back(std::move(**p));
                // A line that already has pairs is stored and the outer loop goes on. Its next
                // round meets the same pushed back pair, finds no pattern pair and stops, so a
                // count above the lines present adds no empty ones.
                ended = !any;
                break;
            }
            any = true;
            if (q.code == 79) {
                // A negative or unreadable count is taken as 0: the line is closed without dashes.
                const std::int64_t dashes = std::max<std::int64_t>(q.value.as_i16().value_or(0), 0);
                for (std::int64_t d = 0; d < dashes; ++d) {
                    auto v = coordinate(r, 49, 0.0);
                    if (!v) return fail(v.error());
                    // Fewer dashes than announced are accepted; the pair that ended them has been
                    // pushed back.
                    if (!*v) break;
                    line.dash_lengths.push_back(**v);
                }
                break;
            }
            switch (q.code) {
                case 53: line.angle = edge_real(q, 0.0) * kDegree; break;
                case 43: line.base_point.x = edge_real(q, 0.0); break;
                case 44: line.base_point.y = edge_real(q, 0.0); break;
                case 45: line.offset.x = edge_real(q, 0.0); break;
                case 46: line.offset.y = edge_real(q, 0.0); break;
                default: break;
            }
        }
        // Stored even when the stream ended in the middle of the line, as long as one pair of it
        // was read.
        if (any) s.h.pattern_lines.push_back(std::move(line));
        if (ended || !any) return {};
    }
    return {};
}

// Takes pairs until one is not a gradient code, and gives that one back to the hatch's loop. A 463
// pair opens a color, and the 63 and 421 pairs after it set that latest color, so the last of them
// wins.
Status read_gradient(DxfPairReader& r, HatchRead& s) {
    Hatch& h = s.h;
    for (;;) {
        auto p = group_pair(r);
        if (!p) return fail(p.error());
        if (!*p) return {};
        const DxfPair& q = **p;
        switch (q.code) {
            case 451: h.gradient_reserved = static_cast<std::uint32_t>(q.value.as_i32().value_or(0)); continue;
            case 452: h.single_color_gradient = q.value.as_i16().value_or(0) != 0; continue;
            case 453: continue;
            // Read and ignored: the number of colors follows from the 463 pairs themselves.
            case 460: take_real(q, h.gradient_angle); continue;
            case 461: take_real(q, h.gradient_shift); continue;
            case 462: take_real(q, h.gradient_tint); continue;
            // The color stays by-layer until a valid 63 or 421 pair follows.
            case 463: h.gradient_colors.push_back(GradientColor{edge_real(q, 0.0), Color::by_layer()}); continue;
            case 421: {
                // Parsed from the text, so the range is checked here before the number is used. A
                // number outside 32 bits, or a pair before the first 463, changes nothing.
                const auto v = parse_integer_text(trim_unicode_space(q.text));
                if (v && *v >= std::numeric_limits<std::int32_t>::min() && *v <= std::numeric_limits<std::int32_t>::max() &&
                    !h.gradient_colors.empty())
                    h.gradient_colors.back().color = true_color(*v);
                continue;
            }
            case 63: {
                const auto v = parse_integer_text(trim_unicode_space(q.text));
                // The range test has to come before the narrowing cast: 40000 leaves the color as
                // it was and does not wrap to a negative index.
                if (v && *v >= -32768 && *v <= 32767 && !h.gradient_colors.empty())
                    h.gradient_colors.back().color = color_from_index(static_cast<std::int16_t>(*v));
                continue;
            }
            case 470: h.gradient_name = q.text; continue;
            default: r.push_back(std::move(**p)); return {};
        }
    }
}

// The edge reader has already run when this is called, so a failed read adds no edge and only its
// error is passed on.
template <typename E>
Status append_edge(Result<E> edge, HatchRead& s) {
    if (!edge) return fail(edge.error());
    s.path.edges.emplace_back(std::move(*edge));
    return {};
}

}  // namespace

// The lambda sees each pair first and passes on what it does not know by returning false. Its
// helpers read ahead from the same reader and push back the pair that ends them, so the loop
// resumes exactly there.
EntityResult read_hatch_record(DxfPairReader& r, const EntityRow& row) {
    HatchRead s;
    Hatch& h = s.h;
    h.is_mpolygon = row.form == MPolygonDescriptor::form;
    PointAccumulator elevation, offset;
    auto pts = points(210);
    // This reader has no code table. An empty state satisfies the template, and the lambda does
    // the work that table rows do for other kinds.
    struct Nothing {} nothing;
    auto st = read_kind_record<Nothing>(r, h.common, pts, {}, {}, nothing, [&](const DxfPair& p) -> Result<bool> {
        const bool polygon_group = h.is_mpolygon && s.in_polygon_marker;
        switch (p.code) {
            // Notes the marker but returns false, so the pair is still open to the rules that come
            // after this lambda.
            case 100: s.in_polygon_marker = p.text == "AcDbMPolygon"; return false;
            case 2: h.pattern_name = p.text; return true;
            case 10:
            case 20:
            case 30:
                // Before the first path these codes are the elevation point. Afterwards they are
                // refused, so a stray coordinate of a boundary cannot change the elevation.
                if (s.in_path || !h.boundary_paths.empty()) return false;
                add_coordinate(elevation, p);
                return true;
            case 11:
            case 21:
                if (!polygon_group) return false;
                add_coordinate(offset, p);
                return true;
            case 41: take_real(p, h.pattern_scale); return true;
            case 47: take_real(p, h.pixel_size); return true;
            case 52: take_degrees(p, h.pattern_angle); return true;
            case 62:
                // Outside the AcDbMPolygon group, and in every HATCH, a 62 is not the fill color
                // and is left to the shared rules.
                if (!polygon_group) return false;
                take_color_number(p, h.mpolygon_fill_color);
                return true;
            case 70: take_flag16(p, h.solid_fill); return true;
            case 71: take_flag16(p, h.associative); return true;
            case 72: {
                // Here 72 is the type of an edge that follows. The bulge flag of a polyline path
                // has the same code but has been consumed by read_polyline_path. Another type, or
                // a value that is no integer, reads no edge and leaves e a success.
                const auto v = p.value.as_i16();
                Status e;
                if (v == 1) e = append_edge(read_line_edge(r), s);
                else if (v == 2) e = append_edge(read_arc_edge(r), s);
                else if (v == 3) e = append_edge(read_ellipse_edge(r), s);
                else if (v == 4) e = append_edge(read_spline_edge(r), s);
                if (!e) return fail(e.error());
                return true;
            }
            case 75:
                // An integer other than 1 or 2 means Normal; a value that is no integer leaves the
                // style as it was.
                if (const auto v = p.value.as_i16())
                    h.style = *v == 1 ? HatchStyle::Outer : *v == 2 ? HatchStyle::Ignore : HatchStyle::Normal;
                return true;
            case 76:
                if (const auto v = p.value.as_i16())
                    h.pattern_type = *v == 0   ? HatchPatternType::UserDefined
                                     : *v == 2 ? HatchPatternType::Custom
                                               : HatchPatternType::Predefined;
                return true;
            case 77: take_flag16(p, h.double_pattern); return true;
            case 78: {
                const auto v = p.value.as_i16();
                if (v && *v >= 1)
                    if (auto e = read_pattern_lines(r, s, *v); !e) return fail(e.error());
                return true;
            }
            case 91:
            // Neither count is needed: each 92 pair opens a path by itself, and the vertex count
            // of a polyline is read with its header.
            case 93: return true;
            case 92: {
                // Must come before the flags are set, because s.path still holds the previous path
                // until it is stored.
                s.close_path();
                // The source handles of a path that had no edge stay with
                // the new one.
                s.path.flags = static_cast<std::uint32_t>(p.value.as_i32().value_or(0));
                s.in_path = true;
                // The polyline has to be read at once. Left to this switch, its 72 would be taken
                // for an edge type and its 10 and 20 pairs would be refused.
                if (s.path.flags & BoundaryPath::kPolylineFlag)
                    if (auto e = read_polyline_path(r, s); !e) return fail(e.error());
                return true;
            }
            case 97: {
                const auto v = p.value.as_i32();
                if (v && *v >= 1)
                    if (auto e = read_source_objects(r, s, *v); !e) return fail(e.error());
                return true;
            }
            case 98: {
                const auto v = p.value.as_i32();
                if (v && *v >= 1)
                    if (auto e = read_seed_points(r, s, *v); !e) return fail(e.error());
                return true;
            }
            case 99:
                if (!h.is_mpolygon) return false;
                h.degenerate_path_count = p.value.as_i32().value_or(0);
                return true;
            case 450: {
                // The gradient pairs are read whether or not the flag is set, so their values are
                // kept with a hatch that has is_gradient false.
                h.is_gradient = p.value.as_i32().value_or(0) != 0;
                if (auto e = read_gradient(r, s); !e) return fail(e.error());
                return true;
            }
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    // The last path has no further 92 pair to close it.
    s.close_path();
    // Only the height is used; x and y of the elevation point are dropped, though the point must
    // be complete to count.
    if (elevation.complete()) h.elevation = elevation.z.value_or(0.0);
    // Slot 0 is the only point collected, code 210; without it the hatch keeps the normal it was
    // created with.
    h.normal = pts.get(0, h.normal);
    if (offset.complete()) h.mpolygon_x_direction = {*offset.x, *offset.y};
    return std::optional<EntityType>(EntityType(std::move(h)));
}

}  // namespace tessark
