// Real drawings with a few bytes changed, and truncated ones: the read
// leaves out (with a note naming it) every record that is damaged, reads the
// rest under the rules that the file's structure follows, and the document
// it gives is written into every target as a file that reads back with its
// two spaces, its layers and handles that a four-byte reader can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "entities/entity.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"

using namespace tessark;

namespace {

constexpr Handle kCeiling = Handle{1} << 32;
constexpr DwgVersion kTargets[] = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                   DwgVersion::AC1027};

std::string fixture(const std::string& name) { return std::string(TESSARK_FIXTURES_DIR) + "/" + name; }

std::string load(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    EXPECT_TRUE(f.is_open()) << "missing fixture " << path;
    return std::string(std::istreambuf_iterator<char>(f), {});
}

Result<DwgReadResult> read_bytes(const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    DwgReader reader;
    reader.file = &in;
    return read_dwg(reader);
}

// Every handle that names a record of the document: entities, objects,
// table controls and entries, block brackets.
std::vector<Handle> record_handles(const Document& d) {
    std::vector<Handle> out;
    for (const SharedEntity& e : d.entities) out.push_back(entity_common(*e).handle);
    for (const auto& [h, o] : d.objects) out.push_back(h);
    const auto table = [&](const auto& t) {
        out.push_back(t.control_handle);
        for (const auto& [key, entry] : t.entries) out.push_back(entry.handle);
    };
    table(d.layers);
    table(d.line_types);
    table(d.text_styles);
    table(d.dim_styles);
    table(d.app_ids);
    table(d.views);
    table(d.vports);
    table(d.ucss);
    table(d.vp_ent_headers);
    table(d.block_records);
    for (const auto& [key, b] : d.block_records.entries) {
        out.push_back(b.block_entity_handle);
        out.push_back(b.end_block_handle);
    }
    return out;
}

// What every document read from a damaged file, and every file written from
// it, must show: both spaces, where the header says they are; at least one
// layer; every handle and the seed below the ceiling, the seed above every
// handle.
void expect_sound(const Document& d, const std::string& what) {
    SCOPED_TRACE(what);
    const BlockRecord* model = d.block_records.get("*Model_Space");
    const BlockRecord* paper = d.block_records.get("*Paper_Space");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(model->handle, d.header.model_space_block_handle);
    EXPECT_EQ(paper->handle, d.header.paper_space_block_handle);
    EXPECT_NE(model->handle, paper->handle);
    for (const auto& [key, b] : d.block_records.entries) EXPECT_FALSE(b.name.empty()) << "a nameless block record";
    EXPECT_GT(d.layers.size(), 0u);
    EXPECT_LT(d.header.HANDSEED, kCeiling);
    Handle largest = 0;
    for (const Handle h : record_handles(d)) largest = std::max(largest, h);
    EXPECT_LT(largest, d.header.HANDSEED);
}

bool has_note(const Document& d, const std::string& part) {
    return std::any_of(d.notifications.entries.begin(), d.notifications.entries.end(),
                       [&](const Notification& n) { return n.message.find(part) != std::string::npos; });
}

// The document written into every target, each file read back and checked.
void expect_sound_outputs(Document& doc, const std::string& what) {
    for (const DwgVersion v : kTargets) {
        const std::string target = what + " as " + std::string(display_dwg_version(v));
        doc.version = v;
        std::ostringstream out(std::ios::binary);
        const Status written = write_dwg(out, doc);
        ASSERT_TRUE(written.has_value()) << target << ": " << written.error().to_string();
        auto back = read_bytes(out.str());
        ASSERT_TRUE(back.has_value()) << target << ": " << back.error().to_string();
        expect_sound(back->document, target);
        EXPECT_EQ(back->report.records_skipped, 0u) << target;
    }
}

struct DamagedCase {
    const char* file;
    std::vector<std::string> notes;  // parts of the notes that name the damage
    Handle garbage = 0;              // a handle the damage made, which no record may carry
};

}  // namespace

