// Damaged and hostile DXF input: every read ends with a document or a clear
// error, never a crash, a hang or an unbounded allocation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "dxf/support/dxf_support.hpp"
#include "document/handle.hpp"
#include "document/renumber_handles.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dxf/reader/entities/entity_readers.hpp"

using namespace tessark;
using dxf_test::ascii;
using dxf_test::drawing;
using dxf_test::read_text;

namespace {

const std::filesystem::path kFixtures = TESSARK_FIXTURES_DIR;

std::string file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Result<Document> read_bytes(const std::string& bytes, bool failsafe) {
    const std::span<const std::uint8_t> head(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             std::min<std::size_t>(bytes.size(), 24));
    auto form = probe_dxf_form(head);
    if (!form) return fail(form.error());
    DxfReadOptions options;
    options.reader = make_pair_reader(std::make_unique<std::istringstream>(bytes), *form);
    options.failsafe = failsafe;
    return read_dxf_document(std::move(options));
}

}  // namespace

TEST(HostileDxf, TruncatedAtManyPoints) {
    for (const char* name : {"ac1009_binary.dxf", "ac1015_binary.dxf", "ac1014_small_r14.dxf"}) {
        const std::string bytes = file_bytes(kFixtures / "dxf" / name);
        ASSERT_FALSE(bytes.empty()) << name;
        ASSERT_TRUE(read_bytes(bytes, false)) << name;
        const std::size_t step = std::max<std::size_t>(1, bytes.size() / 97);
        for (std::size_t cut = 0; cut < bytes.size(); cut += step) {
            for (bool failsafe : {false, true}) {
                auto doc = read_bytes(bytes.substr(0, cut), failsafe);
                if (!doc) {
            EXPECT_FALSE(doc.error().to_string().empty());
        }
            }
        }
    }
}

TEST(HostileDxf, FlippedBytesInBinaryDrawings) {
    const std::string bytes = file_bytes(kFixtures / "dxf" / "ac1015_binary.dxf");
    ASSERT_FALSE(bytes.empty());
    for (std::size_t at = 22; at < bytes.size(); at += 37) {
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0xFF);
        auto doc = read_bytes(damaged, true);
        if (!doc) {
            EXPECT_FALSE(doc.error().to_string().empty());
        }
    }
}

TEST(HostileDxf, GroupsLeftOpenDoNotSwallowRecords) {
    Document doc = *read_text(drawing({{"ENTITIES",
                                        {{0, "LINE"}, {102, "{ACAD_REACTORS"}, {330, "1A"},
                                         {0, "LINE"}, {102, "{ACAD_XDICTIONARY"}, {360, "2B"},
                                         {0, "LINE"}, {102, "{SOMEAPP"}, {1, "x"},
                                         {0, "CIRCLE"}, {1001, "APP"}, {1000, "x"}}},
                                       {"BLOCKS", {{0, "BLOCK"}, {2, "B"}, {0, "LINE"}, {0, "ENDBLK"}}}}));
    std::size_t lines = 0, circles = 0;
    for (const auto& e : doc.entities) {
        lines += e->is<Line>();
        circles += e->is<Circle>();
    }
    EXPECT_EQ(lines, 4u);
    EXPECT_EQ(circles, 1u);
    EXPECT_NE(doc.block_records.get("B"), nullptr);
}

TEST(HostileDxf, HugeCountsReserveNothing) {
    // Counts that promise billions of items come with none.
    Document doc = *read_text(drawing(
        {{"TABLES", {{0, "TABLE"}, {2, "LTYPE"}, {70, "2147483647"}, {0, "LTYPE"}, {2, "X"}, {73, "32767"}, {0, "ENDTAB"}}},
         {"ENTITIES",
          {{0, "LWPOLYLINE"}, {90, "2147483647"}, {10, "1"}, {20, "2"},
           {0, "MTEXT"}, {75, "2"}, {76, "32767"}, {50, "1"},
           {0, "HATCH"}, {91, "2147483647"}, {78, "32767"}, {98, "2147483647"},
           {0, "SPLINE"}, {72, "2147483647"}, {73, "2147483647"}}}}));
    EXPECT_EQ(doc.line_types.get("X")->elements.size(), 0u);
    EXPECT_GE(doc.entities.size(), 4u);
}

