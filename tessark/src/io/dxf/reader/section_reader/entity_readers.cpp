// The entity readers of the ENTITIES and BLOCKS sections: per kind a list
// of group code -> field and rule, run by the one entity record loop.
#include "io/dxf/reader/section_reader/entity_readers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "document/table.hpp"
#include "document/unicode_upper.hpp"
#include "entities/text_alignment.hpp"
#include "io/dwg/records/record_dispatch.hpp"

namespace tessark {

namespace {

// The points of one record, each collected by the x code that names it.
template <std::size_t N>
struct PointSet {
    // The index ties everything together: x_codes[i], acc[i] and the i-th field given to assign
    // belong to the same point.
    std::array<std::int32_t, N> x_codes;
    std::array<PointAccumulator, N> acc{};

    // An x code takes its y and z codes with it: 10 takes 10, 20 and 30, and 210 takes 210, 220
    // and 230. The pair counts as taken even when its value is of no use, so it does not reach the
    // kind's own codes.
    bool take(const DxfPair& p) {
        for (std::size_t i = 0; i < N; ++i) {
            const std::int32_t x = x_codes[i];
            if (p.code == x || p.code == x + 10 || p.code == x + 20) {
                add_coordinate(acc[i], p);
                return true;
            }
        }
        return false;
    }
    Vector3 get(std::size_t i, const Vector3& fallback) const { return acc[i].point_or(fallback); }
    // Each point into its field, in code order; a field keeps its value
    // where the record gave no point.
    template <typename K>
    void assign(K& e, const std::array<Vector3 K::*, N>& fields) const {
        // The caller must name one field for each of the N points. A longer list does not compile,
        // but a shorter one does and ends in null member pointers, which must not be used here.
        for (std::size_t i = 0; i < N; ++i) e.*fields[i] = get(i, e.*fields[i]);
    }
};

template <typename... C>
PointSet<sizeof...(C)> points(C... codes) {
    // The number of codes becomes the size of the set, so points(10, 11, 210) is a PointSet<3>
    // whose point 2 is the 210 one. A reader that changes its codes must change its get indexes
    // and field lists too.
    return PointSet<sizeof...(C)>{{static_cast<std::int32_t>(codes)...}};
}

using EntityResult = Result<std::optional<EntityType>>;

// The common entity codes a kind takes ahead of its own: the full trio
// (layer, colour number, line weight) or layer and colour only; and whether
// the colour number waits for a true colour.
struct CommonCodes {
    bool line_weight = true;
    bool hold_color = false;
};

// The record loop of one kind: each pair goes to the kind's common codes,
// then to its points, then to `take`, and else to `read_common_codes`.
template <std::size_t N, typename Take>
Status read_kind_record(DxfPairReader& r, EntityCommon& common, PointSet<N>& pts, CommonCodes rule, Take&& take) {
    CommonEntityCodes cc{.held_color = {}, .hold_color = rule.hold_color};
    // A result of true ends the search for a taker, and an error ends the record. The order
    // matters where codes overlap: a code that the common codes or the points claim never reaches
    // the kind's `take`.
    auto st = read_entity_record(r, common, [&](const DxfPair& p) -> Result<bool> {
        // For a kind without its own line weight a 370 pair is only kept from the early common
        // codes; it still passes through the points and `take`, and then to read_common_codes.
        if ((rule.line_weight || p.code != 370) && cc.take(p, common)) return true;
        if (pts.take(p)) return true;
        return take(p);
    });
    // A true colour may stand anywhere in the record, so a colour number that was held back can be
    // settled only after the last pair.
    cc.finish(common);
    return st;
}

// The status is looked at last, so the readers may assign their points even after a failed read:
// the half-filled entity is then dropped here and the error is passed on.
template <typename K>
EntityResult done(Status st, K&& kind) {
    if (!st) return fail(st.error());
    return std::optional<EntityType>(EntityType(std::forward<K>(kind)));
}

// --- Points, lines, circles, arcs, ellipses ---------------------------------

EntityResult read_point(DxfPairReader& r) {
    Point e;
    auto pts = points(10, 210);
    auto st = read_kind_record(r, e.common, pts, {}, [&](const DxfPair& p) -> Result<bool> {
        // The comma form drops the result of take_real and returns true: the pair belongs to this
        // kind even when its number cannot be read, and it must not be offered to the common
        // codes.
        if (p.code == 39) return take_real(p, e.thickness), true;
        if (p.code == 50) return take_real(p, e.x_axis_angle), true;
        return false;
    });
    pts.assign(e, {&Point::position, &Point::normal});
    return done(st, std::move(e));
}

EntityResult read_line(DxfPairReader& r) {
    Line e;
    auto pts = points(10, 11, 210);
    auto st = read_kind_record(r, e.common, pts, {}, [&](const DxfPair& p) -> Result<bool> {
        if (p.code == 39) return take_real(p, e.thickness), true;
        return false;
    });
    pts.assign(e, {&Line::start_point, &Line::end_point, &Line::normal});
    return done(st, std::move(e));
}

template <typename K>
EntityResult read_circular(DxfPairReader& r) {
    K e;
    auto pts = points(10, 210);
    auto st = read_kind_record(r, e.common, pts, {}, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 39: take_real(p, e.thickness); return true;
            case 40: take_real(p, e.radius); return true;
            default: break;
        }
        // Only the arc has these angles. For a circle the branch is not compiled at all, and a 50
        // or 51 pair goes on to the common codes.
        if constexpr (std::is_same_v<K, Arc>) {
            if (p.code == 50) return take_degrees(p, e.start_angle), true;
            if (p.code == 51) return take_degrees(p, e.end_angle), true;
        }
        return false;
    });
    pts.assign(e, {&K::center, &K::normal});
    return done(st, std::move(e));
}

EntityResult read_ellipse(DxfPairReader& r) {
    Ellipse e;
    auto pts = points(10, 11, 210);
    auto st = read_kind_record(r, e.common, pts, {}, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 40: take_real(p, e.minor_axis_ratio); return true;
            // Ellipse parameters are stored in radians in a DXF file, unlike the angles of an arc,
            // so they are taken as plain reals without conversion.
            case 41: take_real(p, e.start_parameter); return true;
            case 42: take_real(p, e.end_parameter); return true;
            default: return false;
        }
    });
    pts.assign(e, {&Ellipse::center, &Ellipse::major_axis, &Ellipse::normal});
    return done(st, std::move(e));
}

// --- Polylines --------------------------------------------------------------

