/*
 * Checks the defaults, boxes and transforms of raster images, wipeouts and underlays. Images and
 * wipeouts are placed by an insertion point and two vectors, each the step of one pixel, so a
 * transform changes those and leaves pixel data alone. Underlays are placed by a scale, a rotation
 * and a clip polygon, and follow different rules for both box and transform. Changed copies come
 * from through_entity, except in the last test, which works on an EntityType directly.
 */
#include "entities/kinds/raster_image.hpp"
#include "entities/kinds/underlay.hpp"
#include "entities/kinds/wipeout.hpp"
#include "entities/support.hpp"

using namespace entities_test;

namespace {

// Ten by twenty pixels at half a unit each, so the image covers 5 by 10 units from (1, 2, 3).
RasterImage sample_image() {
    RasterImage r = new_raster_image({1, 2, 3}, 10, 20);
    r.u_vector = {0.5, 0, 0};
    r.v_vector = {0, 0.5, 0};
    return r;
}

}  // namespace

TEST(Images, Defaults) {
    const RasterImage r = new_raster_image({1, 2, 3}, 640, 480);
    // Pixel coordinates count from pixel centres, so the full image runs from -0.5 to size - 0.5.
    // The rectangle is stored as two opposite corners, and is filled in even while clipping is
    // off.
    EXPECT_EQ(r.clip_vertices, (std::vector<Vector2>{{-0.5, -0.5}, {639.5, 479.5}}));
    EXPECT_EQ(r.image_size, (Vector2{640, 480}));
    EXPECT_EQ(r.insertion_point, (Vector3{1, 2, 3}));
    EXPECT_EQ(r.display_flags, 5);
    EXPECT_FALSE(r.clipping_enabled);
    EXPECT_EQ(r.brightness, 50);
    EXPECT_EQ(r.clip_boundary_type, 1);
    EXPECT_TRUE(r.file_name.empty());
    EXPECT_FALSE(r.image_definition_handle.has_value());
    EXPECT_EQ(as_entity(EntityType(r)).object_name(), "IMAGE");

    const Wipeout w = new_wipeout();
    // The same half-pixel rule for a size of 1 by 1 gives -0.5 to 0.5.
    EXPECT_EQ(w.clip_vertices, (std::vector<Vector2>{{-0.5, -0.5}, {0.5, 0.5}}));
    EXPECT_EQ(w.image_size, (Vector2{1, 1}));
    EXPECT_EQ(w.display_flags, 7);
    EXPECT_TRUE(w.clipping_enabled);
    EXPECT_EQ(w.insertion_point, (Vector3{}));
    EXPECT_EQ(as_entity(EntityType(w)).object_name(), "WIPEOUT");

    const Underlay u;
    EXPECT_EQ(u.scale, (Vector3{1, 1, 1}));
    EXPECT_EQ(u.flags, 2);
    EXPECT_EQ(u.contrast, 100);
    EXPECT_EQ(u.definition_handle, 0u);
}

TEST(Images, BoxIsTheImageParallelogram) {
    RasterImage r = sample_image();
    // The clip polygon is smaller than the image but does not shrink the box, which still reaches
    // 1 + 10 * 0.5 = 6 and 2 + 20 * 0.5 = 12.
    r.clip_vertices = {{3, 3}, {4, 4}, {2, 5}};
    r.clipping_enabled = true;
    expect_box(box_of(r), {1, 2, 3}, {6, 12, 3});
    Wipeout w = new_wipeout();
    // A vector with a negative X and a Z part makes the box grow to -2 in X and up to 1 in Z.
    w.u_vector = {-2, 0, 1};
    expect_box(box_of(w), {-2, 0, 0}, {0, 1, 1});
}