TEST(HostileDxf, CodeZeroInsideAnyRecordEndsIt) {
    // A record cut short by the next record: each reader leaves the 0 pair
    // to the section, whatever code it expected next.
    const std::vector<std::string> kinds = {"POINT", "LINE", "CIRCLE", "ARC", "ELLIPSE", "POLYLINE", "LWPOLYLINE",
                                            "TEXT", "MTEXT", "SOLID", "3DFACE", "INSERT", "ATTDEF", "ATTRIB",
                                            "XLINE", "RAY", "SHAPE", "TOLERANCE", "WALL", "HATCH", "VERTEX"};
    for (const std::string& kind : kinds) {
        for (int cut_code : {10, 66, 70, 101, 102, 1001}) {
            std::vector<std::pair<int, std::string>> body = {{0, kind}, {66, "1"}, {cut_code, cut_code == 102 ? "{X" : "1"},
                                                             {0, "CIRCLE"}, {40, "3"}};
            auto doc = read_text(drawing({{"ENTITIES", body}}));
            ASSERT_TRUE(doc) << kind;
            bool circle = false;
            for (const auto& e : doc->entities)
                if (const auto* c = e->get_if<Circle>()) circle |= c->radius == 3.0;
            EXPECT_TRUE(circle) << kind << " cut by code " << cut_code;
        }
    }
}

TEST(HostileDxf, WrongBinaryWidthsAndSentinels) {
    const std::string bytes = file_bytes(kFixtures / "dxf" / "ac1009_binary.dxf");
    ASSERT_GE(bytes.size(), 24u);
    // Read with the other code width: a clear error or a document.
    for (bool one_byte : {false, true}) {
        DxfReadOptions options;
        options.reader = std::make_unique<BinaryPairReader>(std::make_unique<std::istringstream>(bytes), one_byte);
        auto doc = read_dxf_document(std::move(options));
        if (!doc) {
            EXPECT_FALSE(doc.error().to_string().empty());
        }
    }
    std::string bad = bytes;
    bad[20] = 'x';
    auto r = read_bytes(bad, false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "Parse error: Invalid binary DXF sentinel");
    EXPECT_EQ(read_bytes(bytes.substr(0, 20), false).error().kind(), CadError::Kind::Io);
}

TEST(HostileDxf, EndOfFileInsideSections) {
    // The stream ends inside a block, a table, an entity and the header.
    for (const std::string& text :
         {ascii({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "LINE"}}),
          ascii({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "L"}}),
          ascii({{0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {66, "1"}, {0, "ATTRIB"}}),
          ascii({{0, "SECTION"}, {2, "HEADER"}, {9, "$EXTMIN"}, {10, "1"}}),
          ascii({{0, "SECTION"}, {2, "ENTITIES"}, {0, "EOF"}})}) {
        auto strict = read_text(text);
        (void)strict;
        auto kept = read_text(text, true);
        if (!kept) {
            EXPECT_FALSE(kept.error().to_string().empty());
        }
    }
    // An ENTITIES section that runs into EOF keeps an entity named EOF.
    auto doc = read_text(ascii({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {0, "EOF"}}), true);
    ASSERT_TRUE(doc);
    bool eof_entity = false;
    for (const auto& e : doc->entities)
        if (const auto* u = e->get_if<UnknownEntity>()) eof_entity |= u->name == "EOF";
    EXPECT_TRUE(eof_entity);
}

TEST(HostileDxf, LongLinesAndManyNotifications) {
    std::vector<std::pair<int, std::string>> body;
    for (int i = 0; i < 3000; ++i) body.push_back({0, "NOSUCHKIND"});
    body.push_back({0, "TEXT"});
    body.push_back({1, std::string(1 << 20, 'x')});
    auto doc = read_text(drawing({{"ENTITIES", body}}));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->notifications.entries.size(), NotificationList::kLimit);
    // 3000 unknown records and the note of the text cut to 32,767 characters.
    EXPECT_EQ(doc->notifications.dropped, 2001u);
    bool cut = false;
    for (const auto& e : doc->entities)
        if (const auto* t = e->get_if<Text>()) cut = t->value.size() == kMaxDxfTextLength;
    EXPECT_TRUE(cut);
}