struct VertexRecord {
    std::string layer = "0";
    Vector3 location;
    double start_width = 0.0, end_width = 0.0;
    // These tell a width of 0 given by the vertex from no width at all; only in the second case
    // does the vertex take over the default width of the polyline.
    bool start_given = false, end_given = false;
    double bulge = 0.0, tangent_direction = 0.0;
    Handle handle = 0;
    std::int16_t flags = 0;
    // The vertex numbers of a polyface face from codes 71 to 74; 0 marks a corner that the face
    // does not use.
    std::array<std::int16_t, 4> face{0, 0, 0, 0};
    // Set by code 62 or 420 and used only when the vertex turns out to be a polyface face; it is
    // empty when the record gives no colour.
    std::optional<Color> face_color;
};

// Reads each VERTEX the same way, whatever polyline it belongs to: the meaning depends on its
// flags, which may come after other pairs, so read_polyline sorts the finished record. The 0 pair
// that follows is left for that loop.
Result<VertexRecord> read_vertex(DxfPairReader& r) {
    VertexRecord v;
    for (;;) {
        auto p = next_record_pair(r);
        if (!p) return fail(p.error());
        if (!*p) return v;
        const DxfPair& q = **p;
        switch (q.code) {
            case 5:
                if (const auto h = try_parse_hex_handle(q.text)) v.handle = *h;
                break;
            case 8: v.layer = q.text; break;
            case 10: take_real(q, v.location.x); break;
            case 20: take_real(q, v.location.y); break;
            case 30: take_real(q, v.location.z); break;
            // The flag is set only when the width could be read, and |= keeps it set, so an
            // unreadable number leaves the default of the polyline in force.
            case 40: v.start_given |= take_real(q, v.start_width); break;
            case 41: v.end_given |= take_real(q, v.end_width); break;
            case 42: take_real(q, v.bulge); break;
            case 50: take_real(q, v.tangent_direction); break;
            case 62: {
                Color c;
                if (take_color_number(q, c)) v.face_color = c;
                break;
            }
            case 70: take_i16(q, v.flags); break;
            case 71:
            case 72:
            case 73:
            // The code gives the place in the array: 71 fills face[0] and 74 fills face[3]. The
            // case labels keep the index within the four places.
            case 74: take_i16(q, v.face[static_cast<std::size_t>(q.code - 71)]); break;
            case 420:
                // Shares its field with code 62, so the later pair wins. DXF writes the true
                // colour after the colour number, which lets the exact colour stay.
                if (const auto c = q.value.as_i32()) v.face_color = true_color(*c);
                break;
            default: break;
        }
    }
}

std::vector<Vertex2D> to_polyline_2d_vertices(const std::vector<VertexRecord>& records, double start_width,
                                              double end_width) {
    std::vector<Vertex2D> out;
    out.reserve(records.size());
    for (const VertexRecord& v : records) {
        Vertex2D x;
        x.position = v.location;
        // With a default start width of 0.5, a vertex without code 40 gets 0.5, while a vertex
        // that gives 0 keeps its 0.
        x.start_width = v.start_given ? v.start_width : start_width;
        x.end_width = v.end_given ? v.end_width : end_width;
        x.bulge = v.bulge;
        x.tangent_direction = v.tangent_direction;
        x.flags = static_cast<std::uint8_t>(v.flags & 0xFF);
        out.push_back(x);
    }
    return out;
}

std::vector<Vertex3D> to_polyline_3d_vertices(const std::vector<VertexRecord>& records) {
    std::vector<Vertex3D> out;
    out.reserve(records.size());
    for (const VertexRecord& v : records)
        out.push_back(Vertex3D{v.layer, v.handle, v.location, static_cast<std::uint16_t>(v.flags)});
    return out;
}

std::vector<PolygonMeshVertex> to_polygon_mesh_vertices(const std::vector<VertexRecord>& records) {
    std::vector<PolygonMeshVertex> out;
    out.reserve(records.size());
    for (const VertexRecord& v : records)
        out.push_back(PolygonMeshVertex{EntityCommon{}, v.location, static_cast<std::uint16_t>(v.flags)});
    return out;
}

// The number is tested before it is narrowed: 261 gives 0 here, though its low byte alone would
// read as 5.
std::uint8_t smooth_surface_type(std::int16_t n) { return (n == 5 || n == 6 || n == 8) ? static_cast<std::uint8_t>(n) : 0; }

