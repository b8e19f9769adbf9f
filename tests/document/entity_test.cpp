/*
 * Checks the entity union, the accessors that reach the data its kinds share, the geometry helpers
 * and the splitting of byte strings into chunks. A value is wrapped in EntityType, then read or
 * changed through as_entity, entity_common or visit_entity, and the result is compared with what
 * the held kind itself stores. The helpers at the top compare vectors and build a kind from its
 * position, so that one loop can cover the whole union. The geometry tests use inputs small enough
 * to work out by hand. The chunk tests split a buffer, alter the chunks and join them again. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <numeric>

#include "entities/binary_chunks.hpp"
#include "entities/box.hpp"
#include "entities/entity.hpp"
#include "entities/geometry_rules.hpp"

using namespace tessark;

namespace {

// The tolerance is absolute and applies to each component, so it suits the small coordinates used
// here. A NaN component fails, since it is near nothing.
void expect_near(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

// Builds the kind at a given position of the union, default-constructed.
template <std::size_t... I>
EntityType make_kind(std::size_t index, std::index_sequence<I...>) {
    // The fold below compares the runtime index with each compile-time position and assigns on the
    // one that matches. An index outside the sequence matches none and leaves this default value
    // in place, so callers must stay below kEntityKindCount.
    EntityType out;
    ((index == I ? (out = EntityType(std::variant_alternative_t<I, EntityVariant>{}), 0) : 0), ...);
    return out;
}
EntityType make_kind(std::size_t index) { return make_kind(index, std::make_index_sequence<kEntityKindCount>{}); }

}  // namespace

TEST(EntityKinds, NumbersAndNamesInFixedOrder) {
    // The position in this list is the kind's number. Names are not unique: "POLYLINE" stands at
    // 5, 6, 7, 36 and 42, so a name alone does not identify a kind.
    const std::string_view names[] = {
        "POINT", "LINE", "CIRCLE", "ARC", "ELLIPSE", "POLYLINE", "POLYLINE", "POLYLINE", "LWPOLYLINE", "TEXT",
        "MTEXT", "SPLINE", "HELIX", "DIMENSION_ALIGNED", "HATCH", "SOLID", "3DFACE", "INSERT", "BLOCK", "ENDBLK",
        "RAY", "XLINE", "VIEWPORT", "ATTDEF", "ATTRIB", "LEADER", "MULTILEADER", "MLINE", "MESH", "IMAGE",
        "3DSOLID", "REGION", "BODY", "SURFACE", "ACAD_TABLE", "TOLERANCE", "POLYLINE", "WIPEOUT", "SHAPE",
        "PDFUNDERLAY", "SEQEND", "OLE2FRAME", "POLYLINE", "LIGHT", "SECTIONLINE", "DRAWINGVIEW", "EXTENDED_ENTITY",
        "UNKNOWN"};
    // A kind added to the union without a name here stops the build instead of shifting the
    // comparison.
    static_assert(std::size(names) == kEntityKindCount);
    for (std::size_t i = 0; i < kEntityKindCount; ++i) {
        const EntityType e = make_kind(i);
        EXPECT_EQ(static_cast<std::size_t>(e.kind()), i);
        EXPECT_EQ(as_entity(e).object_name(), names[i]) << "kind " << i;
        // Every kind starts from the default common data.
        EXPECT_EQ(entity_common(e), EntityCommon{}) << "kind " << i;
    }
    // These numbers are pinned apart from the list, so moving a kind together with its name still
    // fails. They agree with it: "3DSOLID" is entry 30, "MTEXT" entry 10 and "HATCH" entry 14,
    // counted from 0.
    EXPECT_EQ(static_cast<int>(EntityKind::Solid3D), 30);
    EXPECT_EQ(static_cast<int>(EntityKind::MText), 10);
    EXPECT_EQ(static_cast<int>(EntityKind::Hatch), 14);
}

TEST(EntityKinds, DefaultCommonData) {
    const EntityCommon c;
    EXPECT_EQ(c.handle, 0u);
    EXPECT_EQ(c.owner_handle, 0u);
    EXPECT_EQ(c.layer, "0");
    EXPECT_TRUE(c.line_type.empty());
    EXPECT_EQ(c.line_type_scale, 1.0);
    EXPECT_EQ(c.color, Color::by_layer());
    EXPECT_EQ(c.line_weight.tag, LineWeight::Tag::ByLayer);
    EXPECT_EQ(c.line_weight.value, 0);
    EXPECT_EQ(c.transparency, 0);
    EXPECT_FALSE(c.invisible);
    // One member that holds a value is enough to fail the whole condition.
    EXPECT_FALSE(c.entity_mode || c.xdictionary || c.line_type_handle || c.color_handle() || c.material_handle() ||
                 c.plot_style_handle() || c.full_visual_style() || c.graphics() || c.color_book_name());
    EXPECT_TRUE(c.reactors.empty() && c.xdata().empty() && c.raw_xdata().empty());
    // The getters above have already run, so this also shows that reading an unset member does not
    // create the rare part.
    EXPECT_EQ(c.rare_if(), nullptr);
    EXPECT_FALSE(c.has_ds_data);
}

TEST(EntityKinds, VisualStylesFillInOrderAndFourthIsDropped) {
    EntityCommon c;
    // The call order picks the slot: the first handle becomes the full style, the second the face
    // style and the third the edge style. 0x40 finds the three taken and must not displace any of
    // them.
    for (Handle h : {0x10, 0x20, 0x30, 0x40}) c.add_visual_style(h);
    EXPECT_EQ(c.full_visual_style(), 0x10u);
    EXPECT_EQ(c.face_visual_style(), 0x20u);
    EXPECT_EQ(c.edge_visual_style(), 0x30u);
}

TEST(EntityKinds, AccessorsReachDimensionKindCommonData) {
    Dimension d;
    // The sequence of nine below has to match the size of the variant. With a shorter one the last
    // rounds would find no match and test the previous kind again.
    for (std::size_t i = 0; i < std::variant_size_v<Dimension::Kind>; ++i) {
        // Switch the held kind, then reach its common data through the union.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((i == I ? (d.kind = std::variant_alternative_t<I, Dimension::Kind>{}, 0) : 0), ...);
        }(std::make_index_sequence<9>{});
        // The union holds its own copy of d, so the handle and layer set below do not carry over
        // into the next round.
        EntityType e(d);
        as_entity(e).set_handle(0x100 + i);
        as_entity(e).set_layer("DIM");
        EXPECT_EQ(entity_common(e).handle, 0x100 + i);
        // Reads the layer straight from the held dimension kind, bypassing the accessors, to show
        // that the write landed there and not in some copy.
        EXPECT_EQ(std::visit([](const auto& k) { return k.common.layer; }, e.get_if<Dimension>()->kind), "DIM");
    }
    // A dimension takes its object name from the kind it holds, not from its place in the union,
    // where the default one reports "DIMENSION_ALIGNED".
    EntityType e(Dimension{LargeRadialDimension{}});
    EXPECT_EQ(as_entity(e).object_name(), "LARGE_RADIAL_DIMENSION");
    EXPECT_EQ(as_entity(EntityType(Dimension{DimensionAngular3Point{}})).object_name(), "DIMENSION_ANGULAR_3POINT");
}

TEST(EntityKinds, UnderlayNameFollowsItsKind) {
    Underlay u;
    const std::string_view names[] = {"PDFUNDERLAY", "DWFUNDERLAY", "DGNUNDERLAY"};
    for (std::uint8_t k = 0; k < 3; ++k) {
        u.underlay_kind = k;
        EXPECT_EQ(as_entity(EntityType(u)).object_name(), names[k]);
    }
}

TEST(EntityKinds, CommonAccessors) {
    EntityType e(Line{});
    Entity a = as_entity(e);
    // An empty layer name is stored as given and does not fall back to the default "0".
    a.set_layer("");
    EXPECT_EQ(a.layer(), "");
    a.set_color(Color::rgb(1, 2, 3));
    a.set_line_weight(LineWeight::of(25));
    a.set_transparency(77);
    a.set_invisible(true);
    EXPECT_EQ(a.color(), Color::rgb(1, 2, 3));
    EXPECT_EQ(a.line_weight(), LineWeight::of(25));
    EXPECT_EQ(a.transparency(), 77);
    EXPECT_TRUE(a.is_invisible());
}

TEST(EntityKinds, UnknownEntityDefaults) {
    const UnknownEntity u = new_unknown_entity("WALL");
    EXPECT_EQ(u.name, "WALL");
    EXPECT_EQ(u.common.layer, "0");
    EXPECT_FALSE(u.raw_record.has_value());
    EXPECT_FALSE(u.raw_pairs.has_value());
    EXPECT_EQ(u.source_version, 255);
    // The object name is the same for whatever the entity was called; "WALL" survives only in the
    // name field.
    EXPECT_EQ(as_entity(EntityType(u)).object_name(), "UNKNOWN");
}

TEST(EntityKinds, KindsWithoutGeometryHaveEmptyBoxAndNeverChange) {
    // The loop variable is a copy because the elements of an initializer list are const and the
    // calls below need an entity they may change.
    for (EntityType e : {EntityType(BlockEnd{}), EntityType(Seqend{}), EntityType(new_unknown_entity("X"))}) {
        // Equality compares values, so this snapshot exposes a change to any compared member, not
        // just to geometry.
        const EntityType before = e;
        Entity a = as_entity(e);
        a.translate({1, 2, 3});
        a.transform(diagonal_matrix(2, 2, 2));
        a.rotate({0, 0, 1}, 1.0);
        a.scale(3);
        a.scale_xyz({1, 2, 3});
        a.scale_about({2, 2, 2}, {1, 1, 1});
        a.mirror(diagonal_matrix(-1, 1, 1));
        a.mirror_x();
        a.mirror_y();
        a.mirror_z();
        a.mirror_line({0, 0, 0}, {1, 1, 0});
        a.mirror_plane({0, 0, 0}, {0, 0, 1});
        EXPECT_EQ(e, before);
        EXPECT_EQ(a.bounding_box(), BoundingBox{});
    }
}

TEST(EntityKinds, BoxCopiesDeeply) {
    Box<Line> a(Line{});
    a->common.layer = "A";
    Box<Line> b = a;
    b->common.layer = "B";
    EXPECT_EQ(a->common.layer, "A");
    EXPECT_EQ(b->common.layer, "B");
    // Assignment copies the value into a's own storage. Sharing the pointer would pass the layer
    // check but fail the address check after it.
    a = b;
    EXPECT_EQ(a->common.layer, "B");
    EXPECT_NE(a.get(), b.get());
}

// A record is sized by the small geometric kinds; the larger ones sit in a
// Box, and the common data keeps its rarely set part behind one pointer.
TEST(EntityKinds, RecordCostsAboutASmallKind) {
    // Prints the actual sizes so that a failed limit below can be judged from the test log.
    std::printf("sizeof(EntityType) = %zu, EntityCommon %zu, Line %zu, Text %zu, Insert %zu\n", sizeof(EntityType),
                sizeof(EntityCommon), sizeof(Line), sizeof(Text), sizeof(Insert));
    // The union is as large as its largest inline kind plus the tag. A kind that outgrows a Line
    // by more than this margin has to move into a Box, or each record pays for it.
    EXPECT_LE(sizeof(EntityType), sizeof(Line) + 40);
    EXPECT_LE(sizeof(EntityCommon), 176u);
    static_assert(std::is_same_v<entity_storage_t<Line>, Line> &&
                  std::is_same_v<entity_storage_t<LwPolyline>, LwPolyline> &&
                  std::is_same_v<entity_storage_t<Circle>, Circle>);
    static_assert(std::is_same_v<entity_storage_t<TableEntity>, Box<TableEntity>> &&
                  std::is_same_v<entity_storage_t<Insert>, Box<Insert>> &&
                  std::is_same_v<entity_storage_t<Text>, Box<Text>>);
}

// The rarely set common members are stored only once one is set; copies are
// deep; equality compares values, so one set back to empty equals one that
// never held any, while a stored handle 0 is a value and not absence.
TEST(EntityKinds, RareCommonDataIsStoredOnlyWhenSet) {
    // Setting a member to its empty value on fresh data must not create the rare part, or a reader
    // that passes on absent values would allocate for each entity.
    EntityCommon a;
    a.set_graphics(std::nullopt);
    a.set_raw_xdata({});
    a.set_xdata({});
    a.set_color_handle(std::nullopt);
    a.set_color_book_name(std::nullopt);
    EXPECT_EQ(a.rare_if(), nullptr);
    a.set_material_handle(0x2A);
    a.set_raw_xdata({RawXData{0x12, {1, 2, 3}}});
    ASSERT_NE(a.rare_if(), nullptr);
    EXPECT_EQ(a.material_handle(), 0x2Au);
    EXPECT_EQ(a.raw_xdata().size(), 1u);
    EXPECT_NE(a, EntityCommon{});

    EntityCommon b = a;
    EXPECT_EQ(b, a);
    // Different addresses show that the copy has a rare part of its own, which the edits to b
    // below rely on.
    EXPECT_NE(b.rare_if(), a.rare_if());
    b.set_material_handle(0x2B);
    b.edit_xdata().push_back({"APP", {XDataValue::int16(7)}});
    EXPECT_EQ(a.material_handle(), 0x2Au);
    EXPECT_TRUE(a.xdata().empty());
    EXPECT_NE(a, b);

    b.set_material_handle(std::nullopt);
    b.set_raw_xdata({});
    b.set_xdata({});
    // The rare part stays allocated after its members are emptied, so equality cannot simply
    // compare whether both sides have one.
    ASSERT_NE(b.rare_if(), nullptr);
    EXPECT_EQ(b, EntityCommon{});
    // Both operand orders are tested because the pointer is null on one side only, and each order
    // takes the null on a different side.
    EXPECT_EQ(EntityCommon{}, b);

    EntityCommon z;
    z.set_color_handle(Handle{0});
    EXPECT_NE(z, EntityCommon{});
    EXPECT_EQ(z.color_handle(), Handle{0});
}

namespace {
// Construction, is, get_if, visit_entity, comparison and copies all speak of
// the plain kind, whether it is held inline or boxed.
template <typename K>
void expect_plain_kind_access() {
    // K must be default-constructible and have a common member and a kKind constant that matches
    // its place in the union.
    K kind;
    kind.common.layer = "L1";
    EntityType e = kind;
    const EntityType& ce = e;
    EXPECT_EQ(e.kind(), K::kKind);
    EXPECT_TRUE(e.is<K>());
    EXPECT_EQ(e.is<Line>(), (std::is_same_v<K, Line>));
    K* p = e.get_if<K>();
    ASSERT_NE(p, nullptr);
    // The const and the mutable lookup must give the same address, so neither hands out a
    // temporary or the Box around the kind.
    EXPECT_EQ(ce.get_if<K>(), p);
    EXPECT_EQ(p->common.layer, "L1");
    // Asking for Point must give null for another kind; for Point itself the check would be wrong,
    // so it is left out at compile time.
    if constexpr (!std::is_same_v<K, Point>) {
        EXPECT_EQ(e.get_if<Point>(), nullptr);
    }
    // Equal addresses prove that the visitor receives the held kind itself, not its Box.
    EXPECT_EQ(visit_entity([](auto& k) { return static_cast<const void*>(&k); }, e), p);
    EXPECT_TRUE(visit_entity([](auto& k) { return std::is_same_v<decltype(k), const K&>; }, ce));

    EntityType copy = e;
    EXPECT_EQ(copy, e);
    K* q = copy.get_if<K>();
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    q->common.layer = "L2";
    EXPECT_NE(copy, e);
    EXPECT_EQ(p->common.layer, "L1");
    // The same edit made through the common accessor makes the two equal again, though they live
    // at different addresses.
    entity_common_mut(e).layer = "L2";
    EXPECT_EQ(copy, e);
}
}  // namespace

// Covers both ways of storage: Line is held inline, while TableEntity, Text and Insert are boxed,
// as the static assertions above fix.
TEST(EntityKinds, InlineAndBoxedKindsReadAlike) {
    expect_plain_kind_access<Line>();
    expect_plain_kind_access<Point>();
    expect_plain_kind_access<Hatch>();
    expect_plain_kind_access<TableEntity>();
    expect_plain_kind_access<Surface>();
    expect_plain_kind_access<Attribute>();
    expect_plain_kind_access<Text>();
    expect_plain_kind_access<Insert>();
    expect_plain_kind_access<Spline>();
}

TEST(GeometryRules, PointMappingDividesByW) {
    // A new matrix is the identity, so w is 2 here and (2, 4, 6) maps to (1, 2, 3).
    Matrix4 m;
    m(3, 3) = 2.0;
    expect_near(map_point(m, {2, 4, 6}), {1, 2, 3});
    m(3, 3) = 1e-12;  // |w| below 1e-10 counts as 1
    expect_near(map_point(m, {2, 4, 6}), {2, 4, 6});
    Matrix4 t;
    // A translation moves points but must leave directions alone.
    t(0, 3) = 5;
    expect_near(map_direction(t, {1, 0, 0}), {1, 0, 0});
    // A normal comes back with length 1 even under a scale of 3.
    expect_near(map_normal(diagonal_matrix(3, 3, 3), {0, 0, 1}), {0, 0, 1});
}

TEST(GeometryRules, NanNeverWinsInBoxes) {
    const double nan = std::nan("");
    EXPECT_EQ(nan_min(1.0, nan), 1.0);
    EXPECT_EQ(nan_min(nan, 1.0), 1.0);
    EXPECT_EQ(nan_max(nan, 1.0), 1.0);
    EXPECT_TRUE(std::isnan(nan_min(nan, nan)));
    // The NaN in y is skipped, so both points count for x and z but only the second for y: the
    // smallest y is 2. A plain std::min would give a result that depends on the order of its
    // operands.
    const Vector3 pts[] = {{1, nan, 0}, {-1, 2, 5}};
    const BoundingBox b = box_of_points(pts);
    EXPECT_EQ(b.min_x, -1);
    EXPECT_EQ(b.min_y, 2);
    EXPECT_EQ(b.max_z, 5);
}

TEST(GeometryRules, ArbitraryAxis) {
    const OcsAxes up = ocs_axes({0, 0, 1});
    expect_near(up.ax, {1, 0, 0});
    expect_near(up.ay, {0, 1, 0});
    const OcsAxes down = ocs_axes({0, 0, -1});
    expect_near(down.ax, {-1, 0, 0});
    expect_near(down.ay, {0, 1, 0});
    expect_near(ocs_axes({0, 0, 2}).n, {0, 0, 1});
    // A zero normal gives zero axes, so points collapse to the origin instead of turning into NaN.
    const OcsAxes zero = ocs_axes({0, 0, 0});
    expect_near(zero.to_ocs({3, 4, 5}), {0, 0, 0});
    // Exactly 1/64 takes (0, 0, 1) as the reference axis, just below takes (0, 1, 0).
    const double t = 1.0 / 64.0;
    // With x at exactly 1/64 the x axis is Z cross N, which is (0, 1, 0). One representable step
    // lower it is Y cross N, about (1, 0, -1/64). The axes jump by a quarter turn, so the
    // comparison must stay strict.
    const Vector3 at{t, 0, std::sqrt(1 - t * t)};
    expect_near(ocs_axes(at).ax, normalize_vector(Vector3{0, 0, 1}.cross(normalize_vector(at))));
    const double b = std::nextafter(t, 0.0);
    const Vector3 below{b, 0, std::sqrt(1 - b * b)};
    expect_near(ocs_axes(below).ax, normalize_vector(Vector3{0, 1, 0}.cross(normalize_vector(below))));
}

TEST(GeometryRules, GenericMatrices) {
    expect_near(map_point(rotation_matrix({0, 0, 1}, std::numbers::pi / 2), {1, 0, 0}), {0, 1, 0});
    // The axis is normalized first, so its length does not scale the result.
    expect_near(map_point(rotation_matrix({0, 0, 5}, std::numbers::pi / 2), {1, 0, 0}), {0, 1, 0});
    const double c = std::cos(0.3);
    // With a zero axis only the cosine terms of the rotation formula remain, which yields a
    // uniform scale by cos(0.3) and not the identity.
    EXPECT_EQ(rotation_matrix({0, 0, 0}, 0.3), diagonal_matrix(c, c, c));
    // Scaling about a centre gives centre + factor * (p - centre): for x, 1 + 2 * (2 - 1) = 3. The
    // centre itself stays put, as the next check shows.
    expect_near(map_point(scale_about_matrix({2, 2, 2}, {1, 1, 1}), {2, 1, 1}), {3, 1, 1});
    expect_near(map_point(scale_about_matrix({2, 2, 2}, {1, 1, 1}), {1, 1, 1}), {1, 1, 1});
    // Only x and y of the two points define the mirror line; their z values 5 and 7 have no
    // effect, and the mapped point keeps its z of 3.
    expect_near(map_point(mirror_line_matrix({0, 0, 5}, {1, 1, 7}), {1, 0, 3}), {0, 1, 3});
    // Points that differ only in z give no direction in the xy plane, so nothing is mirrored.
    EXPECT_EQ(mirror_line_matrix({1, 1, 0}, {1, 1, 9}), Matrix4::identity());
    EXPECT_EQ(mirror_line_matrix({1, 1, 0}, {1, 1, 0}), Matrix4::identity());
    // The arguments are a point on the plane and a normal of any length. Here the plane is z = 1,
    // so z = 5 lies 4 above it and lands at 1 - 4 = -3.
    expect_near(map_point(mirror_plane_matrix({0, 0, 1}, {0, 0, 2}), {3, 4, 5}), {3, 4, -3});
    EXPECT_EQ(mirror_plane_matrix({4, 5, 6}, {0, 0, 0}), Matrix4::identity());
}

TEST(BinaryChunks, SplitsIntoChunksOf127Bytes) {
    std::vector<std::uint8_t> bytes(300);
    std::iota(bytes.begin(), bytes.end(), 0);
    const BinaryChunks full = split_binary_chunks(bytes, 2400, true);
    ASSERT_EQ(full.chunks.size(), 3u);
    // 300 bytes split into 127 + 127 + 46. A full chunk covers 127 * 8 = 1016 bits, so the starts
    // are multiples of 1016 and the last chunk holds 46 * 8 = 368 bits.
    const std::uint32_t sizes[] = {127, 127, 46}, starts[] = {0, 1016, 2032}, bits[] = {1016, 1016, 368};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(full.chunks[i].bytes.size(), sizes[i]);
        EXPECT_EQ(full.chunks[i].start_bit, starts[i]);
        EXPECT_EQ(full.chunks[i].bit_count, bits[i]);
        EXPECT_EQ(full.chunks[i].index, i);
    }
    EXPECT_TRUE(full.bit_granular);
    EXPECT_EQ(join_binary_chunks(full), bytes);

    // With 2000 bits in total the second chunk keeps 2000 - 1016 = 984. The third would start at
    // bit 2032, past the end, so its count is 0 and does not wrap below zero.
    const BinaryChunks part = split_binary_chunks(bytes, 2000, false);
    EXPECT_EQ(part.chunks[1].bit_count, 984u);
    EXPECT_EQ(part.chunks[2].bit_count, 0u);
}

TEST(BinaryChunks, JoinHonoursBitCountsAndIndexes) {
    const std::vector<std::uint8_t> two = {0xFF, 0xFF};
    // 13 bits are one whole byte and the top five bits of the next, so 0xFF is masked to 0xF8.
    EXPECT_EQ(join_binary_chunks(split_binary_chunks(two, 13, true)), (std::vector<std::uint8_t>{0xFF, 0xF8}));

    std::vector<std::uint8_t> bytes(300, 0xAB);
    // Marks one byte in the middle chunk (bytes 127 to 253); in a uniform buffer a chunk joined at
    // the wrong place could go unnoticed.
    bytes[200] = 1;
    BinaryChunks c = split_binary_chunks(bytes, 2400, false);
    std::swap(c.chunks[0], c.chunks[2]);  // indexes 2, 1, 0
    std::swap(c.chunks[1], c.chunks[2]);  // indexes 2, 0, 1
    EXPECT_EQ(join_binary_chunks(c), bytes);

    c.chunks[0].start_bit = 2400;  // at the end: ignored
    EXPECT_EQ(join_binary_chunks(c).size(), 300u);
    // The length of the result comes from total_bits, not from the chunks, so 0 gives no bytes
    // although the chunks are still there.
    c.total_bits = 0;
    EXPECT_TRUE(join_binary_chunks(c).empty());

    // No input but 16 bits promised: there is nothing to split, and the join fills the two bytes
    // with zeros.
    BinaryChunks none = split_binary_chunks({}, 16, false);
    EXPECT_TRUE(none.chunks.empty());
    EXPECT_EQ(join_binary_chunks(none), (std::vector<std::uint8_t>{0, 0}));
}
