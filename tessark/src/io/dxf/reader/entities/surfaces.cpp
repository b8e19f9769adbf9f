// The readers of the seven surface kinds: modeler (ACIS) data as SAT lines
// in codes 1 and 3 under AcDbModelerGeometry, their isoline counts, their
// construction data and the curves they were made from.
#include <cstdint>
#include <optional>
#include <vector>

#include "entities/kinds/surface.hpp"
#include "io/dwg/records/entities/embedded_entity_fields.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

namespace {

// An unreadable value still yields a number, so a caller that collects a list keeps one entry per
// pair and later matrix elements stay in their places.
double real_or(const DxfPair& p, double fallback) { return p.value.as_double().value_or(fallback); }
// Accepts a flag stored as a Bool or as an integer: the Bool reading wins, otherwise a nonzero
// 16-bit value is true. A value readable as neither is false.
bool flag_or_false(const DxfPair& p) {
    if (const auto b = p.value.as_bool()) return *b;
    const auto v = p.value.as_i16();
    return v && *v != 0;
}

// Up to 16 reals over the identity, in order; an empty list keeps the
// identity.
void fill_matrix(Matrix4& m, const std::vector<double>& values) {
    // Both bounds matter: 12 values overwrite m.m[0] to m.m[11] and leave the last four elements
    // as they were, while the last 4 of 20 values are dropped.
    for (std::size_t i = 0; i < values.size() && i < m.m.size(); ++i) m.m[i] = values[i];
}

// One curve a surface was made from, as its record gives it: type code,
// bit count, bytes.
struct CurveBits {
    // For a revolved surface whose record brings no curve bytes, type_code and bit_count are not a
    // curve at all but its two plain integers; finish_surface decides that.
    std::int32_t type_code = 0;
    std::int32_t bit_count = 0;
    std::vector<std::uint8_t> bytes;
};

// Consumes the curve's bytes. The result is empty when the type code is 0 or no usable bits
// remain, so a surface without a curve needs no separate flag.
std::optional<EmbeddedCurve> decode_curve(CurveBits&& c, const RecordContext& ctx) {
    // The declared count is only an upper limit: it is also held to kMaxEmbeddedCurveBits and to
    // the bits that really arrived. A count of 100 with 10 bytes gives 80; with 13 bytes it stays
    // 100. The clamp to 0 comes before the unsigned cast, since a negative count would otherwise
    // turn into a huge one and let the byte limit win.
    const std::uint64_t bits = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(c.bit_count, 0)),
                                                       std::min<std::uint64_t>(kMaxEmbeddedCurveBits,
                                                                               8 * static_cast<std::uint64_t>(c.bytes.size())));
    if (c.type_code == 0 || bits == 0) return std::nullopt;
    return decode_embedded_curve(c.type_code, bits, std::move(c.bytes), ctx);
}

// The working values of one surface record.
struct SurfaceReading {
    ModelerTextBuilder lines;
    int version = 1;
    std::int64_t graphics_size = 0;
    std::vector<std::uint8_t> graphics;
    bool graphics_seen = false;
    // Progress through the curve pairs: 0 awaits the first type code, 1 its bit count, 2 the first
    // curve's bytes or the second type code, 3 the second bit count, and 4 follows that count.
    // Extruded and revolved surfaces stop at 2.
    int curve_state = 0;
    // True until a swept record's first 90 has been stored as swept_value; that pair does not move
    // curve_state.
    bool extra_90_pending = false;
    CurveBits first, second;
    // Matrix elements in file order, named after their group code. The same code can fill
    // different matrices by kind, so they are assigned only in finish_surface.
    std::vector<double> list40, list41, list42, list46, list47;
    // Slots are shared between kinds: extruded puts its sweep vector in 0 and reference vector in
    // 1, revolved its axis point and axis vector, swept uses only 1, and the NURBS kind fills all
    // four.
    std::array<PointAccumulator, 4> pts{};
};

// A negative or unreadable count becomes 0, which decode_curve treats as no curve.
void take_curve_count(const DxfPair& p, std::int32_t& count) {
    const auto v = p.value.as_i32();
    count = v && *v > 0 ? *v : 0;
}

// The codes 91 and 310 of the extruded and swept kinds' curves (90 is
// taken beside their other codes).
bool take_surface_curve_code(const DxfPair& p, std::uint8_t kind, SurfaceReading& s) {
    const bool swept = kind == 5;
    if (p.code == 310) {
        // Hex data carries no mark of its curve, so the state routes it: in a swept record, bytes
        // arriving in state 2 belong to the first curve and the others to the second. An extruded
        // record has one curve and puts everything in first.
        append_hex_bytes(swept && s.curve_state != 2 ? s.second.bytes : s.first.bytes, p.text);
        return true;
    }
    if (p.code == 91) {
        if (!swept) return false;
        s.second.type_code = i32_or_zero(p);
        // A 91 names the second curve's type in place of a 90, so the state jumps to 3 and the
        // next 90 is read as that curve's bit count.
        s.curve_state = 3;
        return true;
    }
    return false;
}

