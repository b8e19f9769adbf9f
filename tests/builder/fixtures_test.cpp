#include <gtest/gtest.h>

#include <set>

#include "builder_support.hpp"
#include "io/dwg/dwg_document_read.hpp"
#include "entities/entity.hpp"

using namespace tessark;
using namespace builder_test;

namespace {

// The DXF name the expected counts use for an entity.
std::string counted_name(const EntityType& e) {
    if (const auto* u = e.get_if<UnknownEntity>()) return "?" + u->name;
    // The fixed-type dimension records all count as "DIMENSION", as DXF names them.
    const std::string name(as_entity(e).object_name());
    return name.starts_with("DIMENSION_") ? "DIMENSION" : name;
}

// Entity records a document stands for: its entities plus the vertex and
// attribute records that the post phase folded into their owners.
long records_in(const Document& doc) {
    long n = 0;
    for (const SharedEntity& e : doc.entities) {
        ++n;
        if (const auto* p = e->get_if<Polyline2D>()) n += static_cast<long>(p->vertices.size());
        if (const auto* p = e->get_if<Polyline3D>()) n += static_cast<long>(p->vertices.size());
        if (const auto* p = e->get_if<PolyfaceMesh>()) n += static_cast<long>(p->vertices.size() + p->faces.size());
        if (const auto* p = e->get_if<PolygonMesh>()) n += static_cast<long>(p->vertices.size());
        if (const auto* i = e->get_if<Insert>()) n += static_cast<long>(i->attributes.size());
    }
    return n;
}

template <class E>
std::vector<std::pair<std::string, E>> table_items(const Table<E>& t) {
    std::vector<std::pair<std::string, E>> out;
    for (const auto& [key, e] : t.entries) out.emplace_back(key, e);
    return out;
}

template <class E>
long own_entries(const Table<E>& t, const ObjectHandleMap& map) {
    long n = 0;
    for (const auto& [key, e] : t.entries) n += map.contains(e.handle);
    return n;
}

}  // namespace

// Every fixture builds, without an error note, and its tables hold the
// file's entries as the expected counts give them.
TEST(BuilderFixtures, TablesEqualTheExpectedCounts) {
    const auto expected = expected_counts();
    ASSERT_FALSE(expected.empty());
    for (const std::string& name : fixture_names()) {
        SCOPED_TRACE(name);
        auto result = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(result.has_value()) << result.error().to_string();
        ASSERT_TRUE(result->object_section.has_value());
        const Document& doc = result->document;
        const ObjectHandleMap& map = result->object_section->handle_map;
        EXPECT_TRUE(result->report.objects_built);
        EXPECT_EQ(result->report.records_skipped, 0u);
        for (const auto& n : doc.notifications.entries)
            if (n.kind == NotificationKind::Error) ADD_FAILURE() << n.message;
        auto want = [&](const char* table) { return expected.at({name, "table", table}); };
        EXPECT_EQ(own_entries(doc.layers, map), want("LAYER"));
        EXPECT_EQ(own_entries(doc.block_records, map), want("BLOCK_RECORD"));
        EXPECT_EQ(own_entries(doc.line_types, map), want("LTYPE"));
        EXPECT_EQ(own_entries(doc.text_styles, map), want("STYLE"));
        EXPECT_EQ(own_entries(doc.dim_styles, map), want("DIMSTYLE"));
        // Every block keeps the block-begin and block-end entities the file gave it.
        for (const auto& [key, b] : doc.block_records.entries) {
            const EntityType* begin = get_entity(doc, b.block_entity_handle);
            const EntityType* end = get_entity(doc, b.end_block_handle);
            EXPECT_TRUE(begin && begin->is<Block>()) << b.name;
            EXPECT_TRUE(end && end->is<BlockEnd>()) << b.name;
        }
        // Every block record the file has is a table entry, none is lost to a name clash.
        EXPECT_EQ(static_cast<long>(doc.block_records.size()), want("BLOCK_RECORD"));
        // Model and paper space are found.
        EXPECT_NE(doc.block_records.get("*Model_Space"), nullptr);
        ASSERT_NE(doc.block_records.get("*Paper_Space"), nullptr);
        EXPECT_EQ(doc.block_records.get("*Model_Space")->handle, doc.header.model_space_block_handle);
        EXPECT_EQ(doc.block_records.get("*Paper_Space")->handle, doc.header.paper_space_block_handle);
        long layouts = 0;
        for (const auto& [h, o] : doc.objects) layouts += o.is<Layout>();
        EXPECT_EQ(layouts, want("LAYOUT"));
        // The file's root dictionary stays the root.
        EXPECT_TRUE(map.contains(doc.header.named_objects_dictionary_handle));
        EXPECT_TRUE(doc.objects.contains(doc.header.named_objects_dictionary_handle));
    }
}

