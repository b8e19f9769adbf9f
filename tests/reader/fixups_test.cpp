/*
 * Checks how extra data attached to hatches and MTexts is turned back into gradient and background
 * fields. The collect functions inspect one entity's data and return an optional fix, while the
 * fix functions run over a whole document and change its entities. A hatch fix needs linked
 * pieces: two colour records, the entity's extension dictionary, and a round-trip entry in it. The
 * helpers build these with matching handles.
 */
#include <gtest/gtest.h>

#include "io/dwg/post_read_fixups.hpp"

using namespace tessark;

namespace {

using V = XDataValue;

// Handle 0x60 must equal the dictionary handle in doc_with_dictionary, or no round-trip entry is
// found and the hatch fix disappears.
EntityCommon hatch_common(std::string app1, std::vector<V> values1, std::string app2, std::vector<V> values2) {
    EntityCommon c;
    c.handle = 0x50;
    c.edit_xdata().push_back({std::move(app1), std::move(values1)});
    c.edit_xdata().push_back({std::move(app2), std::move(values2)});
    c.xdictionary = 0x60;
    return c;
}

// The XRecord at 0x61 has only its handle set. Entries may point to it, or to 0x99, which is not
// added here.
Document doc_with_dictionary(std::vector<DictionaryEntry> entries) {
    Document doc = new_document();
    Dictionary d;
    d.handle = 0x60;
    d.entries = std::move(entries);
    doc.objects.insert_or_assign(Handle{0x60}, NonGraphicalObject(d));
    XRecord x;
    x.handle = 0x61;
    doc.objects.insert_or_assign(Handle{0x61}, NonGraphicalObject(x));
    return doc;
}

}  // namespace

TEST(PostReadFixups, HatchGradientFromRoundTripData) {
    // The round-trip entry is found despite its upper case, its trailing letter and the unrelated
    // entry before it.
    const Document doc = doc_with_dictionary({{"other", 0x61}, {"ACAD_XREC_ROUNDTRIPx", 0x99}});
    const EntityCommon common = hatch_common("GradientColor1ACI", {V::string("a"), V::int16(5)}, "GRADIENTCOLOR2ACI",
                                             {V::int16(0x107)});
    auto fix = collect_hatch_gradient(false, true, common, doc);
    ASSERT_TRUE(fix.has_value());
    EXPECT_EQ(fix->handle, 0x50u);
    EXPECT_EQ(fix->color1, 5);
    EXPECT_EQ(fix->color2, 7);  // the low byte of 0x107
    EXPECT_EQ(fix->name, "LINEAR");  // the entry names no object

    // Left alone: already a gradient, not solid, colour 1 without a 1070
    // value, no round-trip entry, a too-short entry name.
    EXPECT_FALSE(collect_hatch_gradient(true, true, common, doc));
    EXPECT_FALSE(collect_hatch_gradient(false, false, common, doc));
    EXPECT_FALSE(collect_hatch_gradient(
        false, true, hatch_common("gradientcolor1aci", {V::int32(5)}, "gradientcolor2aci", {V::int16(5)}), doc));
    EXPECT_FALSE(collect_hatch_gradient(false, true, common, doc_with_dictionary({{"other", 0x61}})));
    EXPECT_FALSE(collect_hatch_gradient(false, true, common, doc_with_dictionary({{"acad_xrec_roundtri", 0x61}})));
    // An entry naming an XRecord whose data bytes the record does not keep.
    auto named = collect_hatch_gradient(false, true, common, doc_with_dictionary({{"acad_xrec_roundtrip", 0x61}}));
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->name, "LINEAR");
}

TEST(PostReadFixups, GradientNamesFromRecordBytes) {
    const auto bytes = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    // The longest name must win: this text also contains SPHERICAL, and the next one contains both
    // HEMISPHERICAL and SPHERICAL.
    EXPECT_EQ(gradient_name_from_bytes(bytes("\x01\x02gradient invsphericalX")), "INVSPHERICAL");
    EXPECT_EQ(gradient_name_from_bytes(bytes("..InvHemispherical..")), "INVHEMISPHERICAL");
    EXPECT_EQ(gradient_name_from_bytes(bytes("CURVED")), "CURVED");
    // When the bytes spell no gradient name, their value chooses one: 0x7E gives SPHERICAL, 0x83
    // INVCURVED and 0x84 LINEAR. Empty input also ends at LINEAR.
    EXPECT_EQ(gradient_name_from_bytes(std::vector<std::uint8_t>{0x7E, 0, 0, 0}), "SPHERICAL");
    EXPECT_EQ(gradient_name_from_bytes(std::vector<std::uint8_t>{0x84, 0, 0, 0}), "LINEAR");
    EXPECT_EQ(gradient_name_from_bytes(std::vector<std::uint8_t>{0x83, 0, 0, 0}), "INVCURVED");
    EXPECT_EQ(gradient_name_from_bytes({}), "LINEAR");
}

