// The planar kinds through the record dispatch: built records decoded into
// the batch output, where the builder finds them.
#include <gtest/gtest.h>

#include "records/support/record_builder.hpp"
#include "entities/entity.hpp"
#include "io/dwg/records/entities/insert_bodies.hpp"
#include "io/dwg/records/entities/polyline_bodies.hpp"
#include "io/dwg/records/entities/text_bodies.hpp"

using namespace tessark;
using namespace records_test;

namespace {

// Fills in just the mode and the owner. Calls for modes 1 and 2 leave the owner at 0, so an owner
// seen after decoding such a record can only have been worked out from its mode.
EntityCommonFields in_mode(std::uint8_t mode, Handle owner = 0) {
    EntityCommonFields f;
    f.entity_mode = mode;
    f.owner = owner;
    return f;
}

}  // namespace

TEST(PlanarDispatch, AttributesAndVerticesStayWithTheOwnerTheirRecordNames) {
    Attribute a = new_attribute("T", "v");
    const AttributeFields fields = attribute_to_fields(a, a.value, 0, 0, DwgVersion::AC1018);
    // The lambda holds fields by reference and passes false, the plain form; the same body is
    // written twice below, so the two decodes differ in nothing but the entity mode and the stored
    // owner.
    auto body = [&](RecordWriteCodec& c) { attribute_fields(c, fields, false); };
    // Entity mode 0: filed under the insert the record names.
    const DecodeOutput owned = decode_one(entity_section(DwgVersion::AC1018, 2, 0x40, in_mode(0, 0x90), body), 2);
    ASSERT_EQ(owned.attribute_records.size(), 1u);
    EXPECT_EQ(owned.attribute_records[0].first, 0x90u);
    // Entity mode 2: kept with the model-space block, not filed under 0.
    const DecodeOutput model = decode_one(entity_section(DwgVersion::AC1018, 2, 0x40, in_mode(2), body), 2);
    ASSERT_EQ(model.attribute_records.size(), 1u);
    // The stored owner is 0 here, so 0x1F, the model-space block, comes from mode 2 alone. Filing
    // by the stored value would put the attribute under 0, where no insert would claim it.
    EXPECT_EQ(model.attribute_records[0].first, 0x1Fu);

    Vertex2D v;
    v.position = {1, 2, 3};
    // Both widths get one value but are asserted separately below, so a reader that fills in only
    // the start width fails.
    v.start_width = v.end_width = 2.0;
    auto vertex = [&](RecordWriteCodec& c) { vertex_2d_fields(c, v); };
    const DecodeOutput out = decode_one(entity_section(DwgVersion::AC1024, 10, 0x40, in_mode(0, 0x91), vertex), 10);
    ASSERT_EQ(out.vertex_records.size(), 1u);
    EXPECT_EQ(out.vertex_records[0].first, 0x91u);
    const auto& r = std::get<Vertex2DRecord>(out.vertex_records[0].second);
    EXPECT_EQ(r.point, v.position);
    EXPECT_EQ(r.start_width, 2.0);
    EXPECT_EQ(r.end_width, 2.0);
}

TEST(PlanarDispatch, InsertBlockNamesAndViewRepresentationReferences) {
    Insert in = new_insert("", {1, 2, 3});
    InsertLinks links;
    // 0x1F is 31 in decimal, which gives the "*U31" expected below while no name is known for the
    // block. The second half names the same handle, and "DOOR" then takes the place of the made-up
    // name.
    links.block = 0x1F;
    links.view_representation = 0x55;
    auto plain = [&](RecordWriteCodec& c) { insert_fields(c, in, links, false, false); };
    // A block record that no lookup names: "*U" and the handle in decimal.
    const DecodeOutput out = decode_one(entity_section(DwgVersion::AC1018, 7, 0x40, in_mode(2), plain), 7);
    ASSERT_EQ(out.entities.size(), 1u);
    EXPECT_EQ(out.entities[0]->get_if<Insert>()->block_name, "*U31");
    // The links carry 0x55 for this record too, but the body was written with the last flag false
    // and type 7 is no class record, so no such handle is looked for.
    EXPECT_FALSE(out.entities[0]->get_if<Insert>()->view_representation_handle);
    // A class record of the view-representation reference, in any case, reads one handle more.
    RecordLookups lookups;
    lookups.block_names[0x1F] = "DOOR";
    RecordClassMaps classes;
    // The key 500 has to equal the type number given to entity_section and the last argument of
    // decode_one; that match is what turns the record into the class insert with the extra handle.
    classes.class_dxf_names_by_number[500] = "AcDbViewRepBlockReference";
    auto view = [&](RecordWriteCodec& c) { insert_fields(c, in, links, false, true); };
    const DecodeOutput vr =
        decode_one(entity_section(DwgVersion::AC1018, 500, 0x40, in_mode(2), view), 7, lookups, classes, 0x1F, 0x1E, 500);
    ASSERT_EQ(vr.entities.size(), 1u);
    const Insert& r = *vr.entities[0]->get_if<Insert>();
    EXPECT_EQ(r.block_name, "DOOR");
    EXPECT_EQ(r.view_representation_handle, std::optional<Handle>(0x55));
}

