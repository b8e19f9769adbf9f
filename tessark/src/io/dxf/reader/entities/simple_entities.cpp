// The entity readers of the ENTITIES and BLOCKS sections: per kind a list
// of group code -> field and rule, run by the one entity record loop. This
// file holds the simple kinds (points, lines, circles, the solids, texts,
// inserts, polylines, construction lines, shapes, tolerances, the viewport
// and the OLE frame) and the table of the readers by kind.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "compound_file/ole2frame_data.hpp"
#include "document/geometry_helpers.hpp"
#include "document/table.hpp"
#include "document/unicode_upper.hpp"
#include "entities/kinds/ole2frame.hpp"
#include "entities/kinds/viewport.hpp"
#include "entities/text_alignment.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dxf/reader/entities/entity_readers.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"
#include "io/dwg/records/entities/simple_entities.hpp"

namespace tessark {

namespace {

// Takers of one value rule each, for the tables below.
bool take_i16_u16(const DxfPair& p, std::uint16_t& f) { return take_i16(p, f); }
bool take_i16_s16(const DxfPair& p, std::int16_t& f) { return take_i16(p, f); }
bool take_horizontal_alignment(const DxfPair& p, std::uint8_t& f) {
    if (const auto v = p.value.as_i16()) return f = narrow_horizontal_alignment(*v), true;
    return false;
}
bool take_vertical_alignment(const DxfPair& p, std::uint8_t& f) {
    if (const auto v = p.value.as_i16()) return f = narrow_vertical_alignment(*v), true;
    return false;
}

// --- Points, lines, circles, arcs, ellipses ---------------------------------

constexpr CodeRow<Point> kPointCodes[] = {
    Rows<Point>::at<&Point::thickness, take_real>(39),
    Rows<Point>::at<&Point::x_axis_angle, take_real>(50),
};

EntityResult read_point(DxfPairReader& r) {
    Point e;
    auto pts = points(10, 210);
    auto st = read_table_kind<Point>(r, e, pts, kPointCodes);
    pts.assign(e, {&Point::position, &Point::normal});
    return done(st, std::move(e));
}

constexpr CodeRow<Line> kLineCodes[] = {
    Rows<Line>::at<&Line::thickness, take_real>(39),
};

EntityResult read_line(DxfPairReader& r) {
    Line e;
    auto pts = points(10, 11, 210);
    auto st = read_table_kind<Line>(r, e, pts, kLineCodes);
    pts.assign(e, {&Line::start_point, &Line::end_point, &Line::normal});
    return done(st, std::move(e));
}

constexpr CodeRow<Circle> kCircleCodes[] = {
    Rows<Circle>::at<&Circle::thickness, take_real>(39),
    Rows<Circle>::at<&Circle::radius, take_real>(40),
};
constexpr CodeRow<Arc> kArcCodes[] = {
    Rows<Arc>::at<&Arc::thickness, take_real>(39),
    Rows<Arc>::at<&Arc::radius, take_real>(40),
    Rows<Arc>::at<&Arc::start_angle, take_degrees>(50),
    Rows<Arc>::at<&Arc::end_angle, take_degrees>(51),
};

template <typename K>
EntityResult read_circular(DxfPairReader& r) {
    K e;
    auto pts = points(10, 210);
    Status st;
    if constexpr (std::is_same_v<K, Arc>) st = read_table_kind<Arc>(r, e, pts, kArcCodes);
    else st = read_table_kind<Circle>(r, e, pts, kCircleCodes);
    pts.assign(e, {&K::center, &K::normal});
    return done(st, std::move(e));
}

constexpr CodeRow<Ellipse> kEllipseCodes[] = {
    Rows<Ellipse>::at<&Ellipse::minor_axis_ratio, take_real>(40),
    Rows<Ellipse>::at<&Ellipse::start_parameter, take_real>(41),
    Rows<Ellipse>::at<&Ellipse::end_parameter, take_real>(42),
};

EntityResult read_ellipse(DxfPairReader& r) {
    Ellipse e;
    auto pts = points(10, 11, 210);
    auto st = read_table_kind<Ellipse>(r, e, pts, kEllipseCodes);
    pts.assign(e, {&Ellipse::center, &Ellipse::major_axis, &Ellipse::normal});
    return done(st, std::move(e));
}

// --- Polylines --------------------------------------------------------------

struct VertexRecord {
    std::string layer = "0";
    Vector3 location;
    double start_width = 0.0, end_width = 0.0;
    bool start_given = false, end_given = false;
    double bulge = 0.0, tangent_direction = 0.0;
    Handle handle = 0;
    std::int16_t flags = 0;
    std::array<std::int16_t, 4> face{0, 0, 0, 0};
    std::optional<Color> face_color;
};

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
    if (state.handle) v.handle = *state.handle;
    v.face_color = state.color();
    return v;
}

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

std::uint8_t smooth_surface_type(std::int16_t n) { return (n == 5 || n == 6 || n == 8) ? static_cast<std::uint8_t>(n) : 0; }

// The header of a POLYLINE record, before its vertices.
struct PolylineHeader {
    std::int16_t flags = 0, m = 0, n = 0, md = 0, nd = 0, smooth = 0;
    double elevation = 0, thickness = 0, start_width = 0, end_width = 0;
};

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
        if (!*p) break;
        DxfPair& q = **p;
        if (q.code == 0 && q.text == "VERTEX") {
            auto v = read_vertex(r);
            if (!v) return fail(v.error());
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
        if (q.code == 0 && q.text == "SEQEND") {
            if (auto st = read_seqend_entity(r); !st) return fail(st.error());
            break;
        }
        r.push_back(std::move(q));
        break;
    }
    const Vector3 normal = pts.get(0, Vector3{0, 0, 1});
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
    double pending_x = 0.0;
    bool x_pending = false;
    // The vertex run: 10/20 start a vertex, 40, 41, 42 and 91 belong to the
    // last one.
    auto st = read_kind_record<LwPolyline>(r, e.common, pts, {}, kLwPolylineCodes, e, [&](const DxfPair& p) -> Result<bool> {
        LwPolylineVertex* last = e.vertices.empty() ? nullptr : &e.vertices.back();
        switch (p.code) {
            case 10:
                if (const auto d = p.value.as_double()) {
                    pending_x = *d;
                    x_pending = true;
                }
                return true;
            case 20:
                if (const auto d = p.value.as_double(); d && x_pending) {
                    LwPolylineVertex v;
                    v.position = {pending_x, *d};
                    e.vertices.push_back(v);
                }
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

// --- Texts --------------------------------------------------------------------

constexpr CodeRow<Text> kTextCodes[] = {
    Rows<Text>::at<&Text::value, take_text>(1),
    Rows<Text>::at<&Text::style_name, take_text>(7),
    Rows<Text>::at<&Text::thickness, take_real>(39),
    Rows<Text>::at<&Text::text_height, take_real>(40),
    Rows<Text>::at<&Text::width_factor, take_real>(41),
    Rows<Text>::at<&Text::rotation, take_degrees>(50),
    Rows<Text>::at<&Text::oblique_angle, take_degrees>(51),
    Rows<Text>::at<&Text::generation_flags, take_i16_u16>(71),
    Rows<Text>::at<&Text::horizontal_alignment, take_horizontal_alignment>(72),
    Rows<Text>::at<&Text::vertical_alignment, take_vertical_alignment>(73),
};

EntityResult read_text(DxfPairReader& r) {
    Text e;
    auto pts = points(10, 11, 210);
    auto st = read_table_kind<Text>(r, e, pts, kTextCodes);
    e.insertion_point = pts.get(0, e.insertion_point);
    if (pts.acc[1].complete()) e.alignment_point = pts.get(1, {});
    e.normal = pts.get(2, e.normal);
    return done(st, std::move(e));
}

bool take_mtext_chunk(const DxfPair& p, MText& e) { return e.contents += p.text, true; }

constexpr CodeRow<MText> kMTextCodes[] = {
    Rows<MText>::with(1, take_mtext_chunk),
    Rows<MText>::with(3, take_mtext_chunk),
    Rows<MText>::at<&MText::style_name, take_text>(7),
    Rows<MText>::at<&MText::text_height, take_real>(40),
    Rows<MText>::at<&MText::reference_width, take_real>(41),
    Rows<MText>::at<&MText::extents_width, take_real>(42),
    Rows<MText>::at<&MText::extents_height, take_real>(43),
    Rows<MText>::at<&MText::line_spacing_factor, take_real>(44),
    Rows<MText>::at<&MText::background_scale, take_real>(45),
    Rows<MText>::with(46,
                      [](const DxfPair& p, MText& e) {
                          const auto d = p.value.as_double();
                          if (d) e.defined_height = *d == 0.0 ? std::nullopt : std::optional(*d);
                          return d.has_value();
                      }),
    Rows<MText>::at<&MText::rotation, take_degrees>(50),
    Rows<MText>::with(63,
                      [](const DxfPair& p, MText& e) {
                          const auto v = parse_integer_text(trim_unicode_space(p.text));
                          if (!v || *v < -32768 || *v > 32767) return false;
                          e.background_color = color_from_index(static_cast<std::int16_t>(*v));
                          return true;
                      }),
    Rows<MText>::with(71,
                      [](const DxfPair& p, MText& e) {
                          const auto v = p.value.as_i16();
                          if (v) e.attachment_point = (*v >= 1 && *v <= 9) ? static_cast<std::uint8_t>(*v) : 1;
                          return v.has_value();
                      }),
    Rows<MText>::with(72,
                      [](const DxfPair& p, MText& e) {
                          const auto v = p.value.as_i16();
                          if (v) e.drawing_direction = (*v == 3 || *v == 5) ? static_cast<std::uint8_t>(*v) : 1;
                          return v.has_value();
                      }),
    Rows<MText>::with(73,
                      [](const DxfPair& p, MText& e) {
                          const auto v = p.value.as_i16();
                          if (v) e.line_spacing_style = *v == 2 ? 2 : 1;
                          return v.has_value();
                      }),
    Rows<MText>::at<&MText::background_flags, take_i32<std::int32_t>>(90),
    Rows<MText>::with(421,
                      [](const DxfPair& p, MText& e) {
                          const auto v = parse_integer_text(trim_unicode_space(p.text));
                          if (!v || *v < std::numeric_limits<std::int32_t>::min() ||
                              *v > std::numeric_limits<std::int32_t>::max())
                              return false;
                          e.background_color = true_color(*v);
                          return true;
                      }),
    Rows<MText>::at<&MText::background_transparency, take_i32<std::int32_t>>(441),
};

// The column codes that follow a 75 pair with a column type.
constexpr CodeRow<MText> kMTextColumnCodes[] = {
    Rows<MText>::at<&MText::column_width, take_real>(48),
    Rows<MText>::at<&MText::column_gutter, take_real>(49),
    Rows<MText>::at<&MText::column_count, take_i16<std::int32_t>>(76),
    Rows<MText>::at<&MText::column_flow_reversed, take_flag16>(78),
    Rows<MText>::at<&MText::column_auto_height, take_flag16>(79),
    Rows<MText>::with(50,
                      [](const DxfPair& p, MText& e) {
                          const auto d = p.value.as_double();
                          if (d && e.column_type == 2 && !e.column_auto_height &&
                              static_cast<std::int64_t>(e.column_heights.size()) < e.column_count)
                              e.column_heights.push_back(*d);
                          return d.has_value();
                      }),
};

// The column data of an embedded object after a 101 pair, up to the next
// code-0 pair or extended data.
struct EmbeddedColumns {
    std::uint16_t type = 0;
    std::int32_t count = 0;
    double width = 0, gutter = 0;
    bool auto_height = false, reversed = false;
    std::vector<double> heights;
};

constexpr CodeRow<EmbeddedColumns> kEmbeddedColumnCodes[] = {
    Rows<EmbeddedColumns>::at<&EmbeddedColumns::width, take_real>(44),
    Rows<EmbeddedColumns>::at<&EmbeddedColumns::gutter, take_real>(45),
    Rows<EmbeddedColumns>::with(46,
                                [](const DxfPair& p, EmbeddedColumns& c) {
                                    const auto d = p.value.as_double();
                                    if (d) c.heights.push_back(*d);
                                    return d.has_value();
                                }),
    Rows<EmbeddedColumns>::at<&EmbeddedColumns::type, take_i16_u16>(71),
    Rows<EmbeddedColumns>::at<&EmbeddedColumns::count, take_i16<std::int32_t>>(72),
    Rows<EmbeddedColumns>::at<&EmbeddedColumns::auto_height, take_flag16>(73),
    Rows<EmbeddedColumns>::at<&EmbeddedColumns::reversed, take_flag16>(74),
};

Result<EmbeddedColumns> read_embedded_columns(DxfPairReader& r) {
    EmbeddedColumns c;
    for (;;) {
        auto q = r.read_pair();
        if (!q) return fail(q.error());
        if (!*q) break;
        const DxfPair& x = **q;
        if (x.code == 0 || x.code >= 1000) {
            r.push_back(std::move(**q));
            break;
        }
        take_by_table<EmbeddedColumns>(kEmbeddedColumnCodes, x, c, {}, false);
    }
    return c;
}

EntityResult read_mtext(DxfPairReader& r) {
    MText e;
    auto pts = points(10, 11, 210);
    bool column_mode = false;
    auto st = read_kind_record<MText>(r, e.common, pts, {}, {}, e, [&](const DxfPair& p) -> Result<bool> {
        if (column_mode && take_by_table<MText>(kMTextColumnCodes, p, e, {}, false)) return true;
        if (take_by_table<MText>(kMTextCodes, p, e, {}, false)) return true;
        if (p.code == 75) {
            if (const auto v = p.value.as_i16()) {
                e.column_type = static_cast<std::uint16_t>(*v);
                column_mode = *v != 0;
            }
            return true;
        }
        if (p.code == 101) {
            auto c = read_embedded_columns(r);
            if (!c) return fail(c.error());
            e.column_type = c->type;
            e.column_count = c->count;
            e.column_width = c->width;
            e.column_gutter = c->gutter;
            e.column_auto_height = c->auto_height;
            e.column_flow_reversed = c->reversed;
            e.column_heights = std::move(c->heights);
            column_mode = false;
            return true;
        }
        return false;
    });
    e.insertion_point = pts.get(0, e.insertion_point);
    e.normal = pts.get(2, e.normal);
    // The direction (WCS) gives the rotation in the plane of the normal, as
    // the DWG reader takes it.
    if (pts.acc[1].complete()) {
        const Vector3 d = pts.get(1, {});
        const OcsFrame f = arbitrary_axis_frame(e.normal);
        const double x = f.ax.dot(d), y = f.ay.dot(d);
        if (x != 0.0 || y != 0.0) e.rotation = std::atan2(y, x);
    }
    return done(st, std::move(e));
}

// --- Solids, traces, 3-D faces ----------------------------------------------

constexpr CodeRow<Solid> kSolidCodes[] = {
    Rows<Solid>::at<&Solid::thickness, take_real>(39),
};
constexpr CodeRow<Face3D> kFace3DCodes[] = {
    Rows<Face3D>::with(70,
                       [](const DxfPair& p, Face3D& e) {
                           const auto v = p.value.as_i16();
                           if (v) e.invisible_edges = static_cast<std::uint8_t>(*v & 0x0F);
                           return v.has_value();
                       }),
};

template <typename K>
EntityResult read_four_corners(DxfPairReader& r) {
    K e{};
    // A 3-D face has no normal: its 210 pair is a common code.
    auto pts = [] {
        if constexpr (std::is_same_v<K, Solid>) return points(10, 11, 12, 13, 210);
        else return points(10, 11, 12, 13);
    }();
    Status st;
    if constexpr (std::is_same_v<K, Solid>) st = read_table_kind<Solid>(r, e, pts, kSolidCodes);
    else st = read_table_kind<Face3D>(r, e, pts, kFace3DCodes);
    e.first_corner = pts.get(0, {});
    e.second_corner = pts.get(1, {});
    e.third_corner = pts.get(2, {});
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
            r.push_back(std::move(**p));
            return text;
        }
        if ((*p)->code == 1 || (*p)->code == 3) text += (*p)->text;
    }
}

// The codes attributes and their definitions share.
template <typename K>
constexpr CodeRow<K> kAttributeDataCodes[] = {
    Rows<K>::template at<&AttributeData::tag, take_text>(2),
    Rows<K>::template at<&AttributeData::text_height, take_real>(40),
    Rows<K>::template at<&AttributeData::rotation, take_degrees>(50),
};

bool take_attribute_flags(const DxfPair& p, Attribute& e) {
    const auto v = p.value.as_i16();
    if (v)
        e.flags = AttributeFlags{(*v & 1) != 0, (*v & 2) != 0, (*v & 4) != 0, (*v & 8) != 0, (*v & 16) != 0, (*v & 128) != 0};
    return v.has_value();
}

constexpr CodeRow<Attribute> kAttributeCodes[] = {
    Rows<Attribute>::at<&Attribute::value, take_text>(1),
    Rows<Attribute>::at<&AttributeData::style_name, take_text>(7),
    Rows<Attribute>::at<&AttributeData::width_factor, take_real>(41),
    Rows<Attribute>::at<&AttributeData::oblique_angle, take_degrees>(51),
    Rows<Attribute>::with(70, take_attribute_flags),
    Rows<Attribute>::at<&AttributeData::horizontal_alignment, take_horizontal_alignment>(72),
    Rows<Attribute>::at<&AttributeData::vertical_alignment, take_vertical_alignment>(74),
};
constexpr CodeRow<AttributeDefinition> kAttributeDefinitionCodes[] = {
    Rows<AttributeDefinition>::at<&AttributeDefinition::default_value, take_text>(1),
    Rows<AttributeDefinition>::at<&AttributeDefinition::prompt, take_text>(3),
};

template <typename K>
Result<K> read_attribute_kind(DxfPairReader& r) {
    constexpr bool kAttrib = std::is_same_v<K, Attribute>;
    K e{};
    e.text_height = kAttrib ? 2.5 : 0.0;
    // An attribute definition takes no line weight and no alignment point of
    // its own.
    auto pts = [] {
        if constexpr (kAttrib) return points(10, 11);
        else return points(10);
    }();
    bool seen_280 = false, seen_marker = false;
    std::string& value = [&]() -> std::string& {
        if constexpr (kAttrib) return e.value;
        else return e.default_value;
    }();
    const std::span<const CodeRow<K>> own = [] {
        if constexpr (kAttrib) return std::span<const CodeRow<K>>(kAttributeCodes);
        else return std::span<const CodeRow<K>>(kAttributeDefinitionCodes);
    }();
    RecordLoopOptions options;
    options.line_weight = kAttrib;
    auto st = read_kind_record<K>(r, e.common, pts, options, kAttributeDataCodes<K>, e, [&](const DxfPair& p) -> Result<bool> {
        if (take_by_table(own, p, e, {}, false)) return true;
        switch (p.code) {
            case 101: {
                auto t = read_embedded_text(r);
                if (!t) return fail(t.error());
                if (!t->empty()) value = std::move(*t);
                return true;
            }
            case 280:
                // The first 280 is the record's version, the second the
                // locked position.
                if (!seen_280) seen_280 = true;
                else if (const auto v = p.value.as_i16()) e.lock_position = *v != 0;
                return true;
            default: break;
        }
        if constexpr (kAttrib) {
            switch (p.code) {
                case 71:
                    // Before the attribute's marker the text generation
                    // flags, after it the multi-line kind.
                    if (const auto v = p.value.as_i16()) {
                        if (!seen_marker) {
                            e.generation_flags = static_cast<std::uint16_t>(*v);
                        } else {
                            e.is_multiline = *v == 2 || *v == 4;
                            e.multiline_kind = e.is_multiline ? static_cast<std::uint8_t>(*v) : 0;
                        }
                    }
                    return true;
                case 100:
                    if (p.text == "AcDbAttribute") seen_marker = true;
                    return true;
                default: return false;
            }
        }
        return false;
    });
    if (!st) return fail(st.error());
    e.insertion_point = pts.get(0, e.insertion_point);
    if constexpr (kAttrib) e.alignment_point = pts.get(1, e.alignment_point);
    return e;
}

bool take_array_count(const DxfPair& p, std::uint16_t& f) {
    const auto v = p.value.as_i16();
    if (v) f = *v >= 2 ? static_cast<std::uint16_t>(*v) : 1;
    return v.has_value();
}

constexpr CodeRow<Insert> kInsertCodes[] = {
    Rows<Insert>::at<&Insert::block_name, take_text>(2),
    Rows<Insert>::at<&Insert::x_scale, take_real>(41),
    Rows<Insert>::at<&Insert::y_scale, take_real>(42),
    Rows<Insert>::at<&Insert::z_scale, take_real>(43),
    Rows<Insert>::at<&Insert::column_spacing, take_real>(44),
    Rows<Insert>::at<&Insert::row_spacing, take_real>(45),
    Rows<Insert>::at<&Insert::rotation, take_degrees>(50),
    Rows<Insert>::at<&Insert::column_count, take_array_count>(70),
    Rows<Insert>::at<&Insert::row_count, take_array_count>(71),
};

EntityResult read_insert(DxfPairReader& r) {
    Insert e;
    auto pts = points(10, 210);
    bool attributes_follow = false, view_rep = false;
    auto st = read_kind_record<Insert>(r, e.common, pts, {}, kInsertCodes, e, [&](const DxfPair& q) -> Result<bool> {
        switch (q.code) {
            case 66: attributes_follow = q.value.as_int() == 1; return true;
            case 100: view_rep = equals_ignore_ascii_case(trim_unicode_space(q.text), "ACDBVIEWREPBLOCKREFERENCE"); return true;
            case 330:
                // Under the view-representation marker 330 is the view
                // representation, else the owner.
                if (!view_rep) return false;
                e.view_representation_handle = try_parse_hex_handle(q.text);
                return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    pts.assign(e, {&Insert::insertion_point, &Insert::normal});
    for (double* s : {&e.x_scale, &e.y_scale, &e.z_scale})
        if (std::fabs(*s) < Insert::kMinScale) *s = Insert::kMinScale;
    // The attributes and the SEQEND that follow; at the end of the stream
    // the first read gives nothing.
    if (!attributes_follow) return std::optional<EntityType>(EntityType(std::move(e)));
    for (;;) {
        auto p = r.read_pair();
        if (!p) return fail(p.error());
        if (!*p) break;
        if ((*p)->code != 0) {
            r.push_back(std::move(**p));
            break;
        }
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
        r.push_back(std::move(**p));
        break;
    }
    return std::optional<EntityType>(EntityType(std::move(e)));
}

// --- Construction lines, shapes, tolerances ---------------------------------

constexpr RecordLoopOptions kNoLineWeight{.line_weight = false};

EntityResult read_xline(DxfPairReader& r, bool ray) {
    EntityCommon common;
    auto pts = points(10, 11);
    struct Nothing {} nothing;
    auto st = read_kind_record<Nothing>(r, common, pts, kNoLineWeight, {}, nothing);
    if (!st) return fail(st.error());
    Vector3 d = pts.get(1, {1, 0, 0});
    const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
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

constexpr CodeRow<Shape> kShapeCodes[] = {
    Rows<Shape>::at<&Shape::shape_name, take_text>(2),
    Rows<Shape>::at<&Shape::thickness, take_real>(39),
    Rows<Shape>::at<&Shape::size, take_real>(40),
    Rows<Shape>::at<&Shape::width_factor, take_real>(41),
    Rows<Shape>::at<&Shape::rotation, take_degrees>(50),
    Rows<Shape>::at<&Shape::oblique_angle, take_degrees>(51),
};

EntityResult read_shape(DxfPairReader& r) {
    Shape e = new_shape();
    auto pts = points(10, 210);
    auto st = read_table_kind<Shape>(r, e, pts, kShapeCodes, kNoLineWeight);
    pts.assign(e, {&Shape::insertion_point, &Shape::normal});
    return done(st, std::move(e));
}

constexpr CodeRow<Tolerance> kToleranceCodes[] = {
    Rows<Tolerance>::at<&Tolerance::text, take_text>(1),
    Rows<Tolerance>::at<&Tolerance::dimension_style_name, take_text>(3),
};

EntityResult read_tolerance(DxfPairReader& r) {
    Tolerance e = new_tolerance();
    auto pts = points(10, 11, 210);
    auto st = read_table_kind<Tolerance>(r, e, pts, kToleranceCodes, kNoLineWeight);
    pts.assign(e, {&Tolerance::insertion_point, &Tolerance::x_axis_direction, &Tolerance::normal});
    return done(st, std::move(e));
}

// --- Wrapped records ----------------------------------------------------------

// A wrapped record takes the shared codes only up to its first subclass
// marker past AcDbEntity; the pairs of its own subclasses are kept as they
// are, and a colour number that is no integer is ByLayer.
constexpr RecordLoopOptions kWrappedRecord{.bad_color_number = BadColorNumber::ByLayer,
                                           .common_codes_marker = "AcDbEntity"};

EntityResult read_wrapped_entity(DxfPairReader& r, const std::string& name) {
    ExtendedEntity e;
    WrappedRecord w;
    auto st = read_entity_record(
        r, e.common, kWrappedRecord,
        [&](const DxfPair& p) -> Result<bool> {
            switch (p.code) {
                case 8: e.common.layer = p.text; return true;
                case 370: take_line_weight(p, e.common.line_weight); return true;
                case 100: return true;
                default: return false;
            }
        },
        [&](const DxfPair& p) -> Result<bool> {
            w.kept_pairs.push_back(pair_to_typed_value(p));
            return true;
        });
    if (!st) return fail(st.error());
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
EntityResult read_xline_record(DxfPairReader& r) { return read_xline(r, false); }
EntityResult read_ray_record(DxfPairReader& r) { return read_xline(r, true); }
// A SEQEND that follows no insert or polyline: its pairs are skipped and no
// entity is added.
EntityResult read_lone_seqend(DxfPairReader& r) {
    if (auto st = read_seqend_entity(r); !st) return fail(st.error());
    return std::optional<EntityType>();
}

// The reader of a kind is given the row that the record's name found, so
// that a kind with several stored forms knows which one it reads.
using Reader = EntityResult (*)(DxfPairReader&, const EntityRow&);

template <EntityResult (*F)(DxfPairReader&)>
EntityResult whatever_row(DxfPairReader& r, const EntityRow&) {
    return F(r);
}

// SOLID and TRACE are two stored forms of one kind; a trace keeps its form.
EntityResult read_solid_or_trace(DxfPairReader& r, const EntityRow& row) {
    auto e = read_four_corners<Solid>(r);
    if (e && *e && row.form == TraceDescriptor::form) (*e)->get_if<Solid>()->is_trace = true;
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
    {EK::Spline, whatever_row<read_spline_record>},
    {EK::Helix, whatever_row<read_helix_record>},
    {EK::Dimension, read_dimension_record},
    {EK::Hatch, read_hatch_record},
    {EK::Viewport, whatever_row<read_viewport_record>},
    {EK::MultiLeader, whatever_row<read_multileader_record>},
    {EK::Wipeout, whatever_row<read_wipeout_record>},
    {EK::RasterImage, whatever_row<read_raster_image_record>},
    {EK::Underlay, read_underlay_record},
    {EK::MLine, whatever_row<read_mline_record>},
    {EK::Leader, whatever_row<read_leader_record>},
    {EK::Mesh, whatever_row<read_mesh_record>},
    {EK::Solid3D, whatever_row<read_solid3d_record>},
    {EK::Region, whatever_row<read_region_record>},
    {EK::Body, whatever_row<read_body_record>},
    {EK::Surface, read_surface_record},
    {EK::Light, whatever_row<read_light_record>},
    {EK::Ole2Frame, whatever_row<read_ole2frame_record>},
    {EK::TableEntity, whatever_row<read_table_record>},
    {EK::SectionLine, whatever_row<read_section_line_record>},
    {EK::DrawingView, whatever_row<read_drawing_view_record>},
};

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
    {"MLEADER", "MULTILEADER"},             // the short name of multi-leaders
    {"TABLE", "ACAD_TABLE"},                // the short name of table entities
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
    for (const DxfEntityAlias& a : kAliases)
        if (name == a.dxf_name) name = a.row_dxf_name;
    for (const std::string_view n : kRowNamesNotRead)
        if (name == n) return nullptr;
    const EntityRow* first = nullptr;
    bool one_kind = true;
    for (const EntityRow& row : entity_rows()) {
        if (row.dxf_name != name) continue;
        if (row.name == name) return &row;
        if (!first) first = &row;
        else if (row.kind != first->kind) one_kind = false;
    }
    return one_kind ? first : nullptr;
}

// The name lookup, built once from the rows: names compared exactly.
struct DxfNameIndex {
    std::vector<std::pair<std::string_view, const EntityRow*>> by_name;  // sorted by name

    DxfNameIndex() {
        std::vector<std::string_view> names;
        for (const EntityRow& row : entity_rows())
            if (!row.dxf_name.empty()) names.push_back(row.dxf_name);
        for (const DxfEntityAlias& a : kAliases) names.push_back(a.dxf_name);
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (const std::string_view n : names) {
            const EntityRow* row = row_of_dxf_name(n);
            if (row && reader_of_kind(row->kind)) by_name.emplace_back(n, row);
        }
    }
    const EntityRow* find(std::string_view name) const {
        const auto it = std::lower_bound(by_name.begin(), by_name.end(), name,
                                         [](const auto& e, std::string_view n) { return e.first < n; });
        return it != by_name.end() && it->first == name ? it->second : nullptr;
    }
};

const DxfNameIndex& dxf_name_index() {
    static const DxfNameIndex index;
    return index;
}

}  // namespace

Result<Attribute> read_attrib_entity(DxfPairReader& reader) { return read_attribute_kind<Attribute>(reader); }

Status read_seqend_entity(DxfPairReader& reader) {
    for (;;) {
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
    // A record without a reader keeps its layer, colour number and line
    // weight among its own pairs: only the codes every record shares go to
    // the common data.
    RecordState state;
    auto st = read_record(
        reader, RecordLoopOptions{.color = ColorRule::None}, state,
        [](const DxfPair&) -> Result<bool> { return false; },
        [&](const DxfPair& p) { return read_common_codes(reader, p, e.common); },
        [&](const DxfPair& p) -> Result<bool> {
            // A record without a reader is kept only as far as the bounds
            // reach: one record of a damaged file must not take memory
            // without limit.
            if (kept.size() < kUnknownRecordPairLimit && kept_bytes + p.text.size() <= kUnknownRecordByteLimit) {
                kept_bytes += p.text.size();
                kept.emplace_back(p.code, p.text);
            } else if (dropped != std::numeric_limits<std::uint64_t>::max()) {
                ++dropped;
            }
            return true;
        });
    apply_record_state(std::move(state), e.common);
    if (!st) return fail(st.error());
    if (!kept.empty()) e.raw_pairs = std::move(kept);
    if (pairs_dropped) *pairs_dropped = dropped;
    return e;
}

void apply_record_state(RecordState&& state, EntityCommon& common) {
    if (state.handle) common.handle = *state.handle;
    if (state.owner) common.owner_handle = *state.owner;
    if (state.reactors) common.reactors = std::move(*state.reactors);
    if (state.xdictionary) common.xdictionary = *state.xdictionary;
    if (const auto c = state.color()) common.color = *c;
    if (state.xdata) {
        common.set_xdata(std::move(*state.xdata));
        common.set_raw_xdata({});
    }
}

Result<bool> take_entity_common_code(DxfPairReader& reader, const DxfPair& pair, EntityCommon& common,
                                     const RecordLoopOptions& options) {
    if (pair.code == 8) return common.layer = pair.text, true;
    if (pair.code == 370 && options.line_weight) return take_line_weight(pair, common.line_weight), true;
    return read_common_codes(reader, pair, common);
}

std::span<const DxfEntityAlias> dxf_entity_aliases() { return kAliases; }

const EntityRow* dxf_entity_row(std::string_view name) { return dxf_name_index().find(name); }

bool has_dxf_entity_reader(EntityKind kind) { return reader_of_kind(kind) != nullptr; }

Result<std::optional<EntityType>> read_named_entity(DxfPairReader& reader, const std::string& name, bool in_block,
                                                    bool& unknown, std::uint64_t* pairs_dropped) {
    unknown = false;
    if (pairs_dropped) *pairs_dropped = 0;
    if (const EntityRow* row = dxf_entity_row(name)) return reader_of_kind(row->kind)(reader, *row);
    if (is_generic_named_entity(name)) return read_generic_named_entity(reader, name);
    if (!in_block && is_wrapper_name(name)) return read_wrapped_entity(reader, name);
    unknown = true;
    auto u = read_unknown_entity(reader, name, pairs_dropped);
    if (!u) return fail(u.error());
    return std::optional<EntityType>(EntityType(std::move(*u)));
}

// The reader of VIEWPORT records: the rectangle on the sheet, the view it
// shows, its snap, grid and coordinate system, its display settings and its
// frozen layers.

namespace {

// A per-axis value (snap base, snap and grid spacing): a value that is no
// real clears what an earlier pair set, so that the default comes back.
struct AxisValue {
    std::optional<double> v;
};
bool take_axis_value(const DxfPair& p, AxisValue& f) {
    f.v = p.value.as_double();
    return f.v.has_value();
}

struct ViewportRead {
    Viewport e = new_viewport();
    std::array<AxisValue, 6> axes{};  // 13, 23, 14, 24, 15, 25
};

template <std::size_t I>
bool take_axis(const DxfPair& p, ViewportRead& s) {
    return take_axis_value(p, s.axes[I]);
}

using VR = Rows<ViewportRead>;
template <auto M, auto T>
constexpr CodeRow<ViewportRead> vp(std::int32_t code) {
    return VR::with(code, [](const DxfPair& p, ViewportRead& s) { return T(p, s.e.*M); });
}

bool take_status(const DxfPair& p, ViewportStatus& f) {
    const auto v = p.value.as_i32();
    if (v) f = ViewportStatus::from_word(static_cast<std::uint32_t>(*v));
    return v.has_value();
}
bool take_render_mode(const DxfPair& p, std::uint8_t& f) {
    const auto v = p.value.as_i16();
    if (v) f = (*v >= 0 && *v <= 6) ? static_cast<std::uint8_t>(*v) : 0;
    return v.has_value();
}
bool take_lighting_flag(const DxfPair& p, bool& f) {
    if (const auto b = p.value.as_bool()) return f = *b, true;
    return false;
}
bool append_frozen_layer(const DxfPair& p, std::vector<Handle>& f) {
    if (const auto h = try_parse_hex_handle(p.text)) return f.push_back(*h), true;
    return false;
}
bool take_ambient_number(const DxfPair& p, Color& f) {
    const auto v = parse_integer_text(trim_unicode_space(p.text));
    if (!v || *v < -32768 || *v > 32767) return false;
    f = color_from_index(static_cast<std::int16_t>(*v));
    return true;
}
bool take_ambient_rgb(const DxfPair& p, Color& f) {
    const auto v = parse_integer_text(trim_unicode_space(p.text));
    if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
        return false;
    f = true_color(*v);
    return true;
}

constexpr CodeRow<ViewportRead> kViewportCodes[] = {
    vp<&Viewport::style_sheet, take_text>(1),
    VR::with(13, take_axis<0>),
    VR::with(23, take_axis<1>),
    VR::with(14, take_axis<2>),
    VR::with(24, take_axis<3>),
    VR::with(15, take_axis<4>),
    VR::with(25, take_axis<5>),
    vp<&Viewport::width, take_real>(40),
    vp<&Viewport::height, take_real>(41),
    vp<&Viewport::lens_length, take_real>(42),
    vp<&Viewport::front_clip_z, take_real>(43),
    vp<&Viewport::back_clip_z, take_real>(44),
    vp<&Viewport::view_height, take_real>(45),
    vp<&Viewport::snap_angle, take_degrees>(50),
    vp<&Viewport::twist_angle, take_degrees>(51),
    vp<&Viewport::major_grid_frequency, take_i16<std::int16_t>>(61),
    vp<&Viewport::ambient_color, take_ambient_number>(63),
    vp<&Viewport::viewport_id, take_i16<std::int16_t>>(69),
    vp<&Viewport::ucs_per_viewport, take_flag16>(71),
    vp<&Viewport::circle_zoom, take_i16<std::int16_t>>(72),
    vp<&Viewport::ucs_ortho_type, take_i16<std::int16_t>>(79),
    vp<&Viewport::status, take_status>(90),
    vp<&Viewport::brightness, take_real>(141),
    vp<&Viewport::contrast, take_real>(142),
    vp<&Viewport::elevation, take_real>(146),
    vp<&Viewport::shade_plot_mode, take_i16<std::int16_t>>(170),
    vp<&Viewport::render_mode, take_render_mode>(281),
    vp<&Viewport::default_lighting_type, take_i16<std::int16_t>>(282),
    vp<&Viewport::default_lighting, take_lighting_flag>(292),
    vp<&Viewport::frozen_layers, append_frozen_layer>(331),
    vp<&Viewport::background_handle, take_handle>(332),
    vp<&Viewport::shade_plot_handle, take_handle>(333),
    vp<&Viewport::clip_boundary_handle, take_handle>(340),
    vp<&Viewport::named_ucs_handle, take_handle>(345),
    vp<&Viewport::base_ucs_handle, take_handle>(346),
    vp<&Viewport::visual_style_handle, take_handle>(348),
    vp<&Viewport::sun_handle, take_handle>(361),
    vp<&Viewport::ambient_color, take_ambient_rgb>(421),
};

}  // namespace

EntityResult read_viewport_record(DxfPairReader& r) {
    ViewportRead s;
    Viewport& e = s.e;
    auto pts = points(10, 12, 16, 17, 110, 111, 112);
    auto st = read_kind_record<ViewportRead>(r, e.common, pts, {}, kViewportCodes, s);
    if (!st) return fail(st.error());
    e.center = pts.get(0, e.center);
    if (pts.acc[1].complete()) e.view_center = {*pts.acc[1].x, *pts.acc[1].y, 0.0};
    e.view_direction = pts.get(2, e.view_direction);
    e.view_target = pts.get(3, e.view_target);
    e.ucs_origin = pts.get(4, e.ucs_origin);
    e.ucs_x_axis = pts.get(5, e.ucs_x_axis);
    e.ucs_y_axis = pts.get(6, e.ucs_y_axis);
    const auto axis = [&](std::size_t i, double& f) {
        if (s.axes[i].v) f = *s.axes[i].v;
    };
    axis(0, e.snap_base.x);
    axis(1, e.snap_base.y);
    axis(2, e.snap_spacing.x);
    axis(3, e.snap_spacing.y);
    axis(4, e.grid_spacing.x);
    axis(5, e.grid_spacing.y);
    return std::optional<EntityType>(EntityType(std::move(e)));
}

// The reader of OLE2FRAME records: the frame's corners and settings, and
// its OLE data as 310 lines of hexadecimal text, which the compound-file
// reader takes apart once the record is read.

namespace {

int ole_hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One piece of a 310 line (two characters, or the odd last one): an
// optional "+", then hexadecimal digits. None when it holds anything else.
std::optional<std::uint8_t> ole_piece(std::string_view piece) {
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    unsigned v = 0;
    for (const char c : piece) {
        const int d = ole_hex_digit(c);
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<unsigned>(d);
    }
    return static_cast<std::uint8_t>(v);
}

}  // namespace

// The bytes of one 310 line, or none when any piece of it is bad (the whole
// line is then dropped).
std::optional<std::vector<std::uint8_t>> ole_line_bytes(std::string_view text) {
    const std::string_view t = trim_unicode_space(text);
    std::vector<std::uint8_t> out;
    out.reserve((t.size() + 1) / 2);
    for (std::size_t i = 0; i < t.size(); i += 2) {
        const auto b = ole_piece(t.substr(i, 2));
        if (!b) return std::nullopt;
        out.push_back(*b);
    }
    return out;
}

EntityResult read_ole2frame_record(DxfPairReader& r) {
    Ole2Frame e = new_ole2frame();
    std::vector<std::uint8_t> data;
    constexpr CodeRow<Ole2Frame> kNoCodes[] = {
        Rows<Ole2Frame>::with(-1, [](const DxfPair&, Ole2Frame&) { return false; })};
    PointSet<0> none{};
    auto st = read_kind_record<Ole2Frame>(r, e.common, none, {}, kNoCodes, e, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 3: e.description = p.text; return true;
            // Each coordinate on its own: a corner given in part keeps the
            // rest of its default.
            case 10: take_real(p, e.upper_left_corner.x); return true;
            case 20: take_real(p, e.upper_left_corner.y); return true;
            case 30: take_real(p, e.upper_left_corner.z); return true;
            case 11: take_real(p, e.lower_right_corner.x); return true;
            case 21: take_real(p, e.lower_right_corner.y); return true;
            case 31: take_real(p, e.lower_right_corner.z); return true;
            case 70: take_i16(p, e.ole_version); return true;
            case 71:
                if (const auto v = p.value.as_i16()) e.object_type = (*v == 1 || *v == 3) ? *v : 2;
                return true;
            case 72:
                if (const auto v = p.value.as_i16()) {
                    e.tile_mode = *v != 0 ? 1 : 0;
                    e.in_paper_space = *v != 0;
                }
                return true;
            case 73:
                if (const auto v = p.value.as_i16()) e.trailing_byte = static_cast<std::uint8_t>(std::clamp<int>(*v, 0, 255));
                return true;
            case 310:
                if (auto bytes = ole_line_bytes(p.text)) data.insert(data.end(), bytes->begin(), bytes->end());
                return true;
            case 1:
            case 90: return true;  // the data's length is neither kept nor checked
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    Ole2FrameData parsed = parse_ole2frame_data(data);
    e.compound_file = std::move(parsed.compound_file);
    e.frame_header = std::move(parsed.header);
    return std::optional<EntityType>(EntityType(std::move(e)));
}

}  // namespace tessark
