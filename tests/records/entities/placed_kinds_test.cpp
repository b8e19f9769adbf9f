// Raster images, wipeouts, subdivision meshes, underlays and drawing views:
// the values the format fixes, values read mapped and written back as they
// were read, counts a record cannot hold, and whole records under their
// classes in every target.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "io/dwg/records/entities/image_bodies.hpp"
#include "io/dwg/records/entities/mesh_bodies.hpp"
#include "io/dwg/records/entities/underlay_bodies.hpp"
#include "io/dwg/records/record_type_codes.hpp"
#include "records/support/record_builder.hpp"
#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace record_writer_test;

namespace {

// Pins the bit layout of six drawing entities in both directions. The first tests build a stream
// by hand, decode it with an entity's field function, compare the model and then encode it again,
// expecting the same bits, so anything the model narrows must also be remembered as stored. The
// later tests go through whole records: a document's class table gives the type number, the writer
// frames the record, and maps rebuilt from the same table lead the reader back to the kind. The
// last one feeds bodies with impossible counts and expects the untouched record instead of a
// partly filled entity.
constexpr Handle kDefinition = 0x2A, kReactor = 0x2B;

// The body read from known bits through `fields`.
template <class K, class Fields>
K read_known(DwgVersion v, const KnownBits& main, const KnownBits& handles, K k, Fields fields) {
    const RecordContext ctx = context_for(v);
    const WrittenBody body = body_of(main, handles);
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec c(r, ctx);
    fields(c, k);
    // A count cut down to what the record can hold would still yield an object, so without this
    // check a hand-built body that is too short could look like a good read.
    EXPECT_FALSE(c.count_was_bounded());
    return k;
}

template <class K, class Fields>
WrittenBody write_known(DwgVersion v, const K& k, Fields fields) {
    return write_with(context_for(v), k, [&](RecordWriteCodec& c, const K& x) { fields(c, x); });
}

// Field functions are generic over the codec, and one name serves both directions. Wrapping each
// in a generic lambda makes it a value that can be passed to read_known and write_known, where c
// becomes the read or the write codec and k a mutable or a const object.
const auto kImageFields = [](auto& c, auto& k) { raster_image_fields(c, k); };
const auto kWipeoutFields = [](auto& c, auto& k) { wipeout_fields(c, k); };
const auto kUnderlayFields = [](auto& c, auto& k) { underlay_fields(c, k); };
const auto kMeshFields = [](auto& c, auto& k) { mesh_fields(c, k); };

// An image body up to its boundary type: a 4 x 3 image at the origin with
// unit pixel vectors, clipping on, brightness and contrast 50, fade 0.
KnownBits image_head(DwgVersion v, std::int16_t display, std::int16_t boundary_type, bool clip_mode = false) {
    KnownBits b;
    b.bl(0).bd(0).bd(0).bd(0).bd(1).bd(0).bd(0).bd(0).bd(1).bd(0).raw_double(4).raw_double(3);
    b.bs(display).bits("1").byte(50).byte(50).byte(0);
    if (v >= DwgVersion::AC1024) b.bits(clip_mode ? "1" : "0");
    b.bs(boundary_type);
    return b;
}

// The order matters as much as the values: the definition comes first with code 5, then the
// reactor with code 3.
KnownBits image_handles() { return KnownBits().h(5, kDefinition).h(3, kReactor); }

}  // namespace

