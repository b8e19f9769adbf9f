/*
 * Reads and writes the old-style polylines and meshes, each stored as an owner record, a run of
 * vertex or face records and a SEQEND. Reading does not join them: owners go to
 * a.out.pending_entities under their own handle and vertices to a.out.vertex_records under their
 * owner's handle, so a vertex read needs nothing from the owner's read. Writing runs the other way
 * round: the handles of all sub-records and of the SEQEND are settled first, because the owner's
 * record refers to them, then the owner's record goes out and the chain follows.
 */
#include "io/dwg/records/entities/polylines.hpp"

#include <utility>
#include <vector>

#include "io/dwg/records/entities/entity_descriptor.hpp"
#include "io/dwg/records/entities/owned_records.hpp"

namespace tessark {

namespace {

// An owner of vertex records waits, as a plain value, for its vertices.
template <class K>
void keep_pending(EntityReadArgs& a, K owner) {
    owner.common = std::move(a.common);
    // Taken before the call below: function arguments have no fixed order of evaluation, so
    // reading it there could look into an owner already moved from.
    const Handle h = owner.common.handle;
    a.out.pending_entities.emplace_back(h, EntityType(std::move(owner)));
}

// A vertex or face record, filed under its owner for the post phase.
template <class R>
void file_vertex_record(EntityReadArgs& a, R record) {
    record.common = std::move(a.common);
    // Worked out from the record's common data, so it must come after the move into record and
    // before record itself is moved away.
    const Handle owner = filing_owner(record.common);
    a.out.vertex_records.emplace_back(owner, VertexRecord(std::move(record)));
}

// VERTEX_3D and VERTEX_MESH share one body and one record type; after this point `mesh` is what
// still tells them apart. The PolyfaceVertex is just a scratch target for the field list.
void read_vertex_point(EntityReadArgs& a, bool mesh) {
    PolyfaceVertex v;
    vertex_point_fields(a.c, v);
    Vertex3DRecord r;
    r.point = v.position;
    r.flags = static_cast<std::uint8_t>(v.flags);
    r.mesh = mesh;
    file_vertex_record(a, std::move(r));
}

// The owner record of an old-style polyline or mesh, its sub-records and the
// SEQEND. `body` writes the owner's fields; `sub` writes sub-record i.
template <class Body, class Sub>
void write_owner_chain(ObjectWriter& w, std::uint16_t code, const EntityCommon& common,
                       const std::vector<Handle>& owned, Handle seqend, Body&& body, Sub&& sub) {
    write_body(w, code, common, [&](auto& c) {
        body(c);
        Handle s = seqend;
        // Below AC1018 this stores only the ends of `owned`: handles 20, 21, 22 go out as 20 and
        // 22. The order of `owned` therefore matters, and an empty list gives two zero handles.
        owned_records_fields(c, owned, s);
    });
    write_owned_chain(w, common, owned, seqend, sub);
}

}  // namespace

void Polyline2DDescriptor::read(EntityReadArgs& a) {
    Polyline2D p = new_polyline_2d();
    polyline_2d_fields(a.c, p);
    keep_pending(a, std::move(p));
}

void Polyline3DDescriptor::read(EntityReadArgs& a) {
    Polyline3D p = new_polyline_3d();
    polyline_3d_fields(a.c, p);
    keep_pending(a, std::move(p));
}

void PolyfaceMeshDescriptor::read(EntityReadArgs& a) {
    PolyfaceMesh m = new_polyface_mesh();
    std::int16_t vertices = 0, faces = 0;
    polyface_mesh_fields(a.c, vertices, faces);
    keep_pending(a, std::move(m));
}

void PolygonMeshDescriptor::read(EntityReadArgs& a) {
    PolygonMesh m = new_polygon_mesh();
    polygon_mesh_fields(a.c, m);
    keep_pending(a, std::move(m));
}

void Vertex2DDescriptor::read(EntityReadArgs& a) {
    Vertex2D v;
    vertex_2d_fields(a.c, v);
    // The record is a type of its own, filled by hand, so a field added to vertex_2d_fields is
    // lost unless it is copied here too. Both widths are already expanded: a single stored -2.5
    // arrives as 2.5 and 2.5.
    Vertex2DRecord r;
    r.point = v.position;
    r.start_width = v.start_width;
    r.end_width = v.end_width;
    r.bulge = v.bulge;
    r.tangent_direction = v.tangent_direction;
    // Keeps the default of Vertex2D in files before R2010, which store no id.
    r.vertex_id = v.vertex_id;
    r.flags = v.flags;
    file_vertex_record(a, std::move(r));
}

void Vertex3DDescriptor::read(EntityReadArgs& a) { read_vertex_point(a, false); }
void VertexMeshDescriptor::read(EntityReadArgs& a) { read_vertex_point(a, true); }

void VertexPFaceDescriptor::read(EntityReadArgs& a) {
    PolyfaceVertex v;
    vertex_point_fields(a.c, v);
    VertexPFaceRecord r;
    r.point = v.position;
    r.flags = static_cast<std::uint8_t>(v.flags);
    file_vertex_record(a, std::move(r));
}

void PFaceFaceDescriptor::read(EntityReadArgs& a) {
    PolyfaceFace f;
    pface_face_fields(a.c, f);
    VertexPFaceFaceRecord r;
    for (std::size_t i = 0; i < 4; ++i) r.indices[i] = f.vertex_indices[i];
    file_vertex_record(a, std::move(r));
}

void Polyline2DDescriptor::write(ObjectWriter& w, const EntityRow&, std::uint16_t code, const Polyline2D& p) {
    std::vector<Handle> owned;
    // A 2-D polyline's vertices take new handles from the writer on every write, while the other
    // owners here pass their vertices' stored handles through settled().
    for (std::size_t i = 0; i < p.vertices.size(); ++i) owned.push_back(w.take_handle());
    const Handle seqend = w.take_handle();
    const std::uint16_t vertex_code = stored_code_of<Vertex2DDescriptor>();
    write_owner_chain(
        w, code, p.common, owned, seqend, [&](auto& c) { polyline_2d_fields(c, p); },
        [&](std::size_t i, Handle h) {
            // `i` indexes both `owned` and the vertices, which works because `owned` got one
            // handle per vertex in the same order.
            write_child_record(w, vertex_code, p.common, h, [&](auto& c) { vertex_2d_fields(c, p.vertices[i]); });
        });
}

void Polyline3DDescriptor::write(ObjectWriter& w, const EntityRow&, std::uint16_t code, const Polyline3D& p) {
    std::vector<Handle> owned;
    for (const auto& v : p.vertices) owned.push_back(settled(w, v.handle));
    const Handle seqend = w.take_handle();
    const std::uint16_t vertex_code = stored_code_of<Vertex3DDescriptor>();
    write_owner_chain(
        w, code, p.common, owned, seqend, [&](auto& c) { polyline_3d_fields(c, p); },
        [&](std::size_t i, Handle h) {
            write_child_record(w, vertex_code, p.common, h, [&](auto& c) { vertex_point_fields(c, p.vertices[i]); });
        });
}

// Builds a temporary 3-D polyline and hands it to that writer with the 3-D row and code; the row
// and code passed in are ignored, as this kind has no record of its own. Members not copied below
// keep the defaults of new_polyline_3d.
void PlainPolylineDescriptor::write(ObjectWriter& w, const EntityRow&, std::uint16_t, const Polyline& plain) {
    Polyline3D p = new_polyline_3d();
    p.common = plain.common;
    p.closed = plain.closed;
    for (const auto& v : plain.vertices) p.vertices.push_back({"", 0, v.position, v.flags});
    Polyline3DDescriptor::write(w, entity_row_of<Polyline3DDescriptor>(), stored_code_of<Polyline3DDescriptor>(), p);
}

void PolyfaceMeshDescriptor::write(ObjectWriter& w, const EntityRow&, std::uint16_t code, const PolyfaceMesh& m) {
    std::vector<Handle> owned;
    for (const auto& v : m.vertices) owned.push_back(settled(w, v.common.handle));
    // Faces must follow the vertices: the sub-record writer below tells the two apart by position
    // in `owned`.
    for (const auto& f : m.faces) owned.push_back(settled(w, f.common.handle));
    // This owner can carry a SEQEND handle of its own; when it has none, settled() is given 0.
    const Handle seqend = settled(w, m.seqend_handle.value_or(0));
    std::int16_t nv = static_cast<std::int16_t>(m.vertices.size()), nf = static_cast<std::int16_t>(m.faces.size());
    const std::uint16_t vertex_code = stored_code_of<VertexPFaceDescriptor>();
    const std::uint16_t face_code = stored_code_of<PFaceFaceDescriptor>();
    write_owner_chain(
        w, code, m.common, owned, seqend, [&](auto& c) { polyface_mesh_fields(c, nv, nf); },
        [&](std::size_t i, Handle h) {
            if (i < m.vertices.size()) {
                const PolyfaceVertex& v = m.vertices[i];
                // Vertices and faces go out with their own common data and take just the handle
                // from the mesh, unlike the child records of the other owners, which are given the
                // owner's common data.
                write_record(w, vertex_code, h, m.common.handle, v.common, [&](auto& c) { vertex_point_fields(c, v); });
            } else {
                // With 8 vertices and 6 faces, i = 8 is the first face, index 0, and i = 13 the
                // last, index 5.
                const PolyfaceFace& f = m.faces[i - m.vertices.size()];
                write_record(w, face_code, h, m.common.handle, f.common, [&](auto& c) { pface_face_fields(c, f); });
            }
        });
}

void PolygonMeshDescriptor::write(ObjectWriter& w, const EntityRow&, std::uint16_t code, const PolygonMesh& m) {
    std::vector<Handle> owned;
    // The vertex's common data supplies the handle alone; the record itself is written with the
    // mesh's common data.
    for (const auto& v : m.vertices) owned.push_back(settled(w, v.common.handle));
    const Handle seqend = w.take_handle();
    const std::uint16_t vertex_code = stored_code_of<VertexMeshDescriptor>();
    write_owner_chain(
        w, code, m.common, owned, seqend, [&](auto& c) { polygon_mesh_fields(c, m); },
        [&](std::size_t i, Handle h) {
            write_child_record(w, vertex_code, m.common, h, [&](auto& c) { vertex_point_fields(c, m.vertices[i]); });
        });
}

}  // namespace tessark
