/*
 * Checks how SAB modeler data is found in a data store, hashed, and handed to the entities that
 * own it. Most cases assemble their bytes by hand: text and join make blobs, and data_segment
 * wraps them in a segment whose entry table names handles. Those bytes go through the marker
 * search, then the store reader, and finally onto the entities of a document, where fingerprints
 * are taken. One case runs the same reader on a store extracted from a real drawing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "io/dwg/container/container_ac18.hpp"
#include "io/dwg/container/section_reader.hpp"
#include "io/dwg/sections/data_store.hpp"
#include "synthetic.hpp"

using namespace tessark;
using synthetic::Bytes;

namespace {

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Closes the hand-made blobs. It counts as part of the blob, so the expected results below include
// its 20 bytes.
const Bytes kAsmEnd = {0x0E, 0x03, 0x45, 0x6E, 0x64, 0x0E, 0x02, 0x6F, 0x66, 0x0E,
                       0x03, 0x41, 0x53, 0x4D, 0x0D, 0x04, 0x64, 0x61, 0x74, 0x61};

// A "_data_" segment with the given (handle, data) entries.
Bytes data_segment(const std::vector<std::pair<std::uint32_t, Bytes>>& entries) {
    // Layout: a 48-byte header, one 20-byte row per entry, then the entries' data back to back in
    // the same order. With two entries the data starts at 48 + 2 * 20 = 88.
    Bytes seg;
    seg.reserve(4096);
    seg.insert(seg.end(), {0xAC, 0xD5, '_', 'd', 'a', 't', 'a', '_'});
    seg.resize(48, 0);
    // Offsets count from the start of the data area, not of the segment: entries of 41 and 38
    // bytes get offsets 0 and 41.
    std::uint32_t offset = 0;
    for (const auto& [h, d] : entries) {
        synthetic::append_u32(seg, 20);
        synthetic::append_u32(seg, 0);
        synthetic::append_u32(seg, h);
        synthetic::append_u32(seg, 0);
        synthetic::append_u32(seg, offset);
        offset += static_cast<std::uint32_t>(d.size());
    }
    for (const auto& e : entries) seg.insert(seg.end(), e.second.begin(), e.second.end());
    // The total size goes into the header last, because it is known only once the rows and data
    // are in place.
    store_u64_le(seg.data() + 16, seg.size());
    return seg;
}

}  // namespace

TEST(DataStore, SipHashMatchesTheReferenceAndDigestsCoverTheLength) {
    // The first vector of the reference SipHash-2-4 (key 00..0F, empty message).
    EXPECT_EQ(siphash(0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull, {}, 2, 4), 0x726fdb47dd0e0e31ull);
    // Fifteen bytes are one full 8-byte word and a 7-byte tail, so this vector covers the final
    // word that packs leftover bytes together with the length, which the empty message cannot do
    // alone.
    Bytes fifteen(15);
    for (int i = 0; i < 15; ++i) fifteen[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(siphash(0x0706050403020100ull, 0x0F0E0D0C0B0A0908ull, fifteen, 2, 4), 0xa129ca6149be45e5ull);
    const Bytes a = text("ACIS BinaryFile"), b = text("ACIS BinaryFilf");
    EXPECT_NE(modeler_data_digest(a), modeler_data_digest(b));
    // The digest must equal siphash13 over the length, as eight little-endian bytes, followed by
    // the data: 15 bytes of text make a 23-byte input.
    Bytes prefixed(8 + a.size());
    store_u64_le(prefixed.data(), a.size());
    std::memcpy(prefixed.data() + 8, a.data(), a.size());
    EXPECT_EQ(modeler_data_digest(a), siphash13(0, 0, prefixed));
    EXPECT_EQ(siphash13(0, 0, prefixed), siphash(0, 0, prefixed, 1, 3));
}

TEST(DataStore, EndMarkersAndBlobScan) {
    const Bytes blob1 = join({text("ASM BinaryFile"), text("xyz"), text("End-of-ACIS-data"), kAsmEnd});
    const Bytes blob2 = join({text("ACIS BinaryFile"), text("q"), kAsmEnd});
    const Bytes all = join({text("junk"), blob1, text("--"), blob2, text("ACIS BinaryFile no end")});
    // The earlier marker ends the blob.
    auto end = find_sab_end(blob1, 0, blob1.size());
    ASSERT_TRUE(end.has_value());
    // The pair is the marker's position and length: 14 bytes of header text plus 3 of body put it
    // at 17, and "End-of-ACIS-data" is 16 long.
    EXPECT_EQ(end->first, 17u);
    EXPECT_EQ(end->second, 16u);
    // A bound of 20 leaves just three bytes of the marker in reach, and a partial marker is no
    // match. A start past the end of the data must also give nothing.
    EXPECT_FALSE(find_sab_end(blob1, 0, 20).has_value());
    EXPECT_FALSE(find_sab_end(blob1, 100, 5).has_value());
    auto blobs = find_sab_blobs(all);
    // The third header in the input has no end marker, so it yields no blob; the junk and dashes
    // between blobs are dropped too.
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_EQ(blobs[0], join({text("ASM BinaryFile"), text("xyz"), text("End-of-ACIS-data")}));
    EXPECT_EQ(blobs[1], blob2);
    EXPECT_TRUE(find_sab_blobs({}).empty());
}

TEST(DataStore, SegmentEntriesByHandleAndUnmatchedHandlesFromTheBlobsBefore) {
    const Bytes sab = join({text("ASM BinaryFile"), text("body"), kAsmEnd});
    // The leading text keeps the segment from starting at offset 0, and the padding in the first
    // entry shows that a record begins at the SAB header, not at the entry's first byte.
    const Bytes store = join({text("head"), data_segment({{0x30, join({text("pad"), sab})}, {0x31, sab}})});
    auto records = read_acds_store(store, {});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (DataStoreRecord{0x30, sab}));
    EXPECT_EQ(records[1], (DataStoreRecord{0x31, sab}));

    // Entries without SAB data: wanted handles take the blobs before the
    // first segment when the counts agree exactly.
    const Bytes b1 = join({text("ACIS BinaryFile"), text("1"), kAsmEnd});
    const Bytes b2 = join({text("ACIS BinaryFile"), text("22"), kAsmEnd});
    const Bytes seg = data_segment({{0x40, text("nothing here at all")}, {0x41, text("nor here, no header")}});
    auto matched = read_acds_store(join({b1, b2, seg}), {0x40, 0x41});
    ASSERT_EQ(matched.size(), 2u);
    EXPECT_EQ(matched[0], (DataStoreRecord{0x40, b1}));
    EXPECT_EQ(matched[1], (DataStoreRecord{0x41, b2}));
    // One blob for two wanted handles gives no records at all rather than a guessed pairing, and
    // the next line shows that blobs are not handed out when no handle is wanted.
    EXPECT_TRUE(read_acds_store(join({b1, seg}), {0x40, 0x41}).empty());
    EXPECT_TRUE(read_acds_store(join({b1, b2, seg}), {}).empty());
    // A segment size far beyond the bytes, or a cut table, stays inside them.
    Bytes wild = join({b1, seg});
    store_u64_le(wild.data() + b1.size() + 16, ~0ull);
    EXPECT_NO_FATAL_FAILURE(read_acds_store(wild, {0x40}));
    // Sixty bytes hold the 48-byte header and just 12 of the first row's 20.
    EXPECT_TRUE(read_acds_store(Bytes(seg.begin(), seg.begin() + 60), {0x40}).empty());
}

TEST(DataStore, BlobSegmentHeadersAreCutOut) {
    Bytes header = {0xAC, 0xD5, 'b', 'l', 'o', 'b', '0', '1'};
    header.resize(80, 0);
    store_u32_le(header.data() + 12, 1);
    store_u64_le(header.data() + 16, 48);
    std::fill(header.begin() + 40, header.begin() + 48, 0x55);
    Bytes not_a_header = header;
    // Changing this one field is enough for the block to be kept as ordinary data.
    not_a_header[12] = 2;
    const Bytes in = join({text("AB"), header, text("CD"), header, text("EF"), not_a_header});
    EXPECT_EQ(strip_blob_headers(in), join({text("ABCDEF"), not_a_header}));
    ModelerData m;
    m.sat_text = "old";
    // The setter cuts the headers out itself, so callers pass the raw bytes; it also clears the
    // old text, leaving one form of the data.
    set_modeler_sab(m, in);
    EXPECT_TRUE(m.sat_text.empty());
    EXPECT_TRUE(m.is_binary);
    EXPECT_EQ(m.format_version, 2);
    EXPECT_EQ(m.sab_data, strip_blob_headers(in));
}

TEST(DataStore, RealAc1027StoreGivesSabRecords) {
    const std::string path = std::string(TESSARK_FIXTURES_DIR) + "/dwg/ac1027_example.dwg";
    std::ifstream f(path, std::ios::binary);
    ASSERT_TRUE(f.is_open()) << "missing fixture " << path;
    DwgReader reader;
    reader.file = &f;
    DwgFileHeader header;
    // The file header has to be read first, since extract_section finds the section through it.
    ASSERT_TRUE(read_paged_file_header_ac18(reader, header).has_value());
    auto store = extract_section(reader, "AcDb:AcDsPrototype_1b", header);
    ASSERT_TRUE(store.has_value()) << store.error().to_string();
    auto records = read_acds_store(*store, {});
    auto blobs = find_sab_blobs(*store);
    EXPECT_FALSE(records.empty() && blobs.empty());
    for (const DataStoreRecord& r : records) {
        EXPECT_NE(r.handle, 0u);
        // Fourteen bytes is the full length of "ASM BinaryFile"; the ACIS header is one longer, so
        // it is compared without its last letter.
        const std::string head(r.bytes.begin(), r.bytes.begin() + 14);
        EXPECT_TRUE(head == "ASM BinaryFile" || head == "ACIS BinaryFil");
    }
}

TEST(DataStore, BlobsGoToTheEntitiesTheirEntriesName) {
    const Bytes b1 = join({text("ACIS BinaryFile"), text("1"), kAsmEnd});
    const Bytes b2 = join({text("ACIS BinaryFile"), text("22"), kAsmEnd});
    Document doc = new_document();
    Solid3D solid;
    solid.common.handle = 0x40;
    solid.point = {1, 2, 3};
    Line line;
    line.common.handle = 0x41;
    Surface surface;
    surface.common.handle = 0x42;
    Region region;
    region.common.handle = 0x43;
    region.common.has_ds_data = true;
    for (EntityType e : {EntityType(solid), EntityType(line), EntityType(surface), EntityType(region)})
        ASSERT_TRUE(add_entity(doc, std::move(e)).has_value());
    // Of the four entities only the region has has_ds_data set, so it alone is listed.
    EXPECT_EQ(data_store_handles(doc), (HandleSet{0x43}));

    // Each record goes to its own handle only; one naming a line or no
    // entity at all is reported, and no other entity takes it.
    std::vector<Handle> unmatched;
    EXPECT_EQ(apply_acds_blobs(doc, {{0x43, b2}, {0x41, b1}, {0x99, b1}}, &unmatched), 1u);
    EXPECT_EQ(unmatched, (std::vector<Handle>{0x41, 0x99}));
    EXPECT_EQ(entity_modeler_data(*get_entity(doc, 0x43))->sab_data, b2);
    EXPECT_TRUE(entity_modeler_data(*get_entity(doc, 0x40))->sab_data.empty());
    EXPECT_TRUE(entity_modeler_data(*get_entity(doc, 0x42))->sab_data.empty());
    EXPECT_EQ(entity_modeler_data(*get_entity(doc, 0x41)), nullptr);
    // The surface takes its blob although has_ds_data was not set on it, and the list of unmatched
    // handles may be omitted.
    EXPECT_TRUE(apply_acds_blobs(doc, {{0x42, b1}}) == 1u);
    EXPECT_EQ(get_entity(doc, 0x40)->get_if<Solid3D>()->point, (Vector3{1, 2, 3}));

    // Records by handle; fingerprints of every entity with data, by handle.
    EXPECT_EQ(apply_acds_blobs(doc, {{0x40, b2}, {0x41, b1}, {0x77, b1}}), 1u);
    // The blobs arrived in the order 0x43, 0x42, 0x40 over three calls, yet the fingerprints come
    // out by ascending handle. The line has no modeler data and gets none.
    const auto prints = modeler_fingerprints(doc);
    ASSERT_EQ(prints.size(), 3u);
    EXPECT_EQ(prints[0], (DataStoreFingerprint{0x40, b2.size(), modeler_data_digest(b2)}));
    EXPECT_EQ(prints[1].handle, 0x42u);
    EXPECT_EQ(prints[2].handle, 0x43u);
}