// Does not use read_kind_record, since it must read on past the 0 pairs of its VERTEX records. The
// vertices go into three lists by their own flags, and the form is chosen at the end from the
// polyline's flags and from what the lists hold.
EntityResult read_polyline(DxfPairReader& r) {
    EntityCommon common;
    CommonEntityCodes cc;
    // Code 10 is left out on purpose: a point set for 10 would also take the 30 pair, which gives
    // the elevation here.
    auto pts = points(210);
    std::int16_t flags = 0, m = 0, n = 0, md = 0, nd = 0, smooth = 0;
    double elevation = 0, thickness = 0, start_width = 0, end_width = 0;
    std::vector<VertexRecord> plain;
    std::vector<PolyfaceVertex> face_vertices;
    std::vector<PolyfaceFace> faces;
    bool finished = false;
    for (;;) {
        auto p = r.read_pair();
        if (!p) return fail(p.error());
        if (!*p) break;
        DxfPair& q = **p;
        if (q.code == 0) {
            if (q.text == "VERTEX") {
                auto v = read_vertex(r);
                if (!v) return fail(v.error());
                // The two bits together sort the vertex: 128 alone is a face that holds vertex
                // numbers, 192 (64 + 128) is a location of a polyface mesh, and the rest are plain
                // vertices.
                const bool b64 = v->flags & 64, b128 = v->flags & 128;
                if (b128 && !b64) {
                    PolyfaceFace f;
                    f.face_color = v->face_color;
                    f.flags = static_cast<std::uint16_t>(v->flags & ~(16 | 64));
                    f.vertex_indices = v->face;
                    faces.push_back(f);
                } else if (b128 && b64) {
                    face_vertices.push_back(
                        PolyfaceVertex{EntityCommon{}, v->location, static_cast<std::uint16_t>(v->flags & ~16)});
                } else {
                    // Mesh vertices (bit 64 alone) stay with the plain ones, so
                    // that a polygon mesh keeps its vertices.
                    plain.push_back(std::move(*v));
                }
                continue;
            }
            if (q.text == "SEQEND") {
                // The pairs of SEQEND must be read as well, or the caller would meet them between
                // two records.
                if (auto st = read_seqend_entity(r); !st) return fail(st.error());
                finished = true;
                break;
            }
            // Another record begins without a SEQEND. Its 0 pair is put back, so that the caller
            // reads that record in full, and the polyline is kept with the vertices found so far.
            r.push_back(std::move(q));
            break;
        }
        if (cc.take(q, common) || pts.take(q)) continue;
        switch (q.code) {
            case 30: take_real(q, elevation); continue;
            case 39: take_real(q, thickness); continue;
            case 40: take_real(q, start_width); continue;
            case 41: take_real(q, end_width); continue;
            case 70: take_i16(q, flags); continue;
            case 71: take_i16(q, m); continue;
            case 72: take_i16(q, n); continue;
            case 73: take_i16(q, md); continue;
            case 74: take_i16(q, nd); continue;
            case 75: take_i16(q, smooth); continue;
            default: break;
        }
        // Reached only by codes that neither the common codes, the normal nor the switch has
        // taken. The result tells whether the code was known; here only an error matters, and
        // unknown pairs are dropped.
        if (auto c = read_common_codes(r, q, common); !c) return fail(c.error());
    }
    (void)finished;
    const Vector3 normal = pts.get(0, Vector3{0, 0, 1});
    // The order of the tests decides when several bits are set: polyface, then polygon mesh, then
    // 3-D, and 2-D as the rest. A polyface mesh is also known by its vertices, so one whose flag
    // 64 is missing still becomes a mesh.
    if ((flags & 64) || !face_vertices.empty() || !faces.empty()) {
        PolyfaceMesh e = new_polyface_mesh();
        e.common = std::move(common);
        e.flags = static_cast<std::uint16_t>(flags & 0xFF);
        e.elevation = elevation;
        e.vertices = std::move(face_vertices);
        e.faces = std::move(faces);
        return std::optional<EntityType>(EntityType(std::move(e)));
    }
    if (flags & 16) {
        PolygonMesh e = new_polygon_mesh();
        e.common = std::move(common);
        // Bits 8 and 64 mark the other forms and are cleared, so that the flags name one form
        // only: 25 (1 + 8 + 16) becomes 17.
        e.flags = static_cast<std::uint16_t>(flags & ~(8 | 64));
        e.m_vertex_count = m;
        e.n_vertex_count = n;
        e.m_density = md;
        e.n_density = nd;
        e.surface_type = smooth_surface_type(smooth);
        e.elevation = elevation;
        e.normal = normal;
        e.vertices = to_polygon_mesh_vertices(plain);
        return std::optional<EntityType>(EntityType(std::move(e)));
    }
    if (flags & 8) {
        Polyline3D e = new_polyline_3d();
        e.common = std::move(common);
        // The bits become separate fields here instead of a stored number: flags of 9 (8 + 1) give
        // a closed 3-D polyline without a spline fit.
        e.closed = flags & 1;
        e.spline_fit = flags & 4;
        e.closed_in_n = flags & 32;
        e.continuous_linetype = flags & 128;
        e.curve_type = smooth_surface_type(smooth);
        e.start_width = start_width;
        e.end_width = end_width;
        e.elevation = elevation;
        e.normal = normal;
        e.vertices = to_polyline_3d_vertices(plain);
        return std::optional<EntityType>(EntityType(std::move(e)));
    }
    Polyline2D e = new_polyline_2d();
    e.common = std::move(common);
    e.flags = static_cast<std::uint16_t>(flags);
    e.curve_type = smooth_surface_type(smooth);
    e.thickness = thickness;
    e.elevation = elevation;
    e.normal = normal;
    e.vertices = to_polyline_2d_vertices(plain, start_width, end_width);
    bool any_width = false;
    // Once one vertex has a width of its own, the default is already copied into the vertices that
    // had none, so the polyline's own widths are set to 0. With a default of 0.5 and one vertex at
    // 1, the vertices hold 0.5 and 1 and the polyline holds 0. If no vertex gives a width, the
    // defaults stay as well.
    for (const VertexRecord& v : plain) any_width |= v.start_given || v.end_given;
    e.start_width = any_width ? 0.0 : start_width;
    e.end_width = any_width ? 0.0 : end_width;
    return std::optional<EntityType>(EntityType(std::move(e)));
}

// The vertices have no records of their own: the order of the pairs tells where each begins. 10/1,
// 20/2, 42/0.5, 10/5, 20/2 gives the vertices (1, 2) with bulge 0.5 and (5, 2) with the default
// bulge.
EntityResult read_lwpolyline(DxfPairReader& r) {
    LwPolyline e;
    auto pts = points(210);
    double pending_x = 0.0;
    bool x_pending = false;
    auto st = read_kind_record(r, e.common, pts, {}, [&](const DxfPair& p) -> Result<bool> {
        // Looked up anew for each pair, since push_back may move the vertices and would leave a
        // kept pointer dangling. It is null before the first vertex, and widths, bulges and
        // identifiers that come that early are dropped.
        LwPolylineVertex* last = e.vertices.empty() ? nullptr : &e.vertices.back();
        switch (p.code) {
            case 10:
                if (const auto d = p.value.as_double()) {
                    pending_x = *d;
                    x_pending = true;
                }
                return true;
            case 20:
                // The vertex is made at its y value, so an x without a readable y, or a y without
                // an x, adds nothing.
                if (const auto d = p.value.as_double(); d && x_pending) {
                    LwPolylineVertex v;
                    v.position = {pending_x, *d};
                    e.vertices.push_back(v);
                }
                // Cleared even when y could not be read, so that this x is not joined with the y
                // of a later vertex.
                x_pending = false;
                return true;
            case 38: take_real(p, e.elevation); return true;
            case 39: take_real(p, e.thickness); return true;
            case 40:
                if (last) take_real(p, last->start_width);
                return true;
            case 41:
                if (last) take_real(p, last->end_width);
                return true;
            case 42:
                if (last) take_real(p, last->bulge);
                return true;
            case 43: take_real(p, e.constant_width); return true;
            case 70:
                if (const auto v = p.value.as_i16()) {
                    // Only two bits of code 70 count: 129 (1 + 128) sets both fields, and 0 clears
                    // both.
                    e.closed = *v & 1;
                    e.plinegen = *v & 128;
                }
                return true;
            case 91:
                if (const auto v = p.value.as_i32(); v && last) last->vertex_id = *v;
                return true;
            default: return false;
        }
    });
    e.normal = pts.get(0, e.normal);
    return done(st, std::move(e));
}

// --- Texts --------------------------------------------------------------------