// The clip boundary by its stored type; the record written back from what
// was read gives the bits read, in the two layouts around the clip-mode bit.
TEST(ImageBodies, ClipBoundaryByItsStoredType) {
    // stored_type is the word in the stream and type is what the model shows. They differ for 3,
    // which is read as 2 yet has to go out as 3 again, so the round trip fails if the writer
    // relies on the model's type alone.
    struct Case {
        const char* name;
        std::int16_t stored_type;
        std::function<void(KnownBits&)> clip;
        std::uint16_t type;
        std::vector<Vector2> vertices;
    };
    // The rectangle spans the 4 x 3 image from half a pixel before the origin to half a pixel
    // short of the size: 4 - 0.5 = 3.5 and 3 - 0.5 = 2.5. It has no count in front, while types 2
    // and 3 start with one, even when it is 0.
    const Case cases[] = {
        {"rectangle: two corners, no count", 1, [](KnownBits& b) { b.raw_double(-0.5).raw_double(-0.5).raw_double(3.5).raw_double(2.5); },
         1, {{-0.5, -0.5}, {3.5, 2.5}}},
        {"polygon of no vertices: an empty list", 2, [](KnownBits& b) { b.bl(0); }, 2, {}},
        {"type 3 counts like a polygon and is held as one", 3,
         [](KnownBits& b) { b.bl(3).raw_double(0).raw_double(0).raw_double(1).raw_double(0).raw_double(0).raw_double(1); },
         2, {{0, 0}, {1, 0}, {0, 1}}},
    };
    for (const DwgVersion v : {DwgVersion::AC1021, DwgVersion::AC1024}) {
        for (const Case& t : cases) {
            SCOPED_TRACE(std::string(t.name) + " " + std::string(display_dwg_version(v)));
            KnownBits main = image_head(v, 7, t.stored_type);
            t.clip(main);
            // The starting image is 1 x 1, so the size of 4 x 3 checked below can come only from
            // the stream.
            const RasterImage r = read_known(v, main, image_handles(), new_raster_image({}, 1, 1), kImageFields);
            EXPECT_EQ(r.clip_boundary_type, t.type);
            EXPECT_EQ(r.clip_vertices, t.vertices);
            EXPECT_EQ(r.image_size, (Vector2{4, 3}));
            EXPECT_EQ(r.image_definition_handle, kDefinition);
            EXPECT_EQ(r.image_definition_reactor_handle, kReactor);
            expect_stream_bits(write_known(v, r, kImageFields), main, image_handles());
        }
    }
}

// Display flags are held as their low four bits and written back as read
// while the model keeps them; a changed model writes what it says.
TEST(ImageBodies, DisplayWordAndClipModeWrittenAsStored) {
    const DwgVersion v = DwgVersion::AC1024;
    // 0x1F has bit 4 set above the four bits the model holds. The model shows 0xF, but the first
    // write must still give 0x1F, so the full word has to survive beside the masked one.
    KnownBits main = image_head(v, 0x1F, 2, true);
    main.bl(0);
    RasterImage r = read_known(v, main, image_handles(), new_raster_image({}, 1, 1), kImageFields);
    EXPECT_EQ(r.display_flags, 0xFu);
    EXPECT_TRUE(r.clip_mode);
    expect_stream_bits(write_known(v, r, kImageFields), main, image_handles());

    // 3 no longer matches the 0xF that was read, so the remembered word is out of date. The
    // expected word is plain 3, not 0x13 with the old upper bit carried over.
    r.display_flags = 3;
    r.clip_mode = false;
    KnownBits changed = image_head(v, 3, 2, false);
    changed.bl(0);
    expect_stream_bits(write_known(v, r, kImageFields), changed, image_handles());
}

