#include "io/dwg/records/entities/spline_bodies.hpp"

#include "document/geometry_helpers.hpp"

namespace tessark {

SplineLead spline_lead_for_writing(const Spline& s, const RecordContext& ctx) {
    SplineLead lead;
    const bool fit = !s.fit_points.empty();
    const auto bit1 = static_cast<std::uint32_t>(s.spline_flags_bit1 ? 2 : 0);
    // A knot parameterization of 15 says the record gives control points; a
    // spline that has only fit points keeps its fit form instead of being
    // written without any points.
    const bool control_by_parameter = fit && s.knot_parameterization == 15 && !s.control_points.empty();
    std::uint32_t knot_parameter = s.knot_parameterization;
    if (fit && s.knot_parameterization == 15 && s.control_points.empty()) knot_parameter = 0;
    if (!fit || control_by_parameter) {
        lead.scenario = 1;
        lead.flags = static_cast<std::int32_t>((s.spline_flags & ~0x0Au) + bit1);
    } else {
        lead.scenario = 2;
        std::uint32_t flags = (s.spline_flags & ~0x02u) + bit1;
        if (s.closed)
            flags |= 0x1 | 0x4 | 0x8;
        else
            flags = (flags | 0x1 | 0x8) & ~0x4u;
        lead.flags = static_cast<std::int32_t>(flags);
    }
    lead.knot_parameter = static_cast<std::int32_t>(knot_parameter);
    // Before AC1027 the stored scenario alone chooses the block.
    if (ctx.version < DwgVersion::AC1027) lead.scenario = fit ? 2 : 1;
    return lead;
}

std::vector<double> spline_knots_for_writing(const Spline& s) {
    if (!s.knots.empty() || s.control_points.empty()) return s.knots;
    return uniform_knot_vector(s.degree, static_cast<int>(s.control_points.size()));
}

}  // namespace tessark