TEST(Images, TransformsMapThePixelVectors) {
    const RasterImage doubled = through_entity(sample_image(), [](Entity& e) { e.scale(2); });
    EXPECT_EQ(doubled.insertion_point, (Vector3{2, 4, 6}));
    EXPECT_EQ(doubled.u_vector, (Vector3{1, 0, 0}));
    EXPECT_EQ(doubled.image_size, (Vector2{10, 20}));
    // Size and clip polygon are in pixels; scaling them along with the vectors would count the
    // factor twice.
    EXPECT_EQ(doubled.clip_vertices, sample_image().clip_vertices);
    expect_box(box_of(doubled), {2, 4, 6}, {12, 24, 6});

    const RasterImage turned = through_entity(sample_image(), [](Entity& e) { e.rotate({0, 0, 1}, kPi / 2); });
    expect_vec(turned.u_vector, {0, 0.5, 0});
    expect_vec(turned.v_vector, {-0.5, 0, 0});
    expect_vec(turned.insertion_point, {-2, 1, 3});

    // Translation moves the insertion point only, since the pixel vectors are directions.
    const RasterImage moved = through_entity(sample_image(), [](Entity& e) { e.translate({1, 1, 1}); });
    EXPECT_EQ(moved.insertion_point, (Vector3{2, 3, 4}));
    EXPECT_EQ(moved.u_vector, sample_image().u_vector);

    Wipeout w = new_wipeout();
    w.insertion_point = {1, 0, 0};
    const Wipeout mirrored = through_entity(w, [](Entity& e) { e.mirror_x(); });
    EXPECT_EQ(mirrored.insertion_point, (Vector3{-1, 0, 0}));
    // The reflection is held by the reversed u_vector.
    EXPECT_EQ(mirrored.u_vector, (Vector3{-1, 0, 0}));
}

TEST(Underlays, NameFollowsKind) {
    const std::pair<std::uint8_t, std::string_view> cases[] = {
        {0, "PDFUNDERLAY"}, {1, "DWFUNDERLAY"}, {2, "DGNUNDERLAY"}};
    for (const auto& [kind, name] : cases) {
        Underlay u;
        u.underlay_kind = kind;
        EXPECT_EQ(as_entity(EntityType(u)).object_name(), name);
    }
}

TEST(Underlays, BoxPlacesTheClipPolygon) {
    Underlay u;
    u.insertion_point = {5, 6, 7};
    // Without a clip polygon the box is just the insertion point.
    expect_box(box_of(u), {5, 6, 7}, {5, 6, 7});
    u.insertion_point = {};
    u.scale = {2, 3, 1};
    u.rotation = kPi / 2;
    u.clip_vertices = {{1, 1}};
    // The clip point is scaled first and then turned: (1, 1) becomes (2, 3), and a quarter turn
    // takes that to (-3, 2).
    expect_box(box_of(u), {-3, 2, 0}, {-3, 2, 0});
    u.rotation = 0;
    u.scale = {1, 1, 9};
    u.normal = {1, 0, 0};  // neither the z scale nor the normal enter the box
    u.clip_vertices = {{0, 0}, {4, -1}, {2, 3}};
    expect_box(box_of(u), {0, -1, 0}, {4, 3, 0});
}

TEST(Underlays, TransformsScaleByTheXAxis) {
    Underlay u;
    u.insertion_point = {1, 2, 3};
    u.scale = {1, 2, 3};
    u.rotation = 0.25;
    u.clip_vertices = {{1, 1}};
    struct Case {
        const char* name;
        Matrix4 m;
        // The expected factor is the length of the mapped X axis, applied to all three scale
        // components. A factor of 3 in Y therefore leaves the scale alone, and a mirror gives 1,
        // not -1.
        double f;
        Vector3 normal;
    } cases[] = {
        {"scale_xyz(2, 1, 1)", diagonal_matrix(2, 1, 1), 2, {0, 0, 1}},
        {"scale_xyz(1, 3, 1)", diagonal_matrix(1, 3, 1), 1, {0, 0, 1}},
        {"mirror_x", diagonal_matrix(-1, 1, 1), 1, {0, 0, 1}},
        {"mirror_z", diagonal_matrix(1, 1, -1), 1, {0, 0, -1}},
        {"scale 0", diagonal_matrix(0, 0, 0), 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the transforms from adding up.
        EntityType e(u);
        as_entity(e).mirror(c.m);  // mirror is the transform
        const Underlay& r = *e.get_if<Underlay>();
        EXPECT_EQ(r.scale, u.scale * c.f) << c.name;
        // The normal is mapped as well, so scaling by 0 leaves it zero, whereas the rotation of
        // 0.25 survives even a mirror.
        EXPECT_EQ(r.normal, c.normal) << c.name;
        EXPECT_EQ(r.insertion_point, map_point(c.m, u.insertion_point)) << c.name;
        EXPECT_EQ(r.rotation, 0.25) << c.name;
        EXPECT_EQ(r.clip_vertices, u.clip_vertices) << c.name;
    }
}