// A rectangular boundary without clip vertices: the wipeout's one-pixel
// square, the image's corners at 0; absent references written null.
TEST(ImageBodies, RectangleWithoutVerticesByKind) {
    const DwgVersion v = DwgVersion::AC1015;
    Wipeout w = new_wipeout();
    // With the list emptied, the writer has to supply both corners itself, since a rectangle has
    // no count with which to say that there are none. Clipping and fade are not set here, so
    // new_wipeout must already start with clipping on and fade 0 to match image_head.
    w.clip_vertices.clear();
    w.clip_boundary_type = 1;
    w.display_flags = 7;
    w.image_size = {4, 3};
    w.brightness = 50;
    w.contrast = 50;
    KnownBits expected = image_head(v, 7, 1);
    expected.raw_double(-0.5).raw_double(-0.5).raw_double(0.5).raw_double(0.5);
    const KnownBits null_handles = KnownBits().h(5, 0).h(3, 0);
    expect_stream_bits(write_known(v, w, kWipeoutFields), expected, null_handles);

    RasterImage r = new_raster_image({}, 4, 3);
    // One vertex is not enough for two corners. The writer must not emit it as half a rectangle:
    // (1, 1) appears nowhere in the expected bits, and both corners are 0.
    r.clip_vertices = {{1, 1}};
    r.clip_boundary_type = 1;
    r.display_flags = 7;
    r.clipping_enabled = true;
    KnownBits zeros = image_head(v, 7, 1);
    zeros.raw_double(0).raw_double(0).raw_double(0).raw_double(0);
    expect_stream_bits(write_known(v, r, kImageFields), zeros, null_handles);
}

// The flags byte keeps its low five bits, bit 4 the clip sense; the byte
// and a negative clip count are written back as read.
TEST(UnderlayBodies, FlagsAndClipCountAsStored) {
    struct Case {
        std::uint8_t stored;
        std::uint8_t flags;
        bool inverted;
        std::int32_t count;
        std::vector<Vector2> clip;
    };
    // 0xE2 is 1110 0010 in binary: the low five bits give 0x02, and bit 4 is clear, so the clip is
    // not inverted. 0x1B is 1 1011, which fits in five bits and has bit 4 set. The count of -5 is
    // followed by no points and reads as an empty list, but goes back out as -5.
    const Case cases[] = {
        {0xE2, 0x02, false, -5, {}},
        {0x1B, 0x1B, true, 2, {{0, 0}, {2, 1}}},
        {0x02, 0x02, false, 0, {}},
    };
    const DwgVersion v = DwgVersion::AC1027;
    for (const Case& t : cases) {
        SCOPED_TRACE(static_cast<int>(t.stored));
        KnownBits main;
        // Two 3-D vectors come first, then the rotation of 0.5 and three scale factors of 1. The
        // rotation is the one value here that differs from 0 and 1, so a shift in the order shows
        // up in its check.
        main.bd(0).bd(0).bd(1).bd(0).bd(0).bd(0).bd(0.5).bd(1).bd(1).bd(1);
        main.byte(t.stored).byte(80).byte(10).bl(t.count);
        for (const Vector2& p : t.clip) main.raw_double(p.x).raw_double(p.y);
        const KnownBits handles = KnownBits().h(5, kDefinition);
        const Underlay u = read_known(v, main, handles, Underlay{}, kUnderlayFields);
        EXPECT_EQ(u.flags, t.flags);
        EXPECT_EQ(u.clip_inverted, t.inverted);
        EXPECT_EQ(u.clip_vertices, t.clip);
        EXPECT_EQ(u.rotation, 0.5);
        EXPECT_EQ(u.contrast, 80);
        EXPECT_EQ(u.definition_handle, kDefinition);
        expect_stream_bits(write_known(v, u, kUnderlayFields), main, handles);

        // Turned around, the clip sense is written from the model.
        Underlay flipped = u;
        // Only the boolean is changed, while flags still holds the old bit 4. The two now
        // disagree, and the boolean has to win when the byte is written.
        flipped.clip_inverted = !u.clip_inverted;
        const RecordContext ctx = context_for(v);
        const WrittenBody b = write_known(v, flipped, kUnderlayFields);
        ObjectReader r = reader_over(b, ctx);
        RecordReadCodec c(r, ctx);
        Underlay back;
        underlay_fields(c, back);
        EXPECT_EQ(back.clip_inverted, flipped.clip_inverted);
        // Bit 4 is masked out because it is meant to change: 0x02 comes back as 0x12 once the clip
        // is inverted. The other four bits must stay as they were.
        EXPECT_EQ(back.flags & ~16u, t.flags & ~16u);
    }
}