// Entity records by kind: the kinds that have readers give the expected
// counts; the kinds without one are kept as unknown entities, so that the
// totals agree (SEQEND records become links, not entities).
TEST(BuilderFixtures, EntitiesByKindAndTotals) {
    const auto expected = expected_counts();
    for (const std::string& name : fixture_names()) {
        SCOPED_TRACE(name);
        auto result = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(result.has_value()) << result.error().to_string();
        const Document& doc = result->document;
        std::map<std::string, long> kinds;
        for (const SharedEntity& e : doc.entities) kinds[counted_name(*e)]++;
        long total = 0, seqends = 0;
        for (const auto& [key, count] : expected) {
            if (std::get<0>(key) != name || std::get<1>(key) != "records") continue;
            total += count;
            if (std::get<2>(key) == "SEQEND") seqends = count;
        }
        EXPECT_EQ(records_in(doc), total - seqends);
        auto want = [&](const std::string& kind) {
            const auto it = expected.find({name, "records", kind});
            return it == expected.end() ? 0L : it->second;
        };
        for (const auto& [kind, count] : kinds) {
            if (kind.starts_with("?")) continue;
            SCOPED_TRACE(kind);
            if (kind == "SOLID") {
                // TRACE records are held as solids.
                EXPECT_EQ(count, want("SOLID") + want("TRACE"));
                continue;
            }
            EXPECT_EQ(count, want(kind));
        }
        // The check mode's count: every entity but block begin and end.
        EXPECT_EQ(static_cast<long>(count_drawn_entities(doc)), static_cast<long>(doc.entities.size()) -
                                                                    want("BLOCK") - want("ENDBLK"));
    }
}

// Every entity but the block brackets and attributes is listed by exactly
// one block, its owner; block records list what the file's headers list.
TEST(BuilderFixtures, BlockContentsAsTheFileHoldsThem) {
    for (const std::string& name : fixture_names()) {
        SCOPED_TRACE(name);
        auto result = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(result.has_value());
        const Document& doc = result->document;
        std::map<Handle, Handle> listed_by;
        for (const auto& [key, b] : doc.block_records.entries)
            for (Handle h : b.entities) {
                EXPECT_TRUE(listed_by.emplace(h, b.handle).second) << "listed twice: " << h;
                const EntityType* e = get_entity(doc, h);
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(entity_common(*e).owner_handle, b.handle);
            }
        for (const SharedEntity& e : doc.entities) {
            if (e->is<Block>() || e->is<BlockEnd>() || e->is<Attribute>()) continue;
            EXPECT_TRUE(listed_by.contains(entity_common(*e).handle)) << entity_common(*e).handle;
        }
        // From AC1018 on a block header lists its entities: the block holds
        // them in that order.
        if (doc.version >= DwgVersion::AC1018) {
            for (const auto& [key, b] : doc.block_records.entries) {
                const auto stored = doc.block_entity_lists.find(b.handle);
                if (stored == doc.block_entity_lists.end() || b.is_xref) continue;
                std::vector<Handle> expected;
                for (Handle h : stored->second) {
                    const EntityType* e = get_entity(doc, h);
                    if (e && !e->is<Attribute>()) expected.push_back(h);
                }
                std::vector<Handle> got = b.entities;
                got.resize(std::min(got.size(), expected.size()));
                EXPECT_EQ(got, expected) << b.name;
            }
        }
    }
}