EntityResult read_text(DxfPairReader& r) {
    Text e;
    auto pts = points(10, 11, 210);
    auto st = read_kind_record(r, e.common, pts, {}, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 1: e.value = p.text; return true;
            case 7: e.style_name = p.text; return true;
            case 39: take_real(p, e.thickness); return true;
            case 40: take_real(p, e.text_height); return true;
            case 41: take_real(p, e.width_factor); return true;
            // Text angles are in degrees in the file; take_degrees converts them for the field,
            // where take_real would store the number as it stands.
            case 50: take_degrees(p, e.rotation); return true;
            case 51: take_degrees(p, e.oblique_angle); return true;
            case 71: take_i16(p, e.generation_flags); return true;
            case 72:
                if (const auto v = p.value.as_i16()) e.horizontal_alignment = narrow_horizontal_alignment(*v);
                return true;
            case 73:
                if (const auto v = p.value.as_i16()) e.vertical_alignment = narrow_vertical_alignment(*v);
                return true;
            default: return false;
        }
    });
    e.insertion_point = pts.get(0, e.insertion_point);
    // The alignment point is optional: it stays empty unless the record gave a complete one, so
    // that a missing point is not mistaken for one at the origin.
    if (pts.acc[1].complete()) e.alignment_point = pts.get(1, {});
    e.normal = pts.get(2, e.normal);
    return done(st, std::move(e));
}

EntityResult read_mtext(DxfPairReader& r) {
    MText e;
    auto pts = points(10, 11, 210);
    // Some codes change their meaning after a 75 pair that is not 0: 50 is the rotation before it
    // and a column height after it. The flag remembers which meaning holds, so the order of the
    // pairs matters.
    bool column_mode = false;
    auto st = read_kind_record(r, e.common, pts, {}, [&](const DxfPair& p) -> Result<bool> {
        if (column_mode) {
            switch (p.code) {
                case 48: take_real(p, e.column_width); return true;
                case 49: take_real(p, e.column_gutter); return true;
                case 76: take_i16(p, e.column_count); return true;
                case 78: take_flag16(p, e.column_flow_reversed); return true;
                case 79: take_flag16(p, e.column_auto_height); return true;
                case 50:
                    // Heights are kept only for column type 2 without automatic height, and no
                    // more than the column count, so 75, 76 and 79 must come before them. With a
                    // count of 3 a fourth 50 pair is dropped; it is still taken, so that it cannot
                    // change the rotation.
                    if (const auto d = p.value.as_double();
                        d && e.column_type == 2 && !e.column_auto_height &&
                        static_cast<std::int64_t>(e.column_heights.size()) < e.column_count)
                        e.column_heights.push_back(*d);
                    return true;
                default: break;
            }
        }
        switch (p.code) {
            case 1:
            // Long contents are cut into several pairs, the code 3 pieces before the closing code
            // 1. They are joined in the order of the file with nothing between them.
            case 3: e.contents += p.text; return true;
            case 7: e.style_name = p.text; return true;
            case 40: take_real(p, e.text_height); return true;
            case 41: take_real(p, e.reference_width); return true;
            case 42: take_real(p, e.extents_width); return true;
            case 43: take_real(p, e.extents_height); return true;
            case 44: take_real(p, e.line_spacing_factor); return true;
            case 45: take_real(p, e.background_scale); return true;
            case 46:
                // A height of 0 means that none is defined and empties the field; an unreadable
                // number leaves it unchanged.
                if (const auto d = p.value.as_double()) e.defined_height = *d == 0.0 ? std::nullopt : std::optional(*d);
                return true;
            case 50: take_degrees(p, e.rotation); return true;
            case 63:
                // The range is tested before the cast: 70000 is ignored instead of wrapping round
                // to another colour number.
                if (const auto v = parse_integer_text(trim_unicode_space(p.text)); v && *v >= -32768 && *v <= 32767)
                    e.background_color = color_from_index(static_cast<std::int16_t>(*v));
                return true;
            case 71:
                // Values outside 1 to 9 become 1; a value that cannot be read at all leaves the
                // field as it was.
                if (const auto v = p.value.as_i16()) e.attachment_point = (*v >= 1 && *v <= 9) ? static_cast<std::uint8_t>(*v) : 1;
                return true;
            case 72:
                if (const auto v = p.value.as_i16()) e.drawing_direction = (*v == 3 || *v == 5) ? static_cast<std::uint8_t>(*v) : 1;
                return true;
            case 73:
                if (const auto v = p.value.as_i16()) e.line_spacing_style = *v == 2 ? 2 : 1;
                return true;
            case 75:
                if (const auto v = p.value.as_i16()) {
                    e.column_type = static_cast<std::uint16_t>(*v);
                    column_mode = *v != 0;
                }
                return true;
            case 90:
                if (const auto v = p.value.as_i32()) e.background_flags = *v;
                return true;
            // The object uses the codes of the text again with other meanings: 44 is the line
            // spacing factor outside and a column width inside. It needs a loop of its own, or its
            // pairs would overwrite the fields of the text.
            case 101: {
                // An embedded object of column data, up to the next code-0
                // pair or extended data.
                std::uint16_t type = 0;
                std::int32_t count = 0;
                double width = 0, gutter = 0;
                bool auto_height = false, reversed = false;
                std::vector<double> heights;
                for (;;) {
                    auto q = r.read_pair();
                    if (!q) return fail(q.error());
                    if (!*q) break;
                    const DxfPair& x = **q;
                    if (x.code == 0 || x.code >= 1000) {
                        // The pair that ends the object belongs to the surrounding record and is
                        // put back, so that read_entity_record sees the next record or the
                        // extended data.
                        r.push_back(std::move(**q));
                        break;
                    }
                    switch (x.code) {
                        case 44: take_real(x, width); break;
                        case 45: take_real(x, gutter); break;
                        case 46:
                            if (const auto d = x.value.as_double()) heights.push_back(*d);
                            break;
                        case 71: take_i16(x, type); break;
                        case 72: take_i16(x, count); break;
                        case 73: take_flag16(x, auto_height); break;
                        case 74: take_flag16(x, reversed); break;
                        default: break;
                    }
                }
                // The embedded object replaces all the column data as a whole: a field it does not
                // give falls back to 0, false or empty, even if an earlier pair had set it.
                e.column_type = type;
                e.column_count = count;
                e.column_width = width;
                e.column_gutter = gutter;
                e.column_auto_height = auto_height;
                e.column_flow_reversed = reversed;
                e.column_heights = std::move(heights);
                // Ends the column meaning of the codes, so that a 50 pair after the object is a
                // rotation again.
                column_mode = false;
                return true;
            }
            case 421:
                if (const auto v = parse_integer_text(trim_unicode_space(p.text));
                    v && *v >= std::numeric_limits<std::int32_t>::min() && *v <= std::numeric_limits<std::int32_t>::max())
                    e.background_color = true_color(*v);
                return true;
            case 441:
                if (const auto v = p.value.as_i32()) e.background_transparency = *v;
                return true;
            default: return false;
        }
    });
    e.insertion_point = pts.get(0, e.insertion_point);
    e.normal = pts.get(2, e.normal);
    // A direction given as a vector wins over the angle of code 50, wherever the two stand: (0, 1)
    // gives a quarter turn, in radians. A zero vector has no direction, and atan2 would turn it
    // into 0 and wipe out the angle, so it is passed over.
    if (pts.acc[1].complete() && (*pts.acc[1].x != 0.0 || *pts.acc[1].y != 0.0))
        e.rotation = std::atan2(*pts.acc[1].y, *pts.acc[1].x);
    return done(st, std::move(e));
}