// Two triangles give the face total 8; the crease list goes out with the
// count and values read, and a mesh made without one writes one per edge.
TEST(MeshBodies, FaceTotalAndCreaseListAsRead) {
    const DwgVersion v = DwgVersion::AC1024;
    // Both expected streams share everything up to the edge list, so they can differ only in the
    // crease part appended by the test.
    auto head = [](KnownBits& b) {
        b.bs(2).bits("1").bl(1).bl(4);
        for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 0}, Vector3{0, 1, 0}})
            b.bd(p.x).bd(p.y).bd(p.z);
        // The face total counts list words, not faces. Each triangle takes its index count plus
        // three indices, which is 4 words, so two triangles give 8. The edge count that follows
        // does count edges, with two indices for each.
        b.bl(8).bl(3).bl(0).bl(1).bl(2).bl(3).bl(0).bl(2).bl(3);
        b.bl(3).bl(0).bl(1).bl(1).bl(2).bl(2).bl(0);
    };
    KnownBits main;
    head(main);
    // Two creases are stored for three edges, followed by an override count of 0. The first edge
    // gets 0.5, the second has a stored 0 that reads as no crease, and the third has no entry at
    // all. The last two look alike in the model, so the stored count is needed to write two values
    // again and not three.
    main.bl(2).bd(0.5).bd(0).bl(0);
    const Mesh m = read_known(v, main, {}, new_mesh(), kMeshFields);
    ASSERT_EQ(m.faces.size(), 2u);
    EXPECT_EQ(m.faces[1], (std::vector<std::int64_t>{0, 2, 3}));
    ASSERT_EQ(m.edges.size(), 3u);
    EXPECT_EQ(m.edges[0].crease, 0.5);
    EXPECT_FALSE(m.edges[1].crease.has_value());
    EXPECT_FALSE(m.edges[2].crease.has_value());
    EXPECT_EQ(m.edges[2].start, 2);
    expect_stream_bits(write_known(v, m, kMeshFields), main, {});

    Mesh made = m;
    // Dropping the stored count makes the mesh look newly made. The writer then goes by the edges:
    // a count of 3, with 0 for each edge that has no crease.
    made.stored_crease_count = {};
    KnownBits one_per_edge;
    head(one_per_edge);
    one_per_edge.bl(3).bd(0.5).bd(0).bd(0).bl(0);
    expect_stream_bits(write_known(v, made, kMeshFields), one_per_edge, {});

    Mesh empty = new_mesh();
    KnownBits no_faces;
    // The six zeros are the subdivision level and the counts of vertices, face words, edges,
    // creases and overrides. An empty list still writes its count.
    no_faces.bs(2).bits("1").bl(0).bl(0).bl(0).bl(0).bl(0).bl(0);
    expect_stream_bits(write_known(v, empty, kMeshFields), no_faces, {});
}

// Faces the record holds are kept as they stand (an index count below 3, an
// index past the vertices, an empty face), so that nothing after them moves.
TEST(MeshBodies, FacesKeptAsStored) {
    const DwgVersion v = DwgVersion::AC1027;
    KnownBits main;
    main.bs(2).bits("0").bl(0).bl(3);
    for (int i = 0; i < 9; ++i) main.bd(i);
    // The list holds 3 + 1 + 4 = 8 words: a face of two indices (0, 1), a face of none, and a face
    // of three (0, 1, 3). Index 3 lies past the three vertices, 0 to 2. Dropping or repairing a
    // face on reading would change the total on writing.
    main.bl(8).bl(2).bl(0).bl(1).bl(0).bl(3).bl(0).bl(1).bl(3);
    // No edges, no creases, then 7 as the override count. Being the last word read, the 7 shows
    // that the odd faces did not move the reading position.
    main.bl(0).bl(0).bl(7);
    const Mesh m = read_known(v, main, {}, new_mesh(), kMeshFields);
    ASSERT_EQ(m.faces.size(), 3u);
    EXPECT_EQ(m.faces[0], (std::vector<std::int64_t>{0, 1}));
    EXPECT_TRUE(m.faces[1].empty());
    EXPECT_EQ(m.faces[2], (std::vector<std::int64_t>{0, 1, 3}));
    EXPECT_EQ(m.override_count, 7);
    expect_stream_bits(write_known(v, m, kMeshFields), main, {});
}

