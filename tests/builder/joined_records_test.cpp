// Records that belong to another record (polyline vertices and faces, the
// attributes of block references, the ends of their sequences) are joined
// to their owners after every record is read. Half of the owners here have
// sub-records whose handles lie below their own, so that in record order
// those come first and the owners do not ascend; the drawing is large
// enough for the joins to run on the pool, and one worker and eight give
// the same document.
#include <gtest/gtest.h>

#include <string>

#include "builder_support.hpp"
#include "entities/entity.hpp"

using namespace tessark;
using namespace builder_test;

namespace {

constexpr std::size_t kRounds = 5000;

std::string number_of(std::size_t round, int i) { return std::to_string(round) + "-" + std::to_string(i); }

Document joined_drawing() {
    Document doc = new_document();
    doc.version = DwgVersion::AC1018;
    BlockRecord block;
    block.name = "TAGGED";
    block.handle = give_out_handle(doc);
    block.has_attributes = true;
    block.block_entity_handle = block.handle + 1;
    block.end_block_handle = block.handle + 2;
    doc.next_handle = doc.header.HANDSEED = block.handle + 3;
    EXPECT_TRUE(add_block_record(doc.block_records, block));
    AttributeDefinition definition = new_attribute_definition("NUMBER", "Number", "?");
    definition.common.owner_handle = block.handle;
    EXPECT_TRUE(add_entity(doc, definition));

    // Handles kept free for the sub-records of the odd rounds, below every
    // owner's handle: 3 vertices and 2 attributes per round.
    const Handle low = std::max(doc.next_handle, doc.header.HANDSEED);
    const Handle per_round = 5;
    doc.next_handle = doc.header.HANDSEED = low + per_round * kRounds;
    for (std::size_t r = 0; r < kRounds; ++r) {
        const Handle below = r % 2 == 1 ? low + per_round * r : 0;
        const double x = static_cast<double>(r);
        Polyline3D p = new_polyline_3d();
        for (int i = 0; i < 3; ++i) {
            Vertex3D v;
            v.position = {x, static_cast<double>(i), 0};
            v.handle = below ? below + static_cast<Handle>(i) : 0;
            p.vertices.push_back(v);
        }
        EXPECT_TRUE(add_entity(doc, p));

        Insert in = new_insert(block.name, {x, -1, 0});
        for (int i = 0; i < 2; ++i) {
            Attribute a = new_attribute("NUMBER", number_of(r, i));
            a.common.handle = below ? below + 3 + static_cast<Handle>(i) : 0;
            in.attributes.push_back(a);
        }
        EXPECT_TRUE(add_entity(doc, in));

        if (r % 10 == 0) {
            PolyfaceMesh m = new_polyface_mesh();
            for (int i = 0; i < 3; ++i) {
                PolyfaceVertex v;
                v.position = {x, static_cast<double>(i), 1};
                m.vertices.push_back(v);
            }
            PolyfaceFace f;
            f.vertex_indices[0] = 1;
            f.vertex_indices[1] = 2;
            f.vertex_indices[2] = 3;
            m.faces.push_back(f);
            EXPECT_TRUE(add_entity(doc, m));
        }

        Line l = new_line();
        l.start_point = {x, 0, 0};
        l.end_point = {x, 1, 0};
        EXPECT_TRUE(add_entity(doc, l));
    }
    return doc;
}

}  // namespace

TEST(JoinedRecords, OwnersTakeTheirRecordsWhateverTheHandleOrder) {
    const auto bytes = write_bytes(joined_drawing());
    auto one = read_bytes(bytes, 1);
    auto eight = read_bytes(bytes, 8);
    ASSERT_TRUE(one.has_value() && eight.has_value());
    for (const Document* got : {&one->document, &eight->document}) {
        std::size_t polylines = 0, inserts = 0, meshes = 0;
        for (const SharedEntity& e : got->entities) {
            if (const auto* p = e->get_if<Polyline3D>()) {
                ASSERT_EQ(p->vertices.size(), 3u) << polylines;
                for (int i = 0; i < 3; ++i) {
                    EXPECT_EQ(p->vertices[i].position.x, static_cast<double>(polylines));
                    EXPECT_EQ(p->vertices[i].position.y, static_cast<double>(i));
                }
                if (polylines % 2 == 1) {
                    EXPECT_LT(p->vertices[0].handle, p->common.handle);
                }
                ++polylines;
            } else if (const auto* in = e->get_if<Insert>()) {
                ASSERT_EQ(in->attributes.size(), 2u) << inserts;
                for (int i = 0; i < 2; ++i) EXPECT_EQ(in->attributes[i].value, number_of(inserts, i));
                EXPECT_TRUE(in->seqend_handle.has_value());
                if (inserts % 2 == 1) {
                    EXPECT_LT(in->attributes[0].common.handle, in->common.handle);
                }
                ++inserts;
            } else if (const auto* m = e->get_if<PolyfaceMesh>()) {
                EXPECT_EQ(m->vertices.size(), 3u);
                ASSERT_EQ(m->faces.size(), 1u);
                EXPECT_EQ(m->faces[0].vertex_indices[2], 3);
                EXPECT_TRUE(m->seqend_handle.has_value());
                ++meshes;
            }
        }
        EXPECT_EQ(polylines, kRounds);
        EXPECT_EQ(inserts, kRounds);
        EXPECT_EQ(meshes, kRounds / 10);
    }
    ASSERT_EQ(one->document.entities.size(), eight->document.entities.size());
    for (std::size_t i = 0; i < one->document.entities.size(); ++i)
        ASSERT_TRUE(*one->document.entities[i] == *eight->document.entities[i]) << i;
    EXPECT_EQ(one->document.next_handle, eight->document.next_handle);
}