// Returns true when the pair was used and false to leave it to the record loop. The alternative
// held in surface_data must match surface_kind, because std::get throws on any other.
bool take_surface_kind_code(const DxfPair& p, Surface& e, SurfaceReading& s) {
    switch (e.surface_kind) {
        case 1:
            if (p.code == 90) return std::get<PlaneSurfaceData>(e.surface_data).plane_value = i32_or_zero(p), true;
            return false;
        case 2:
        case 5: {
            const bool swept = e.surface_kind == 5;
            SweepOptions& o = swept ? std::get<SweptSurfaceData>(e.surface_data).sweep_options
                                    : std::get<ExtrudedSurfaceData>(e.surface_data).sweep_options;
            switch (p.code) {
                case 10: case 20: case 30:
                    if (swept) return false;
                    add_coordinate(s.pts[0], p);
                    return true;
                case 11: case 21: case 31: add_coordinate(s.pts[1], p); return true;
                // Becomes extruded_entity_matrix or sweep_entity_matrix, depending on the kind.
                case 40: s.list40.push_back(real_or(p, 0.0)); return true;
                case 41:
                    if (!swept) return false;
                    s.list41.push_back(real_or(p, 0.0));
                    return true;
                case 42: o.draft_angle = real_or(p, 0.0); return true;
                case 43: o.draft_start_distance = real_or(p, 0.0); return true;
                case 44: o.draft_end_distance = real_or(p, 0.0); return true;
                case 45: o.twist_angle = real_or(p, 0.0); return true;
                case 46: s.list46.push_back(real_or(p, 0.0)); return true;
                case 47: s.list47.push_back(real_or(p, 0.0)); return true;
                // The fallback is 1.0, unlike the neighbouring reals, so an unreadable scale
                // leaves the size unchanged instead of collapsing it to zero.
                case 48: o.scale_factor = real_or(p, 1.0); return true;
                case 49: o.align_angle = real_or(p, 0.0); return true;
                case 70: o.sweep_alignment = i16_or_zero(p); return true;
                case 71: o.alignment_option_2 = i16_or_zero(p); return true;
                case 290: o.is_solid = flag_or_false(p); return true;
                case 292: o.align_start = flag_or_false(p); return true;
                case 293: o.bank = flag_or_false(p); return true;
                case 294: o.base_point_set = flag_or_false(p); return true;
                case 295: o.sweep_transform_computed = flag_or_false(p); return true;
                case 296: o.path_transform_computed = flag_or_false(p); return true;
                case 90:
                    // The 90s are told apart only by their order. In a swept record five of them
                    // go to swept_value, first type, first bit count, second type and second bit
                    // count; in an extruded one the first two are the type and bit count.
                    if (swept && s.extra_90_pending) {
                        s.extra_90_pending = false;
                        std::get<SweptSurfaceData>(e.surface_data).swept_value = i32_or_zero(p);
                        return true;
                    }
                    if (s.curve_state == 0) {
                        s.first.type_code = i32_or_zero(p);
                        s.curve_state = 1;
                    } else if (s.curve_state == 1 || !swept) {
                        // An extruded record has no second curve, so a third or later 90 replaces
                        // the bit count again instead of starting another curve.
                        take_curve_count(p, s.first.bit_count);
                        s.curve_state = 2;
                    } else if (s.curve_state == 2) {
                        s.second.type_code = i32_or_zero(p);
                        s.curve_state = 3;
                    } else {
                        take_curve_count(p, s.second.bit_count);
                        s.curve_state = 4;
                    }
                    return true;
                default: return take_surface_curve_code(p, e.surface_kind, s);
            }
        }
        case 3: {
            auto& d = std::get<LoftedSurfaceData>(e.surface_data);
            switch (p.code) {
                case 40: s.list40.push_back(real_or(p, 0.0)); return true;
                case 41: d.start_draft_angle = real_or(p, 0.0); return true;
                case 42: d.end_draft_angle = real_or(p, 0.0); return true;
                case 43: d.start_draft_magnitude = real_or(p, 0.0); return true;
                case 44: d.end_draft_magnitude = real_or(p, 0.0); return true;
                case 70: d.plane_normal_lofting = i32_or_zero(p); return true;
                case 290: d.arc_length_parameterization = flag_or_false(p); return true;
                case 291: d.no_twist = flag_or_false(p); return true;
                case 292: d.align_direction = flag_or_false(p); return true;
                case 293: d.simple_surfaces = flag_or_false(p); return true;
                case 294: d.closed_surfaces = flag_or_false(p); return true;
                case 295: d.is_solid = flag_or_false(p); return true;
                case 296: d.ruled_surface = flag_or_false(p); return true;
                case 297: d.virtual_guide = flag_or_false(p); return true;
                case 350: d.path_handle = parse_hex_handle(p.text); return true;
                // Here 310 is a handle, not hex data, and its position decides its role. With 310
                // A, 310 B, 350 C, 310 D, the cross sections are A and B, the path is C and D is a
                // guide.
                case 310:
                    (d.path_handle ? d.guide_handles : d.cross_section_handles).push_back(parse_hex_handle(p.text));
                    return true;
                default: return false;
            }
        }
        case 4: {
            auto& d = std::get<RevolvedSurfaceData>(e.surface_data);
            switch (p.code) {
                case 10: case 20: case 30: add_coordinate(s.pts[0], p); return true;
                case 11: case 21: case 31: add_coordinate(s.pts[1], p); return true;
                case 40: d.revolve_angle = real_or(p, 0.0); return true;
                case 41: d.start_angle = real_or(p, 0.0); return true;
                // Several codes change meaning between kinds: 42 is a matrix element here but the
                // draft angle of an extruded or swept surface, so the cases cannot be merged.
                case 42: s.list42.push_back(real_or(p, 0.0)); return true;
                case 43: d.draft_angle = real_or(p, 0.0); return true;
                case 44: d.draft_start_distance = real_or(p, 0.0); return true;
                case 45: d.draft_end_distance = real_or(p, 0.0); return true;
                case 46: d.twist_angle = real_or(p, 0.0); return true;
                case 290: d.is_solid = flag_or_false(p); return true;
                case 291: d.close_to_axis = flag_or_false(p); return true;
                case 90:
                    // The first 90 is stored as a type code and later ones as a bit count, before
                    // it is known whether curve bytes will follow.
                    if (s.curve_state == 0) {
                        s.first.type_code = i32_or_zero(p);
                        s.curve_state = 1;
                    } else {
                        take_curve_count(p, s.first.bit_count);
                        s.curve_state = 2;
                    }
                    return true;
                case 310: append_hex_bytes(s.first.bytes, p.text); return true;
                default: return false;
            }
        }
        case 6: {
            auto& d = std::get<NurbsSurfaceData>(e.surface_data);
            switch (p.code) {
                case 10: case 20: case 30: add_coordinate(s.pts[0], p); return true;
                case 11: case 21: case 31: add_coordinate(s.pts[1], p); return true;
                case 12: case 22: case 32: add_coordinate(s.pts[2], p); return true;
                case 13: case 23: case 33: add_coordinate(s.pts[3], p); return true;
                case 170: d.nurbs_value = i16_or_zero(p); return true;
                case 290: d.nurbs_flag = flag_or_false(p); return true;
                default: return false;
            }
        }
        default: return false;
    }
}

