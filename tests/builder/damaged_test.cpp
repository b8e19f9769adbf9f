// Damaged objects sections: flipped bytes inside records, records cut
// short or running past the section. The build notes what it could not
// read and keeps the rest; it never crashes.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "builder_support.hpp"
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "io/dwg/sections/object_record_reader.hpp"

using namespace tessark;
using namespace builder_test;

namespace {

struct Source {
    std::string name;
    Document doc;  // the document as read, for its header and classes
    ObjectSectionReader section;
};

const std::vector<Source>& sources() {
    static const std::vector<Source> all = [] {
        std::vector<Source> out;
        for (const std::string& name : fixture_names()) {
            auto r = read_bytes(file_bytes(dwg_fixture(name)));
            if (!r || !r->object_section) {
                ADD_FAILURE() << name;
                continue;
            }
            out.push_back({name, std::move(r->document), std::move(*r->object_section)});
        }
        return out;
    }();
    return all;
}

BuildOutcome build(const Source& s, std::vector<std::uint8_t> bytes, Document& doc, std::size_t workers = 0) {
    doc = new_document();
    doc.header = s.doc.header;
    doc.classes = s.doc.classes;
    doc.version = s.doc.version;
    ObjectSectionInput in;
    in.bytes = share_bytes(std::move(bytes));
    in.handle_map = s.section.handle_map;
    in.family = s.section.format_family;
    in.version = s.section.version;
    in.encoding = s.section.encoding;
    in.workers = workers;
    return build_dwg_document(std::move(in), doc);
}

template <class E>
std::vector<std::pair<std::string, E>> entries_of(const Table<E>& t) {
    std::vector<std::pair<std::string, E>> out;
    for (const auto& [key, e] : t.entries) out.emplace_back(key, e);
    return out;
}

std::size_t errors(const NotificationList& list) {
    std::size_t n = 0;
    for (const auto& e : list.entries) n += e.kind == NotificationKind::Error;
    return n;
}

}  // namespace

TEST(DamagedSections, FlippedBytesInsideRecords) {
    for (const Source& s : sources()) {
        SCOPED_TRACE(s.name);
        for (unsigned seed = 1; seed <= 3; ++seed) {
            std::mt19937 random(seed);
            std::vector<std::uint8_t> bytes = s.section.bytes;
            std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 1);
            for (int i = 0; i < 300; ++i) bytes[at(random)] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            Document doc;
            const BuildOutcome out = build(s, bytes, doc, 8);
            // Whatever was damaged, the tables that survive and the root stay usable.
            EXPECT_NE(doc.objects.find(doc.header.named_objects_dictionary_handle), doc.objects.end());
            for (const auto& [key, b] : doc.block_records.entries)
                for (Handle h : b.entities) EXPECT_NE(get_entity(doc, h), nullptr);
            EXPECT_LE(out.records_skipped, out.handle_count);
            // The same damage builds the same document with one worker as with eight.
            Document serial;
            const BuildOutcome again = build(s, bytes, serial, 1);
            EXPECT_EQ(again.records_read, out.records_read);
            EXPECT_EQ(again.records_skipped, out.records_skipped);
            EXPECT_EQ(serial.header, doc.header);
            EXPECT_EQ(entries_of(serial.layers), entries_of(doc.layers));
            EXPECT_EQ(entries_of(serial.block_records), entries_of(doc.block_records));
            EXPECT_EQ(entries_of(serial.line_types), entries_of(doc.line_types));
            EXPECT_EQ(entries_of(serial.text_styles), entries_of(doc.text_styles));
            ASSERT_EQ(serial.entities.size(), doc.entities.size());
            for (std::size_t i = 0; i < doc.entities.size(); ++i)
                EXPECT_TRUE(*serial.entities[i] == *doc.entities[i]) << i;
            ASSERT_EQ(serial.objects.size(), doc.objects.size());
            for (const auto& [h, o] : doc.objects) {
                const auto other = serial.objects.find(h);
                ASSERT_NE(other, serial.objects.end()) << h;
                EXPECT_TRUE(o == other->second) << h;
            }
            ASSERT_EQ(again.notifications.entries.size(), out.notifications.entries.size());
            for (std::size_t i = 0; i < out.notifications.entries.size(); ++i)
                EXPECT_EQ(again.notifications.entries[i].message, out.notifications.entries[i].message);
        }
    }
}

TEST(DamagedSections, RecordsCutShortOrRunningPastTheSection) {
    for (const Source& s : sources()) {
        SCOPED_TRACE(s.name);
        std::vector<std::uint8_t> bytes = s.section.bytes;
        // Every tenth record claims a size that runs past the section; every
        // seventh claims a size of one byte.
        std::vector<std::pair<Handle, std::int64_t>> records(s.section.handle_map.begin(), s.section.handle_map.end());
        std::sort(records.begin(), records.end());
        std::size_t past = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const auto off = static_cast<std::size_t>(records[i].second);
            if (off + 4 > bytes.size()) continue;
            if (i % 10 == 3) {
                bytes[off] = bytes[off + 1] = bytes[off + 2] = 0xFF;
                bytes[off + 3] = 0x7F;
                ++past;
            } else if (i % 7 == 2) {
                bytes[off] = 0x01;
                bytes[off + 1] = 0x00;
            }
        }
        Document doc;
        const BuildOutcome out = build(s, bytes, doc);
        EXPECT_GT(out.records_skipped, 0u);
        EXPECT_GE(errors(out.notifications), std::min<std::size_t>(past, 999));
        EXPECT_GT(out.records_read, 0u);
        bool summary = false;
        for (const auto& n : out.notifications.entries) summary = summary || n.message.starts_with("DWG build summary: ");
        EXPECT_TRUE(summary);
        for (const auto& d : out.diagnostics.entries) {
            // Records cut to one byte are found damaged too, so a large
            // drawing fills the list up to its closing limit entry.
            if (d.code == "diagnostic-limit-reached") continue;
            EXPECT_EQ(d.section, std::optional<std::string>("AcDb:AcDbObjects"));
            EXPECT_EQ(d.location_kind, std::optional<std::string>("object-section-byte"));
        }
    }
}