namespace {
bool has_note(const Document& doc, std::string_view part) {
    for (const Notification& n : doc.notifications.entries)
        if (n.message.find(part) != std::string::npos) return true;
    return false;
}
}  // namespace

// Sections that are never closed: each ends where the next begins, and
// the reader keeps no record for the SECTION pairs; one note counts them.
TEST(HostileDxf, UnclosedSectionsCostNothingAndAreNoted) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "0\nSECTION\n2\nENTITIES\n";
    text += "0\nLINE\n8\nA\n0\nSECTION\n2\nBLOCKS\n0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n0\nENDSEC\n0\nEOF\n";
    auto doc = read_text(text);
    ASSERT_TRUE(doc) << doc.error().to_string();
    ASSERT_EQ(doc->entities.size(), 2u);
    EXPECT_TRUE(doc->entities[0]->is<Line>());
    EXPECT_TRUE(doc->entities[1]->is<Circle>());
    EXPECT_TRUE(has_note(*doc, "20001 section(s) not closed by ENDSEC"));
}

// One record without a reader keeps a bounded part of its pairs.
TEST(HostileDxf, UnknownRecordsKeepABoundedPart) {
    std::vector<std::pair<int, std::string>> body{{0, "NOSUCHKIND"}, {5, "2A"}};
    for (int i = 0; i < 10000; ++i) body.push_back({10, std::to_string(i)});
    // Texts are cut to 32,767 characters as they are read: eight of them
    // fill the byte bound.
    body.push_back({0, "NOSUCHKIND"});
    for (int i = 0; i < 10; ++i) body.push_back({1, std::string(40000, 'a')});
    body.push_back({0, "LINE"});
    auto doc = read_text(drawing({{"ENTITIES", body}}));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->entities.size(), 3u);
    const auto* many = doc->entities[0]->get_if<UnknownEntity>();
    ASSERT_TRUE(many && many->raw_pairs);
    EXPECT_EQ(many->raw_pairs->size(), kUnknownRecordPairLimit);
    EXPECT_EQ(many->raw_pairs->back(), (std::pair<std::int32_t, std::string>{10, "4095"}));
    const auto* long_texts = doc->entities[1]->get_if<UnknownEntity>();
    ASSERT_TRUE(long_texts && long_texts->raw_pairs);
    EXPECT_EQ(long_texts->raw_pairs->size(), 8u);
    EXPECT_TRUE(doc->entities[2]->is<Line>());
    EXPECT_TRUE(has_note(*doc, "2 record(s) without a reader kept only their first 4096 pairs"));
    EXPECT_TRUE(has_note(*doc, std::to_string(10000 - kUnknownRecordPairLimit + 2) + " pair(s) dropped"));
}

// A name or text longer than a DWG text holds is cut where it is read, at
// a character boundary, the same way wherever it appears: the entity stays
// on its layer; a note tells of the cut.
TEST(HostileDxf, LongNamesAndTextsAreCutAlikeAndNoted) {
    std::string name(40000, 'L');
    // A character of two UTF-16 units across the limit is left out whole.
    name.replace(kMaxDxfTextLength - 1, 4, "\xF0\x9F\x98\x80");
    const std::string text(100000, 't');
    auto doc = read_text(drawing({{"TABLES", {{0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, name}, {70, "0"},
                                              {0, "ENDTAB"}}},
                                  {"ENTITIES", {{0, "TEXT"}, {8, name}, {1, text}}}}));
    ASSERT_TRUE(doc);
    const std::string cut = name.substr(0, kMaxDxfTextLength - 1);
    EXPECT_NE(doc->layers.get(cut), nullptr);
    ASSERT_EQ(doc->entities.size(), 1u);
    const auto* t = doc->entities[0]->get_if<Text>();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->common.layer == cut);
    EXPECT_EQ(t->value.size(), kMaxDxfTextLength);
    EXPECT_TRUE(has_note(*doc, "3 value(s) longer than 32767 characters cut"));
}

