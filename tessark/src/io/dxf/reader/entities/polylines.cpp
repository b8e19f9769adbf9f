// The readers of POLYLINE records (with their VERTEX records and the SEQEND
// that closes them, giving the 2-D, 3-D, mesh or polyface form the flags
// say) and of LWPOLYLINE records.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/geometry_helpers.hpp"
#include "document/unicode_upper.hpp"
#include "entities/text_alignment.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dxf/reader/entities/entity_readers.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

namespace {

// --- Polylines --------------------------------------------------------------

struct VertexRecord {
    std::string layer = "0";
    Vector3 location;
    double start_width = 0.0, end_width = 0.0;
    // Set once a 40 or 41 pair is accepted and never cleared again, so that an explicit width of 0
    // can be told from a missing one.
    bool start_given = false, end_given = false;
    double bulge = 0.0, tangent_direction = 0.0;
    Handle handle = 0;
    std::int16_t flags = 0;
    std::array<std::int16_t, 4> face{0, 0, 0, 0};
    std::optional<Color> face_color;
};

// The slot is a template argument, so each of the codes 71 to 74 gets a plain function of its own
// for the table, filling slots 0 to 3.
template <std::size_t I>
bool take_face_index(const DxfPair& p, VertexRecord& v) {
    return take_i16(p, v.face[I]);
}

// A vertex record: its location, widths, bulge and face indices; its handle
// and face colour by the loop's rules; every other pair dropped.
constexpr CodeRow<VertexRecord> kVertexRecordCodes[] = {
    Rows<VertexRecord>::at<&VertexRecord::layer, take_text>(8),
    Rows<VertexRecord>::with(10, [](const DxfPair& p, VertexRecord& v) { return take_real(p, v.location.x); }),
    Rows<VertexRecord>::with(20, [](const DxfPair& p, VertexRecord& v) { return take_real(p, v.location.y); }),
    Rows<VertexRecord>::with(30, [](const DxfPair& p, VertexRecord& v) { return take_real(p, v.location.z); }),
    Rows<VertexRecord>::with(40, [](const DxfPair& p, VertexRecord& v) { return v.start_given |= take_real(p, v.start_width); }),
    Rows<VertexRecord>::with(41, [](const DxfPair& p, VertexRecord& v) { return v.end_given |= take_real(p, v.end_width); }),
    Rows<VertexRecord>::at<&VertexRecord::bulge, take_real>(42),
    Rows<VertexRecord>::at<&VertexRecord::tangent_direction, take_real>(50),
    Rows<VertexRecord>::at<&VertexRecord::flags, take_i16_s16>(70),
    Rows<VertexRecord>::with(71, take_face_index<0>),
    Rows<VertexRecord>::with(72, take_face_index<1>),
    Rows<VertexRecord>::with(73, take_face_index<2>),
    Rows<VertexRecord>::with(74, take_face_index<3>),
};

// Reads one vertex after the caller has taken its "0 VERTEX" pair. Table codes go straight into
// the record, while the handle and colour gather in the loop state and are copied over once the
// loop has ended.
Result<VertexRecord> read_vertex(DxfPairReader& r) {
    VertexRecord v;
    RecordState state;
    auto st = read_record(
        r, RecordLoopOptions{}, state,
        [&](const DxfPair& p) -> Result<bool> {
            return take_by_table<VertexRecord>(kVertexRecordCodes, p, v, state.marker, false);
        },
        [](const DxfPair&) -> Result<bool> { return false; });
    if (!st) return fail(st.error());
    // A vertex without a handle pair keeps handle 0.
    if (state.handle) v.handle = *state.handle;
    v.face_color = state.color();
    return v;
}

// Gives each vertex its final widths: its own where one was read, else the polyline's. With a
// header start width of 0.5, a vertex without a 40 pair gets 0.5, but one that says 40 = 0 stays
// at 0.
std::vector<Vertex2D> to_polyline_2d_vertices(const std::vector<VertexRecord>& records, double start_width,
                                              double end_width) {
    std::vector<Vertex2D> out;
    out.reserve(records.size());
    for (const VertexRecord& v : records) {
        Vertex2D x;
        x.position = v.location;
        x.start_width = v.start_given ? v.start_width : start_width;
        x.end_width = v.end_given ? v.end_width : end_width;
        x.bulge = v.bulge;
        x.tangent_direction = v.tangent_direction;
        // Only the low eight bits fit the 2-D vertex, so flags of 257 become 1.
        x.flags = static_cast<std::uint8_t>(v.flags & 0xFF);
        out.push_back(x);
    }
    return out;
}

// Of the three conversions of plain vertices, this one alone carries over the layer and handle of
// the record.
std::vector<Vertex3D> to_polyline_3d_vertices(const std::vector<VertexRecord>& records) {
    std::vector<Vertex3D> out;
    out.reserve(records.size());
    for (const VertexRecord& v : records)
        out.push_back(Vertex3D{v.layer, v.handle, v.location, static_cast<std::uint16_t>(v.flags)});
    return out;
}

// The common data of each mesh vertex is a fresh default; only location and flags come from the
// record. File order is kept.
std::vector<PolygonMeshVertex> to_polygon_mesh_vertices(const std::vector<VertexRecord>& records) {
    std::vector<PolygonMeshVertex> out;
    out.reserve(records.size());
    for (const VertexRecord& v : records)
        out.push_back(PolygonMeshVertex{EntityCommon{}, v.location, static_cast<std::uint16_t>(v.flags)});
    return out;
}

// Accepts 5, 6 and 8 and turns anything else, such as 7 or a negative number, into 0, so the cast
// never sees a value outside a byte.
std::uint8_t smooth_surface_type(std::int16_t n) { return (n == 5 || n == 6 || n == 8) ? static_cast<std::uint8_t>(n) : 0; }

// The header of a POLYLINE record, before its vertices.
struct PolylineHeader {
    // Codes the record leaves out stay zero; with flags at 0 and no polyface vertices the result
    // is a 2-D polyline.
    std::int16_t flags = 0, m = 0, n = 0, md = 0, nd = 0, smooth = 0;
    double elevation = 0, thickness = 0, start_width = 0, end_width = 0;
};

// Code 30 is taken alone as the elevation instead of as part of a point; the only point gathered
// from the header is the 210 normal.
constexpr CodeRow<PolylineHeader> kPolylineCodes[] = {
    Rows<PolylineHeader>::at<&PolylineHeader::elevation, take_real>(30),
    Rows<PolylineHeader>::at<&PolylineHeader::thickness, take_real>(39),
    Rows<PolylineHeader>::at<&PolylineHeader::start_width, take_real>(40),
    Rows<PolylineHeader>::at<&PolylineHeader::end_width, take_real>(41),
    Rows<PolylineHeader>::at<&PolylineHeader::flags, take_i16_s16>(70),
    Rows<PolylineHeader>::at<&PolylineHeader::m, take_i16_s16>(71),
    Rows<PolylineHeader>::at<&PolylineHeader::n, take_i16_s16>(72),
    Rows<PolylineHeader>::at<&PolylineHeader::md, take_i16_s16>(73),
    Rows<PolylineHeader>::at<&PolylineHeader::nd, take_i16_s16>(74),
    Rows<PolylineHeader>::at<&PolylineHeader::smooth, take_i16_s16>(75),
};

// Reads the header, then sorts the vertices that follow into three lists by their own flags, and
// only then picks the entity form. The forms are tested in the order polyface, mesh, 3-D, 2-D, and
// the first match wins, so moving a test changes what records with several bits set become.
EntityResult read_polyline(DxfPairReader& r) {
    EntityCommon common;
    auto pts = points(210);
    PolylineHeader h;
    if (auto st = read_kind_record<PolylineHeader>(r, common, pts, {}, kPolylineCodes, h); !st) return fail(st.error());
    const std::int16_t flags = h.flags;
    std::vector<VertexRecord> plain;
    std::vector<PolyfaceVertex> face_vertices;
    std::vector<PolyfaceFace> faces;
    // The vertex records and the SEQEND that follow the header.
    for (;;) {
        auto p = r.read_pair();
        if (!p) return fail(p.error());
        // Input that ends without a SEQEND is no error: the polyline is built from the vertices
        // read so far.
        if (!*p) break;
        DxfPair& q = **p;
        if (q.code == 0 && q.text == "VERTEX") {
            auto v = read_vertex(r);
            if (!v) return fail(v.error());
            // Bit 128 marks polyface data and bit 64 tells its two uses apart: 128 alone is a
            // face, 192 (128 + 64) is a location, and 64 or neither is a plain vertex.
            const bool b64 = v->flags & 64, b128 = v->flags & 128;
            if (b128 && !b64) {
                PolyfaceFace f;
                f.face_color = v->face_color;
                // Bit 64 is already clear in this branch, so in effect the mask removes bit 16:
                // 144 becomes 128.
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
        if (q.code == 0 && q.text == "SEQEND") {
            // Consumes the pairs of the SEQEND too, so that the next read starts at the record
            // after it.
            if (auto st = read_seqend_entity(r); !st) return fail(st.error());
            break;
        }
        // This pair opens the next record, so it goes back to the reader; otherwise the caller
        // would lose that record's start.
        r.push_back(std::move(q));
        break;
    }
    const Vector3 normal = pts.get(0, Vector3{0, 0, 1});
    // The vertices count as much as the header: a record with flags 0 but one face among its
    // vertices still becomes a polyface mesh. The plain list is not used in this form.
    if ((flags & 64) || !face_vertices.empty() || !faces.empty()) {
        PolyfaceMesh e = new_polyface_mesh();
        e.common = std::move(common);
        e.flags = static_cast<std::uint16_t>(flags & 0xFF);
        e.elevation = h.elevation;
        e.vertices = std::move(face_vertices);
        e.faces = std::move(faces);
        return std::optional<EntityType>(EntityType(std::move(e)));
    }
    if (flags & 16) {
        PolygonMesh e = new_polygon_mesh();
        e.common = std::move(common);
        // A header with both 16 and 8 lands here because this test comes before the 3-D one, and
        // bit 8 is then dropped: 25 (16 + 8 + 1) is stored as 17.
        e.flags = static_cast<std::uint16_t>(flags & ~(8 | 64));
        e.m_vertex_count = h.m;
        e.n_vertex_count = h.n;
        e.m_density = h.md;
        e.n_density = h.nd;
        e.surface_type = smooth_surface_type(h.smooth);
        e.elevation = h.elevation;
        e.normal = normal;
        e.vertices = to_polygon_mesh_vertices(plain);
        return std::optional<EntityType>(EntityType(std::move(e)));
    }
    if (flags & 8) {
        Polyline3D e = new_polyline_3d();
        e.common = std::move(common);
        // Each masked bit becomes a bool, true when nonzero. Flags of 137 (128 + 8 + 1) give
        // closed and continuous_linetype, with spline_fit and closed_in_n false.
        e.closed = flags & 1;
        e.spline_fit = flags & 4;
        e.closed_in_n = flags & 32;
        e.continuous_linetype = flags & 128;
        e.curve_type = smooth_surface_type(h.smooth);
        e.start_width = h.start_width;
        e.end_width = h.end_width;
        e.elevation = h.elevation;
        e.normal = normal;
        e.vertices = to_polyline_3d_vertices(plain);
        return std::optional<EntityType>(EntityType(std::move(e)));
    }
    Polyline2D e = new_polyline_2d();
    e.common = std::move(common);
    e.flags = static_cast<std::uint16_t>(flags);
    e.curve_type = smooth_surface_type(h.smooth);
    e.thickness = h.thickness;
    e.elevation = h.elevation;
    e.normal = normal;
    e.vertices = to_polyline_2d_vertices(plain, h.start_width, h.end_width);
    // Once any vertex has a width of its own, the polyline's widths become 0, since the header's
    // values have already been copied to the vertices that lacked one. With header widths of 0.5
    // and a single vertex giving 40 = 1, that vertex gets 1 and 0.5, the others 0.5 and 0.5, and
    // the polyline 0 and 0.
    bool any_width = false;
    for (const VertexRecord& v : plain) any_width |= v.start_given || v.end_given;
    e.start_width = any_width ? 0.0 : h.start_width;
    e.end_width = any_width ? 0.0 : h.end_width;
    return std::optional<EntityType>(EntityType(std::move(e)));
}

constexpr CodeRow<LwPolyline> kLwPolylineCodes[] = {
    Rows<LwPolyline>::at<&LwPolyline::elevation, take_real>(38),
    Rows<LwPolyline>::at<&LwPolyline::thickness, take_real>(39),
    Rows<LwPolyline>::at<&LwPolyline::constant_width, take_real>(43),
    Rows<LwPolyline>::with(70,
                           [](const DxfPair& p, LwPolyline& e) {
                               // A value of 129 sets both flags; one that is no 16-bit integer
                               // leaves both as they were.
                               const auto v = p.value.as_i16();
                               if (v) {
                                   e.closed = *v & 1;
                                   e.plinegen = *v & 128;
                               }
                               return v.has_value();
                           }),
};

EntityResult read_lwpolyline(DxfPairReader& r) {
    LwPolyline e;
    auto pts = points(210);
    // The x of a 10 pair waits here until its 20 arrives, because a vertex is added only when both
    // are known.
    double pending_x = 0.0;
    bool x_pending = false;
    // The vertex run: 10/20 start a vertex, 40, 41, 42 and 91 belong to the
    // last one.
    auto st = read_kind_record<LwPolyline>(r, e.common, pts, {}, kLwPolylineCodes, e, [&](const DxfPair& p) -> Result<bool> {
        // Looked up anew for each pair, since adding a vertex may move the vector's storage. It is
        // null before the first vertex, and width, bulge and id pairs are then taken without
        // effect.
        LwPolylineVertex* last = e.vertices.empty() ? nullptr : &e.vertices.back();
        switch (p.code) {
            case 10:
                if (const auto d = p.value.as_double()) {
                    pending_x = *d;
                    x_pending = true;
                }
                return true;
            case 20:
                // A 20 with no x waiting adds nothing: 10 = 3, 20 = 4, 20 = 5 gives the single
                // vertex (3, 4).
                if (const auto d = p.value.as_double(); d && x_pending) {
                    LwPolylineVertex v;
                    v.position = {pending_x, *d};
                    e.vertices.push_back(v);
                }
                // Cleared even when the y could not be read, so that an old x never joins a later
                // y.
                x_pending = false;
                return true;
            case 40:
                if (last) take_real(p, last->start_width);
                return true;
            case 41:
                if (last) take_real(p, last->end_width);
                return true;
            case 42:
                if (last) take_real(p, last->bulge);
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

}  // namespace

// The readers above are local to this file; these two functions are what the table of readers by
// kind refers to.
EntityResult read_polyline_record(DxfPairReader& r) { return read_polyline(r); }
EntityResult read_lwpolyline_record(DxfPairReader& r) { return read_lwpolyline(r); }

// These fix the field type of take_i16, giving the code rows one definite function to take as a
// template argument.
bool take_i16_u16(const DxfPair& p, std::uint16_t& f) { return take_i16(p, f); }
bool take_i16_s16(const DxfPair& p, std::int16_t& f) { return take_i16(p, f); }

}  // namespace tessark