// The end of a surface record: the modeler text, points, matrices, curves
// and graphics from what was collected.
void finish_surface(Surface& e, SurfaceReading& s, const RecordContext& ctx) {
    set_sat_text(e.modeler_data, std::move(s.lines), s.version);
    // Must come after set_sat_text, so that this value is the one that remains.
    if (s.version == 2) e.modeler_data.format_version = 2;
    const Vector3 up{0, 0, 1};
    switch (e.surface_kind) {
        case 2: {
            auto& d = std::get<ExtrudedSurfaceData>(e.surface_data);
            d.sweep_vector = s.pts[0].point_or({});
            // A reference vector that never came complete falls back to the Z axis, whereas the
            // sweep vector falls back to a default Vector3.
            d.sweep_options.reference_vector = s.pts[1].point_or(up);
            fill_matrix(d.extruded_entity_matrix, s.list40);
            fill_matrix(d.sweep_options.sweep_entity_transform, s.list46);
            fill_matrix(d.sweep_options.path_entity_transform, s.list47);
            d.profile_entity = decode_curve(std::move(s.first), ctx);
            break;
        }
        case 3: fill_matrix(std::get<LoftedSurfaceData>(e.surface_data).loft_matrix, s.list40); break;
        case 4: {
            auto& d = std::get<RevolvedSurfaceData>(e.surface_data);
            d.axis_point = s.pts[0].point_or({});
            d.axis_vector = s.pts[1].point_or(up);
            fill_matrix(d.revolved_entity_matrix, s.list42);
            // The bytes settle what the two 90s meant: without any they are kept as plain values,
            // with some they describe the profile curve.
            if (s.first.bytes.empty()) {
                d.revolve_value_1 = s.first.type_code;
                d.revolve_value_2 = s.first.bit_count;
            } else {
                d.profile_entity = decode_curve(std::move(s.first), ctx);
            }
            break;
        }
        case 5: {
            auto& d = std::get<SweptSurfaceData>(e.surface_data);
            d.sweep_options.reference_vector = s.pts[1].point_or(up);
            fill_matrix(d.sweep_entity_matrix, s.list40);
            fill_matrix(d.path_entity_matrix, s.list41);
            fill_matrix(d.sweep_options.sweep_entity_transform, s.list46);
            fill_matrix(d.sweep_options.path_entity_transform, s.list47);
            d.sweep_entity = decode_curve(std::move(s.first), ctx);
            // Swept surfaces are the only kind that decodes the second curve, here as the path;
            // the first is the swept entity.
            d.path_entity = decode_curve(std::move(s.second), ctx);
            break;
        }
        case 6: {
            auto& d = std::get<NurbsSurfaceData>(e.surface_data);
            for (std::size_t i = 0; i < 4; ++i) d.nurbs_points[i] = s.pts[i].point_or({});
            break;
        }
        default: break;
    }
    // When the record gave neither a size nor data, the entity's graphics are left untouched.
    if (s.graphics_size != 0 || s.graphics_seen) {
        // Bytes past the declared size are cut off: size 10 with 12 bytes keeps 10. A size of 20
        // with 12 bytes keeps the 12 that came.
        if (static_cast<std::uint64_t>(s.graphics_size) <= s.graphics.size())
            s.graphics.resize(static_cast<std::size_t>(s.graphics_size));
        e.common.set_graphics(std::move(s.graphics));
    }
}

}  // namespace