// Two spellings of the model space block are one block: the entities of
// both land in it, and a note says the block was defined twice.
TEST(HostileDxf, SpaceBlockDefinedTwiceKeepsBothDefinitions) {
    auto doc = read_text(drawing({{"BLOCKS", {{0, "BLOCK"}, {2, "*Model_Space"}, {0, "LINE"}, {0, "LINE"},
                                              {0, "ENDBLK"}, {0, "BLOCK"}, {2, "*MODEL_SPACE"}, {0, "CIRCLE"},
                                              {0, "ENDBLK"}}}}));
    ASSERT_TRUE(doc);
    const BlockRecord* model = doc->block_records.get("*Model_Space");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->entities.size(), 3u);
    EXPECT_EQ(doc->block_records.size(), 2u);
    EXPECT_TRUE(has_note(*doc, "is defined more than once"));
}

// R14 files may spell the space blocks "$MODEL_SPACE" and "$PAPER_SPACE" in
// the block record table and the BLOCKS section alike: those are the spaces.
TEST(HostileDxf, OlderSpaceBlockSpellingsAreTheSpaces) {
    auto doc = read_text(drawing(
        {{"HEADER", {{9, "$ACADVER"}, {1, "AC1014"}}},
         {"TABLES", {{0, "TABLE"}, {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"}, {5, "1F"}, {2, "$MODEL_SPACE"},
                     {0, "BLOCK_RECORD"}, {5, "1B"}, {2, "$PAPER_SPACE"}, {0, "ENDTAB"}}},
         {"BLOCKS", {{0, "BLOCK"}, {2, "$MODEL_SPACE"}, {0, "ENDBLK"}, {0, "BLOCK"}, {2, "$PAPER_SPACE"},
                     {0, "ENDBLK"}}},
         {"ENTITIES", {{0, "LINE"}, {5, "30"}, {330, "1F"}}}}));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->block_records.size(), 2u);
    const BlockRecord* model = doc->block_records.get("*Model_Space");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->handle, 0x1Fu);
    EXPECT_EQ(model->entities, (std::vector<Handle>{0x30}));
    EXPECT_EQ(doc->header.model_space_block_handle, 0x1Fu);
    EXPECT_EQ(doc->header.paper_space_block_handle, 0x1Bu);
}

namespace {

// The largest handle a record of the document holds: entities and the
// records they hold, objects, table controls and entries, block brackets.
Handle largest_record_handle(Document& d) {
    Handle largest = 0;
    const auto see = [&](Handle h) { largest = std::max(largest, h); };
    for (SharedEntity& e : d.entities) {
        see(entity_common(*e).handle);
        for_each_held_record_handle(*e, [&](Handle& h) { see(h); });
    }
    for (const auto& [h, o] : d.objects) see(h);
    const auto table = [&](const auto& t) {
        see(t.control_handle);
        for (const auto& [key, entry] : t.entries) see(entry.handle);
    };
    table(d.layers), table(d.line_types), table(d.text_styles), table(d.dim_styles), table(d.app_ids);
    table(d.views), table(d.vports), table(d.ucss), table(d.vp_ent_headers), table(d.block_records);
    for (const auto& [key, b] : d.block_records.entries) see(b.block_entity_handle), see(b.end_block_handle);
    return largest;
}

// Every handle below the map's limit, the seed below 2^32 (and, in a file
// read back, above every handle), and `drawn` entities in model space. (In
// the document as read the seed may lag behind the handles that renumbering
// gave out; the written header takes a seed above them all.)
void expect_handles_a_dwg_file_keeps(Document& d, std::uint64_t drawn, bool written) {
    const Handle largest = largest_record_handle(d);
    EXPECT_LT(largest, kMapHandleLimit);
    if (written) EXPECT_GT(d.header.HANDSEED, largest);
    EXPECT_LT(d.header.HANDSEED, kHandleCeiling);
    EXPECT_EQ(count_drawn_entities(d), drawn);
    const BlockRecord* model = d.block_records.get("*Model_Space");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->entities.size(), drawn);
}

}  // namespace

