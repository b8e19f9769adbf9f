// Damaged objects sections: flipped bytes inside records, records cut
// short or running past the section. The build notes what it could not
// read and keeps the rest; it never crashes.
#include <gtest/gtest.h>

#include <random>

#include "builder_support.hpp"
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "io/dwg/dwg_stream_readers/object_record_reader.hpp"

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
            const BuildOutcome out = build(s, bytes, doc);
            // Whatever was damaged, the tables that survive and the root stay usable.
            EXPECT_NE(doc.objects.find(doc.header.named_objects_dictionary_handle), doc.objects.end());
            for (const auto& [key, b] : doc.block_records.entries)
                for (Handle h : b.entities) EXPECT_NE(get_entity(doc, h), nullptr);
            EXPECT_LE(out.records_skipped, out.handle_count);
            // The same damage builds the same document with one worker.
            Document serial;
            const BuildOutcome again = build(s, bytes, serial, 1);
            EXPECT_EQ(again.records_read, out.records_read);
            EXPECT_EQ(serial.entities.size(), doc.entities.size());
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
