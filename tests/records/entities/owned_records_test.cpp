// Entities written as an owner record, its owned records and a SEQEND:
// the handles the owned records take and the records read back through the
// dispatch, where the builder finds them by their owner.
#include <gtest/gtest.h>

#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace record_writer_test;

namespace {

// Handles come out in the order of map_entries and are not sorted, so comparing with a literal
// list checks the number of records, their handles and their order at once.
std::vector<Handle> written_handles(const ObjectWriter& w) {
    std::vector<Handle> out;
    for (const ObjectOffset& e : w.map_entries) out.push_back(e.handle);
    return out;
}

// Reads the handle through the one alternative the caller expects. EXPECT_NE is used because the
// fatal ASSERT macros only compile in functions returning void. On a mismatch the function returns
// 0, which none of the callers expect, so their own comparison fails too.
template <class Record>
Handle record_handle(const VertexRecord& r) {
    const auto* x = std::get_if<Record>(&r);
    EXPECT_NE(x, nullptr);
    return x ? x->common.handle : 0;
}

}  // namespace

TEST(OwnedRecords, PolyfaceMeshHandlesAndRecords) {
    for (const DwgVersion v : kTargets) {
        // Names the version in each failure message, since the same assertions run once per
        // target.
        SCOPED_TRACE(display_dwg_version(v));
        Document d = document_for(v);
        PolyfaceMesh m = new_polyface_mesh();
        m.common.handle = 0x40;
        m.common.owner_handle = model_space(d);
        m.common.layer = "0";
        // Zero stands for "no handle yet". It sits between two set handles, so the test also shows
        // that a newly numbered vertex keeps its place in the sequence.
        for (Handle h : {Handle{0x50}, Handle{0}, Handle{0x52}}) {
            PolyfaceVertex x;
            x.common.handle = h;
            x.common.layer = "0";
            // The x coordinate comes from the handle, giving 80, 0 and 82, so vertices read back
            // in the wrong order would fail the position check.
            x.position = {static_cast<double>(h), 1, 2};
            x.flags = 192;
            m.vertices.push_back(x);
        }
        PolyfaceFace f;
        f.common.layer = "0";
        // The negative index and the trailing zero have to come back unchanged, sign and position
        // included.
        f.vertex_indices = {1, -2, 3, 0};
        m.faces.push_back(f);
        ObjectWriter w = writer_for(d);
        // The counter starts well above the fixed handles, so any handle from 0x100 up in the
        // results must have come from it.
        w.next_free_handle = 0x100;
        write_entity(w, EntityType(m));
        // Vertices keep their handles, the one without takes the counter's,
        // then the face and the SEQEND take the next ones.
        EXPECT_EQ(written_handles(w), (std::vector<Handle>{0x40, 0x50, 0x100, 0x52, 0x101, 0x102}));
        // Three handles were drawn, 0x100 for the vertex, 0x101 for the face and 0x102 for the
        // SEQEND, which leaves the counter at 0x103.
        EXPECT_EQ(w.next_free_handle, 0x103u);

        const DecodeOutput out = read_back(d, w);
        // The mesh is expected among the pending entities, keyed by its handle. The size check is
        // fatal because the next lines index the element.
        ASSERT_EQ(out.pending_entities.size(), 1u);
        EXPECT_EQ(out.pending_entities[0].first, 0x40u);
        EXPECT_TRUE(out.pending_entities[0].second.is<PolyfaceMesh>());
        ASSERT_EQ(out.vertex_records.size(), 4u);
        // Spelled out instead of taken from m.vertices, whose second element was given handle 0
        // and not the 0x100 expected in the file.
        const Handle vertices[] = {0x50, 0x100, 0x52};
        for (std::size_t i = 0; i < 3; ++i) {
            // The first member of each pair is the owner's handle, the key that ties a vertex to
            // its mesh.
            EXPECT_EQ(out.vertex_records[i].first, 0x40u);
            EXPECT_EQ(record_handle<VertexPFaceRecord>(out.vertex_records[i].second), vertices[i]);
            EXPECT_EQ(std::get<VertexPFaceRecord>(out.vertex_records[i].second).point, m.vertices[i].position);
        }
        EXPECT_EQ(out.vertex_records[3].first, 0x40u);
        EXPECT_EQ(record_handle<VertexPFaceFaceRecord>(out.vertex_records[3].second), 0x101u);
        const auto& face = std::get<VertexPFaceFaceRecord>(out.vertex_records[3].second);
        // The four indices are copied into a vector so that the comparison goes by value and a
        // failure prints them.
        EXPECT_EQ(std::vector<std::int16_t>(face.indices, face.indices + 4), (std::vector<std::int16_t>{1, -2, 3, 0}));
        // Each link pairs the owner with its SEQEND, here mesh 0x40 with 0x102.
        EXPECT_EQ(out.seqend_links, (std::vector<std::pair<Handle, Handle>>{{0x40, 0x102}}));
        // The links the writer held before the mesh are its own again.
        EXPECT_FALSE(w.previous_entity);
        EXPECT_FALSE(w.next_entity);
    }
}