// --- Solids, traces, 3-D faces ----------------------------------------------

template <typename K>
EntityResult read_four_corners(DxfPairReader& r) {
    // Serves SOLID and TRACE as Solid, and 3DFACE as Face3D. The corners are alike; the thickness
    // and normal belong only to the first, and the edge flags only to the second.
    K e{};
    // A 3-D face has no normal: its 210 pair is a common code.
    auto pts = [] {
        if constexpr (std::is_same_v<K, Solid>) return points(10, 11, 12, 13, 210);
        else return points(10, 11, 12, 13);
    }();
    auto st = read_kind_record(r, e.common, pts, {.hold_color = true}, [&](const DxfPair& p) -> Result<bool> {
        if constexpr (std::is_same_v<K, Solid>) {
            if (p.code == 39) return take_real(p, e.thickness), true;
        } else {
            if (p.code == 70) {
                // One bit for each of the four edges: 5 (1 + 4) hides the first and the third.
                // Higher bits are cut off.
                if (const auto v = p.value.as_i16()) e.invisible_edges = static_cast<std::uint8_t>(*v & 0x0F);
                return true;
            }
        }
        return false;
    });
    e.first_corner = pts.get(0, {});
    e.second_corner = pts.get(1, {});
    e.third_corner = pts.get(2, {});
    // A record without a fourth corner is a triangle, which is stored with the third corner twice.
    // The third corner must therefore be assigned first.
    e.fourth_corner = pts.get(3, e.third_corner);
    if constexpr (std::is_same_v<K, Solid>) e.normal = pts.get(4, e.normal);
    return done(st, std::move(e));
}

// --- Attributes, inserts ----------------------------------------------------

// The text of an embedded multi-line text object after a 101 pair: 1 and 3
// pairs joined, up to a code-0 pair or extended data.
Result<std::string> read_embedded_text(DxfPairReader& r) {
    std::string text;
    for (;;) {
        auto p = r.read_pair();
        if (!p) return fail(p.error());
        if (!*p) return text;
        if ((*p)->code == 0 || (*p)->code > 999) {
            // The pair is put back because the loop of the attribute that called this must see the
            // end of its record or its extended data.
            r.push_back(std::move(**p));
            return text;
        }
        if ((*p)->code == 1 || (*p)->code == 3) text += (*p)->text;
    }
}

// One reader for ATTRIB and ATTDEF: `if constexpr` keeps out the codes that the other kind does
// not have. It returns the bare kind, not an EntityType, so that read_insert can put attributes
// straight into its list.
template <typename K>
Result<K> read_attribute_kind(DxfPairReader& r) {
    constexpr bool kAttrib = std::is_same_v<K, Attribute>;
    K e{};
    // These heights stay when the record has no readable code 40.
    e.text_height = kAttrib ? 2.5 : 0.0;
    // An attribute definition takes no line weight and no alignment point of
    // its own.
    auto pts = [] {
        if constexpr (kAttrib) return points(10, 11);
        else return points(10);
    }();
    // Both flags give a repeated code its meaning by position: the first 280 against the second,
    // and a 71 before or after the AcDbAttribute marker.
    bool seen_280 = false, seen_marker = false;
    // The two kinds keep their text in different fields; the reference lets codes 1 and 101 below
    // serve both.
    std::string& value = [&]() -> std::string& {
        if constexpr (kAttrib) return e.value;
        else return e.default_value;
    }();
    const CommonCodes common{.line_weight = kAttrib, .hold_color = !kAttrib};
    auto st = read_kind_record(r, e.common, pts, common, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 1: value = p.text; return true;
            case 2: e.tag = p.text; return true;
            case 40: take_real(p, e.text_height); return true;
            case 50: take_degrees(p, e.rotation); return true;
            case 101: {
                auto t = read_embedded_text(r);
                if (!t) return fail(t.error());
                // The embedded object holds the full multi-line text and takes the place of the
                // code 1 value read before it; an empty one leaves that value alone.
                if (!t->empty()) value = std::move(*t);
                return true;
            }
            case 280:
                // The first 280 pair is a version number and is passed over; the second tells
                // whether the position is locked. 280/0 followed by 280/1 gives a locked
                // attribute, and a single 280 changes nothing.
                if (!seen_280) seen_280 = true;
                else if (const auto v = p.value.as_i16()) e.lock_position = *v != 0;
                return true;
            default: break;
        }
        if constexpr (!kAttrib) {
            if (p.code == 3) return e.prompt = p.text, true;
            return false;
        } else {
            switch (p.code) {
                case 7: e.style_name = p.text; return true;
                case 41: take_real(p, e.width_factor); return true;
                case 51: take_degrees(p, e.oblique_angle); return true;
                case 70:
                    if (const auto v = p.value.as_i16()) {
                        // The bits are given by position, so their order must match the order of
                        // the members of AttributeFlags. A value of 9 (1 + 8) sets the first and
                        // the fourth.
                        e.flags = AttributeFlags{(*v & 1) != 0, (*v & 2) != 0, (*v & 4) != 0,
                                                 (*v & 8) != 0, (*v & 16) != 0, (*v & 128) != 0};
                    }
                    return true;
                case 71:
                    if (const auto v = p.value.as_i16()) {
                        // Before the marker 71 holds the text generation flags. After it, 71 tells
                        // the multi-line kind: 2 and 4 are multi-line, and each other value resets
                        // both fields.
                        if (!seen_marker) {
                            e.generation_flags = static_cast<std::uint16_t>(*v);
                        } else {
                            e.is_multiline = *v == 2 || *v == 4;
                            e.multiline_kind = e.is_multiline ? static_cast<std::uint8_t>(*v) : 0;
                        }
                    }
                    return true;
                case 72:
                    if (const auto v = p.value.as_i16()) e.horizontal_alignment = narrow_horizontal_alignment(*v);
                    return true;
                case 74:
                    if (const auto v = p.value.as_i16()) e.vertical_alignment = narrow_vertical_alignment(*v);
                    return true;
                case 100:
                    if (p.text == "AcDbAttribute") seen_marker = true;
                    return true;
                default: return false;
            }
        }
    });
    if (!st) return fail(st.error());
    e.insertion_point = pts.get(0, e.insertion_point);
    if constexpr (kAttrib) e.alignment_point = pts.get(1, e.alignment_point);
    return e;
}