TEST(PostReadFixups, MTextBackgroundFromAcadData) {
    const auto common = [](std::string app, std::vector<V> values) {
        EntityCommon c;
        c.handle = 0x70;
        c.edit_xdata().push_back({std::move(app), std::move(values)});
        return c;
    };
    // After the opening marker come pairs of an int16 code and its value: 91 for the flags, 64 for
    // the colour word, 46 for the scale. The second 91, with value 8, follows the ACAD_MTEXT_BERT
    // marker and must not replace the flags, so 1 is expected and not 8.
    const std::vector<V> full = {V::string("ACAD_MTEXT_BBRT"), V::int16(91), V::int32(1), V::int16(64),
                                 V::int32(static_cast<std::int32_t>(0xC3000003u)), V::int16(46), V::real(1.5),
                                 V::string("ACAD_MTEXT_BERT"), V::int16(91), V::int32(8)};
    auto fix = collect_mtext_background(0, common("acad", full));
    ASSERT_TRUE(fix.has_value());
    EXPECT_EQ(fix->flags, 1);
    EXPECT_EQ(fix->color, Color::index(3));
    EXPECT_EQ(fix->scale, 1.5);
    EXPECT_EQ(fix->transparency, 0);

    std::vector<V> zero = full;
    // Index 2 is the value of the first code 91. Flags of 0 give no fix, even with a colour and
    // scale present.
    zero[2] = V::int32(0);
    EXPECT_FALSE(collect_mtext_background(0, common("ACAD", zero)));
    std::vector<V> lower = full;
    lower[0] = V::string("acad_mtext_bbrt");
    EXPECT_FALSE(collect_mtext_background(0, common("ACAD", lower)));
    EXPECT_FALSE(collect_mtext_background(2, common("ACAD", full)));
    // A pair at the very end is read; a code alone in the last place is not.
    auto last = collect_mtext_background(0, common("ACAD", {V::string("ACAD_MTEXT_BBRT"), V::int16(91), V::int32(3)}));
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->flags, 3);
    auto lone = collect_mtext_background(
        0, common("ACAD", {V::string("ACAD_MTEXT_BBRT"), V::int16(91), V::int32(3), V::int16(91)}));
    ASSERT_TRUE(lone.has_value());
    EXPECT_EQ(lone->flags, 3);

    // The top byte picks the kind of colour: 0xC0 by layer, 0xC1 by block, 0xC2 three RGB bytes,
    // 0xC3 an index in the low byte. Index 0 in the last form becomes by block.
    EXPECT_EQ(background_color_from_word(0xC0000000u), Color::by_layer());
    EXPECT_EQ(background_color_from_word(0xC1000000u), Color::by_block());
    EXPECT_EQ(background_color_from_word(0xC3000000u), Color::by_block());
    EXPECT_EQ(background_color_from_word(0xC2102030u), Color::rgb(0x10, 0x20, 0x30));
}

TEST(PostReadFixups, WholeDocumentPassesChangeOnlyTheRecordedEntities) {
    Document doc = doc_with_dictionary({{"ACAD_XREC_ROUNDTRIP", 0x99}});
    Hatch hatch;
    hatch.common = hatch_common("gradientcolor1aci", {V::int16(5)}, "gradientcolor2aci", {V::int16(5)});
    // Keeps the same extended data and dictionary handle, so the cleared solid fill is what makes
    // the pass skip it.
    Hatch patterned = hatch;
    patterned.common.handle = 0x51;
    patterned.solid_fill = false;
    MText mtext;
    mtext.common.handle = 0x70;
    mtext.common.edit_xdata().push_back({"ACAD", {V::string("ACAD_MTEXT_BBRT"), V::int16(91), V::int32(1), V::int16(64),
                                           V::int32(static_cast<std::int32_t>(0xC3000003u)), V::int16(46),
                                           V::real(1.25)}});
    ASSERT_TRUE(add_entity(doc, hatch).has_value());
    ASSERT_TRUE(add_entity(doc, patterned).has_value());
    ASSERT_TRUE(add_entity(doc, mtext).has_value());
    // Must be taken before the passes run: if a pass edited the shared record in place, this
    // holder would see the gradient too.
    const SharedEntity held = doc.entities[doc.entity_index.at(0x50)];  // another holder of the record

    fix_hatch_gradient_colors(doc);
    fix_mtext_background(doc);

    const Hatch* fixed = get_entity(doc, 0x50)->get_if<Hatch>();
    ASSERT_NE(fixed, nullptr);
    EXPECT_TRUE(fixed->is_gradient);
    // Both stored colours are 5, which yields a single-colour gradient that still has two stops,
    // at 0.0 and 1.0.
    EXPECT_TRUE(fixed->single_color_gradient);
    EXPECT_TRUE(fixed->solid_fill);
    EXPECT_EQ(fixed->gradient_name, "LINEAR");
    EXPECT_EQ(fixed->gradient_colors,
              (std::vector<GradientColor>{{0.0, Color::index(5)}, {1.0, Color::index(5)}}));
    EXPECT_FALSE(held->get_if<Hatch>()->is_gradient);  // copied before the change
    EXPECT_FALSE(get_entity(doc, 0x51)->get_if<Hatch>()->is_gradient);
    const MText* background = get_entity(doc, 0x70)->get_if<MText>();
    EXPECT_EQ(background->background_flags, 1);
    EXPECT_EQ(background->background_color, Color::index(3));
    EXPECT_EQ(background->background_scale, 1.25);
}