// The drawing view's fields in their stream order: the fifth raw double is
// its scale, the fourth the y of its second corner.
TEST(DrawingViewBodies, FieldsInStreamOrder) {
    const DwgVersion v = DwgVersion::AC1024;
    KnownBits main;
    main.bs(-3);
    // Eight different values make a swap of any two fields visible: (1, 2) and (3, 4) are the
    // corners, 5 the scale, 6 the view value and (7, 8) the reference point.
    for (double d : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0}) main.raw_double(d);
    const KnownBits handles = KnownBits().h(4, 0x51).h(5, 0x52);
    const auto fields = [](auto& c, auto& k) { drawing_view_fields(c, k); };
    const DrawingView d = read_known(v, main, handles, new_drawing_view(), fields);
    EXPECT_EQ(d.view_flags, -3);
    EXPECT_EQ(d.extents_min, (Vector2{1, 2}));
    EXPECT_EQ(d.extents_max, (Vector2{3, 4}));
    EXPECT_EQ(d.view_scale, 5.0);
    EXPECT_EQ(d.view_value, 6.0);
    EXPECT_EQ(d.reference_point, (Vector2{7, 8}));
    EXPECT_EQ(d.view_handle, 0x51u);
    EXPECT_EQ(d.style_handle, 0x52u);
    expect_stream_bits(write_known(v, d, fields), main, handles);
}

// --- whole records --------------------------------------------------------------