EntityResult read_insert(DxfPairReader& r) {
    Insert e;
    auto pts = points(10, 210);
    // `attributes_follow` decides whether the records after the insert belong to it; `view_rep` is
    // true only within the subclass whose 330 pair names a view representation.
    bool attributes_follow = false, view_rep = false;
    auto st = read_kind_record(r, e.common, pts, {.hold_color = true}, [&](const DxfPair& q) -> Result<bool> {
        switch (q.code) {
            case 2: e.block_name = q.text; return true;
            case 41: take_real(q, e.x_scale); return true;
            case 42: take_real(q, e.y_scale); return true;
            case 43: take_real(q, e.z_scale); return true;
            case 44: take_real(q, e.column_spacing); return true;
            case 45: take_real(q, e.row_spacing); return true;
            case 50: take_degrees(q, e.rotation); return true;
            case 66: attributes_follow = q.value.as_int() == 1; return true;
            case 70:
                // Counts below 2, negative ones included, mean a single column, so the count is at
                // least 1 and the cast cannot wrap a negative number.
                if (const auto v = q.value.as_i16()) e.column_count = *v >= 2 ? static_cast<std::uint16_t>(*v) : 1;
                return true;
            case 71:
                if (const auto v = q.value.as_i16()) e.row_count = *v >= 2 ? static_cast<std::uint16_t>(*v) : 1;
                return true;
            // Worked out anew at each subclass marker, so the next 100 pair switches it off again.
            case 100: view_rep = equals_ignore_ascii_case(trim_unicode_space(q.text), "ACDBVIEWREPBLOCKREFERENCE"); return true;
            case 330:
                // A 330 pair outside that subclass is not the insert's own and is handed on to the
                // common codes.
                if (!view_rep) return false;
                e.view_representation_handle = try_parse_hex_handle(q.text);
                return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    pts.assign(e, {&Insert::insertion_point, &Insert::normal});
    // A scale too near zero, of either sign, becomes kMinScale, so that none of the three factors
    // is zero. This waits until the record is read, which also covers the defaults.
    for (double* s : {&e.x_scale, &e.y_scale, &e.z_scale})
        if (std::fabs(*s) < Insert::kMinScale) *s = Insert::kMinScale;
    // The attributes and the SEQEND that follow; at the end of the stream
    // the first read gives nothing.
    if (!attributes_follow) return std::optional<EntityType>(EntityType(std::move(e)));
    // Collects the ATTRIB records until SEQEND. Without this loop they would come back to the
    // caller as separate entities instead of belonging to the insert.
    for (;;) {
        auto p = r.read_pair();
        if (!p) return fail(p.error());
        if (!*p) break;
        if ((*p)->code != 0) {
            r.push_back(std::move(**p));
            break;
        }
        // The name is trimmed and upper-cased only for this comparison; the pair keeps its text,
        // so it can be put back unchanged below.
        const std::string name = to_upper_ascii(trim_unicode_space((*p)->text));
        if (name == "ATTRIB") {
            auto a = read_attrib_entity(r);
            if (!a) return fail(a.error());
            e.attributes.push_back(std::move(*a));
            continue;
        }
        if (name == "SEQEND") {
            if (auto st = read_seqend_entity(r); !st) return fail(st.error());
            break;
        }
        // A record of another name ends the attributes even without a SEQEND and is left for the
        // caller.
        r.push_back(std::move(**p));
        break;
    }
    return std::optional<EntityType>(EntityType(std::move(e)));
}

// --- Construction lines, shapes, tolerances ---------------------------------

EntityResult read_xline(DxfPairReader& r, bool ray) {
    // The common data is collected apart because RayData is made only after the record, when the
    // base point and the direction are known.
    EntityCommon common;
    auto pts = points(10, 11);
    auto st = read_kind_record(r, common, pts, {.line_weight = false, .hold_color = true},
                               [](const DxfPair&) -> Result<bool> { return false; });
    if (!st) return fail(st.error());
    Vector3 d = pts.get(1, {1, 0, 0});
    const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
    // The direction is brought to length 1: (3, 4, 0) becomes (0.6, 0.8, 0). A zero vector has no
    // direction to scale; it stays as it is, without a division by zero.
    if (len2 > 0) {
        const double len = std::sqrt(len2);
        d = {d.x / len, d.y / len, d.z / len};
    }
    RayData data = new_ray(pts.get(0, {}), d);
    data.direction = d;
    data.common = std::move(common);
    if (ray) return std::optional<EntityType>(EntityType(Ray(std::move(data))));
    return std::optional<EntityType>(EntityType(XLine(std::move(data))));
}

EntityResult read_shape(DxfPairReader& r) {
    Shape e = new_shape();
    auto pts = points(10, 210);
    auto st = read_kind_record(r, e.common, pts, {.line_weight = false}, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 2: e.shape_name = p.text; return true;
            case 39: take_real(p, e.thickness); return true;
            case 40: take_real(p, e.size); return true;
            case 41: take_real(p, e.width_factor); return true;
            case 50: take_degrees(p, e.rotation); return true;
            case 51: take_degrees(p, e.oblique_angle); return true;
            default: return false;
        }
    });
    // A size or normal that the record does not give keeps the value that new_shape set, since
    // fields are written only by the pairs that are present.
    pts.assign(e, {&Shape::insertion_point, &Shape::normal});
    return done(st, std::move(e));
}

EntityResult read_tolerance(DxfPairReader& r) {
    Tolerance e = new_tolerance();
    auto pts = points(10, 11, 210);
    auto st = read_kind_record(r, e.common, pts, {.line_weight = false}, [&](const DxfPair& p) -> Result<bool> {
        if (p.code == 1) return e.text = p.text, true;
        if (p.code == 3) return e.dimension_style_name = p.text, true;
        return false;
    });
    pts.assign(e, {&Tolerance::insertion_point, &Tolerance::x_axis_direction, &Tolerance::normal});
    return done(st, std::move(e));
}

// --- Wrapped records ----------------------------------------------------------

EntityResult read_wrapped_entity(DxfPairReader& r, const std::string& name) {
    // Keeps a record of a wrapped class almost whole: the common data goes to its fields, and the
    // other pairs are stored in file order with their types.
    ExtendedEntity e;
    WrappedRecord w;
    // Holds the latest 100 pair and so tells whose part of the record is being read. The marker
    // pairs themselves are not stored.
    std::string marker;
    auto st = read_entity_record(r, e.common, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 8: e.common.layer = p.text; return true;
            case 62:
                // A colour number that cannot be read falls back to the colour of the layer.
                e.common.color = p.value.as_i16() ? color_from_index(*p.value.as_i16()) : Color::by_layer();
                return true;
            case 370: take_line_weight(p, e.common.line_weight); return true;
            case 100: marker = p.text; return true;
            default: break;
        }
        // Common codes are tried only before the first marker and within AcDbEntity. In the
        // class's own part the same codes have other meanings, so there the pairs must be kept as
        // they are.
        if (marker.empty() || marker == "AcDbEntity") {
            auto c = read_common_codes(r, p, e.common);
            if (!c) return fail(c.error());
            if (*c) return true;
        }
        w.kept_pairs.push_back(pair_to_typed_value(p));
        return true;
    });
    if (!st) return fail(st.error());
    // The name is stored as the file spells it, although is_wrapper_name finds it in any letter
    // case.
    w.dxf_name = name;
    w.class_name = std::string(wrapper_class_name(name));
    e.data.value = std::move(w);
    return std::optional<EntityType>(EntityType(std::move(e)));
}