// A DXF file may give a record, or its handle seed, a handle that no DWG
// file can keep: the record takes a handle below the limit (its references
// follow it) and the seed stands above the records, in the read document
// and in every target written from it.
TEST(HostileDxf, HandlesPastWhatDwgFilesHoldAreMovedBelow) {
    const struct {
        const char* file;
        const char* note;
    } cases[] = {
        {"handle_FF000001.dxf", "(0xFF000001 became 0x"},
        {"handle_FFFFFFFF.dxf", "(0xFFFFFFFF became 0x"},
        {"handseed_FFFFFFFFFFFFFFF0.dxf", "the handle seed 0xFFFFFFFFFFFFFFF0 lies past"},
        {"object_handle_FFFFFFFFFFFFFFFF.dxf", "(0xFFFFFFFFFFFFFFFF became 0x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto doc = read_dxf_file((kFixtures / "damaged-silent" / c.file).string());
        ASSERT_TRUE(doc) << doc.error().to_string();
        EXPECT_TRUE(has_note(*doc, c.note));
        for (const Notification& n : doc->notifications.entries)
            EXPECT_EQ(n.message.find("exhausted"), std::string::npos) << n.message;
        expect_handles_a_dwg_file_keeps(*doc, 1, false);
        for (const DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                   DwgVersion::AC1027}) {
            SCOPED_TRACE(display_dwg_version(v));
            doc->version = v;
            std::ostringstream out(std::ios::binary);
            ASSERT_TRUE(write_dwg(out, *doc));
            std::istringstream in(out.str(), std::ios::binary);
            DwgReader reader;
            reader.file = &in;
            auto back = read_dwg(reader);
            ASSERT_TRUE(back) << back.error().to_string();
            EXPECT_EQ(back->report.records_skipped, 0u);
            expect_handles_a_dwg_file_keeps(back->document, 1, true);
        }
    }
    // The object under the top handle keeps its kind and its place.
    auto doc = read_dxf_file((kFixtures / "damaged-silent" / "object_handle_FFFFFFFFFFFFFFFF.dxf").string());
    ASSERT_TRUE(doc);
    std::size_t variables = 0;
    for (const auto& [h, o] : doc->objects)
        if (const auto* v = o.get_if<DictionaryVariable>()) {
            ++variables;
            EXPECT_EQ(v->handle, h);
            EXPECT_EQ(v->owner_handle, 0x2Du);
        }
    EXPECT_EQ(variables, 2u);
}

// A section opened inside another closes the open one; a BLOCKS section
// opened inside ENTITIES holds the rest of that section's entities, which
// stay in model space. A block left without ENDBLK ends with its section.
TEST(HostileDxf, SectionOpenedInsideAnotherClosesIt) {
    auto doc = read_dxf_file((kFixtures / "damaged-silent" / "nested_blocks_section_in_entities.dxf").string());
    ASSERT_TRUE(doc) << doc.error().to_string();
    EXPECT_TRUE(has_note(*doc, "1 section(s) not closed by ENDSEC"));
    EXPECT_TRUE(has_note(*doc, "15 entit(ies) outside any block definition"));
    std::map<std::string, int> kinds;
    for (const SharedEntity& e : doc->entities) {
        if (e->is<Block>() || e->is<BlockEnd>()) continue;
        ++kinds[std::string(as_entity(*e).object_name())];
        EXPECT_EQ(entity_common(*e).owner_handle, doc->header.model_space_block_handle);
    }
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"LINE", 16}, {"TEXT", 1}}));

    auto open_block = read_text(drawing({{"BLOCKS", {{0, "BLOCK"}, {2, "DOOR"}, {0, "LINE"}}},
                                         {"ENTITIES", {{0, "CIRCLE"}}}}));
    ASSERT_TRUE(open_block) << open_block.error().to_string();
    const BlockRecord* door = open_block->block_records.get("DOOR");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->entities.size(), 1u);
    EXPECT_EQ(open_block->block_records.get("*Model_Space")->entities.size(), 1u);
    EXPECT_TRUE(has_note(*open_block, "1 block definition(s) not closed by ENDBLK"));
}
