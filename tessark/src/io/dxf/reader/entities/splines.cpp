// The readers of SPLINE and HELIX records. The spline part of both is read
// by the same rules; a helix's codes after its AcDbHelix marker mean its axis
// and winding instead.
#include <cstdint>

#include "entities/kinds/helix.hpp"
#include "entities/kinds/spline.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

namespace {

// A list of points collected one at a time: the x code starts a point and
// closes the one before it (kept when its x and y came).
struct PointRun {
    std::int32_t x_code;
    std::vector<Vector3>* out;
    PointAccumulator open{};
    bool started = false;

    bool take(const DxfPair& p) {
        if (p.code == x_code) {
            close();
            started = true;
        } else if (p.code != x_code + 10 && p.code != x_code + 20) {
            return false;
        }
        add_coordinate(open, p);
        return true;
    }
    void close() {
        if (started && open.complete()) out->push_back(open.point_or({}));
        open.clear();
        started = false;
    }
};

bool take_spline_flags(const DxfPair& p, Spline& s) {
    const auto v = p.value.as_i16();
    if (!v) return false;
    s.closed = *v & 1;
    s.periodic = *v & 2;
    s.rational = *v & 4;
    s.planar = *v & 8;
    s.linear = *v & 16;
    return true;
}
bool append_real(const DxfPair& p, std::vector<double>& list) {
    if (const auto d = p.value.as_double()) return list.push_back(*d), true;
    return false;
}

constexpr CodeRow<Spline> kSplineCodes[] = {
    Rows<Spline>::at<&Spline::knots, append_real>(40),
    Rows<Spline>::at<&Spline::weights, append_real>(41),
    Rows<Spline>::at<&Spline::knot_tolerance, take_real>(42),
    Rows<Spline>::at<&Spline::control_point_tolerance, take_real>(43),
    Rows<Spline>::at<&Spline::fit_tolerance, take_real>(44),
    Rows<Spline>::with(70, take_spline_flags),
    Rows<Spline>::at<&Spline::degree, take_i16<std::int32_t>>(71),
};

bool take_constraint_type(const DxfPair& p, std::uint8_t& f) {
    const auto v = p.value.as_i16();
    if (!v) return false;
    const int low = *v & 0xFF;
    f = (low == 1 || low == 2) ? static_cast<std::uint8_t>(low) : 0;
    return true;
}

// The codes a helix takes in both parts, and those of its helix part.
constexpr CodeRow<Helix> kHelixCodes[] = {
    Rows<Helix>::at<&Helix::constraint_type, take_constraint_type>(280),
    // The file holds the flag as a Bool (290) or, in older writers, as an
    // integer.
    Rows<Helix>::at<&Helix::handedness, take_bool>(290),
};
constexpr CodeRow<Helix> kHelixPartCodes[] = {
    Rows<Helix>::at<&Helix::radius, take_real>(40),
    Rows<Helix>::at<&Helix::turns, take_real>(41),
    Rows<Helix>::at<&Helix::turn_height, take_real>(42),
    Rows<Helix>::at<&Helix::major_release, take_i32<std::int32_t>>(90),
    Rows<Helix>::at<&Helix::maintenance_release, take_i32<std::int32_t>>(91),
};

// The spline part: control and fit points, tangents, the table above.
struct SplinePart {
    Spline& s;
    PointRun control{10, &s.control_points};
    PointRun fit{11, &s.fit_points};
    PointSet<3> pts = points(12, 13, 210);

    explicit SplinePart(Spline& spline) : s(spline) {}
    bool take(const DxfPair& p) {
        return control.take(p) || fit.take(p) || pts.take(p) ||
               take_by_table<Spline>(kSplineCodes, p, s, {}, false);
    }
    void finish() {
        control.close();
        fit.close();
        s.start_tangent = pts.get(0, s.start_tangent);
        s.end_tangent = pts.get(1, s.end_tangent);
        s.normal = pts.get(2, s.normal);
    }
};

}  // namespace

EntityResult read_spline_record(DxfPairReader& r) {
    Spline e = new_spline();
    SplinePart part(e);
    PointSet<0> none{};
    struct Nothing {} nothing;
    auto st = read_kind_record<Nothing>(r, e.common, none, {}, {}, nothing,
                                        [&](const DxfPair& p) -> Result<bool> { return part.take(p); });
    part.finish();
    return done(st, std::move(e));
}

EntityResult read_helix_record(DxfPairReader& r) {
    Helix e = new_helix();
    SplinePart part(e.spline);
    // The helix part's points: axis base point, start point, axis vector,
    // and its end tangent (the spline's).
    auto helix_pts = points(10, 11, 12);
    bool helix_part = false;
    struct Nothing {} nothing;
    PointSet<0> none{};
    auto st = read_kind_record<Nothing>(r, e.common, none, {}, {}, nothing, [&](const DxfPair& p) -> Result<bool> {
        if (p.code == 100) {
            helix_part = p.text == "AcDbHelix";
            return false;
        }
        if (take_by_table<Helix>(kHelixCodes, p, e, {}, false)) return true;
        if (helix_part) {
            if (helix_pts.take(p)) return true;
            if (take_by_table<Helix>(kHelixPartCodes, p, e, {}, false)) return true;
            // 13 (end tangent), 43, 44, 70 and 71 mean in the helix part
            // what they mean in the spline part.
        }
        return part.take(p);
    });
    part.finish();
    e.axis_base_point = helix_pts.get(0, e.axis_base_point);
    e.start_point = helix_pts.get(1, e.start_point);
    e.axis_vector = helix_pts.get(2, e.axis_vector);
    return done(st, std::move(e));
}

}  // namespace tessark