namespace {

// The two reads built the same document.
void expect_same_document(const DwgReadResult& one, const DwgReadResult& other) {
    const Document& a = one.document;
    const Document& b = other.document;
    EXPECT_EQ(a.header, b.header);
    EXPECT_EQ(table_items(a.layers), table_items(b.layers));
    EXPECT_EQ(table_items(a.block_records), table_items(b.block_records));
    EXPECT_EQ(table_items(a.line_types), table_items(b.line_types));
    EXPECT_EQ(table_items(a.text_styles), table_items(b.text_styles));
    EXPECT_EQ(table_items(a.dim_styles), table_items(b.dim_styles));
    EXPECT_EQ(table_items(a.vports), table_items(b.vports));
    ASSERT_EQ(a.entities.size(), b.entities.size());
    for (std::size_t i = 0; i < a.entities.size(); ++i) EXPECT_TRUE(*a.entities[i] == *b.entities[i]) << i;
    EXPECT_EQ(a.objects.size(), b.objects.size());
    for (const auto& [h, o] : a.objects) {
        const auto found = b.objects.find(h);
        ASSERT_NE(found, b.objects.end());
        EXPECT_TRUE(o == found->second) << h;
    }
    EXPECT_EQ(a.notifications.entries.size(), b.notifications.entries.size());
    EXPECT_EQ(one.report.records_read, other.report.records_read);
}

}  // namespace

// One worker and eight workers give the same document.
TEST(BuilderFixtures, OneAndEightWorkersGiveTheSameDocument) {
    for (const std::string& name : fixture_names()) {
        SCOPED_TRACE(name);
        const auto bytes = file_bytes(dwg_fixture(name));
        auto one = read_bytes(bytes, 1);
        auto eight = read_bytes(bytes, 8);
        ASSERT_TRUE(one.has_value() && eight.has_value());
        expect_same_document(*one, *eight);
    }
}

// A read for the document alone (whose build lets the object map go early)
// gives the document of a full read, without the objects section.
TEST(BuilderFixtures, ReadingTheDocumentAloneGivesTheSameDocument) {
    for (const std::string& name : fixture_names()) {
        SCOPED_TRACE(name);
        const auto bytes = file_bytes(dwg_fixture(name));
        auto full = read_bytes(bytes);
        std::istringstream in(std::string(bytes.begin(), bytes.end()), std::ios::binary);
        DwgReader reader;
        reader.file = &in;
        auto alone = read_dwg_document(reader);
        ASSERT_TRUE(full.has_value() && alone.has_value());
        EXPECT_TRUE(full->object_section.has_value());
        EXPECT_FALSE(alone->object_section.has_value());
        expect_same_document(*full, *alone);
    }
}

// The post phase names every group after the dictionary entry that names
// it (the entry of the highest dictionary handle when several do).
TEST(BuilderFixtures, GroupsTakeTheNamesOfTheirDictionaryEntries) {
    long groups = 0;
    for (const std::string& name : fixture_names()) {
        SCOPED_TRACE(name);
        auto result = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(result.has_value());
        const Document& doc = result->document;
        std::vector<Handle> dictionaries;
        for (const auto& [h, o] : doc.objects)
            if (o.is<Dictionary>()) dictionaries.push_back(h);
        std::sort(dictionaries.begin(), dictionaries.end());
        std::map<Handle, std::string> group_names;
        for (Handle d : dictionaries)
            for (const DictionaryEntry& entry : doc.objects.find(d)->second.get_if<Dictionary>()->entries)
                if (const auto o = doc.objects.find(entry.handle); o != doc.objects.end() && o->second.is<Group>())
                    group_names[entry.handle] = entry.name;
        for (const auto& [h, want] : group_names) {
            EXPECT_EQ(doc.objects.find(h)->second.get_if<Group>()->description, want) << h;
            ++groups;
        }
    }
    EXPECT_GT(groups, 0);
}