namespace {

// The class maps a reader of the document's classes has, and the catalogue
// code each class number stands for.
struct Classes {
    RecordClassMaps maps;
    std::map<std::uint16_t, std::uint16_t> codes;
};

Classes classes_of(const Document& d) {
    Classes out;
    for (const auto& [key, c] : d.classes) {
        out.maps.class_names_by_number[c.class_number] = c.class_name;
        out.maps.class_dxf_names_by_number[c.class_number] = c.dxf_name;
        // Either mark is enough to count a class as an entity class: the flag or the item class id
        // 498.
        if (c.is_entity || c.item_class_id == 498) out.maps.entity_class_numbers.insert(c.class_number);
        const auto n = static_cast<std::uint16_t>(c.class_number);
        // A DXF name without a code of its own keeps the class number, so each class of the
        // document still has an entry in codes.
        out.codes[n] = record_type_code_for_class(c.dxf_name).value_or(n);
    }
    return out;
}

DecodeOutput read_classed(const ObjectSectionContext& s, const Classes& classes, const std::vector<ObjectOffset>& at) {
    RecordReadContext ctx{&s, nullptr, &classes.maps, false};
    DecodeOutput out;
    out.source_version = s.version;
    for (const ObjectOffset& e : at) {
        // A record that cannot be framed fails the test but does not stop the loop, so the
        // remaining offsets are still decoded.
        auto f = read_object_record(s, e.offset);
        EXPECT_TRUE(f);
        if (!f) continue;
        // A type that is not among the classes is passed on unchanged as its own code. The
        // catalogue entry carries both numbers, the type as stored and the code it stands for.
        const auto code = classes.codes.find(f->type);
        read_object(ctx, CatalogEntry{e.handle, e.offset, f->type, code == classes.codes.end() ? f->type : code->second},
                    std::move(f->reader), out);
    }
    return out;
}

// The string in each pair is the DXF class name, which the test uses to find the class in the
// document. The values mostly differ from the defaults, so a field that is lost in writing or
// reading makes the final comparison fail.
std::vector<std::pair<std::string, EntityType>> placed_kinds() {
    std::vector<std::pair<std::string, EntityType>> out;
    RasterImage r = new_raster_image({1, 2, 0}, 640, 480);
    r.u_vector = {0.01, 0, 0};
    r.v_vector = {0, 0.01, 0};
    r.clip_boundary_type = 2;
    r.clip_vertices = {{0, 0}, {640, 0}, {320, 480}};
    r.clip_mode = true;
    r.image_definition_handle = 0x30;
    out.emplace_back("IMAGE", EntityType(r));
    Wipeout w = new_wipeout();
    w.insertion_point = {5, 5, 0};
    w.fade = 20;
    out.emplace_back("WIPEOUT", EntityType(w));
    Mesh m = new_mesh();
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    m.faces = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}};
    m.edges = {{0.25, 0, 1}, {std::nullopt, 1, 2}, {std::nullopt, 2, 0}};
    m.subdivision_level = 2;
    out.emplace_back("MESH", EntityType(m));
    // The object name follows from underlay_kind, so the kind has to be set before the name is
    // taken for the pair.
    for (std::uint8_t kind : {0, 1, 2}) {
        Underlay u;
        u.underlay_kind = kind;
        u.insertion_point = {3, 4, 0};
        u.scale = {2, 2, 1};
        u.clip_vertices = {{0, 0}, {1, 0}, {1, 1}};
        u.definition_handle = 0x31;
        out.emplace_back(std::string(u.object_name()), EntityType(u));
    }
    DrawingView d = new_drawing_view();
    d.extents_min = {1, 1};
    d.extents_max = {5, 4};
    d.reference_point = {2, 3};
    d.view_scale = 0.5;
    d.view_flags = 1;
    out.emplace_back("DRAWINGVIEW", EntityType(d));
    return out;
}

}  // namespace

// Each kind is written under the drawing's class and read back equal in
// every target; without the class it is left out and reported.
TEST(PlacedKinds, WrittenUnderTheDrawingsClassAndReadBackEqual) {
    for (const DwgVersion v : kTargets) {
        for (auto& [name, e] : placed_kinds()) {
            SCOPED_TRACE(name + " " + std::string(display_dwg_version(v)));
            Document d = document_for(v);
            entity_common_mut(e).handle = 0x100;
            entity_common_mut(e).owner_handle = model_space(d);
            // The pointer refers into the document's class table, so it has to be used before that
            // table is replaced further down.
            const ClassRecord* cls = find_class(d.classes, name);
            ASSERT_NE(cls, nullptr);
            ObjectWriter w = writer_for(d);
            write_entity(w, e);
            ASSERT_EQ(w.map_entries.size(), 1u);
            EXPECT_EQ(record_type(w, w.map_entries[0].offset, v), static_cast<std::uint16_t>(cls->class_number));
            EXPECT_TRUE(w.not_written.empty());
            ObjectSectionContext s;
            s.data = share_bytes(w.output);
            s.version = v;
            s.family = w.family;
            const DecodeOutput back = read_classed(s, classes_of(d), w.map_entries);
            ASSERT_EQ(back.entities.size(), 1u);
            EXPECT_EQ(back.entities[0]->kind(), e.kind());
            EntityType expected = e;
            // The common data is copied from the entity read back, which limits the comparison to
            // the body. Handles and other common fields settled while writing or reading therefore
            // cannot cause a mismatch here.
            entity_common_mut(expected) = entity_common(*back.entities[0]);
            // Files before AC1024 hold no clip mode.
            if (auto* r = expected.get_if<RasterImage>(); r && v < DwgVersion::AC1024) r->clip_mode = false;
            EXPECT_TRUE(expected == *back.entities[0]);

            // With an empty class table there is no number to write as the record type. The entity
            // must then leave no map entry and exactly one report, and not a record with a made-up
            // type.
            d.classes = ClassCollection{};
            ObjectWriter bare = writer_for(d);
            write_entity(bare, e);
            EXPECT_TRUE(bare.map_entries.empty());
            ASSERT_EQ(bare.not_written.size(), 1u);
        }
    }
}

