/*
 * Moves texts, attributes, inserts, polylines, splines, hatches and dimensions between DWG records
 * and document entities. On reading, a codec fills the fields, lookups turn handles into names,
 * and the result goes out as a finished entity, a pending polyline or mesh, or an attribute or
 * vertex record filed under its owner's handle. On writing, names become handles again, and an
 * owner's record is followed by its chained sub-records and a SEQEND. Sub-record handles must be
 * settled before the owner's record is written, because that record refers to them.
 */
#include "io/dwg/records/entities/planar_entities.hpp"

#include <string>
#include <utility>

#include "document/unicode_upper.hpp"
#include "io/dwg/records/entities/dimension_bodies.hpp"
#include "io/dwg/records/entities/hatch_bodies.hpp"
#include "io/dwg/records/entities/insert_bodies.hpp"
#include "io/dwg/records/codec/kind_io.hpp"
#include "io/dwg/records/entities/polyline_bodies.hpp"
#include "io/dwg/records/entities/spline_bodies.hpp"
#include "io/dwg/records/entities/text_bodies.hpp"

namespace tessark {

namespace {

// Kept in upper case because class_dxf_name upper-cases the names it is compared with.
constexpr std::string_view kViewRepReference = "ACDBVIEWREPBLOCKREFERENCE";

// Without lookups in the context, callers get empty tables and so end up with their fallback
// names. The empty object is static so that the returned reference stays valid after the call.
const RecordLookups& lookups_of(const EntityReadArgs& a) {
    static const RecordLookups kEmpty;
    return a.context.lookups ? *a.context.lookups : kEmpty;
}

std::string name_or(const HandleMap<std::string>& names, Handle h, std::string_view fallback) {
    const auto it = names.find(h);
    return it != names.end() ? it->second : std::string(fallback);
}

// Gives an empty string when there are no classes or the type number is not among them; that never
// equals a class name, so the record is then read as an ordinary one. The cast brings the raw type
// to the signed 16-bit form used for the lookup.
std::string class_dxf_name(const EntityReadArgs& a) {
    if (!a.context.classes) return {};
    const auto it = a.context.classes->class_dxf_names_by_number.find(static_cast<std::int16_t>(a.entry.raw_type));
    return it != a.context.classes->class_dxf_names_by_number.end() ? to_upper_full(it->second) : std::string();
}

// The owner a sub-record is filed under: the one its common data gives
// (stored, or the block that its entity mode names), so that records whose
// entity mode is not 0 stay with their owner.
Handle filing_owner(const EntityCommon& common) { return common.owner_handle; }

// Goes from a name back to a handle for text styles, dimension styles and block records alike. An
// empty or unknown name gives 0, which stands for no reference.
template <class Table>
Handle handle_by_name(const Table& table, std::string_view name) {
    if (name.empty()) return 0;
    const auto* entry = table.get(name);
    return entry ? entry->handle : 0;
}

Handle text_style_handle(const ObjectWriter& w, std::string_view name) {
    return handle_by_name(w.doc().text_styles, name);
}

// The common data of a record the writer adds for an owner: its layer and
// colour, by-layer line type and weight, nothing else.
EntityCommon child_common(const EntityCommon& parent, Handle handle, Handle owner) {
    EntityCommon c;
    c.handle = handle;
    c.owner_handle = owner;
    c.layer = parent.layer;
    c.color = parent.color;
    c.line_type = "ByLayer";
    c.line_type_scale = 1.0;
    c.line_weight = LineWeight::by_layer();
    // Mode 0 goes with an explicitly stored owner, which these records need because their owner is
    // an entity and not a block.
    c.entity_mode = std::uint8_t{0};
    return c;
}

// Saves the writer's entity links and restores them when it goes.
struct LinkScope {
    ObjectWriter& w;
    // The links as they were when the scope began; they belong to the owner's own place among its
    // neighbours.
    std::optional<Handle> previous, next;
    explicit LinkScope(ObjectWriter& writer) : w(writer), previous(writer.previous_entity), next(writer.next_entity) {}
    // Runs on every way out of the scope, an exception included, so the entity written after the
    // owner does not inherit links to the owner's sub-records.
    ~LinkScope() {
        w.previous_entity = previous;
        w.next_entity = next;
    }
    // Sets the links for record i from its neighbours in the list, with none at either end. For
    // handles 20, 21, 22: i = 0 gives no previous and next 21, i = 1 gives 20 and 22, i = 2 gives
    // previous 21 and no next.
    void chain(const std::vector<Handle>& handles, std::size_t i) {
        w.previous_entity = i > 0 ? std::optional<Handle>(handles[i - 1]) : std::nullopt;
        w.next_entity = i + 1 < handles.size() ? std::optional<Handle>(handles[i + 1]) : std::nullopt;
    }
};

Handle settled(ObjectWriter& w, Handle h) { return h != 0 ? h : w.take_handle(); }

// Leaves the writer's links empty afterwards. write_owned_chain calls it inside its LinkScope,
// which puts the owner's links back.
void write_seqend(ObjectWriter& w, Handle seqend, Handle owner, const EntityCommon& parent) {
    w.previous_entity.reset();
    w.next_entity.reset();
    write_common_entity_data(w, 6, child_common(parent, seqend, owner));
    finish_object_record(w, seqend);
}

// A whole entity record: handle `h`, owner `owner`, the rest of the common
// data from `common`, then what `fields` writes through the codec.
template <class Fields>
void write_record(ObjectWriter& w, std::uint16_t code, Handle h, Handle owner, const EntityCommon& common,
                  Fields&& fields) {
    // The handle and owner are passed apart from the common data and take the place of the ones in
    // it. This lets a sub-record whose stored handle is 0 go out under the fresh handle chosen for
    // it.
    write_common_entity_data(w, code, h, owner, common);
    RecordWriteCodec c = record_codec(w);
    fields(c);
    finish_object_record(w, h);
}

template <class Fields>
void write_body(ObjectWriter& w, std::uint16_t code, const EntityCommon& common, Fields&& fields) {
    write_record(w, code, common.handle, common.owner_handle, common, std::forward<Fields>(fields));
}

// A record the writer adds under `parent` (a vertex of a polyline or mesh):
// the parent's layer and colour, nothing else of its own common data.
template <class Fields>
void write_child_record(ObjectWriter& w, std::uint16_t code, const EntityCommon& parent, Handle h, Fields&& fields) {
    write_record(w, code, h, parent.handle, child_common(parent, h, parent.handle), std::forward<Fields>(fields));
}

// The records an owner holds, after the owner's own record: each chained to
// its neighbours, then the SEQEND that closes them. `sub(i, h)` writes owned
// record i with handle h.
template <class Sub>
void write_owned_chain(ObjectWriter& w, const EntityCommon& owner, const std::vector<Handle>& owned, Handle seqend,
                       Sub&& sub) {
    // Created after the owner's record has been written with its own links, and before the first
    // chain call overwrites them.
    LinkScope scope(w);
    // An empty list skips the loop, yet the SEQEND below is still written, so a polyline without
    // vertices is closed too.
    for (std::size_t i = 0; i < owned.size(); ++i) {
        scope.chain(owned, i);
        sub(i, owned[i]);
    }
    write_seqend(w, seqend, owner.handle, owner);
}

}  // namespace

// For a handle that is not in the table, such as 0x1F, the result is "*U31".
std::string lookup_block_name(const RecordLookups& lookups, Handle handle) {
    const auto it = lookups.block_names.find(handle);
    return it != lookups.block_names.end() ? it->second : "*U" + std::to_string(handle);
}

// --- texts ------------------------------------------------------------------------

void read_text(EntityReadArgs& a) {
    TextFields f;
    text_fields(a.c, f);
    box_entity(a.out, EntityType(text_from_fields(std::move(f), a.common, lookups_of(a).text_style_names)));
}

void read_attribute(EntityReadArgs& a) {
    AttributeFields f;
    // The false flag selects the attribute layout; the definition reader passes true and picks up
    // a prompt as well.
    attribute_fields(a.c, f, false);
    Attribute at;
    // The target string is passed separately because the helper also serves definitions, whose
    // text goes into default_value instead of value.
    attribute_from_fields(std::move(f), at, at.value, a.common, lookups_of(a).text_style_names);
    // Taken before the attribute is moved into the output. The record is filed under this handle
    // and not boxed as an entity of its own, so that it can be joined to its insert.
    const Handle owner = filing_owner(at.common);
    a.out.attribute_records.emplace_back(owner, EntityType(std::move(at)));
}

void read_attribute_definition(EntityReadArgs& a) {
    AttributeFields f;
    attribute_fields(a.c, f, true);
    AttributeDefinition d;
    // Copied first, because the fields are given away in the next call and the prompt is set only
    // after it.
    std::string prompt = f.prompt;
    attribute_from_fields(std::move(f), d, d.default_value, a.common, lookups_of(a).text_style_names);
    d.prompt = std::move(prompt);
    box_entity(a.out, EntityType(std::move(d)));
}

void read_mtext(EntityReadArgs& a) {
    MTextFields f;
    mtext_fields(a.c, f);
    box_entity(a.out, EntityType(mtext_from_fields(f, a.common, lookups_of(a).text_style_names)));
}

void write_text(ObjectWriter& w, const EntityType& e) {
    const Text& t = *e.get_if<Text>();
    const TextFields f = text_to_fields(t, text_style_handle(w, t.style_name));
    write_body(w, 1, t.common, [&](auto& c) { text_fields(c, f); });
}

namespace {
AttributeFields attribute_fields_for(const ObjectWriter& w, const Attribute& a) {
    // Multiline text inside an attribute has a style of its own, separate from the attribute's; 0
    // is passed when there is no such text.
    const Handle embedded = a.multiline_text ? text_style_handle(w, a.multiline_text->style_name) : 0;
    return attribute_to_fields(a, a.value, text_style_handle(w, a.style_name), embedded, w.version);
}
}  // namespace

void write_attribute(ObjectWriter& w, const EntityType& e) {
    const Attribute& a = *e.get_if<Attribute>();
    const AttributeFields f = attribute_fields_for(w, a);
    write_body(w, 2, a.common, [&](auto& c) { attribute_fields(c, f, false); });
}

void write_attribute_definition(ObjectWriter& w, const EntityType& e) {
    const AttributeDefinition& d = *e.get_if<AttributeDefinition>();
    const Handle embedded = d.multiline_text ? text_style_handle(w, d.multiline_text->style_name) : 0;
    const AttributeFields f =
        attribute_definition_to_fields(d, text_style_handle(w, d.style_name), embedded, w.version);
    write_body(w, 3, d.common, [&](auto& c) { attribute_fields(c, f, true); });
}

void write_mtext(ObjectWriter& w, const EntityType& e) {
    const MText& m = *e.get_if<MText>();
    const MTextFields f = mtext_to_fields(m, text_style_handle(w, m.style_name));
    write_body(w, 44, m.common, [&](auto& c) { mtext_fields(c, f); });
}

// --- inserts ------------------------------------------------------------------------

namespace {
// Shared by INSERT and MINSERT. Only a non-multiple insert is checked for the view-representation
// class, and that answer also tells insert_fields which layout to read.
void read_insert_kind(EntityReadArgs& a, bool minsert) {
    Insert in = new_insert("", {});
    InsertLinks links;
    const bool view = !minsert && class_dxf_name(a) == kViewRepReference;
    insert_fields(a.c, in, links, minsert, view);
    in.block_name = lookup_block_name(lookups_of(a), links.block);
    // The presence of this value is what later makes write_insert choose the class record, so it
    // stays unset for ordinary inserts.
    if (view) in.view_representation_handle = links.view_representation;
    // A zero handle is left as unset; if the insert has attributes when written, a fresh SEQEND
    // handle is taken.
    if (links.seqend != 0) in.seqend_handle = links.seqend;
    in.common = std::move(a.common);
    box_entity(a.out, EntityType(std::move(in)));
}
}  // namespace

void read_insert(EntityReadArgs& a) { read_insert_kind(a, false); }
void read_minsert(EntityReadArgs& a) { read_insert_kind(a, true); }

// Ordinary and multiple inserts have fixed type codes and always pass. One with a view
// representation needs its class in the target, the same condition that write_insert tests.
bool insert_is_writable(const ObjectWriter& w, const EntityType& e) {
    const Insert& in = *e.get_if<Insert>();
    return !in.view_representation_handle || class_type_code(w, kViewRepReference).has_value();
}

void write_insert(ObjectWriter& w, const EntityType& e) {
    const Insert& in = *e.get_if<Insert>();
    const bool view = in.view_representation_handle.has_value();
    std::uint16_t code = is_multiple_insert(in) ? 8 : 7;
    if (view) {
        const auto cls = class_type_code(w, kViewRepReference);
        // Leaves before any handle is taken or record begun, so a skipped insert leaves only the
        // note.
        if (!cls) {
            note_not_written(w, "ACDBVIEWREPBLOCKREFERENCE");
            return;
        }
        code = *cls;
    }
    InsertLinks links;
    links.block = handle_by_name(w.doc().block_records, in.block_name);
    links.view_representation = in.view_representation_handle.value_or(0);
    links.has_attributes = !in.attributes.empty();
    // Settled before the insert's record is written, since the same handles go into that record
    // and then onto the attribute records. With stored handles 40 and 0, the list holds 40 and one
    // fresh handle.
    for (const Attribute& a : in.attributes) links.attributes.push_back(settled(w, a.common.handle));
    // Without attributes there is no chain, so the link stays at its default and no handle is used
    // up.
    if (links.has_attributes) links.seqend = settled(w, in.seqend_handle.value_or(0));
    write_body(w, code, in.common, [&](auto& c) { insert_fields(c, in, links, code == 8 || view, view); });
    if (!links.has_attributes) return;
    write_owned_chain(w, in.common, links.attributes, links.seqend, [&](std::size_t i, Handle h) {
        const Attribute& a = in.attributes[i];
        // The attribute may have just received a fresh handle, so its extension dictionary is told
        // to name h as owner. Without this it could still point to the old handle.
        if (a.common.xdictionary && *a.common.xdictionary != 0) w.owner_overrides[*a.common.xdictionary] = h;
        const AttributeFields f = attribute_fields_for(w, a);
        // Uses the attribute's own common data, so its layer and colour survive, while the owner
        // is forced to be this insert.
        write_record(w, 2, h, in.common.handle, a.common, [&](auto& c) { attribute_fields(c, f, false); });
    });
}

// --- the polyline family --------------------------------------------------------

namespace {

// An owner of vertex records waits, as a plain value, for its vertices.
template <class K>
void keep_pending(EntityReadArgs& a, K owner) {
    // The common data goes in first, because the key below is read from it. The owner is filed
    // under its own handle, the same value its vertex records give as their owner, which is how
    // the two can be matched.
    owner.common = std::move(a.common);
    const Handle h = owner.common.handle;
    a.out.pending_entities.emplace_back(h, EntityType(std::move(owner)));
}

// A vertex or face record, filed under its owner for the post phase.
template <class R>
void file_vertex_record(EntityReadArgs& a, R record) {
    record.common = std::move(a.common);
    // Read into a local before the record is moved away on the next line.
    const Handle owner = filing_owner(record.common);
    a.out.vertex_records.emplace_back(owner, VertexRecord(std::move(record)));
}

}  // namespace

void read_polyline_2d(EntityReadArgs& a) {
    Polyline2D p = new_polyline_2d();
    polyline_2d_fields(a.c, p);
    keep_pending(a, std::move(p));
}

void read_polyline_3d(EntityReadArgs& a) {
    Polyline3D p = new_polyline_3d();
    polyline_3d_fields(a.c, p);
    keep_pending(a, std::move(p));
}

void read_polyface_mesh(EntityReadArgs& a) {
    PolyfaceMesh m = new_polyface_mesh();
    // The counts are read only to get past them in the record and are then dropped. The vertices
    // and faces arrive as records of their own, and the writer counts its lists anew.
    std::int16_t vertices = 0, faces = 0;
    polyface_mesh_fields(a.c, vertices, faces);
    keep_pending(a, std::move(m));
}

void read_polygon_mesh(EntityReadArgs& a) {
    PolygonMesh m = new_polygon_mesh();
    polygon_mesh_fields(a.c, m);
    keep_pending(a, std::move(m));
}

void read_vertex_2d(EntityReadArgs& a) {
    Vertex2D v;
    vertex_2d_fields(a.c, v);
    Vertex2DRecord r;
    r.point = v.position;
    r.start_width = v.start_width;
    r.end_width = v.end_width;
    r.bulge = v.bulge;
    r.tangent_direction = v.tangent_direction;
    r.vertex_id = v.vertex_id;
    r.flags = v.flags;
    file_vertex_record(a, std::move(r));
}

void read_vertex_3d(EntityReadArgs& a) {
    // Serves only as a holder for the position and flags that vertex_point_fields fills; the
    // record for the post phase is built from it.
    PolyfaceVertex v;
    vertex_point_fields(a.c, v);
    Vertex3DRecord r;
    r.point = v.position;
    r.flags = static_cast<std::uint8_t>(v.flags);
    // Type code 12 marks a vertex of a polygon mesh; the 3-D polyline writer uses 11 for its
    // vertices. Both share one layout, so this flag keeps them apart.
    r.mesh = a.entry.type_code == 12;
    file_vertex_record(a, std::move(r));
}

void read_vertex_pface(EntityReadArgs& a) {
    PolyfaceVertex v;
    vertex_point_fields(a.c, v);
    VertexPFaceRecord r;
    r.point = v.position;
    r.flags = static_cast<std::uint8_t>(v.flags);
    file_vertex_record(a, std::move(r));
}

void read_pface_face(EntityReadArgs& a) {
    PolyfaceFace f;
    pface_face_fields(a.c, f);
    VertexPFaceFaceRecord r;
    // A face carries four vertex indices and no point.
    for (std::size_t i = 0; i < 4; ++i) r.indices[i] = f.vertex_indices[i];
    file_vertex_record(a, std::move(r));
}

void read_lw_polyline(EntityReadArgs& a) {
    read_entity_kind(a, new_lw_polyline(), [](auto& c, auto& k) { lw_polyline_fields(c, k); });
}

void write_lw_polyline(ObjectWriter& w, const EntityType& e) {
    write_entity_kind(w, 77, *e.get_if<LwPolyline>(), [](auto& c, auto& k) { lw_polyline_fields(c, k); });
}

namespace {

// The owner record of an old-style polyline or mesh, its sub-records and the
// SEQEND. `body` writes the owner's fields; `sub` writes sub-record i.
template <class Body, class Sub>
void write_owner_chain(ObjectWriter& w, std::uint16_t code, const EntityCommon& common,
                       const std::vector<Handle>& owned, Handle seqend, Body&& body, Sub&& sub) {
    write_body(w, code, common, [&](auto& c) {
        body(c);
        // A copy is handed to the codec function, so the seqend used for the chain below stays the
        // same whatever that function does with its argument.
        Handle s = seqend;
        owned_records_fields(c, owned, s);
    });
    write_owned_chain(w, common, owned, seqend, sub);
}

}  // namespace

void write_polyline_2d(ObjectWriter& w, const EntityType& e) {
    const Polyline2D& p = *e.get_if<Polyline2D>();
    std::vector<Handle> owned;
    // Handles are new for all vertices. They are taken before anything is written because the
    // polyline's record lists them ahead of the vertex records.
    for (std::size_t i = 0; i < p.vertices.size(); ++i) owned.push_back(w.take_handle());
    const Handle seqend = w.take_handle();
    write_owner_chain(
        w, 15, p.common, owned, seqend, [&](auto& c) { polyline_2d_fields(c, p); },
        [&](std::size_t i, Handle h) {
            write_child_record(w, 10, p.common, h, [&](auto& c) { vertex_2d_fields(c, p.vertices[i]); });
        });
}

void write_polyline_3d(ObjectWriter& w, const EntityType& e) {
    const Polyline3D& p = *e.get_if<Polyline3D>();
    std::vector<Handle> owned;
    // A vertex with a non-zero handle keeps it; the others get fresh ones, in vertex order, so
    // owned[i] belongs to vertices[i].
    for (const auto& v : p.vertices) owned.push_back(settled(w, v.handle));
    const Handle seqend = w.take_handle();
    write_owner_chain(
        w, 16, p.common, owned, seqend, [&](auto& c) { polyline_3d_fields(c, p); },
        [&](std::size_t i, Handle h) {
            write_child_record(w, 11, p.common, h, [&](auto& c) { vertex_point_fields(c, p.vertices[i]); });
        });
}

// Builds a temporary 3-D polyline and passes it to that writer. Only the common data, the closed
// flag and each vertex's position and flags are carried over.
void write_polyline(ObjectWriter& w, const EntityType& e) {
    const Polyline& plain = *e.get_if<Polyline>();
    Polyline3D p = new_polyline_3d();
    p.common = plain.common;
    p.closed = plain.closed;
    // The zero handle makes write_polyline_3d take a fresh one for each vertex.
    for (const auto& v : plain.vertices) p.vertices.push_back({"", 0, v.position, v.flags});
    write_polyline_3d(w, EntityType(std::move(p)));
}

void write_polyface_mesh(ObjectWriter& w, const EntityType& e) {
    const PolyfaceMesh& m = *e.get_if<PolyfaceMesh>();
    std::vector<Handle> owned;
    // Vertices and faces share one list, vertices first. The index arithmetic in the sub-record
    // lambda below relies on this order.
    for (const auto& v : m.vertices) owned.push_back(settled(w, v.common.handle));
    for (const auto& f : m.faces) owned.push_back(settled(w, f.common.handle));
    const Handle seqend = settled(w, m.seqend_handle.value_or(0));
    // Both counts come from the lists being written, so they agree with the records that follow.
    std::int16_t nv = static_cast<std::int16_t>(m.vertices.size()), nf = static_cast<std::int16_t>(m.faces.size());
    write_owner_chain(
        w, 29, m.common, owned, seqend, [&](auto& c) { polyface_mesh_fields(c, nv, nf); },
        [&](std::size_t i, Handle h) {
            // Indices below the vertex count are vertices and the rest are faces. With 8 vertices
            // and 6 faces, i = 7 is the last vertex, i = 8 is faces[0] and i = 13 is faces[5].
            if (i < m.vertices.size()) {
                const PolyfaceVertex& v = m.vertices[i];
                // Each vertex keeps its own common data here, and so does each face below, unlike
                // polyline vertices, which take the parent's layer and colour.
                write_record(w, 13, h, m.common.handle, v.common, [&](auto& c) { vertex_point_fields(c, v); });
            } else {
                const PolyfaceFace& f = m.faces[i - m.vertices.size()];
                write_record(w, 14, h, m.common.handle, f.common, [&](auto& c) { pface_face_fields(c, f); });
            }
        });
}

void write_polygon_mesh(ObjectWriter& w, const EntityType& e) {
    const PolygonMesh& m = *e.get_if<PolygonMesh>();
    std::vector<Handle> owned;
    for (const auto& v : m.vertices) owned.push_back(settled(w, v.common.handle));
    const Handle seqend = w.take_handle();
    write_owner_chain(
        w, 30, m.common, owned, seqend, [&](auto& c) { polygon_mesh_fields(c, m); },
        [&](std::size_t i, Handle h) {
            // Only the handle is kept from the vertex's common data; layer and colour come from
            // the mesh. Code 12 is what read_vertex_3d recognises as a mesh vertex.
            write_child_record(w, 12, m.common, h, [&](auto& c) { vertex_point_fields(c, m.vertices[i]); });
        });
}

// --- splines and helices ----------------------------------------------------------

void read_spline(EntityReadArgs& a) {
    read_entity_kind(a, new_spline(), [](auto& c, auto& k) { spline_fields(c, k); });
}

void read_helix(EntityReadArgs& a) {
    read_entity_kind(a, new_helix(), [](auto& c, auto& k) { helix_fields(c, k); });
}

void write_spline(ObjectWriter& w, const EntityType& e) {
    write_entity_kind(w, 36, *e.get_if<Spline>(), [](auto& c, auto& k) { spline_fields(c, k); });
}

// A helix has no fixed type code, so it can be written only if the target's classes supply one.
// write_helix makes the same lookup and leaves a note if it fails.
bool helix_is_writable(const ObjectWriter& w, const EntityType&) { return class_type_code(w, "HELIX").has_value(); }

void write_helix(ObjectWriter& w, const EntityType& e) {
    const auto code = class_type_code(w, "HELIX");
    if (!code) {
        note_not_written(w, "HELIX");
        return;
    }
    write_entity_kind(w, *code, *e.get_if<Helix>(), [](auto& c, auto& k) { helix_fields(c, k); });
}

// --- hatches ----------------------------------------------------------------------

void read_hatch(EntityReadArgs& a) {
    Hatch h = new_hatch();
    // Hatches and MPOLYGONs share one body with variations, so the flag is passed to hatch_fields
    // and also kept in the entity, where the writer needs it to choose the code.
    const bool mpolygon = a.entry.type_code == 65508;
    h.is_mpolygon = mpolygon;
    h.common = std::move(a.common);
    hatch_fields(a.c, h, mpolygon);
    box_entity(a.out, EntityType(std::move(h)));
}

// An ordinary hatch passes without a class lookup; only an MPOLYGON depends on the target's
// classes.
bool hatch_is_writable(const ObjectWriter& w, const EntityType& e) {
    return !e.get_if<Hatch>()->is_mpolygon || class_type_code(w, "MPOLYGON").has_value();
}

void write_hatch(ObjectWriter& w, const EntityType& e) {
    const Hatch& h = *e.get_if<Hatch>();
    // The fixed code for an ordinary hatch, replaced below by the class's code for an MPOLYGON.
    std::uint16_t code = 78;
    if (h.is_mpolygon) {
        const auto cls = class_type_code(w, "MPOLYGON");
        if (!cls) {
            note_not_written(w, "MPOLYGON");
            return;
        }
        code = *cls;
    }
    write_body(w, code, h.common, [&](auto& c) { hatch_fields(c, h, h.is_mpolygon); });
}

// --- dimensions -------------------------------------------------------------------

void read_dimension(EntityReadArgs& a) {
    Dimension d;
    // The kind must be chosen before the body is read, because the visit below calls
    // dimension_body_fields with the type held at that moment.
    switch (a.entry.type_code) {
        case 20: d.kind = DimensionOrdinate{}; break;
        case 21: d.kind = DimensionLinear{}; break;
        case 22: d.kind = DimensionAligned{}; break;
        case 23: d.kind = DimensionAngular3Point{}; break;
        case 24: d.kind = DimensionAngular2Line{}; break;
        case 25: d.kind = DimensionRadius{}; break;
        case 26: d.kind = DimensionDiameter{}; break;
        case 65518: d.kind = ArcDimension{}; break;
        // Takes whatever code is not listed above, so a further dimension kind sent to this reader
        // needs its own case or it is read as a large radial one.
        default: d.kind = LargeRadialDimension{}; break;
    }
    DimensionHandles handles;
    std::visit(
        [&](auto& k) {
            // The common data lives inside the chosen kind, so it is moved there from within the
            // visit; the visitor runs just once.
            k.common = std::move(a.common);
            dimension_body_fields(a.c, k, handles);
        },
        d.kind);
    DimensionData& data = d.data();
    // A style handle missing from the lookups becomes "Standard", while a missing block gets a
    // name made from its handle, so neither name is left unset.
    data.style_name = name_or(lookups_of(a).dimension_style_names, handles.style, "Standard");
    data.block_name = lookup_block_name(lookups_of(a), handles.block);
    box_entity(a.out, EntityType(std::move(d)));
}

namespace {
// Arc and large radial dimensions take their code from the target's classes and may have none; the
// other kinds go through dimension_type_code. The writability test and the writer both call this,
// so they cannot disagree.
std::optional<std::uint16_t> dimension_code(const ObjectWriter& w, const Dimension& d) {
    if (std::holds_alternative<ArcDimension>(d.kind)) return class_type_code(w, "ARC_DIMENSION");
    if (std::holds_alternative<LargeRadialDimension>(d.kind)) return class_type_code(w, "LARGE_RADIAL_DIMENSION");
    return dimension_type_code(d);
}
}  // namespace

bool dimension_is_writable(const ObjectWriter& w, const EntityType& e) {
    return dimension_code(w, *e.get_if<Dimension>()).has_value();
}

void write_dimension(ObjectWriter& w, const EntityType& e) {
    const Dimension& d = *e.get_if<Dimension>();
    const auto code = dimension_code(w, d);
    if (!code) {
        note_not_written(w, d.object_name());
        return;
    }
    DimensionHandles handles;
    // Names the document does not hold become handle 0 here, for the style as well as the block,
    // and the dimension is still written.
    handles.style = handle_by_name(w.doc().dim_styles, d.data().style_name);
    handles.block = handle_by_name(w.doc().block_records, d.data().block_name);
    // The visit gives the body codec the concrete kind, whose own common data supplies the
    // record's handle and owner.
    std::visit(
        [&](const auto& k) { write_body(w, *code, k.common, [&](auto& c) { dimension_body_fields(c, k, handles); }); },
        d.kind);
}

}  // namespace tessark