TEST(DamagedDrawings, DamagedRecordsAreLeftOutAndTheOutputsAreSound) {
    const std::vector<DamagedCase> cases = {
        {"damaged-silent/record_handle_garbage_ac1012.dwg",
         {"Damaged record at handle 0x1DEB, type_code=8: it stores the handle 0x1DEB861C200005EC"},
         0x1DEB861C200005ECull},
        {"damaged-silent/record_handle_garbage_ac1015.dwg",
         {"Damaged record at handle 0x1FC", "Damaged table record at handle 0x1F"},
         0xFC45144480ull},
        {"damaged-silent/version_bytes_ac1032_as_ac1018.dwg",
         {"The version bytes say AC1018", "the file is read as AC1032"},
         0},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.file);
        auto read = read_bytes(load(fixture(c.file)));
        ASSERT_TRUE(read.has_value()) << read.error().to_string();
        Document& doc = read->document;
        expect_sound(doc, "as read");
        for (const std::string& note : c.notes) EXPECT_TRUE(has_note(doc, note)) << note;
        if (c.garbage != 0)
            for (const Handle h : record_handles(doc)) EXPECT_NE(h, c.garbage);
        // The space blocks keep what they held: the damage touched no entity of them.
        EXPECT_GT(doc.entities.size(), 50u);
        expect_sound_outputs(doc, c.file);
    }
}

TEST(DamagedDrawings, VersionBytesThatLieGiveWayToTheFilesStructure) {
    auto real = read_bytes(load(fixture("dwg/ac1032_example.dwg")));
    auto lying = read_bytes(load(fixture("damaged-silent/version_bytes_ac1032_as_ac1018.dwg")));
    ASSERT_TRUE(real.has_value());
    ASSERT_TRUE(lying.has_value());
    EXPECT_EQ(lying->document.version, DwgVersion::AC1032);
    EXPECT_EQ(count_drawn_entities(lying->document), count_drawn_entities(real->document));
    EXPECT_EQ(lying->document.objects.size(), real->document.objects.size());
    EXPECT_EQ(lying->document.header.HANDSEED, real->document.header.HANDSEED);
    EXPECT_EQ(lying->report.records_skipped, 0u);
}

// Drawings whose damage hid or made up records: the read gives exactly the
// entities that the file holds (those that independent readers read from
// it), says what it mended, and the outputs read back with them.
TEST(DamagedDrawings, MendedDamageGivesTheFilesOwnEntities) {
    struct Case {
        const char* file;
        DwgVersion version;  // the version the file is read as
        std::vector<std::pair<EntityKind, std::size_t>> kinds;  // every drawn entity, by kind
        std::string note;
    };
    const std::vector<Case> cases = {
        // One bit of the object map flipped: ten records are listed under
        // handles they do not store.
        {"damaged-silent/handle_map_bitflip_ac1014.dwg", DwgVersion::AC1014,
         {{EntityKind::Line, 16}, {EntityKind::Text, 1}},
         "but the record stores 0x2B: its CRC holds and no other record claims 0x2B, so it is read under 0x2B"},
        // The classes cannot be read: no class numbers a kind.
        {"damaged-silent/classes_page_ff_run_phantom_entities_ac1018.dwg", DwgVersion::AC1018,
         {{EntityKind::MText, 7}},
         "class-numbered record(s) are kept unread and left out of the outputs"},
        {"damaged-silent/classes_size_2_phantom_entities_ac1015.dwg", DwgVersion::AC1015,
         {{EntityKind::Solid3D, 1}},
         "class-numbered record(s) are kept unread and left out of the outputs"},
        // An AC1024 file whose version bytes say AC1027.
        {"damaged-silent/version_ac1024_as_ac1027_mech.dwg", DwgVersion::AC1024,
         {{EntityKind::Line, 5394}, {EntityKind::Ellipse, 1331}, {EntityKind::Spline, 271}},
         "The version bytes say AC1027, but the header section does not read under its rules and reads under "
         "those of AC1024"},
    };
    const auto kinds_of = [](const Document& d) {
        std::map<EntityKind, std::size_t> out;
        for (const SharedEntity& e : d.entities)
            if (!e->is<Block>() && !e->is<BlockEnd>()) ++out[e->kind()];
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto read = read_bytes(load(fixture(c.file)));
        ASSERT_TRUE(read.has_value()) << read.error().to_string();
        Document& doc = read->document;
        EXPECT_EQ(doc.version, c.version);
        EXPECT_TRUE(has_note(doc, c.note)) << c.note;
        const std::map<EntityKind, std::size_t> expected(c.kinds.begin(), c.kinds.end());
        // (Kinds of the drawing beside those listed are allowed only for the
        // large mechanical drawing, whose few other entities are not listed.)
        const auto found = kinds_of(doc);
        for (const auto& [kind, n] : expected) EXPECT_EQ(found.count(kind) ? found.at(kind) : 0u, n) << int(kind);
        if (c.version != DwgVersion::AC1024) EXPECT_EQ(found, expected);
        EXPECT_EQ(read->report.entities_listed, count_drawn_entities(doc));
        // Every output holds them all, and the read-back document too.
        for (const DwgVersion v : kTargets) {
            SCOPED_TRACE(display_dwg_version(v));
            std::ostringstream out(std::ios::binary);
            WriteReport report;
            ASSERT_TRUE(write_dwg(out, doc, v, nullptr, &report).has_value());
            EXPECT_EQ(report.entities, count_drawn_entities(doc));
            auto back = read_bytes(out.str());
            ASSERT_TRUE(back.has_value()) << back.error().to_string();
            EXPECT_EQ(kinds_of(back->document), found);
            EXPECT_EQ(back->report.records_skipped, 0u);
            expect_sound(back->document, "read back");
        }
    }
}

