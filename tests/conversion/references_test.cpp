// Every reference of every converted drawing names a record of the output:
// the real drawings in every target, a drawing that holds records no target
// can take, and a block whose owned list is longer than 32,768 entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "conversion_support.hpp"
#include "document/document.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/records/objects/geo_objects.hpp"
#include "io/dwg/sections/objects_section_writer.hpp"
#include "io/dwg/sections/written_records.hpp"
#include "support/reference_check.hpp"

using namespace tessark;
using namespace conversion_test;
namespace fs = std::filesystem;

namespace {

const fs::path kDwgFixtures = fs::path(TESSARK_FIXTURES_DIR) / "dwg";

std::vector<fs::path> dwg_fixtures() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(kDwgFixtures))
        if (e.is_regular_file() && e.path().extension() == ".dwg") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// The fixtures' file names, listed without throwing (the tests are made
// from them before any test runs): a missing folder gives none, and
// EveryFixtureIsChecked fails.
std::vector<std::string> dwg_fixture_names() {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(kDwgFixtures, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".dwg") out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<DwgReadResult> read_stream(std::istream& in) {
    DwgReader reader;
    reader.file = &in;
    auto r = read_dwg(reader);
    EXPECT_TRUE(r) << r.error().to_string();
    if (!r) return std::nullopt;
    return std::move(*r);
}

std::optional<DwgReadResult> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << path;
    return read_stream(in);
}

std::optional<DwgReadResult> read_bytes(const std::vector<std::uint8_t>& bytes) {
    std::istringstream in(std::string(bytes.begin(), bytes.end()), std::ios::binary);
    return read_stream(in);
}

// The records the writer decides to give the target are exactly those it
// writes (besides the ones it adds under fresh handles): a record decided
// but not written would leave its references dangling, one written but not
// decided would lose the references to it.
void expect_decided_records_written(const Document& doc) {
    auto w = new_object_writer(doc);
    ASSERT_TRUE(w);
    std::vector<std::vector<Handle>> lists;
    for (const auto& [key, block] : doc.block_records.entries) lists.push_back(written_block_entities(*w, block));
    const WrittenRecords decided = decide_written_records(*w, lists);
    const WrittenObjects written = write_objects_section(doc);
    std::set<Handle> in_file;
    for (const auto& [h, offset] : written.object_offsets) {
        in_file.insert(h);
        if (h < decided.fresh_from) {
            EXPECT_TRUE(decided.handles.contains(h)) << std::hex << "written, not decided: " << h;
        }
    }
    std::size_t decided_count = 0;
    for (const auto& [h, offset] : written.object_offsets) decided_count += decided.handles.contains(h) ? 1 : 0;
    EXPECT_EQ(decided_count, decided.handles.size()) << "records decided but not written";
}

}  // namespace

// Every fixture in every target: each handle that each record stores, and
// each header handle, names a record of the output; each block's walk
// reaches the entities that name it as owner (the inputs need not: real
// drawings hold references into external references and to erased records).
TEST(References, EveryFixtureIsChecked) {
    const auto fixtures = dwg_fixtures();
    ASSERT_GE(fixtures.size(), 10u) << "fixtures missing under " << kDwgFixtures;
    EXPECT_EQ(dwg_fixture_names().size(), fixtures.size());
}

// One test per fixture, so that they run side by side.
class EveryFixture : public testing::TestWithParam<std::string> {};

