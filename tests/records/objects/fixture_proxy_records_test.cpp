/*
 * Takes the type 499 records of the fixture drawings through a full round trip. A record is
 * framed, decoded by read_object, written by a new writer set to the drawing's own version, then
 * framed and decoded again from that writer's output. Proxy objects are compared as body bits and
 * as objects, wrapped ones as objects alone. body_bits frames its record afresh from the offset,
 * so it does not depend on a reader that decoding has used up.
 */
#include <gtest/gtest.h>

#include "document/document.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/sections/object_writer.hpp"
#include "records/support/fixture_records.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

// The main-stream bits of a framed record after its common object data.
std::vector<bool> body_bits(const ObjectSectionContext& section, std::uint64_t offset) {
    auto f = read_object_record(section, offset);
    EXPECT_TRUE(f);
    if (!f) return {};
    ObjectReader& r = f->reader;
    // Called for its side effect: it moves the reader past the common data, so the loop below
    // starts at the first body bit.
    read_object_common(section.family, section.version, r, f->type);
    // A positive main_end_bit ends the main stream; otherwise the stream runs up to the start of
    // the handles.
    const std::int64_t end = r.main_end_bit > 0 ? r.main_end_bit : r.handles_start_bit;
    std::vector<bool> out;
    while (static_cast<std::int64_t>(r.main.position()) < end && r.main.remaining_bits() > 0)
        out.push_back(r.main.read_bit());
    return out;
}

}  // namespace

// Every proxy object of the fixture drawings: read through the dispatch,
// written back for its own version with the same body bits, and read again
// as the same object.
TEST(FixtureProxyRecords, ProxyObjectsWrittenBackForTheirOwnVersion) {
    std::size_t seen = 0;
    std::map<std::string, std::size_t> per_file;
    for (const FixtureDrawing& d : all_fixtures()) {
        for (const FixtureRecord& rec : d.records) {
            if (rec.type != 499) continue;
            SCOPED_TRACE(d.file + " " + hex_form(rec.handle));
            ++seen;
            RecordLookups lookups;
            RecordReadContext ctx{&d.section, &lookups, &d.classes, false};
            auto framed = read_object_record(d.section, rec.offset);
            ASSERT_TRUE(framed);
            DecodeOutput out;
            out.source_version = d.section.version;
            read_object(ctx, CatalogEntry{rec.handle, rec.offset, rec.type, rec.type}, std::move(framed->reader), out);
            ASSERT_EQ(out.objects.size(), 1u);
            const NonGraphicalObject& o = out.objects.front().second;
            ASSERT_TRUE(o.get_if<ProxyObject>() || o.get_if<WrappedObject>());
            Document doc = new_document();
            // Set before the writer is made from the document, so the record is written for the
            // version it came from.
            doc.version = d.section.version;
            auto w = new_object_writer(doc);
            ASSERT_TRUE(w);
            write_nongraphical_object(*w, o);
            ASSERT_EQ(w->map_entries.size(), 1u);
            // The writer's output is presented as a section of its own, with the encoding of the
            // source drawing so texts decode alike.
            ObjectSectionContext written;
            written.data = share_bytes(w->output);
            written.version = w->version;
            written.family = w->family;
            written.encoding = d.section.encoding;
            if (o.get_if<ProxyObject>()) {
                EXPECT_EQ(body_bits(written, w->map_entries.front().offset), body_bits(d.section, rec.offset));
            }
            // Read again: the same object.
            auto again = read_object_record(written, w->map_entries.front().offset);
            ASSERT_TRUE(again);
            RecordReadContext wctx{&written, &lookups, &d.classes, false};
            DecodeOutput back;
            back.source_version = written.version;
            // The type comes from the new frame, not from rec, because the writer may have stored
            // another number.
            read_object(wctx, CatalogEntry{rec.handle, w->map_entries.front().offset, again->type, again->type},
                        std::move(again->reader), back);
            ASSERT_EQ(back.objects.size(), 1u);
            EXPECT_EQ(back.objects.front().second, o);
            ++per_file[d.file];
        }
    }
    for (const auto& [file, n] : per_file) std::printf("%s: %zu proxy objects\n", file.c_str(), n);
    // Without a matching record the loops would pass having tested nothing.
    EXPECT_GT(seen, 0u);
}
