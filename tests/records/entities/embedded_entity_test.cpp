#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "io/dwg/records/entities/embedded_entity_fields.hpp"
#include "records/support/record_harness.hpp"

namespace tessark {
namespace {

using Curve = std::optional<EmbeddedCurve>;

Curve read_curve(DwgVersion v, const test::KnownBits& bits, std::int32_t* after = nullptr, bool* cut = nullptr) {
    const RecordContext ctx = test::context_for(v);
    ObjectReader r = test::reader_over(test::body_of(bits), ctx);
    RecordReadCodec c(r, ctx);
    Curve e;
    embedded_curve_field(c, e);
    if (after) c.bl(*after);
    if (cut) *cut = c.count_was_bounded();
    return e;
}

test::WrittenBody write_curve(DwgVersion v, const Curve& e) {
    return test::write_streams(v, [&](RecordWriteCodec& c) { embedded_curve_field(c, e); });
}

Curve round_trip(DwgVersion v, const Curve& e) {
    return test::round_trip(v, e, [](auto& c, auto& x) { embedded_curve_field(c, x); });
}

EmbeddedCurve curve(EmbeddedCurve::Value v) { return EmbeddedCurve{std::move(v), {}}; }

// One curve of each kind the embedded form holds, with values off their
// defaults, comes back equal through every version.
TEST(EmbeddedEntity, EveryCurveKindRoundTripsInEveryVersion) {
    Point p;
    p.position = {1, 2, 3};
    p.thickness = 0.5;
    p.x_axis_angle = 0.25;
    Line l;
    l.start_point = {1, 2, 3};
    l.end_point = {4, 5, 6};
    l.normal = {0, 1, 0};
    Arc a;
    a.center = {1, 1, 0};
    a.radius = 2;
    a.start_angle = 0.5;
    a.end_angle = 2.5;
    Circle ci;
    ci.center = {3, 4, 5};
    ci.radius = 7;
    ci.thickness = 1;
    Ellipse el;
    el.center = {1, 2, 0};
    el.major_axis = {3, 0, 0};
    el.minor_axis_ratio = 0.5;
    el.end_parameter = 6.0;
    Spline sp = new_spline();
    sp.degree = 3;
    sp.control_points = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
    sp.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    LwPolyline pl;
    pl.vertices.resize(2);
    pl.vertices[0].position = {1, 2};
    pl.vertices[1].position = {3, 4};
    pl.vertices[1].bulge = 0.5;
    pl.closed = true;
    Ray ray;
    ray.base_point = {1, 2, 3};
    ray.direction = {0, 1, 0};
    XLine xl;
    xl.base_point = {4, 5, 6};
    xl.direction = {1, 0, 0};
    const EmbeddedCurve::Value values[] = {p, l, a, ci, el, sp, pl, ray, xl,
                                           RawEmbeddedCurve{{0xAB, 0xC0}, 65, 11}};
    for (DwgVersion v : test::kAllVersions) {
        for (const auto& value : values) {
            SCOPED_TRACE(std::string(display_dwg_version(v)) + " kind " + std::to_string(value.index()));
            const Curve back = round_trip(v, curve(value));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->curve, value);
        }
        EXPECT_FALSE(round_trip(v, std::nullopt));
    }
}

// An unlisted type keeps its bits: type 65 with 100 bits keeps 13 bytes and
// the count, and is written back as the same 100 bits.
TEST(EmbeddedEntity, UnlistedTypeKeepsItsBits) {
    test::KnownBits bits = test::KnownBits().bl(65).bl(100);
    std::string payload;
    for (int i = 0; i < 100; ++i) payload += (i % 3 == 0) ? '1' : '0';
    bits.bits(payload).bl(7);
    std::int32_t after = 0;
    const Curve e = read_curve(DwgVersion::AC1018, bits, &after);
    ASSERT_TRUE(e);
    const auto* raw = std::get_if<RawEmbeddedCurve>(&e->curve);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->dwg_type, 65);
    EXPECT_EQ(raw->bit_size, 100u);
    EXPECT_EQ(raw->bytes.size(), 13u);
    EXPECT_EQ(after, 7);
    const test::WrittenBody w = write_curve(DwgVersion::AC1018, e);
    EXPECT_EQ(test::bit_text(w.data, w.data_bits), test::KnownBits().bl(65).bl(100).bits(payload).text());
}

// A curve written fresh states the bits of its whole bytes: a point at the
// origin takes 10 bits for AC1015 (3BD 0, BT 0, BE default, BD 0) and goes
// out as 16, the last six zero.
TEST(EmbeddedEntity, FreshCurveCountsWholeBytes) {
    const test::WrittenBody w = write_curve(DwgVersion::AC1015, curve(Point{}));
    EXPECT_EQ(test::bit_text(w.data, w.data_bits),
              test::KnownBits().bl(27).bl(16).bits("101010 1 1 10 000000").text());
}