TEST(OwnedRecords, PolygonMeshAlwaysTakesANewSeqend) {
    Document d = document_for(DwgVersion::AC1018);
    PolygonMesh m = new_polygon_mesh();
    m.common.handle = 0x40;
    m.common.owner_handle = model_space(d);
    // The counts multiply to 2, matching the two vertices added below.
    m.m_vertex_count = 2;
    m.n_vertex_count = 1;
    for (Handle h : {Handle{0x41}, Handle{0x42}}) {
        PolygonMeshVertex x;
        x.common.handle = h;
        x.position = {1, static_cast<double>(h), 0};
        m.vertices.push_back(x);
    }
    ObjectWriter w = writer_for(d);
    w.next_free_handle = 0x200;
    write_entity(w, EntityType(m));
    // Both vertices bring their own handles, so the SEQEND is the only record that draws on the
    // counter.
    EXPECT_EQ(written_handles(w), (std::vector<Handle>{0x40, 0x41, 0x42, 0x200}));
    const DecodeOutput out = read_back(d, w);
    ASSERT_EQ(out.vertex_records.size(), 2u);
    // Mesh vertices come back as the same record type as those of a 3-D polyline; the mesh flag is
    // what tells them apart.
    const auto& second = std::get<Vertex3DRecord>(out.vertex_records[1].second);
    EXPECT_TRUE(second.mesh);
    EXPECT_EQ(second.point, m.vertices[1].position);
    EXPECT_EQ(out.seqend_links, (std::vector<std::pair<Handle, Handle>>{{0x40, 0x200}}));
}

TEST(OwnedRecords, InsertAttributesAndSeqend) {
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        Document d = document_for(v);
        Insert in = new_insert("*U31", {1, 2, 3});
        in.common.handle = 0x60;
        in.common.owner_handle = model_space(d);
        in.x_scale = 2;
        for (const auto& [h, tag] : {std::pair{Handle{0}, "A"}, std::pair{Handle{0x70}, "B"}}) {
            // The tag is a plain character pointer here, so it has to become a std::string before
            // the suffix can be appended.
            Attribute a = new_attribute(tag, std::string(tag) + "-value");
            a.common.handle = h;
            a.insertion_point = {4, 5, 0};
            in.attributes.push_back(a);
        }
        ObjectWriter w = writer_for(d);
        w.next_free_handle = 0x300;
        write_entity(w, EntityType(in));
        // The attribute without a handle takes the counter's, the SEQEND the next one.
        EXPECT_EQ(written_handles(w), (std::vector<Handle>{0x60, 0x300, 0x70, 0x301}));
        const DecodeOutput out = read_back(d, w);
        // Unlike the meshes and polylines, the insert is expected among the finished entities,
        // while its attributes arrive separately under its handle.
        ASSERT_EQ(out.entities.size(), 1u);
        const Insert& r = *out.entities[0]->get_if<Insert>();
        EXPECT_EQ(r.x_scale, 2.0);
        EXPECT_EQ(r.insertion_point, in.insertion_point);
        ASSERT_EQ(out.attribute_records.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(out.attribute_records[i].first, 0x60u);
            const Attribute& a = *out.attribute_records[i].second.get_if<Attribute>();
            EXPECT_EQ(a.tag, in.attributes[i].tag);
            EXPECT_EQ(a.value, in.attributes[i].value);
            EXPECT_EQ(a.insertion_point, in.attributes[i].insertion_point);
        }
        EXPECT_EQ(out.seqend_links, (std::vector<std::pair<Handle, Handle>>{{0x60, 0x301}}));
        // An insert's stored SEQEND handle is kept.
        in.seqend_handle = 0x80;
        // A fresh writer with the counter reset makes the two runs comparable: the first attribute
        // takes 0x300 again, and only the last handle changes, from 0x301 to 0x80.
        ObjectWriter again = writer_for(d);
        again.next_free_handle = 0x300;
        write_entity(again, EntityType(in));
        EXPECT_EQ(written_handles(again), (std::vector<Handle>{0x60, 0x300, 0x70, 0x80}));
    }
}

