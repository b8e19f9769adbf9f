/*
 * Checks the queries that read positions out of ACIS data and the operation that moves a body.
 * Short SAT texts are built from a shared header and hand-written records, and some are turned
 * into SAB bytes so that both encodings have to give the same numbers. The queries return an empty
 * result when they find nothing usable, while transform_acis_body changes its argument in place,
 * so its tests look at the data again through the queries, the parsers or the raw text. Texts are
 * compared literally and so pin down number format, flag words and record order.
 */
#include <gtest/gtest.h>

#include "acis_test_support.hpp"
#include "entities/acis/parser.hpp"
#include "entities/acis/queries.hpp"
#include "entities/acis/sab.hpp"
#include "entities/acis/writer.hpp"

using namespace tessark;
using namespace acis_test;

namespace {

// Ends in a newline so that records can be appended directly. The first appended record has index
// 0, the number a $ reference to it uses.
constexpr const char* kHead7 = "700 0 1 0\n@1 a @1 b @1 c\n1 1e-006 1e-010\n";

ModelerData sat_data(std::string text) {
    ModelerData d;
    d.sat_text = std::move(text);
    return d;
}

// value() throws if the text cannot be converted, so a bad fixture fails here instead of being
// measured as empty data.
ModelerData sab_data(const std::string& text) {
    ModelerData d;
    d.is_binary = true;
    d.format_version = 2;
    d.sab_data = sab_bytes_for(sat_data(text)).value();
    return d;
}

// Relies on a default Matrix4 being the identity. The offsets go in the last column, so points are
// multiplied as column vectors.
Matrix4 translation(double x, double y, double z) {
    Matrix4 m;
    m(0, 3) = x;
    m(1, 3) = y;
    m(2, 3) = z;
    return m;
}

}  // namespace

TEST(StripAcisTerminator, Lines) {
    EXPECT_EQ(strip_acis_terminator("a\r\nb\r\nEnd-of-ACIS-data\r\nc"), "a\nb\n");
    EXPECT_EQ(strip_acis_terminator("a\nb"), "a\nb\n");
    EXPECT_EQ(strip_acis_terminator("a\n"), "a\n");
    EXPECT_EQ(strip_acis_terminator(""), "");
    // The marker is matched at the start of a line whatever follows it, and the lines after it are
    // dropped too.
    EXPECT_EQ(strip_acis_terminator("a\nEnd-of-ASM-data and more\nb\n"), "a\n");
    // A carriage return goes only when a newline follows it directly; the inner one and the final
    // one stay, and the last line still gains its newline.
    EXPECT_EQ(strip_acis_terminator("a\rb\r\nc\r"), "a\rb\nc\r\n");
    EXPECT_EQ(strip_acis_terminator(" End-of-ACIS-data\n"), " End-of-ACIS-data\n");
}