bool is_wrapper_name(const std::string& name) {
    const std::string upper = to_upper_full(name);
    for (const std::string_view w :
         {"WALL", "MCSDBOBJECT", "NOTEPOSITION", "SPDSLEVELMARK", "SPDSRELATIONMARK", "ACAD_PROXY_ENTITY_WRAPPER"})
        if (upper == w) return true;
    return false;
}

EntityResult read_attdef(DxfPairReader& r) {
    auto a = read_attribute_kind<AttributeDefinition>(r);
    if (!a) return fail(a.error());
    return std::optional<EntityType>(EntityType(std::move(*a)));
}
EntityResult read_attrib(DxfPairReader& r) {
    auto a = read_attrib_entity(r);
    if (!a) return fail(a.error());
    return std::optional<EntityType>(EntityType(std::move(*a)));
}
// The table of readers needs functions that take only the pair reader, so the choice between a
// construction line and a ray is fixed by these two small functions.
EntityResult read_xline_record(DxfPairReader& r) { return read_xline(r, false); }
EntityResult read_ray_record(DxfPairReader& r) { return read_xline(r, true); }
// A SEQEND that follows no insert or polyline: its pairs are skipped and no
// entity is added.
EntityResult read_lone_seqend(DxfPairReader& r) {
    if (auto st = read_seqend_entity(r); !st) return fail(st.error());
    // An empty optional is not an error: the record was read and there is nothing to add. Both
    // section loops test for it before they use the entity.
    return std::optional<EntityType>();
}

// The reader of a kind is given the row that the record's name found, so
// that a kind with several stored forms knows which one it reads.
using Reader = EntityResult (*)(DxfPairReader&, const EntityRow&);

template <EntityResult (*F)(DxfPairReader&)>
EntityResult whatever_row(DxfPairReader& r, const EntityRow&) {
    // Gives a reader that does not care about the row the signature that the table asks for. F is
    // a template argument, so each reader has its own plain function and the table can be
    // constexpr.
    return F(r);
}

// SOLID and TRACE are two stored forms of one kind; a trace keeps its form.
EntityResult read_solid_or_trace(DxfPairReader& r, const EntityRow& row) {
    auto e = read_four_corners<Solid>(r);
    // The reader gives the same Solid for both names, so the form is taken from the row that the
    // name found. The result and the optional are tested before the kind is touched.
    if (e && *e && row.dxf_name == "TRACE") (*e)->get_if<Solid>()->is_trace = true;
    return e;
}

using EK = EntityKind;

// The DXF reader of each kind, by kind. Which record names reach it comes
// from the entity rows (see dxf_entity_row). The POLYLINE reader is the
// reader of the generic polyline kind: it gives the 2-D, 3-D, mesh or
// polyface form that the record's flags say.
constexpr std::pair<EntityKind, Reader> kKindReaders[] = {
    {EK::Point, whatever_row<read_point>},
    {EK::Line, whatever_row<read_line>},
    {EK::Circle, whatever_row<read_circular<Circle>>},
    {EK::Arc, whatever_row<read_circular<Arc>>},
    {EK::Ellipse, whatever_row<read_ellipse>},
    {EK::Polyline, whatever_row<read_polyline>},
    {EK::LwPolyline, whatever_row<read_lwpolyline>},
    {EK::Text, whatever_row<read_text>},
    {EK::MText, whatever_row<read_mtext>},
    {EK::Solid, read_solid_or_trace},
    {EK::Face3D, whatever_row<read_four_corners<Face3D>>},
    {EK::Insert, whatever_row<read_insert>},
    {EK::XLine, whatever_row<read_xline_record>},
    {EK::Ray, whatever_row<read_ray_record>},
    {EK::AttributeDefinition, whatever_row<read_attdef>},
    {EK::Attribute, whatever_row<read_attrib>},
    {EK::Tolerance, whatever_row<read_tolerance>},
    {EK::Shape, whatever_row<read_shape>},
    {EK::Seqend, whatever_row<read_lone_seqend>},
};

// Spreads the pairs into a table indexed by kind, at compile time. A kind without a pair stays
// null, which reader_of_kind passes on as having no reader, and a kind beyond the table's size
// would stop the build.
constexpr std::array<Reader, kEntityKindCount> kReaderOfKind = [] {
    std::array<Reader, kEntityKindCount> out{};
    for (const auto& [kind, fn] : kKindReaders) out[static_cast<std::size_t>(kind)] = fn;
    return out;
}();

Reader reader_of_kind(EntityKind kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < kReaderOfKind.size() ? kReaderOfKind[i] : nullptr;
}