// A line is stored as two 3BD points in every version, not in the
// compressed form of its own record from AC1015.
TEST(EmbeddedEntity, LineIsReadInItsTwoPointForm) {
    test::KnownBits payload = test::KnownBits().bd(1).bd(2).bd(3).bd(4).bd(5).bd(6).bits("1").bits("1");
    const test::KnownBits bits =
        test::KnownBits().bl(19).bl(static_cast<std::int32_t>(payload.text().size())).bits(payload.text());
    const Curve e = read_curve(DwgVersion::AC1027, bits);
    ASSERT_TRUE(e);
    const auto* l = std::get_if<Line>(&e->curve);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->start_point, (Vector3{1, 2, 3}));
    EXPECT_EQ(l->end_point, (Vector3{4, 5, 6}));
    EXPECT_EQ(l->normal, (Vector3{0, 0, 1}));
    // Written back as it was stored (its own count, not whole bytes).
    const test::WrittenBody w = write_curve(DwgVersion::AC1027, e);
    EXPECT_EQ(test::bit_text(w.data, w.data_bits), bits.text());
}

// Values the decoding changes or drops come back as stored while the
// curve is unchanged: a direction made a unit vector, a type code with
// high bits (still a line); a changed curve is written from its value.
TEST(EmbeddedEntity, StoredFormsComeBackWhileTheCurveIsUnchanged) {
    struct Case {
        std::int32_t type;
        test::KnownBits payload;
        Vector3 direction;  // for the rays and xlines
    };
    const Case cases[] = {
        {41, test::KnownBits().bd(0).bd(0).bd(0).bd(0).bd(0).bd(2), {0, 0, 1}},
        {40, test::KnownBits().bd(0).bd(0).bd(0).bd(0).bd(0).bd(0), {0, 0, 0}},
        {0x10013, test::KnownBits().bd(1).bd(1).bd(1).bd(2).bd(2).bd(2).bits("11"), {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        const test::KnownBits bits =
            test::KnownBits().bl(k.type).bl(static_cast<std::int32_t>(k.payload.text().size())).bits(k.payload.text());
        const Curve e = read_curve(DwgVersion::AC1024, bits);
        ASSERT_TRUE(e);
        if (const auto* x = std::get_if<XLine>(&e->curve)) {
            EXPECT_EQ(x->direction, k.direction);
        }
        if (const auto* x = std::get_if<Ray>(&e->curve)) {
            EXPECT_EQ(x->direction, k.direction);
        }
        if (k.type == 0x10013) {
            EXPECT_TRUE(std::holds_alternative<Line>(e->curve));
        }
        const test::WrittenBody w = write_curve(DwgVersion::AC1024, e);
        EXPECT_EQ(test::bit_text(w.data, w.data_bits), bits.text());
    }
    // A changed curve no longer takes the stored bits.
    Curve e = read_curve(DwgVersion::AC1024, test::KnownBits().bl(41).bl(14).bits("10101010101010"));
    ASSERT_TRUE(e);
    std::get<XLine>(e->curve).base_point = {1, 0, 0};
    const Curve back = round_trip(DwgVersion::AC1024, e);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::get<XLine>(back->curve).base_point, (Vector3{1, 0, 0}));
}

// No curve: type 0 (its bits are still consumed) or a count of 0 or below;
// bytes beyond the count are cut.
TEST(EmbeddedEntity, AbsentCurvesAndCutBytes) {
    std::string bits500(500, '1');
    std::int32_t after = 0;
    EXPECT_FALSE(read_curve(DwgVersion::AC1015, test::KnownBits().bl(0).bl(500).bits(bits500).bl(9), &after));
    EXPECT_EQ(after, 9);
    EXPECT_FALSE(read_curve(DwgVersion::AC1015, test::KnownBits().bl(17).bl(0).bl(9), &after));
    EXPECT_EQ(after, 9);
    EXPECT_FALSE(read_curve(DwgVersion::AC1015, test::KnownBits().bl(17).bl(-4).bl(9), &after));
    EXPECT_EQ(after, 9);

    const Curve cut = decode_embedded_curve(65, 60, std::vector<std::uint8_t>(20, 0xFF), test::context_for(DwgVersion::AC1018));
    ASSERT_TRUE(cut);
    EXPECT_EQ(std::get<RawEmbeddedCurve>(cut->curve).bytes.size(), 8u);
    EXPECT_FALSE(decode_embedded_curve(0, 60, std::vector<std::uint8_t>(20, 0xFF), test::context_for(DwgVersion::AC1018)));
}

// A count above 100,000 bits is cut there and the next field is read from
// the bits after the cut; a count above the bits the record has marks the
// record as not fitting.
TEST(EmbeddedEntity, CountsAreCutAndBounded) {
    test::KnownBits bits = test::KnownBits().bl(65).bl(100005).bits(std::string(100000, '0')).bits("10").bits("111");
    std::int32_t after = -1;
    bool cut = true;
    const Curve e = read_curve(DwgVersion::AC1021, bits, &after, &cut);
    ASSERT_TRUE(e);
    EXPECT_EQ(std::get<RawEmbeddedCurve>(e->curve).bit_size, 100000u);
    EXPECT_EQ(after, 0);  // the "10" after the cut is BL 0
    EXPECT_FALSE(cut);

    EXPECT_TRUE(read_curve(DwgVersion::AC1021, test::KnownBits().bl(65).bl(5000).bits("1111"), nullptr, &cut));
    EXPECT_TRUE(cut);
}

}  // namespace
}  // namespace tessark