TEST_P(EveryFixture, ResolvesInEveryTarget) {
    {
        const fs::path path = kDwgFixtures / GetParam();
        SCOPED_TRACE(path.filename().string());
        auto input = read_file(path);
        ASSERT_TRUE(input);
        Document doc = std::move(input->document);
        for (const DwgVersion v : kTargets) {
            SCOPED_TRACE(std::string(display_dwg_version(v)));
            const std::vector<std::uint8_t> bytes = write_bytes(doc, v);
            auto back = read_bytes(bytes);
            ASSERT_TRUE(back);
            const test_support::ReferenceCheck check = test_support::check_references(*back);
            EXPECT_TRUE(check.ok()) << check.summary();
            EXPECT_GT(check.references, 0u);
            expect_decided_records_written(doc);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(References, EveryFixture, testing::ValuesIn(dwg_fixture_names()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

namespace {

Handle add_line(Document& d, double x) {
    Line l = new_line();
    l.start_point = {x, 0, 0};
    l.end_point = {x, 1, 0};
    return *add_entity(d, EntityType(l));
}

Handle take_handle(Document& d) {
    const Handle h = std::max<Handle>(d.next_handle, d.header.HANDSEED);
    d.next_handle = h + 1;
    d.header.HANDSEED = h + 1;
    return h;
}

// A drawing that holds what no target takes, each named from many places:
// an entity of an unknown kind in model space (with an extension dictionary
// of its own, in a group, in the draw order, a reactor of a line), and an
// object of an unknown kind in the root dictionary and as another line's
// extension dictionary.
struct Unwritable {
    Document doc = new_document();
    Handle line = 0, other_line = 0, entity = 0, entity_dictionary = 0, object = 0, group = 0;

    Unwritable() {
        line = add_line(doc, 0);
        other_line = add_line(doc, 1);
        UnknownEntity u = new_unknown_entity("ACME_SOLID");
        entity = *add_entity(doc, EntityType(u));
        object = take_handle(doc);
        entity_dictionary = take_handle(doc);
        group = take_handle(doc);
        const Handle root = doc.header.named_objects_dictionary_handle;
        Dictionary& root_dict = *std::get_if<Dictionary>(&doc.objects.find(root)->second.value);
        UnknownObject o;
        o.name = "ACME_OBJECT";
        o.handle = object;
        o.owner_handle = root;
        doc.objects.emplace(object, NonGraphicalObject(o));
        root_dict.entries.push_back({"ACME_DATA", object});

        Dictionary own;
        own.handle = entity_dictionary;
        own.owner_handle = entity;
        doc.objects.emplace(entity_dictionary, NonGraphicalObject(own));
        entity_common_mut(*get_entity_mut(doc, entity)).xdictionary = entity_dictionary;

        Group g;
        g.name = "MIXED";
        g.handle = group;
        g.entities = {line, entity, other_line};
        doc.objects.emplace(group, NonGraphicalObject(g));
        root_dict.entries.push_back({"ACAD_GROUP_MIXED", group});

        EntityCommon& c = entity_common_mut(*get_entity_mut(doc, line));
        c.reactors = {entity, group};
        entity_common_mut(*get_entity_mut(doc, other_line)).xdictionary = object;
    }
};

}  // namespace

TEST(References, RecordsNoTargetTakesAreNeverNamed) {
    Unwritable u;
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        u.doc.version = v;
        const std::vector<std::uint8_t> bytes = write_bytes(u.doc, v);
        auto back = read_bytes(bytes);
        ASSERT_TRUE(back);
        const test_support::ReferenceCheck check = test_support::check_references(*back);
        EXPECT_TRUE(check.ok()) << check.summary();
        expect_decided_records_written(u.doc);

        const Document& d = back->document;
        EXPECT_EQ(get_entity(d, u.entity), nullptr);
        EXPECT_FALSE(d.objects.contains(u.object));
        ASSERT_NE(get_entity(d, u.line), nullptr);
        ASSERT_NE(get_entity(d, u.other_line), nullptr);
        // Model space lists the two lines and nothing else.
        const Handle model = d.header.model_space_block_handle;
        EXPECT_EQ(check.walks.at(model), (std::vector<Handle>{u.line, u.other_line}));
        // The group keeps its two lines; the dictionary entry of the object
        // that was left out goes with its name; the orphaned extension
        // dictionary is written without its owner.
        const auto g = d.objects.find(u.group);
        ASSERT_NE(g, d.objects.end());
        EXPECT_EQ(std::get_if<Group>(&g->second.value)->entities, (std::vector<Handle>{u.line, u.other_line}));
        const auto root = d.objects.find(d.header.named_objects_dictionary_handle);
        ASSERT_NE(root, d.objects.end());
        for (const DictionaryEntry& e : std::get_if<Dictionary>(&root->second.value)->entries)
            EXPECT_NE(e.name, "ACME_DATA");
        EXPECT_EQ(entity_common(*get_entity(d, u.line)).reactors, (std::vector<Handle>{u.group}));
        EXPECT_FALSE(entity_common(*get_entity(d, u.other_line)).xdictionary.value_or(0) == u.object);
    }
}

// A block whose owned list is longer than 32,768 entities round-trips in
// every layout: the walk reads back every handle in its order.
TEST(References, LargeOwnedListRoundTripsInEveryTarget) {
    Document doc = new_document();
    std::vector<Handle> lines;
    for (int i = 0; i < 33000; ++i) lines.push_back(add_line(doc, i));
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        const std::vector<std::uint8_t> bytes = write_bytes(doc, v);
        auto back = read_bytes(bytes);
        ASSERT_TRUE(back);
        const test_support::ReferenceCheck check = test_support::check_references(*back);
        EXPECT_TRUE(check.ok()) << check.summary();
        const Handle model = back->document.header.model_space_block_handle;
        EXPECT_TRUE(check.walks.at(model) == lines) << "the walk reads " << check.walks.at(model).size() << " handles";
    }
}

// Whether a block is written as listed, found out without the written list,
// agrees with that list in every case: all entities written (a list long
// enough to be looked through in slices, and a short one), an entity no
// target takes, a stored order other than the list, an entity not found.
TEST(References, BlockWrittenAsListedAgreesWithTheWrittenList) {
    const auto model_space = [](const Document& d) -> const BlockRecord& {
        for (const auto& [key, block] : d.block_records.entries)
            if (block.handle == d.header.model_space_block_handle) return block;
        return d.block_records.entries.begin()->second;
    };
    const auto expect_agreement = [&](const Document& d, bool listed, std::vector<const EntityType*> resolved) {
        auto w = new_object_writer(d);
        ASSERT_TRUE(w);
        const BlockRecord& block = model_space(d);
        const bool found = std::ranges::none_of(resolved, [](const EntityType* e) { return e == nullptr; });
        EXPECT_EQ(found && written_block_entities(*w, block, resolved) == block.entities, listed);
        EXPECT_EQ(block_written_as_listed(*w, block, resolved), listed);
    };
    const auto resolved_of = [&](const Document& d) {
        std::vector<const EntityType*> out;
        for (const Handle h : model_space(d).entities) out.push_back(get_entity(d, h));
        return out;
    };
    Document lines = new_document();
    for (int i = 0; i < 20000; ++i) add_line(lines, i);
    expect_agreement(lines, true, resolved_of(lines));
    {
        // One entity short of the list's entities in the lookup.
        std::vector<const EntityType*> missing = resolved_of(lines);
        missing[12345] = nullptr;
        expect_agreement(lines, false, missing);
    }
    {
        Document reordered = lines;
        const BlockRecord& block = model_space(reordered);
        std::vector<Handle> order(block.entities.rbegin(), block.entities.rend());
        reordered.block_entity_lists[block.handle] = order;
        expect_agreement(reordered, false, resolved_of(reordered));
        reordered.block_entity_lists[block.handle] = block.entities;
        expect_agreement(reordered, true, resolved_of(reordered));
    }
    {
        Document tail = lines;
        (void)*add_entity(tail, EntityType(new_unknown_entity("ACME_SOLID")));
        expect_agreement(tail, false, resolved_of(tail));
    }
    Unwritable small;
    expect_agreement(small.doc, false, resolved_of(small.doc));
}

// Geographic data of both versions and a spatial filter reach every target
// with their values, the geographic data naming its host block, and nothing
// they name dangles. (No fixture drawing holds either kind.)
TEST(References, GeographicDataAndSpatialFiltersReachEveryTarget) {
    Document doc = new_document();
    const Handle root = doc.header.named_objects_dictionary_handle;
    Dictionary& root_dict = *std::get_if<Dictionary>(&doc.objects.find(root)->second.value);
    std::vector<Handle> geo_handles;
    for (const std::int32_t version : {1, 2}) {
        GeoData g;
        g.handle = take_handle(doc);
        g.owner_handle = root;
        g.version = version;
        g.host_block = doc.header.model_space_block_handle;
        g.design_point = {100, 200, 0};
        g.reference_point = {8.54, 47.37, 408};
        g.horizontal_units = g.vertical_units = 6;
        g.horizontal_unit_scale = g.vertical_unit_scale = 1.0;
        g.up_direction = {0, 0, 1};
        g.north_direction = {0, 1};
        if (version == 1) {
            // As read from a version-1 record: the angle and the direction it gives.
            g.stored_north_angle.stored = 0.0;
            g.north_direction = north_of_angle(0.0);
        }
        g.coordinate_system = "CH1903+/LV95";
        g.observation_coverage_tag = "coverage";
        g.mesh_points = {{{0, 0}, {8.54, 47.37}}, {{1000, 0}, {8.55, 47.37}}, {{0, 1000}, {8.54, 47.38}}};
        g.mesh_faces = {{0, 1, 2}};
        g.datum_name = version == 1 ? "CH1903+" : "";
        geo_handles.push_back(g.handle);
        root_dict.entries.push_back({"GEO_" + std::to_string(version), g.handle});
        doc.objects.emplace(g.handle, NonGraphicalObject(g));
    }
    SpatialFilter f;
    f.handle = take_handle(doc);
    f.owner_handle = root;
    f.boundary = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    f.normal = {0, 0, 1};
    f.display_boundary = true;
    f.front_clip = 2.0;
    f.clip_bound_transform(1, 3) = 3.5;
    root_dict.entries.push_back({"FILTER", f.handle});
    doc.objects.emplace(f.handle, NonGraphicalObject(f));

    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        const std::vector<std::uint8_t> bytes = write_bytes(doc, v);
        auto back = read_bytes(bytes);
        ASSERT_TRUE(back);
        const test_support::ReferenceCheck check = test_support::check_references(*back);
        EXPECT_TRUE(check.ok()) << check.summary();
        const Document& d = back->document;
        for (const Handle h : geo_handles) {
            const auto it = d.objects.find(h);
            ASSERT_NE(it, d.objects.end());
            const GeoData* g = it->second.get_if<GeoData>();
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(*g, *doc.objects.find(h)->second.get_if<GeoData>());
            EXPECT_EQ(g->host_block, d.header.model_space_block_handle);
        }
        const auto it = d.objects.find(f.handle);
        ASSERT_NE(it, d.objects.end());
        ASSERT_NE(it->second.get_if<SpatialFilter>(), nullptr);
        EXPECT_EQ(*it->second.get_if<SpatialFilter>(), f);
    }
}

namespace {

// A record of a fixture that the target of the fixture's own version copies
// as its source bytes, with one of the objects its handle stream names.
struct CopiedWithReference {
    Document doc;
    Handle copied = 0;
    Handle named = 0;
};

std::optional<CopiedWithReference> find_copied_extended_record() {
    for (const fs::path& path : dwg_fixtures()) {
        auto input = read_file(path);
        if (!input) continue;
        Document& doc = input->document;
        if (std::find(std::begin(kTargets), std::end(kTargets), doc.version) == std::end(kTargets)) continue;
        auto w = new_object_writer(doc, doc.version);
        if (!w) continue;
        const Handle root = doc.header.named_objects_dictionary_handle;
        for (const auto& [h, o] : doc.objects) {
            if (!o.get_if<XRecord>()) continue;
            const auto copied = copied_source_record(*w, o);
            if (!copied) continue;
            for (const Handle r : copied_record_references(*w, *copied))
                if (r != root && r != h && doc.objects.contains(r) && !doc.objects.find(r)->second.get_if<XRecord>())
                    return CopiedWithReference{std::move(doc), h, r};
        }
    }
    return std::nullopt;
}

}  // namespace

// A record copied as its source bytes that names a record lost on reading
// would carry a dangling reference: an extended record is then written from
// its fields, the lost reference null; a record of an unknown kind is left
// out and counted, and the dictionary entries naming it go with it.
TEST(References, CopiesNamingLostRecordsAreRefused) {
    auto found = find_copied_extended_record();
    ASSERT_TRUE(found) << "no fixture holds an extended record copied with a reference";
    Document& doc = found->doc;
    const DwgVersion v = doc.version;
    SCOPED_TRACE(std::string(display_dwg_version(v)));
    doc.objects.erase(found->named);

    {
        const std::vector<std::uint8_t> bytes = write_bytes(doc, v);
        auto back = read_bytes(bytes);
        ASSERT_TRUE(back);
        const test_support::ReferenceCheck check = test_support::check_references(*back);
        EXPECT_TRUE(check.ok()) << check.summary();
        EXPECT_TRUE(back->document.objects.contains(found->copied));
    }

    // The same bytes kept for a kind the library does not know.
    const XRecord& x = *doc.objects.find(found->copied)->second.get_if<XRecord>();
    UnknownObject u;
    u.name = "ACME_KEPT";
    u.handle = x.handle;
    u.owner_handle = x.owner_handle;
    u.source = x.source;
    doc.objects.find(found->copied)->second = NonGraphicalObject(std::move(u));
    const std::vector<std::uint8_t> bytes = write_bytes(doc, v);
    auto back = read_bytes(bytes);
    ASSERT_TRUE(back);
    const test_support::ReferenceCheck check = test_support::check_references(*back);
    EXPECT_TRUE(check.ok()) << check.summary();
    EXPECT_FALSE(back->document.objects.contains(found->copied));
    EXPECT_EQ(write_objects_section(doc, v).not_written["UnknownObject ACME_KEPT"], 1u);
    EXPECT_EQ(count_records_not_written(doc, v)["UnknownObject ACME_KEPT"], 1u);
}