// The surface kind comes from the record name. The document's version is
// not known to an entity reader, so the curves are decoded, and a swept
// surface's first 90 taken as its extra value, as in current files.
EntityResult read_surface_record(DxfPairReader& r, const EntityRow& row) {
    // This kind drives every later switch, both while pairs are read and in finish_surface.
    Surface e = new_surface(surface_kind_from_name(row.dxf_name));
    SurfaceReading s;
    s.extra_90_pending = e.surface_kind == 5;
    const RecordContext ctx = make_record_context(DwgVersion::AC1032, Encoding::Utf8);
    std::string marker;
    PointSet<0> none{};
    // An array needs at least one row, so this one has a handler that refuses every pair; the
    // surface's own codes are taken by the callback below.
    constexpr CodeRow<Surface> kNoCodes[] = {Rows<Surface>::with(-1, [](const DxfPair&, Surface&) { return false; })};
    auto st = read_kind_record<Surface>(r, e.common, none, {}, kNoCodes, e, [&](const DxfPair& p) -> Result<bool> {
        // The marker has to be tracked because codes are reused: 70 is the modeler version under
        // AcDbModelerGeometry but sweep_alignment in a sweep's own part, and 310 is graphics under
        // AcDbEntity but curve bytes or a handle later. Trimming lets a padded marker still match.
        if (p.code == 100) {
            marker = std::string(trim_unicode_space(p.text));
            return true;
        }
        // The common codes stay with the loop, under every marker.
        if (p.code == 8 || p.code == 62 || p.code == 370) return false;
        if (marker == "AcDbEntity") {
            if (p.code == 92 || p.code == 160) {
                const auto v = p.value.as_i32();
                s.graphics_size = v && *v > 0 ? *v : 0;
                return true;
            }
            if (p.code == 310) {
                append_hex_bytes(s.graphics, p.text);
                s.graphics_seen = true;
                return true;
            }
            return false;
        }
        if (marker == "AcDbSurface") {
            if (p.code == 71) return e.u_isolines = static_cast<std::uint16_t>(i16_or_zero(p)), true;
            if (p.code == 72) return e.v_isolines = static_cast<std::uint16_t>(i16_or_zero(p)), true;
            return false;
        }
        if (marker == "AcDbModelerGeometry") {
            // The code is passed along with the text, and pairs are added in file order, which the
            // SAT text depends on.
            if (p.code == 1 || p.code == 3) return s.lines.add(p.code, p.text), true;
            if (p.code == 70) {
                const auto v = p.value.as_i16();
                // An unreadable version counts as 1, the same as when no 70 appears.
                s.version = v ? static_cast<std::uint8_t>(*v) : 1;
                return true;
            }
            return false;
        }
        // The name of a kind-specific marker is not checked; the kind taken from the record name
        // decides how its codes are read.
        return take_surface_kind_code(p, e, s);
    });
    // Runs once all pairs are in, because matrices, curves and the revolved values can only be
    // settled from the complete record, and before e is moved into the result.
    finish_surface(e, s, ctx);
    return done(st, std::move(e));
}

}  // namespace tessark
