#pragma once
// The bodies of SPLINE and HELIX records: the spline data by control points
// or by fit points, and the helix's own fields after it. One field list for
// both directions.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "entities/kinds/helix.hpp"
#include "entities/kinds/spline.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

// What the record states before the blocks: the scenario (1 control points,
// 2 fit points) and, from AC1027, the flags and the knot parameterization.
struct SplineLead {
    std::int32_t scenario = 1;
    std::int32_t flags = 0;
    std::int32_t knot_parameter = 0;
};

// The lead a spline is written with for a target.
SplineLead spline_lead_for_writing(const Spline& s, const RecordContext& ctx);
// The knots a control-point spline is written with: its own, or the clamped
// uniform vector of its degree when it has none.
std::vector<double> spline_knots_for_writing(const Spline& s);

template <class C, class S>
void spline_fields(C& c, S& s) {
    constexpr std::size_t kMost = 100000;
    SplineLead lead;
    if constexpr (!C::kReading) lead = spline_lead_for_writing(s, c.ctx());
    c.bl(lead.scenario);
    const bool r2013 = c.ctx().version >= DwgVersion::AC1027;
    if (r2013) {
        c.bl(lead.flags);
        c.bl(lead.knot_parameter);
    }
    c.bl(s.degree);
    bool control_form = lead.scenario == 1;
    if (r2013) control_form = !((lead.flags & 8) && lead.knot_parameter != 15);
    if constexpr (C::kReading) {
        if (r2013) {
            s.spline_flags = static_cast<std::uint32_t>(lead.flags);
            s.knot_parameterization = static_cast<std::uint32_t>(lead.knot_parameter);
        }
        s.spline_flags_bit1 = (lead.flags & 2) != 0;
    }
    if (control_form) {
        c.b(s.rational);
        c.b(s.closed);
        c.b(s.periodic);
        c.bd(s.knot_tolerance);
        c.bd(s.control_point_tolerance);
        std::vector<double> knots;
        if constexpr (!C::kReading) knots = spline_knots_for_writing(s);
        const std::size_t nk = std::min(c.count_bl(knots.size(), 2), kMost);
        const std::size_t np = std::min(c.count_bl(s.control_points.size(), 6), kMost);
        bool weighted = !s.weights.empty();
        c.b(weighted);
        if constexpr (C::kReading) {
            c.items(s.knots, nk, [&](auto& k) { c.bd(k); });
            s.control_points.assign(np, Vector3{});
            s.weights.assign(weighted ? np : 0, 1.0);
            for (std::size_t i = 0; i < np; ++i) {
                c.bd3(s.control_points[i]);
                if (weighted) c.bd(s.weights[i]);
            }
        } else {
            for (const double k : knots) c.bd(k);
            for (std::size_t i = 0; i < s.control_points.size(); ++i) {
                c.bd3(s.control_points[i]);
                if (weighted) c.bd(i < s.weights.size() ? s.weights[i] : 1.0);
            }
        }
    } else {
        c.bd(s.fit_tolerance);
        c.bd3(s.start_tangent);
        c.bd3(s.end_tangent);
        const std::size_t nf = std::min(c.count_bl(s.fit_points.size(), 6), kMost);
        c.items(s.fit_points, nf, [&](auto& p) { c.bd3(p); });
        if constexpr (C::kReading) {
            s.rational = false;
            s.periodic = false;
            s.closed = r2013 && (lead.flags & 4) != 0;
        }
    }
}

template <class C, class H>
void helix_fields(C& c, H& h) {
    spline_fields(c, h.spline);
    c.bl(h.major_release);
    c.bl(h.maintenance_release);
    c.bd3(h.axis_base_point);
    c.bd3(h.start_point);
    c.bd3(h.axis_vector);
    c.bd(h.radius);
    c.bd(h.turns);
    c.bd(h.turn_height);
    c.b(h.handedness);
    std::uint8_t constraint = h.constraint_type;
    c.rc(constraint);
    if constexpr (C::kReading) h.constraint_type = (constraint == 1 || constraint == 2) ? constraint : 0;
}

}  // namespace tessark