// The drawing view's class is known by its program name, compared exactly.
TEST(PlacedKinds, DrawingViewRoutedByItsProgramClassName) {
    const DwgVersion v = DwgVersion::AC1024;
    Document d = document_for(v);
    DrawingView view = new_drawing_view();
    view.common.handle = 0x100;
    view.common.owner_handle = model_space(d);
    view.view_scale = 2;
    ObjectWriter w = writer_for(d);
    write_entity(w, EntityType(view));
    ASSERT_EQ(w.map_entries.size(), 1u);
    ObjectSectionContext s;
    s.data = share_bytes(w.output);
    s.version = v;
    s.family = w.family;
    Classes classes = classes_of(d);
    const DecodeOutput read = read_classed(s, classes, w.map_entries);
    ASSERT_EQ(read.entities.size(), 1u);
    ASSERT_TRUE(read.entities[0]->is<DrawingView>());
    EXPECT_EQ(read.entities[0]->get_if<DrawingView>()->view_scale, 2.0);

    const std::int16_t number = find_class(d.classes, "DRAWINGVIEW")->class_number;
    // The bytes, the class number and the DXF name stay the same, and only the program name in the
    // reader's map changes. The second read must therefore give an unknown entity, still named
    // after the DXF name.
    classes.maps.class_names_by_number[number] = "acdbviewborder";
    const DecodeOutput other = read_classed(s, classes, w.map_entries);
    ASSERT_EQ(other.entities.size(), 1u);
    ASSERT_TRUE(other.entities[0]->is<UnknownEntity>());
    EXPECT_EQ(other.entities[0]->get_if<UnknownEntity>()->name, "DRAWINGVIEW");
}

