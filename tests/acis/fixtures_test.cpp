/*
 * Runs bodies taken from two DXF drawings through the parsers and writers and checks that text and
 * binary forms carry the same model. The extraction helpers return bodies in file order, and the
 * tests rely on that order for their expected counts and pairings. Each test reads its drawings
 * again, so none depends on another having run. Results are asserted before they are dereferenced,
 * which makes a failed parse end the test instead of reading an empty result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "entities/acis/parser.hpp"
#include "entities/acis/queries.hpp"
#include "entities/acis/sab.hpp"
#include "entities/acis/writer.hpp"
#include "fixture_bodies.hpp"

using namespace tessark;

using acis_fixtures::dxf_sab_bodies;
using acis_fixtures::dxf_sat_bodies;

TEST(AcisFixtures, SatBodiesOfAnR2000Drawing) {
    const auto bodies = dxf_sat_bodies("ac1015_example.dxf");
    ASSERT_EQ(bodies.size(), 3u);
    // Indexed by the body's position in the drawing, so the size check above must come first.
    const std::vector<std::size_t> record_counts = {26, 133, 31};
    for (std::size_t b = 0; b < bodies.size(); ++b) {
        SCOPED_TRACE(b);
        ModelerData data;
        // The extracted text can still hold its end-marker line, which is taken off before the
        // text is stored in the data.
        data.sat_text = strip_acis_terminator(bodies[b]);
        auto model = parse_acis_data(data);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->version(), 400u);
        EXPECT_EQ(model->product_id, "Autodesk AutoCAD");
        EXPECT_EQ(model->records.size(), record_counts[b]);
        // The count stated in the header has to match the number of records parsed.
        EXPECT_EQ(model->record_count, record_counts[b]);
        // Text -> model -> text is stable, and the model survives SAB.
        const std::string text = write_sat(*model);
        auto again = parse_sat(text);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *model);
        // Equal models alone would not show a change in spelling, so the text is compared as well.
        EXPECT_EQ(write_sat(*again), text);
        auto sab = write_sab_model(*model);
        ASSERT_TRUE(sab);
        auto from_sab = parse_sab(*sab);
        ASSERT_TRUE(from_sab);
        // The parser must stop exactly at the last byte written, leaving no tail.
        EXPECT_EQ(from_sab->consumed_length, sab->size());
        // Every record comes back, attribute records included, with its
        // header values (numbers packed into position and vector items).
        ASSERT_EQ(from_sab->model.records.size(), model->records.size());
        // Indexing both lists is valid only because the assertion above stops the test when their
        // lengths differ.
        for (std::size_t i = 0; i < model->records.size(); ++i) {
            const AcisRecord& back = from_sab->model.records[i];
            EXPECT_EQ(back.type_name, model->records[i].type_name);
            // Value counts are compared only where packing is not expected: a point's three
            // coordinates can come back as one position item, and hyphenated types such as
            // plane-surface hold points and vectors too.
            if (model->records[i].type_name.find('-') == std::string::npos && model->records[i].type_name != "point") {
                EXPECT_EQ(back.values.size(), model->records[i].values.size()) << model->records[i].type_name;
            }
        }
        EXPECT_EQ(from_sab->model.header_reals, model->header_reals);
        // Packed values must encode to the same bytes as the separate numbers they came from.
        EXPECT_EQ(write_sab_model(from_sab->model), sab);
        // The body is measured the same way in both forms.
        ModelerData binary;
        binary.is_binary = true;
        binary.sab_data = *sab;
        const auto centre = acis_bounding_box(data);
        ASSERT_TRUE(centre);
        // Exact equality, since the binary form was made from this same model.
        EXPECT_EQ(acis_bounding_box(binary), centre);
    }
}

TEST(AcisFixtures, SabBodiesOfAnAc1032Drawing) {
    const auto bodies = dxf_sab_bodies("ac1032_example.dxf");
    ASSERT_EQ(bodies.size(), 3u);
    for (const auto& bytes : bodies) {
        auto parsed = parse_sab(bytes);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->consumed_length, bytes.size());
        const AcisModel& m = parsed->model;
        EXPECT_GE(m.major_version, 7u);
        EXPECT_FALSE(m.records.empty());
        // SAB -> SAT -> model keeps every record, and SAB again gives the
        // drawing's bytes.
        const std::string text = write_sat(m);
        auto from_text = parse_sat(text);
        ASSERT_TRUE(from_text);
        EXPECT_EQ(from_text->records.size(), m.records.size());
        // Compares whole byte sequences, so a changed tag or number width fails even if the model
        // reads the same.
        EXPECT_EQ(write_sab_model(*from_text), bytes);
        ModelerData data;
        data.is_binary = true;
        data.sab_data = bytes;
        // Checks only that a result exists; the region test compares values.
        EXPECT_TRUE(acis_bounding_box(data));
    }
}

// The same two regions are stored as version-400 SAT text in the R2000
// drawing and as SAB in the 2018 drawing: both forms give the same faces.
TEST(AcisFixtures, RegionFacesAgreeBetweenTextAndBinary) {
    const auto texts = dxf_sat_bodies("ac1015_example.dxf");
    const auto binaries = dxf_sab_bodies("ac1032_example.dxf");
    ASSERT_EQ(texts.size(), 3u);
    ASSERT_EQ(binaries.size(), 3u);
    // The regions sit at different positions in the two drawings: text 0 pairs with binary 2, and
    // text 2 with binary 0. Body 1 of each is left out.
    for (const auto& [text_index, binary_index] : {std::pair{0, 2}, std::pair{2, 0}}) {
        auto from_text = parse_sat(texts[text_index]);
        auto from_binary = parse_sab(binaries[binary_index]);
        ASSERT_TRUE(from_text && from_binary);
        // Takes the last three values of the first face. Counting from the end avoids the leading
        // references, whose number depends on the version: kBody700 has two more values there than
        // kBody400.
        auto face_of = [](const AcisModel& m) {
            for (const AcisRecord& r : m.records)
                if (r.type_name == "face") return std::vector(r.values.end() - 3, r.values.end());
            // Without a face the empty list fails the comparison below.
            return std::vector<AcisValue>{};
        };
        const auto expected = std::vector{AcisValue::enum_word("forward"), AcisValue::enum_word("double"),
                                          AcisValue::enum_word("out")};
        EXPECT_EQ(face_of(*from_text), expected);
        EXPECT_EQ(face_of(from_binary->model), expected);
        // The text body written as SAB stores the face like the drawing does.
        auto sab = write_sab_model(*from_text);
        ASSERT_TRUE(sab);
        // Tags 11, 10, 11 stand for forward, double, out, and 17 ends the record, so a match has
        // to lie at a record's end.
        const std::vector<std::uint8_t> booleans = {11, 10, 11, 17};
        EXPECT_NE(std::search(sab->begin(), sab->end(), booleans.begin(), booleans.end()), sab->end());
        EXPECT_NE(std::search(binaries[binary_index].begin(), binaries[binary_index].end(), booleans.begin(),
                              booleans.end()),
                  binaries[binary_index].end());
        // Both are measured alike.
        ModelerData text_data;
        text_data.sat_text = texts[text_index];
        ModelerData binary_data;
        binary_data.is_binary = true;
        binary_data.sab_data = binaries[binary_index];
        const auto a = acis_bounding_box(text_data);
        const auto b = acis_bounding_box(binary_data);
        ASSERT_TRUE(a && b);
        // The coordinates come from two separately stored drawings, so they are compared with a
        // tolerance and not bit for bit.
        EXPECT_NEAR(a->x, b->x, 1e-6);
        EXPECT_NEAR(a->y, b->y, 1e-6);
        EXPECT_NEAR(a->z, b->z, 1e-6);
    }
}