// DXF record names that no row carries but that name a row's kind.
constexpr DxfEntityAlias kAliases[] = {
    {"3DLINE", "LINE"},                     // an old spelling of LINE, read alike
    {"ACDBVIEWREPBLOCKREFERENCE", "INSERT"},  // the class of view-representation block references
};

// Row names that a DXF file does not give as records of their own: a DXF
// multiple insert is an INSERT with column and row counts, so a MINSERT
// record is kept as an unknown entity.
constexpr std::string_view kRowNamesNotRead[] = {"MINSERT"};

// The row a DXF record name stands for, without the reader test: the row
// whose record name is the DXF name; else the rows of that DXF name when
// they are all of one kind (DIMENSION). A name whose rows belong to several
// kinds and none of which is a record of its own (VERTEX, a part of the
// polylines) stands for none.
const EntityRow* row_of_dxf_name(std::string_view name) {
    // The alias is replaced first, so the tests below see only row names: 3DLINE goes on as LINE.
    for (const DxfEntityAlias& a : kAliases)
        if (name == a.dxf_name) name = a.row_dxf_name;
    for (const std::string_view n : kRowNamesNotRead)
        if (name == n) return nullptr;
    const EntityRow* first = nullptr;
    bool one_kind = true;
    for (const EntityRow& row : entity_rows()) {
        if (row.dxf_name != name) continue;
        // A row whose own name is the DXF name wins at once, even after rows of other kinds were
        // seen.
        if (row.name == name) return &row;
        if (!first) first = &row;
        else if (row.kind != first->kind) one_kind = false;
    }
    // Also null when no row carries the name, since `first` was then never set.
    return one_kind ? first : nullptr;
}

// The name lookup, built once from the rows: names compared exactly.
struct DxfNameIndex {
    // Holds views and pointers into the entity rows and the aliases, not copies, so both must
    // outlive the index and stay unchanged.
    std::vector<std::pair<std::string_view, const EntityRow*>> by_name;  // sorted by name

    DxfNameIndex() {
        std::vector<std::string_view> names;
        for (const EntityRow& row : entity_rows())
            if (!row.dxf_name.empty()) names.push_back(row.dxf_name);
        for (const DxfEntityAlias& a : kAliases) names.push_back(a.dxf_name);
        // The order serves both unique, which removes only neighbouring duplicates, and the binary
        // search in find. Several rows may share a DXF name, but the index holds it once.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (const std::string_view n : names) {
            const EntityRow* row = row_of_dxf_name(n);
            // Names whose kind has no reader are left out, so a row that find gives always has
            // one. read_named_entity relies on this and calls the reader without a null test.
            if (row && reader_of_kind(row->kind)) by_name.emplace_back(n, row);
        }
    }
    const EntityRow* find(std::string_view name) const {
        const auto it = std::lower_bound(by_name.begin(), by_name.end(), name,
                                         [](const auto& e, std::string_view n) { return e.first < n; });
        // lower_bound gives the first name that is not smaller, which may be another name or the
        // end, so equality must still be tested.
        return it != by_name.end() && it->first == name ? it->second : nullptr;
    }
};

const DxfNameIndex& dxf_name_index() {
    // Built at the first call, which the language makes safe between threads, and only read
    // afterwards.
    static const DxfNameIndex index;
    return index;
}

}  // namespace

Result<Attribute> read_attrib_entity(DxfPairReader& reader) { return read_attribute_kind<Attribute>(reader); }

Status read_seqend_entity(DxfPairReader& reader) {
    for (;;) {
        // The pairs of SEQEND are read only to move past them; the 0 pair of the next record stays
        // in the reader.
        auto p = next_record_pair(reader);
        if (!p) return fail(p.error());
        if (!*p) return {};
    }
}

Result<UnknownEntity> read_unknown_entity(DxfPairReader& reader, std::string name, std::uint64_t* pairs_dropped) {
    UnknownEntity e = new_unknown_entity(std::move(name));
    std::vector<std::pair<std::int32_t, std::string>> kept;
    std::size_t kept_bytes = 0;
    std::uint64_t dropped = 0;
    auto st = read_entity_record(reader, e.common, [&](const DxfPair& p) -> Result<bool> {
        // The common codes come first, so handle, layer and colour land in their fields and do not
        // count against the limits of the kept pairs.
        auto c = read_common_codes(reader, p, e.common);
        if (!c) return fail(c.error());
        if (*c) return true;
        // A record without a reader is kept only as far as the bounds reach:
        // one record of a damaged file must not take memory without limit.
        if (kept.size() < kUnknownRecordPairLimit && kept_bytes + p.text.size() <= kUnknownRecordByteLimit) {
            // Only the length of the texts is counted. A text too long for the remaining room is
            // dropped, yet a shorter one after it may still fit, so the kept pairs can have gaps.
            kept_bytes += p.text.size();
            kept.emplace_back(p.code, p.text);
        } else if (dropped != std::numeric_limits<std::uint64_t>::max()) {
            ++dropped;
        }
        return true;
    });
    if (!st) return fail(st.error());
    if (!kept.empty()) e.raw_pairs = std::move(kept);
    // Written only after a full read; the pointer may be null when the caller does not want the
    // number.
    if (pairs_dropped) *pairs_dropped = dropped;
    return e;
}

std::span<const DxfEntityAlias> dxf_entity_aliases() { return kAliases; }

const EntityRow* dxf_entity_row(std::string_view name) { return dxf_name_index().find(name); }

bool has_dxf_entity_reader(EntityKind kind) { return reader_of_kind(kind) != nullptr; }

// Tries three ways in turn: the reader that the name's row selects, the wrapped record, and the
// unknown entity that keeps raw pairs. `reader` must stand just after the 0 pair that gave the
// name.
Result<std::optional<EntityType>> read_named_entity(DxfPairReader& reader, const std::string& name, bool in_block,
                                                    bool& unknown, std::uint64_t* pairs_dropped) {
    unknown = false;
    if (pairs_dropped) *pairs_dropped = 0;
    if (const EntityRow* row = dxf_entity_row(name)) return reader_of_kind(row->kind)(reader, *row);
    // Wrapped records are made only outside blocks; within a block the same name is read as an
    // unknown entity.
    if (!in_block && is_wrapper_name(name)) return read_wrapped_entity(reader, name);
    // Set before the read, so the caller finds it true even when reading the unknown record fails.
    unknown = true;
    auto u = read_unknown_entity(reader, name, pairs_dropped);
    if (!u) return fail(u.error());
    return std::optional<EntityType>(EntityType(std::move(*u)));
}

}  // namespace tessark