TEST(OwnedRecords, InsertWithoutAttributesWritesOneRecord) {
    Document d = document_for(DwgVersion::AC1015);
    Insert in = new_insert("B", {});
    in.common.handle = 0x60;
    in.common.owner_handle = model_space(d);
    // A SEQEND handle is set on purpose: without attributes it must not lead to a SEQEND record.
    in.seqend_handle = 0x80;
    ObjectWriter w = writer_for(d);
    w.next_free_handle = 0x300;
    write_entity(w, EntityType(in));
    EXPECT_EQ(written_handles(w), (std::vector<Handle>{0x60}));
    // The counter has not moved, so no handle was used up for a record that was never written.
    EXPECT_EQ(w.next_free_handle, 0x300u);
    EXPECT_TRUE(read_back(d, w).seqend_links.empty());
}

TEST(OwnedRecords, Polyline2DVerticesTakeNewHandles) {
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        Document d = document_for(v);
        Polyline2D p = new_polyline_2d();
        p.common.handle = 0x40;
        p.common.owner_handle = model_space(d);
        Vertex2D a;
        a.position = {0, 0, 0};
        // The first vertex has equal widths and the second has 1 and 0, so swapping start and end
        // or storing a single width for both would show up below.
        a.start_width = a.end_width = 2;
        a.bulge = 0.5;
        Vertex2D b;
        b.position = {3, 0, 0};
        b.start_width = 1;
        b.end_width = 0;
        p.vertices = {a, b};
        ObjectWriter w = writer_for(d);
        w.next_free_handle = 0x100;
        write_entity(w, EntityType(p));
        // The two vertices are given no handles here and take 0x100 and 0x101; the SEQEND follows
        // with 0x102.
        EXPECT_EQ(written_handles(w), (std::vector<Handle>{0x40, 0x100, 0x101, 0x102}));
        const DecodeOutput out = read_back(d, w);
        ASSERT_EQ(out.vertex_records.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(out.vertex_records[i].first, 0x40u);
            const auto& r = std::get<Vertex2DRecord>(out.vertex_records[i].second);
            EXPECT_EQ(r.point, p.vertices[i].position);
            EXPECT_EQ(r.start_width, p.vertices[i].start_width);
            EXPECT_EQ(r.end_width, p.vertices[i].end_width);
            EXPECT_EQ(r.bulge, p.vertices[i].bulge);
        }
        EXPECT_EQ(out.seqend_links, (std::vector<std::pair<Handle, Handle>>{{0x40, 0x102}}));
    }
}

TEST(OwnedRecords, PlainPolylineGoesOutAsA3DPolyline) {
    // Vertices of a plain polyline have no handles: each takes a new one,
    // then the SEQEND; a 3-D polyline's own vertex handles are kept.
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        Document d = document_for(v);
        Polyline p;
        p.common.handle = 0x40;
        p.common.owner_handle = model_space(d);
        // Only the last vertex has a height, and it is the one compared after reading back, so a
        // lost z coordinate would be noticed.
        p.vertices = {{{0, 0, 0}, 0}, {{1, 0, 0}, 0}, {{1, 1, 2}, 0}};
        p.closed = true;
        ObjectWriter w = writer_for(d);
        w.next_free_handle = 0x100;
        write_entity(w, EntityType(p));
        EXPECT_EQ(written_handles(w), (std::vector<Handle>{0x40, 0x100, 0x101, 0x102, 0x103}));
        // Entries 0, 1 and 4 are the header, the first vertex and the SEQEND, which follows three
        // vertices.
        EXPECT_EQ(record_type(w, w.map_entries[0].offset, v), 16);
        EXPECT_EQ(record_type(w, w.map_entries[1].offset, v), 11);
        EXPECT_EQ(record_type(w, w.map_entries[4].offset, v), 6);
        const DecodeOutput out = read_back(d, w);
        ASSERT_EQ(out.pending_entities.size(), 1u);
        // The header is read back as a Polyline3D although a Polyline was written, and the closed
        // flag has to survive that change of type.
        const Polyline3D& header = *out.pending_entities[0].second.get_if<Polyline3D>();
        EXPECT_TRUE(header.closed);
        ASSERT_EQ(out.vertex_records.size(), 3u);
        EXPECT_EQ(std::get<Vertex3DRecord>(out.vertex_records[2].second).point, (Vector3{1, 1, 2}));

        Polyline3D q = new_polyline_3d();
        // Copies the handle 0x40, the owner and the other common data, so the two runs differ in
        // the entity type and its vertices.
        q.common = p.common;
        q.vertices = {{"", 0x50, {0, 0, 0}, 0}, {"", 0x51, {1, 0, 0}, 0}};
        ObjectWriter w3 = writer_for(d);
        w3.next_free_handle = 0x100;
        write_entity(w3, EntityType(q));
        // With 0x50 and 0x51 kept, the counter's first value goes to the SEQEND; in the plain
        // polyline above it went to the first vertex.
        EXPECT_EQ(written_handles(w3), (std::vector<Handle>{0x40, 0x50, 0x51, 0x100}));
    }
}