TEST(PlanarDispatch, PolylineHeadersAwaitTheirVertices) {
    Polyline2D p = new_polyline_2d();
    p.flags = 1;
    auto body = [&](RecordWriteCodec& c) { polyline_2d_fields(c, p); };
    const DecodeOutput out = decode_one(entity_section(DwgVersion::AC1015, 15, 0x40, in_mode(1), body), 15);
    // A header on its own is not finished output: it waits in pending_entities with its handle, so
    // code that walks only entities would not see it.
    EXPECT_TRUE(out.entities.empty());
    ASSERT_EQ(out.pending_entities.size(), 1u);
    // Entity mode 1: the header stays with the paper-space block.
    EXPECT_EQ(entity_common(out.pending_entities[0].second).owner_handle, 0x1Eu);
    EXPECT_EQ(out.pending_entities[0].second.get_if<Polyline2D>()->flags, 1);
}

TEST(PlanarDispatch, RecordsInEveryEntityModeStayWithTheirOwner) {
    // Mode 0 keeps the stored owner, 1 names the paper-space block and 2 the
    // model-space block; no record of these kinds is filed under owner 0.
    Text t = new_text();
    t.value = "t";
    const TextFields text = text_to_fields(t, 0);
    Vertex2D v;
    v.position = {1, 2, 3};
    PolyfaceVertex pv;
    pv.position = {4, 5, 6};
    Polyline3D p3 = new_polyline_3d();
    // Each lambda has a type of its own, so std::function gives them a common one that the table
    // can point to. The table keeps addresses, so these objects must outlive the loops.
    const std::function<void(RecordWriteCodec&)> text_body = [&](RecordWriteCodec& c) { text_fields(c, text); };
    const std::function<void(RecordWriteCodec&)> vertex_body = [&](RecordWriteCodec& c) { vertex_2d_fields(c, v); };
    const std::function<void(RecordWriteCodec&)> point_body = [&](RecordWriteCodec& c) {
        vertex_point_fields(c, pv);
    };
    const std::function<void(RecordWriteCodec&)> polyline_body = [&](RecordWriteCodec& c) {
        polyline_3d_fields(c, p3);
    };
    // Types 11 and 13 share one body: both write the bare point of a vertex, and only the type
    // code tells them apart.
    struct Kind {
        const char* name;
        std::uint16_t type;
        const std::function<void(RecordWriteCodec&)>* body;
    } kinds[] = {{"TEXT", 1, &text_body},
                 {"VERTEX_2D", 10, &vertex_body},
                 {"VERTEX_3D", 11, &point_body},
                 {"VERTEX_PFACE", 13, &point_body},
                 {"POLYLINE_3D", 16, &polyline_body}};
    // Each pair is a mode and the owner expected after decoding. Just the first one is also stored
    // in the record; 0x1E and 0x1F have to come from the mode.
    const std::pair<std::uint8_t, Handle> modes[] = {{0, 0x90}, {1, 0x1E}, {2, 0x1F}};
    for (const Kind& k : kinds) {
        for (const auto& [mode, owner] : modes) {
            SCOPED_TRACE(std::string(k.name) + " mode " + std::to_string(mode));
            const DecodeOutput out =
                decode_one(entity_section(DwgVersion::AC1018, k.type, 0x40, in_mode(mode, mode == 0 ? 0x90 : 0), *k.body),
                           k.type);
            // Owners are gathered from all three outputs, since the kinds land in different ones.
            // Comparing with a one-element vector checks two things at once: a TEXT in mode 1 must
            // give exactly {0x1E}, so a lost record, one filed twice or one under a wrong owner
            // fails.
            std::vector<Handle> owners;
            for (const auto& e : out.entities) owners.push_back(entity_common(*e).owner_handle);
            for (const auto& [o, r] : out.vertex_records) owners.push_back(o);
            for (const auto& [h, e] : out.pending_entities) owners.push_back(entity_common(e).owner_handle);
            EXPECT_EQ(owners, std::vector<Handle>{owner});
        }
    }
}
