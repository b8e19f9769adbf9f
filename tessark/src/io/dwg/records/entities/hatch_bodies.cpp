#include "io/dwg/records/entities/hatch_bodies.hpp"

#include <cmath>

namespace tessark {

BoundaryEdge bulge_segment_edge(const PolylineEdgeVertex& a, const PolylineEdgeVertex& b) {
    const Vector2 p{a.x, a.y}, q{b.x, b.y};
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double chord = std::hypot(dx, dy);
    if (a.bulge == 0.0 || !std::isfinite(a.bulge) || chord == 0.0) return LineEdge{p, q};
    // The centre lies on the chord's left normal at (chord/2)(1 - b^2)/(2b)
    // from its midpoint; a positive bulge turns counter-clockwise.
    const double bulge = a.bulge;
    const double offset = (chord / 2.0) * (1.0 - bulge * bulge) / (2.0 * bulge);
    const Vector2 mid{(p.x + q.x) / 2.0, (p.y + q.y) / 2.0};
    const Vector2 left{-dy / chord, dx / chord};
    const Vector2 centre{mid.x + left.x * offset, mid.y + left.y * offset};
    CircularArcEdge arc;
    arc.center = centre;
    arc.radius = std::hypot(p.x - centre.x, p.y - centre.y);
    arc.counter_clockwise = true;
    // A clockwise segment is the counter-clockwise arc from its end to its start.
    const Vector2& from = bulge > 0 ? p : q;
    const Vector2& to = bulge > 0 ? q : p;
    arc.start_angle = std::atan2(from.y - centre.y, from.x - centre.x);
    arc.end_angle = std::atan2(to.y - centre.y, to.x - centre.x);
    return arc;
}

BoundaryPath writable_boundary_path(const BoundaryPath& path) {
    const bool polyline_form = (path.flags & BoundaryPath::kPolylineFlag) != 0;
    if (polyline_form && !path.edges.empty() && std::holds_alternative<PolylineEdge>(path.edges.front()))
        return path.edges.size() == 1 ? path : BoundaryPath{{path.edges.front()}, path.boundary_handles, path.flags};
    BoundaryPath out;
    out.boundary_handles = path.boundary_handles;
    // A single polyline edge in an edge path is a polyline path.
    if (path.edges.size() == 1 && std::holds_alternative<PolylineEdge>(path.edges.front())) {
        out.flags = path.flags | BoundaryPath::kPolylineFlag;
        out.edges = path.edges;
        return out;
    }
    out.flags = path.flags & ~BoundaryPath::kPolylineFlag;
    for (const auto& edge : path.edges) {
        if (const auto* pl = std::get_if<PolylineEdge>(&edge)) {
            const std::size_t n = pl->vertices.size();
            for (std::size_t i = 0; i + 1 < n + (pl->closed ? 1 : 0); ++i)
                out.edges.push_back(bulge_segment_edge(pl->vertices[i], pl->vertices[(i + 1) % n]));
        } else {
            out.edges.push_back(edge);
        }
    }
    return out;
}

}  // namespace tessark