TEST(FindTransformRecords, ThirteenNumbersOrIdentity) {
    auto model = parse_sat(std::string(kHead7) +
                           "transform $-1 -1 1 2 3 4 5 6 7 8 9 10 11 12 13 no_rotate no_reflect no_shear #\n");
    ASSERT_TRUE(model);
    const AcisTransform t = find_transform_records(model->records);
    EXPECT_EQ(t.rotation, (std::array<double, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(t.translation, (std::array<double, 3>{10, 11, 12}));
    EXPECT_EQ(t.scale, 13);

    auto twelve = parse_sat(std::string(kHead7) + "transform $-1 -1 1 2 3 4 5 6 7 8 9 10 11 12 #\n");
    // The -1 after the attribute is the record's extra id and is not counted, or these twelve
    // numbers would reach thirteen. A short record gives the whole identity, not a partly filled
    // transform.
    EXPECT_EQ(find_transform_records(twelve->records), AcisTransform{});
    // Numbers inside counted texts count too.
    auto texts = parse_sat(std::string(kHead7) + "transform $-1 -1 @13 1 0 0 0 1 0 0 0 1 @7 5  6  7 2 x #\n");
    // The first text gives seven numbers, the two bare ones complete the rotation, the second text
    // gives the translation, and 2 is the scale: 7 + 2 + 3 + 1 = 13.
    const AcisTransform t2 = find_transform_records(texts->records);
    EXPECT_EQ(t2.translation, (std::array<double, 3>{5, 6, 7}));
    EXPECT_EQ(t2.scale, 2);
}

TEST(AcisBoundingBox, CentreOfTransformedPoints) {
    const std::string points = "point $-1 -1 $-1 0 0 0 #\npoint $-1 -1 $-1 2 4 6 #\n";
    EXPECT_EQ(acis_bounding_box(sat_data(kHead7 + points)), (Vector3{1, 2, 3}));
    const std::string scaled =
        kHead7 + points + "transform $-1 -1 1 0 0 0 1 0 0 0 1 10 0 0 2 no_rotate no_reflect no_shear #\n";
    // The scale is applied before the translation: (0, 0, 0) goes to (10, 0, 0) and (2, 4, 6) to
    // (14, 8, 12), with the centre at (12, 4, 6).
    EXPECT_EQ(acis_bounding_box(sat_data(scaled)), (Vector3{12, 4, 6}));
    // Binary data is measured with the same numbers.
    EXPECT_EQ(acis_bounding_box(sab_data(scaled)), (Vector3{12, 4, 6}));
    EXPECT_EQ(acis_bounding_box(sab_data(kBody700)), (Vector3{11, 22, 33}));

    // Without a complete point the result is empty, not the origin; two coordinates do not make a
    // point.
    EXPECT_FALSE(acis_bounding_box(sat_data(std::string(kHead7) + "body $-1 -1 $-1 $-1 $-1 $-1 #\n")));
    EXPECT_FALSE(acis_bounding_box(sat_data(std::string(kHead7) + "point $-1 -1 $-1 1 2 #\n")));
    EXPECT_FALSE(acis_bounding_box(sat_data("")));
    EXPECT_FALSE(acis_bounding_box(sat_data("garbage")));
    // A coordinate that is no number leaves its axis to the other points
    // (the transform spreads it to all three).
    EXPECT_EQ(acis_bounding_box(sat_data(kHead7 + points + "point $-1 -1 $-1 nan 100 0 #\n")), (Vector3{1, 2, 3}));
}

TEST(FindAcisTransform, TranslationOfTheFirstTransform) {
    EXPECT_EQ(find_acis_transform(sat_data(kBody700)), (Vector3{10, 20, 30}));
    EXPECT_EQ(find_acis_transform(sab_data(kBody700)), (Vector3{10, 20, 30}));
    EXPECT_EQ(find_acis_transform(sat_data(kBody400)), (Vector3{10, 20, 30}));
    // A transform record that is too short still counts as found and gives zero, while data with
    // no such record gives an empty result.
    EXPECT_EQ(find_acis_transform(sat_data(std::string(kHead7) + "transform $-1 -1 1 2 #\n")), (Vector3{0, 0, 0}));
    EXPECT_FALSE(find_acis_transform(sat_data(std::string(kHead7) + "point $-1 -1 $-1 1 2 3 #\n")));
    EXPECT_FALSE(find_acis_transform(ModelerData{}));
}

TEST(TransformAcisBody, AppendsATransformAndPointsTheBodyAtIt) {
    ModelerData d = sat_data(std::string(kHead7) + "body $-1 -1 $-1 $1 $-1 $-1 #\nlump $-1 -1 $-1 $-1 $-1 $0 #\n"
                                                   "point $-1 -1 $-1 0 0 0 #\nEnd-of-ASM-data $-1 #\n");
    transform_acis_body(d, translation(1, 2, 3));
    // The body's last reference changes from $-1 to $3, the index of the appended record after
    // body, lump and point. The end marker is not a record and is gone from the stored text.
    EXPECT_EQ(d.sat_text, std::string(kHead7) +
                              "body $-1 -1 $-1 $1 $-1 $3 #\n"
                              "lump $-1 -1 $-1 $-1 $-1 $0 #\n"
                              "point $-1 -1 $-1 0 0 0 #\n"
                              "transform $-1 -1 1 0 0 0 1 0 0 0 1 1 2 3 1 no_rotate no_reflect no_shear #\n");
    EXPECT_EQ(acis_bounding_box(d), (Vector3{1, 2, 3}));
    // The second move is merged into the transform the body now has, giving x = 1 + 1, so the
    // record count stays at four.
    transform_acis_body(d, translation(1, 0, 0));
    EXPECT_EQ(find_acis_transform(d), (Vector3{2, 2, 3}));
    auto model = parse_sat(d.sat_text);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->records.size(), 4u);
}

TEST(TransformAcisBody, ComposesWithTheStoredTransform) {
    ModelerData d = sat_data(std::string(kHead7) +
                             "transform $-1 -1 0 1 0 -1 0 0 0 0 1 5 6 7 2 no_rotate no_reflect no_shear #\n");
    transform_acis_body(d, translation(1, 0, 0));
    auto model = parse_sat(d.sat_text);
    ASSERT_TRUE(model);
    const AcisTransform t = find_transform_records(model->records);
    // The scale stays apart from the rotation, as real records hold it.
    EXPECT_EQ(t.rotation, (std::array<double, 9>{0, 1, 0, -1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(t.translation, (std::array<double, 3>{6, 6, 7}));
    EXPECT_EQ(t.scale, 2);
    // The flag words are worked out anew from the matrix: the input said no_rotate, yet its
    // rotation is not the identity.
    EXPECT_NE(d.sat_text.find(" 6 6 7 2 rotate no_reflect no_shear #"), std::string::npos) << d.sat_text;

    // A mirror image is a reflection; a stretch along one axis a shear.
    ModelerData mirrored = sat_data(std::string(kHead7) + "point $-1 -1 $-1 1 0 0 #\n");
    Matrix4 flip;
    flip(0, 0) = -1;
    transform_acis_body(mirrored, flip);
    EXPECT_NE(mirrored.sat_text.find("transform $-1 -1 -1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate reflect no_shear #"),
              std::string::npos)
        << mirrored.sat_text;
    ModelerData stretched = sat_data(std::string(kHead7) + "point $-1 -1 $-1 1 0 0 #\n");
    Matrix4 stretch;
    stretch(0, 0) = 3;
    transform_acis_body(stretched, stretch);
    // The stretch stays in the nine matrix numbers and the scale stays 1. Such a matrix sets the
    // rotate flag as well as the shear flag.
    EXPECT_NE(stretched.sat_text.find("transform $-1 -1 3 0 0 0 1 0 0 0 1 0 0 0 1 rotate no_reflect shear #"),
              std::string::npos)
        << stretched.sat_text;
    EXPECT_EQ(acis_bounding_box(stretched), (Vector3{3, 0, 0}));

    // A rotation by 90 degrees about z, applied after the stored transform.
    ModelerData r = sat_data(std::string(kHead7) + "point $-1 -1 $-1 1 0 0 #\n"
                             "transform $-1 -1 1 0 0 0 1 0 0 0 1 1 0 0 1 no_rotate no_reflect no_shear #\n");
    Matrix4 rot;
    rot.m = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    transform_acis_body(r, rot);
    // The stored transform moves the point to (2, 0, 0) and the rotation then takes it to (0, 2,
    // 0). In the opposite order the result would be (1, 1, 0).
    EXPECT_EQ(acis_bounding_box(r), (Vector3{0, 2, 0}));
}

// Moving a body replaces only its SAB bytes: the data stays binary and
// keeps what the record carries beside the body.
TEST(TransformAcisBody, BinaryDataStaysBinaryAndKeepsTheRecordData) {
    ModelerData d = sab_data(kBody700);
    d.nested_data.emplace().sat_text = "nested";
    d.isoline_count = 4;
    d.materials.push_back({Handle{0x42}, 1, 2});
    d.references.push_back({Handle{0x43}, 5, 6});
    d.has_revision_guid = true;
    d.revision_bytes[0] = 9;
    ModelerData expected = d;
    transform_acis_body(d, translation(1, 1, 1));
    EXPECT_TRUE(d.is_binary);
    EXPECT_EQ(d.format_version, 2);
    EXPECT_TRUE(d.sat_text.empty());
    ASSERT_TRUE(parse_sab(d.sab_data));
    // Has to come before the new bytes are copied into expected. After that copy, the full
    // comparison shows that no other field changed.
    EXPECT_NE(d.sab_data, expected.sab_data);
    expected.sab_data = d.sab_data;
    EXPECT_EQ(d, expected);
    EXPECT_EQ(find_acis_transform(d), (Vector3{11, 21, 31}));
    EXPECT_EQ(acis_bounding_box(d), (Vector3{12, 23, 34}));

    ModelerData text = sat_data(kBody700);
    text.materials.push_back({Handle{0x42}, 1, 2});
    transform_acis_body(text, translation(1, 1, 1));
    EXPECT_FALSE(text.is_binary);
    EXPECT_EQ(text.materials.size(), 1u);
    EXPECT_EQ(find_acis_transform(text), (Vector3{11, 21, 31}));

    // Data that does not parse stays exactly as it was.
    ModelerData bad;
    bad.is_binary = true;
    bad.sab_data = {1, 2, 3};
    bad.isoline_count = 7;
    const ModelerData before = bad;
    transform_acis_body(bad, translation(1, 1, 1));
    EXPECT_EQ(bad, before);
}

TEST(TransformAcisBody, LegacyBodyStaysInItsLayout) {
    ModelerData d = sat_data(kBody400);
    transform_acis_body(d, translation(0, 0, 1));
    EXPECT_TRUE(d.sat_text.starts_with("400 10 1 0\n"));
    // A version 400 record has no extra id, so the matrix follows the attribute directly. The
    // leading newline ties the match to the start of a record.
    EXPECT_NE(d.sat_text.find("\ntransform $-1 1 0 0 0 1 0 0 0 1 10 20 31 1 no_rotate no_reflect no_shear #\n"),
              std::string::npos)
        << d.sat_text;
    EXPECT_EQ(find_acis_transform(d), (Vector3{10, 20, 31}));
}