// A count that the bits left in the record cannot hold, or a face that runs
// past its list, keeps the whole record as it is, with its bytes.
TEST(PlacedKinds, CountsThatCannotFitKeepTheRecord) {
    using records_test::entity_section;
    struct Case {
        const char* name;
        const char* class_name;
        std::function<void(RecordWriteCodec&)> body;
    };
    // An image body up to its vertex count.
    auto image_head = [](RecordWriteCodec& c) {
        c.bl(std::int32_t{0});
        for (int i = 0; i < 3; ++i) c.bd3(Vector3{});
        c.rd2(Vector2{2, 2});
        c.bs(std::int16_t{7});
        c.b(true);
        for (int i = 0; i < 3; ++i) c.rc(std::uint8_t{50});
        if (c.ctx().r2010_plus()) c.b(false);
        c.bs(std::int16_t{2});
    };
    // The vertex count is written but no vertices follow. With 0 the body is sound so far and the
    // case can spoil a later list; with a large number the count itself is the fault.
    auto mesh_head = [](RecordWriteCodec& c, std::int32_t vertices) {
        c.bs(std::int16_t{2});
        c.b(true);
        c.bl(std::int32_t{0});
        c.bl(vertices);
    };
    const Case cases[] = {
        {"image clip vertices", "IMAGE", [&](RecordWriteCodec& c) { image_head(c); c.bl(std::int32_t{1000000}); }},
        {"wipeout clip vertices", "WIPEOUT", [&](RecordWriteCodec& c) { image_head(c); c.bl(std::int32_t{5000}); }},
        {"underlay clip points", "PDFUNDERLAY",
         [](RecordWriteCodec& c) {
             // All fields before the count are valid, so the record can be refused only for the
             // 100001 points that no bits follow for.
             for (int i = 0; i < 2; ++i) c.bd3(Vector3{});
             c.bd(0.0);
             c.bd3(Vector3{1, 1, 1});
             for (int i = 0; i < 3; ++i) c.rc(std::uint8_t{2});
             c.bl(std::int32_t{100001});
         }},
        {"mesh vertices", "MESH", [&](RecordWriteCodec& c) { mesh_head(c, 100000); }},
        {"mesh face list", "MESH", [&](RecordWriteCodec& c) { mesh_head(c, 0); c.bl(std::int32_t{1000000000}); }},
        {"mesh face past its list", "MESH",
         [&](RecordWriteCodec& c) {
             mesh_head(c, 0);
             c.bl(std::int32_t{3});
             // The list is 3 words long, but its first face asks for 3 indices with only 2 words
             // left. The further zeros give the record enough bits to read on, so the list's own
             // length has to stop the face and not the end of the record.
             for (std::int32_t x : {3, 0, 0, 0, 0, 0, 0, 0, 0}) c.bl(x);
         }},
        {"mesh face count below 0", "MESH",
         [&](RecordWriteCodec& c) {
             mesh_head(c, 0);
             c.bl(std::int32_t{2});
             // The list of 2 words is -1 and 0, and the three zeros after it are valid counts for
             // edges, creases and overrides. Only the negative index count can make the reader
             // give up.
             for (std::int32_t x : {-1, 0, 0, 0, 0}) c.bl(x);
         }},
        {"mesh edges", "MESH", [&](RecordWriteCodec& c) { mesh_head(c, 0); c.bl(std::int32_t{0}); c.bl(std::int32_t{40000}); }},
        {"mesh crease past the last edge", "MESH",
         [&](RecordWriteCodec& c) {
             mesh_head(c, 0);
             c.bl(std::int32_t{0});
             c.bl(std::int32_t{0});
             // One crease with its value is really there, so the bits suffice. It is refused
             // because there are no edges for it to belong to, and dropping it would lose data on
             // writing.
             c.bl(std::int32_t{1});
             c.bd(0.5);
             c.bl(std::int32_t{0});
         }},
        {"mesh creases", "MESH",
         [&](RecordWriteCodec& c) {
             mesh_head(c, 0);
             c.bl(std::int32_t{0});
             c.bl(std::int32_t{0});
             c.bl(std::int32_t{70000});
         }},
    };
    for (const DwgVersion v : kTargets) {
        const Document d = document_for(v);
        const Classes classes = classes_of(d);
        for (const Case& t : cases) {
            SCOPED_TRACE(std::string(t.name) + " " + std::string(display_dwg_version(v)));
            const auto number = static_cast<std::uint16_t>(find_class(d.classes, t.class_name)->class_number);
            EntityCommonFields f;
            f.owner = 0x1F;
            const ObjectSectionContext s = entity_section(v, number, 0x40, f, t.body);
            // The record is decoded under the code of its own class, so an unknown entity in the
            // result comes from the body and not from a class the reader does not know.
            const DecodeOutput out = records_test::decode_one(s, classes.codes.at(number), {}, classes.maps, 0x1F,
                                                              0x1E, number);
            ASSERT_EQ(out.entities.size(), 1u);
            const auto* u = out.entities[0]->get_if<UnknownEntity>();
            // The check has to end the test on null because u is dereferenced below; the message
            // names the kind that was decoded instead.
            ASSERT_NE(u, nullptr) << as_entity(*out.entities[0]).object_name();
            EXPECT_EQ(record_kind_label(*out.entities[0]), "UnknownEntity " + std::string(t.class_name));
            auto framed = read_object_record(s, 0);
            ASSERT_TRUE(framed);
            // The section is framed a second time from offset 0 to get the record's bytes
            // independently of the decoder. Equality shows that the whole record was kept,
            // including the part read before the bad count.
            EXPECT_EQ(u->raw_record, std::optional(framed->reader.copy_record_bytes()));
        }
    }
}