TEST(DamagedSections, NothingReadableFailsTheRead) {
    const Source& s = sources().front();
    std::vector<std::uint8_t> bytes(s.section.bytes.size(), 0);
    Document doc;
    const BuildOutcome out = build(s, bytes, doc);
    EXPECT_TRUE(out.nothing_read);
    EXPECT_EQ(out.records_read, 0u);
    EXPECT_EQ(out.records_skipped, out.handle_count);
}

// A drawing of which not one record can be read is no success: the read
// fails with a clear error, and only the failsafe read gives the document.
TEST(DamagedSections, ReadOfADrawingWithNoReadableRecordFails) {
    for (const char* name : {"ac1014_example_r14.dwg", "ac1015_example.dwg"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> emptied = with_every_record_emptied(file_bytes(dwg_fixture(name)));
        ASSERT_FALSE(emptied.empty());
        const auto plain = read_bytes(emptied);
        ASSERT_FALSE(plain.has_value());
        EXPECT_NE(plain.error().to_string().find("No record of the objects section could be read"), std::string::npos)
            << plain.error().to_string();
        const auto safe = read_bytes(emptied, 0, true);
        ASSERT_TRUE(safe.has_value()) << safe.error().to_string();
        EXPECT_EQ(safe->report.records_read, 0u);
        EXPECT_GT(safe->report.records_skipped, 0u);
    }
}

// The root dictionary's record is unreadable: a new root is made under a
// handle no record has, and the dictionaries that named the old root come
// back under it with the old handles, the ones the header names under their
// names. One worker and eight give the same root.
TEST(DamagedSections, LostRootDictionaryIsRebuilt) {
    for (const Source& s : sources()) {
        SCOPED_TRACE(s.name);
        const HeaderVariables& hv = s.doc.header;
        const std::map<std::string, Handle> header_named = {
            {"ACAD_GROUP", hv.group_dictionary_handle},
            {"ACAD_MLINESTYLE", hv.mlinestyle_dictionary_handle},
            {"ACAD_LAYOUT", hv.layout_dictionary_handle},
            {"ACAD_PLOTSETTINGS", hv.plotsettings_dictionary_handle},
            {"ACAD_PLOTSTYLENAME", hv.plotstylename_dictionary_handle},
            {"ACAD_MATERIAL", hv.material_dictionary_handle},
            {"ACAD_COLOR", hv.color_dictionary_handle},
            {"ACAD_VISUALSTYLE", hv.visualstyle_dictionary_handle}};
        const Handle old_root = hv.named_objects_dictionary_handle;
        const auto original = s.doc.objects.find(old_root);
        ASSERT_NE(original, s.doc.objects.end());
        ASSERT_TRUE(original->second.is<Dictionary>());
        std::vector<std::uint8_t> bytes = s.section.bytes;
        const auto offset = static_cast<std::size_t>(s.section.handle_map.at(old_root));
        bytes[offset] = bytes[offset + 1] = 0;

        Document doc, serial;
        build(s, bytes, doc, 8);
        build(s, bytes, serial, 1);
        const Handle root = doc.header.named_objects_dictionary_handle;
        EXPECT_NE(root, old_root);
        EXPECT_FALSE(s.section.handle_map.contains(root));
        EXPECT_FALSE(doc.entity_index.contains(root));
        const auto made = doc.objects.find(root);
        ASSERT_NE(made, doc.objects.end());
        const auto* dict = made->second.get_if<Dictionary>();
        ASSERT_NE(dict, nullptr);
        EXPECT_EQ(serial.header.named_objects_dictionary_handle, root);
        EXPECT_TRUE(serial.objects.find(root)->second == made->second);

        std::size_t kept = 0, named = 0;
        for (const DictionaryEntry& e : original->second.get_if<Dictionary>()->entries) {
            const auto target = doc.objects.find(e.handle);
            if (target == doc.objects.end() || !target->second.is<Dictionary>()) continue;
            const auto entry = std::find_if(dict->entries.begin(), dict->entries.end(),
                                            [&](const DictionaryEntry& x) { return x.handle == e.handle; });
            ASSERT_NE(entry, dict->entries.end()) << e.name;
            // The dictionaries the header names keep their names; the others
            // are named by what they hold.
            if (const auto h = header_named.find(e.name); h != header_named.end() && h->second == e.handle) {
                EXPECT_EQ(entry->name, e.name);
                ++named;
            }
            EXPECT_EQ(target->second.owner_handle(), root) << e.name;
            ++kept;
        }
        EXPECT_GT(kept, 0u);
        EXPECT_GT(named, 0u);
    }
}