// One byte of an AC1021 page changed: the page's parity mends it, and the
// drawing reads as the file before the damage.
TEST(DamagedDrawings, ParityMendsADamagedAc1021Page) {
    auto real = read_bytes(load(fixture("dwg/ac1021_example.dwg")));
    auto damaged = read_bytes(load(fixture("damaged-silent/paper_space_record_damaged_ac1021.dwg")));
    ASSERT_TRUE(real.has_value());
    ASSERT_TRUE(damaged.has_value());
    EXPECT_EQ(damaged->report.records_skipped, 0u);
    EXPECT_EQ(damaged->report.error_count, 0u);
    EXPECT_EQ(count_drawn_entities(damaged->document), count_drawn_entities(real->document));
    EXPECT_EQ(damaged->document.objects.size(), real->document.objects.size());
    for (const DwgVersion v : kTargets) {
        std::ostringstream a(std::ios::binary), b(std::ios::binary);
        ASSERT_TRUE(write_dwg(a, real->document, v).has_value());
        ASSERT_TRUE(write_dwg(b, damaged->document, v).has_value());
        EXPECT_EQ(a.str(), b.str()) << display_dwg_version(v);
    }
}

// The checks find no damage in sound drawings: no record is left out, no
// version is second-guessed.
TEST(DamagedDrawings, SoundDrawingsShowNoDamage) {
    for (const auto& e : std::filesystem::directory_iterator(fixture("dwg"))) {
        SCOPED_TRACE(e.path().string());
        auto read = read_bytes(load(e.path().string()));
        ASSERT_TRUE(read.has_value()) << read.error().to_string();
        for (const ReadDiagnostic& d : read->report.diagnostics.entries) ADD_FAILURE() << d.code << ": " << d.message;
        EXPECT_EQ(read->report.records_skipped, 0u);
        expect_sound(read->document, "as read");
    }
}

// A file cut short says so: the note names the truncation and what is lost.
TEST(DamagedDrawings, TruncatedFilesSayWhatTheyLost) {
    for (const char* name : {"dwg/ac1015_example.dwg", "dwg/ac1018_example.dwg", "dwg/ac1021_example.dwg",
                             "dwg/ac1032_example.dwg"}) {
        const std::string bytes = load(fixture(name));
        const std::string half = bytes.substr(0, bytes.size() / 2);
        SCOPED_TRACE(name);
        auto read = read_bytes(half);
        if (!read) {
            EXPECT_FALSE(read.error().to_string().empty());
            continue;
        }
        const Document& doc = read->document;
        const bool said = has_note(doc, "the file is truncated") || has_note(doc, "The drawing is incomplete") ||
                          has_note(doc, "are lost");
        EXPECT_TRUE(said);
        EXPECT_GT(read->report.error_count, 0u);
        Document copy = doc;
        expect_sound(copy, "as read");
        expect_sound_outputs(copy, "half of " + std::string(name));
    }
}

// The fuzz inputs: refused, or read into a document whose outputs are sound.
TEST(DamagedDrawings, FuzzInputsAreRefusedOrGiveSoundOutputs) {
    for (const auto& e : std::filesystem::directory_iterator(fixture("damaged"))) {
        SCOPED_TRACE(e.path().string());
        auto read = read_bytes(load(e.path().string()));
        if (!read) {
            EXPECT_FALSE(read.error().to_string().empty());
            continue;
        }
        expect_sound(read->document, "as read");
        expect_sound_outputs(read->document, e.path().filename().string());
    }
}
