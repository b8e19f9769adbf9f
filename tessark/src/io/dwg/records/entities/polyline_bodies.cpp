/*
 * Maps polyline properties to stored flag bits for the field lists in polyline_bodies.hpp, and
 * takes the 3-D polyline's byte apart again on reading.
 */
#include "io/dwg/records/entities/polyline_bodies.hpp"

namespace tessark {

namespace {
bool not_zero(double v) { return !(v == 0.0); }  // NaN counts as not 0
}  // namespace

std::uint16_t lw_polyline_flags(const LwPolyline& p, const RecordContext& ctx) {
    std::uint16_t flags = 0;
    if (!(p.normal == Vector3{0, 0, 1})) flags |= 1;
    if (not_zero(p.thickness)) flags |= 2;
    if (not_zero(p.constant_width)) flags |= 4;
    if (not_zero(p.elevation)) flags |= 8;
    for (const auto& v : p.vertices) {
        if (not_zero(v.bulge)) flags |= 16;
        if (not_zero(v.start_width) || not_zero(v.end_width)) flags |= 32;
        // One non-zero id is enough to make the field list store an id for every vertex, but only
        // for targets from R2010.
        if (v.vertex_id != 0 && ctx.r2010_plus()) flags |= 1024;
    }
    if (p.plinegen) flags |= 256;
    if (p.closed) flags |= 512;
    return flags;
}

std::uint8_t polyline_3d_flags(const Polyline3D& p) {
    std::uint8_t flags = 8;  // a 3-D polyline
    if (p.closed) flags |= 1;
    if (p.spline_fit) flags |= 4;
    if (p.closed_in_n) flags |= 32;
    if (p.continuous_linetype) flags |= 128;
    return flags;
}

void apply_polyline_3d_flags(Polyline3D& p, std::uint8_t curve, std::uint8_t flags) {
    p.curve_type = smooth_surface_type(curve);
    // Tests the stored curve, not the filtered one: 7 gives curve_type 0 with spline_fit set, and
    // goes back out as 5.
    p.spline_fit = curve != 0;
    p.closed = (flags & 1) != 0;
    p.closed_in_n = (flags & 32) != 0;
    p.continuous_linetype = (flags & 128) != 0;
}

}  // namespace tessark
