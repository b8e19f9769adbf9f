// The header copy a write stores, derived again from the written records.
#include <gtest/gtest.h>

#include "document/document.hpp"
#include "io/dwg/sections/header_preparation.hpp"

namespace tessark {
namespace {

// The owner handle keeps its default, which makes the result a candidate for the root dictionary.
// The entries point at 0x900 and up, where these tests put no object.
Dictionary owner_less(Handle h, std::size_t entries) {
    Dictionary d;
    d.handle = h;
    for (std::size_t k = 0; k < entries; ++k) d.entries.push_back({"E" + std::to_string(k), 0x900 + k});
    return d;
}

TEST(HeaderPreparation, HandleSeedLiesAboveEveryWrittenHandle) {
    Document doc = empty_document();
    // The largest handle sits in the middle, so taking the last entry would give a wrong seed. The
    // result is the larger of the old seed and 0x40 + 1: 0x20 and 0x40 become 0x41, 0x50 stays,
    // and with nothing written 0 becomes 1.
    const std::vector<ObjectMapEntry> written = {{0x10, 0}, {0x40, 8}, {0x22, 16}};
    struct Case {
        Handle seed;
        std::vector<ObjectMapEntry> written;
        Handle expected;
    } cases[] = {{0x20, written, 0x41}, {0x50, written, 0x50}, {0x40, written, 0x41}, {0, {}, 1}};
    for (const auto& c : cases) {
        doc.header.HANDSEED = c.seed;
        EXPECT_EQ(prepare_header_for_write(doc, c.written, std::nullopt).HANDSEED, c.expected);
    }
}

TEST(HeaderPreparation, RootDictionaryAndItsEntries) {
    Document doc = empty_document();
    // Zero names no dictionary, so the root is searched for among the objects. That root has no
    // colour entry, so the 0x77 below gives way to 0.
    doc.header.named_objects_dictionary_handle = 0;
    doc.header.color_dictionary_handle = 0x77;
    doc.objects[0x30] = owner_less(0x30, 3);
    Dictionary five = owner_less(0x31, 5);
    // Replaces one entry, so the count stays five against three. The lower-case name is still
    // found, as this lookup ignores case.
    five.entries[1] = {"acad_group", 0x55};
    doc.objects[0x31] = five;
    Dictionary owned = owner_less(0x32, 9);
    // Nine entries would win by count, but a dictionary with an owner is no root.
    owned.owner_handle = 0x31;
    doc.objects[0x32] = owned;
    // The written list is empty and 0x31 still comes back: this call does not drop handles of
    // unwritten records, which null_unwritten_header_handles does.
    HeaderVariables h = prepare_header_for_write(doc, {}, std::nullopt);
    EXPECT_EQ(h.named_objects_dictionary_handle, 0x31u);
    EXPECT_EQ(h.group_dictionary_handle, 0x55u);
    EXPECT_EQ(h.color_dictionary_handle, 0u);

    // Equal entry counts: the larger handle.
    doc.objects[0x30] = owner_less(0x30, 4);
    doc.objects[0x31] = owner_less(0x31, 4);
    doc.objects[0x29] = owner_less(0x29, 4);
    EXPECT_EQ(prepare_header_for_write(doc, {}, std::nullopt).named_objects_dictionary_handle, 0x31u);
    // The header's own root dictionary wins when the document holds it.
    doc.header.named_objects_dictionary_handle = 0x29;
    EXPECT_EQ(prepare_header_for_write(doc, {}, std::nullopt).named_objects_dictionary_handle, 0x29u);
}

TEST(HeaderPreparation, CurrentEntriesFallBackToTheStandardOnes) {
    Document doc = new_document();
    const Handle layer0 = doc.layers.get("0")->handle;
    const Handle bylayer = doc.line_types.get("ByLayer")->handle;
    // A handle that names no entry and a zero one are treated alike: both fall back to the
    // standard entry. CMATERIAL has no such fallback and becomes 0, while the control handles come
    // from the tables whatever the header held.
    doc.header.clayer_handle = 0xABCDEF;
    doc.header.celtype_handle = 0;
    doc.header.textstyle_handle = 0xABCDEF;
    doc.header.CMATERIAL = 0x1234;
    doc.header.block_control_handle = 0x999;
    const std::vector<ObjectMapEntry> written = {{0x10, 0}};
    HeaderVariables h = prepare_header_for_write(doc, written, std::nullopt);
    EXPECT_EQ(h.clayer_handle, layer0);
    EXPECT_EQ(h.celtype_handle, bylayer);
    EXPECT_EQ(h.textstyle_handle, doc.text_styles.get("Standard")->handle);
    EXPECT_EQ(h.CMATERIAL, 0u);
    EXPECT_EQ(h.block_control_handle, doc.block_records.control_handle);
    EXPECT_EQ(h.layer_control_handle, doc.layers.control_handle);
    EXPECT_EQ(h.model_space_block_handle, doc.block_records.get("*Model_Space")->handle);

    // Without layer "0" the current layer stays; without "Standard" the style is 0.
    doc.layers.entries.clear();
    doc.text_styles.entries.clear();
    h = prepare_header_for_write(doc, {}, std::nullopt);
    EXPECT_EQ(h.clayer_handle, 0xABCDEFu);
    EXPECT_EQ(h.textstyle_handle, 0u);
}

TEST(HeaderPreparation, MultilineStyleIsPickedTheSameWayEveryTime) {
    Document doc = empty_document();
    // Added out of order, yet the lowest of the three, 0x50, is expected.
    for (Handle handle : {0x70, 0x50, 0x60}) {
        MLineStyle s = new_mline_style("Standard");
        s.handle = handle;
        doc.objects[handle] = s;
    }
    // Has a lower handle still, but the fallback passes it over because the name must match in
    // case too.
    MLineStyle lower = new_mline_style("standard");
    lower.handle = 0x40;
    doc.objects[0x40] = lower;
    doc.header.cmlstyle_handle = 0x40;  // a style, so it stays
    EXPECT_EQ(prepare_header_for_write(doc, {}, std::nullopt).cmlstyle_handle, 0x40u);
    doc.header.cmlstyle_handle = 0x999;
    EXPECT_EQ(prepare_header_for_write(doc, {}, std::nullopt).cmlstyle_handle, 0x50u);
}

TEST(HeaderPreparation, ExtentsReplaceOnlyTheModelSpaceCorners) {
    Document doc = empty_document();
    doc.header.PEXTMIN = {7, 7, 7};
    HeaderVariables h = prepare_header_for_write(doc, {}, std::nullopt);
    EXPECT_EQ(h.EXTMIN, doc.header.EXTMIN);
    EXPECT_EQ(h.EXTMAX, doc.header.EXTMAX);
    h = prepare_header_for_write(doc, {}, BoundingBox{1, 2, 3, 4, 5, 6});
    EXPECT_EQ(h.EXTMIN, (Vector3{1, 2, 3}));
    EXPECT_EQ(h.EXTMAX, (Vector3{4, 5, 6}));
    EXPECT_EQ(h.PEXTMIN, (Vector3{7, 7, 7}));
}

// A handle the header names stays only when its record is in the file; two
// named handles that share their low bits are told apart.
TEST(HeaderPreparation, HandlesOfRecordsNotWrittenAreNulled) {
    HeaderVariables h;
    h.clayer_handle = 0x10;
    // 0x10, 0x1010 and 0x2010 agree in their low twelve bits, and the middle one is left out of
    // the written list. A check of those bits alone would keep it.
    h.textstyle_handle = 0x10 + 4096;
    h.celtype_handle = 0x10 + 2 * 4096;
    // A table indexed directly by handle would need about 2^39 slots to hold this one.
    h.dimstyle_handle = 0x7FFFFFFFFFull;
    std::vector<ObjectMapEntry> written;
    for (Handle k = 1; k < 3 * 4096; ++k)
        if (k != 0x10 + 4096) written.push_back({k, 8 * k});
    written.push_back({0x7FFFFFFFFFull, 0});
    null_unwritten_header_handles(h, written);
    EXPECT_EQ(h.clayer_handle, 0x10u);
    EXPECT_EQ(h.textstyle_handle, 0u);
    EXPECT_EQ(h.celtype_handle, 0x10u + 2 * 4096);
    EXPECT_EQ(h.dimstyle_handle, 0x7FFFFFFFFFull);
    // The header is changed in place, so this call starts from what the first one left and clears
    // the handles that one kept.
    null_unwritten_header_handles(h, {});
    EXPECT_EQ(h.clayer_handle, 0u);
    EXPECT_EQ(h.dimstyle_handle, 0u);
}

}  // namespace
}  // namespace tessark
