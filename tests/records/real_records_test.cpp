/*
 * Decodes the records of each fixture drawing listed in a table of expected counts and compares
 * the tallies by DXF name. A drawing passes through read_dwg for its object section, handle map
 * and classes, then each record is framed by read_object_record and decoded by read_object into
 * one shared output. The simple entities in that output are written into a new document of the
 * same version, read back through the same two calls and compared. The test itself only checks the
 * tallies that decode_file returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "entities/entity.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/records/record_dispatch.hpp"

using namespace tessark;

namespace {

const std::filesystem::path kFixtures = TESSARK_FIXTURES_DIR;

// The record counts by DXF name that independent readers give ("records" rows).
std::map<std::string, std::map<std::string, long>> expected_record_counts() {
    std::ifstream in(kFixtures / "expected" / "dwg-counts.tsv");
    EXPECT_TRUE(in) << "missing expected counts";
    std::map<std::string, std::map<std::string, long>> out;
    std::string line;
    // The first line is dropped unparsed; every later one is split at tabs into four columns.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string file, scope, name, count;
        std::getline(s, file, '\t');
        std::getline(s, scope, '\t');
        std::getline(s, name, '\t');
        std::getline(s, count, '\t');
        // A row "a.dwg, records, LINE, 12" sets out["a.dwg"]["LINE"] to 12; rows of another scope
        // are ignored, and a repeated name keeps its last count.
        if (scope == "records") out[file][name] = std::stol(count);
    }
    return out;
}

// A record that fails framing still counts in records, and a mismatch still counts in rewritten.
struct Decoded {
    std::map<std::string, long> counts;  // of the kinds with readers
    std::size_t rewritten = 0;           // simple entities written back and read again alike
    std::size_t rewrite_mismatches = 0;
    std::size_t records = 0;
    std::size_t framing_failures = 0;
    std::size_t unknown_entities = 0;
    std::size_t objects = 0;
};

// Solid holds both SOLID and TRACE, which the expected table counts apart, so the name comes from
// is_trace.
std::string record_name(const EntityType& e) {
    if (const auto* s = e.get_if<Solid>()) return s->is_trace ? "TRACE" : "SOLID";
    return std::string(as_entity(e).object_name());
}

Decoded decode_file(const std::filesystem::path& path) {
    Decoded d;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << path;
    DwgReader reader;
    reader.file = &file;
    auto result = read_dwg(reader);
    EXPECT_TRUE(result) << path;
    // The tallies stay zero here, so the caller's check for more than zero records fails too.
    if (!result || !result->object_section) return d;
    const ObjectSectionReader& sec = *result->object_section;
    ObjectSectionContext ctx;
    ctx.data = share_bytes(sec.bytes);
    ctx.family = sec.format_family;
    ctx.version = sec.version;
    ctx.encoding = sec.encoding;
    RecordClassMaps classes;
    for (const auto& [key, c] : result->document.classes) {
        classes.class_names_by_number[c.class_number] = c.class_name;
        classes.class_dxf_names_by_number[c.class_number] = c.dxf_name;
        // Either condition alone puts the class number among the entity classes that read_object
        // is given.
        if (c.is_entity || c.item_class_id == 498) classes.entity_class_numbers.insert(c.class_number);
    }
    RecordReadContext rc{&ctx, nullptr, &classes, false};
    std::vector<std::pair<Handle, std::int64_t>> entries(sec.handle_map.begin(), sec.handle_map.end());
    // Sorted by handle, the records decode in the same order however the map iterates.
    std::sort(entries.begin(), entries.end());
    DecodeOutput out;
    out.source_version = sec.version;
    for (const auto& [h, offset] : entries) {
        // Must come before the cast below, which would turn a negative offset into a huge unsigned
        // one.
        if (offset < 0) continue;
        ++d.records;
        auto framed = read_object_record(ctx, static_cast<std::uint64_t>(offset));
        if (!framed) {
            ++d.framing_failures;
            continue;
        }
        const std::uint16_t type = framed->type;
        read_object(rc, CatalogEntry{h, static_cast<std::uint64_t>(offset), type, type}, std::move(framed->reader), out);
    }
    // Every simple entity written back into its own version reads back equal.
    Document doc = new_document();
    // Set before any writer is made from doc, since the bytes are read back as this version.
    doc.version = sec.version;
    for (const auto& e : out.entities) {
        if (e->is<UnknownEntity>()) {
            ++d.unknown_entities;
            continue;
        }
        ++d.counts[record_name(*e)];
        // Already counted above, so BLOCK and ENDBLK are still compared with the table though they
        // are not rewritten.
        if (e->is<Block>() || e->is<BlockEnd>() || e->is<ExtendedEntity>()) continue;
        // Kinds that name styles or blocks need the drawing's tables to be
        // written back; the whole-drawing round trips cover them.
        const EntityKind k = e->kind();
        const bool simple = k == EntityKind::Point || k == EntityKind::Line || k == EntityKind::Circle ||
                            k == EntityKind::Arc || k == EntityKind::Ellipse || k == EntityKind::Ray ||
                            k == EntityKind::XLine || k == EntityKind::Solid || k == EntityKind::Face3D ||
                            k == EntityKind::Shape || k == EntityKind::Viewport;
        if (!simple) continue;
        auto w = new_object_writer(doc);
        if (!w) continue;
        write_entity(*w, *e);
        ObjectSectionContext back;
        // The offsets in map_entries are used against this output, not against the drawing's
        // section.
        back.data = share_bytes(w->output);
        back.family = sec.format_family;
        back.version = sec.version;
        back.encoding = sec.encoding;
        RecordReadContext brc{&back, nullptr, &classes, false};
        DecodeOutput again;
        for (const ObjectOffset& m : w->map_entries) {
            auto f = read_object_record(back, m.offset);
            if (f) read_object(brc, CatalogEntry{m.handle, m.offset, f->type, f->type}, std::move(f->reader), again);
        }
        ++d.rewritten;
        // One entity in must give one entity out; this also guards the index 0 below.
        if (again.entities.size() != 1) {
            ++d.rewrite_mismatches;
            continue;
        }
        EntityType expected = *e;
        // The common part is taken from the reread entity, so only the fields of the kind itself
        // can make a mismatch.
        entity_common_mut(expected) = entity_common(*again.entities[0]);
        if (!(expected == *again.entities[0])) ++d.rewrite_mismatches;
    }
    d.objects = out.objects.size();
    return d;
}

}  // namespace

TEST(RealRecords, FixtureRecordsOfTheSimpleKindsAreReadAsCounted) {
    ASSERT_TRUE(std::filesystem::is_directory(kFixtures / "dwg")) << "fixtures missing: " << kFixtures;
    const auto expected = expected_record_counts();
    ASSERT_FALSE(expected.empty());
    const char* kinds[] = {"LINE", "ARC", "CIRCLE", "POINT", "ELLIPSE", "RAY", "XLINE", "SOLID",
                           "TRACE", "3DFACE", "SHAPE", "VIEWPORT", "BLOCK", "ENDBLK"};
    std::size_t files = 0, rewritten = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kFixtures / "dwg")) {
        const std::string name = entry.path().filename().string();
        if (!expected.contains(name)) continue;
        ++files;
        const Decoded d = decode_file(entry.path());
        EXPECT_GT(d.records, 0u) << name;
        EXPECT_EQ(d.framing_failures, 0u) << name;
        EXPECT_GT(d.objects, 0u) << name;
        rewritten += d.rewritten;
        EXPECT_EQ(d.rewrite_mismatches, 0u) << name;
        const auto& want = expected.at(name);
        for (const char* k : kinds) {
            // A kind missing from the table is expected zero times, so an unexpected one fails as
            // well.
            const long n = want.contains(k) ? want.at(k) : 0;
            const long got = d.counts.contains(k) ? d.counts.at(k) : 0;
            EXPECT_EQ(got, n) << name << " " << k;
        }
    }
    // Without these two floors, a run that matched no files or rewrote nothing would pass.
    EXPECT_GE(files, 10u);
    EXPECT_GT(rewritten, 100u);
}
