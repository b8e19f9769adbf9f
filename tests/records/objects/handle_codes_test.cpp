// The reference codes of the handles that layouts, plot settings and
// multi-leader styles store: the real drawings' records against ours, and
// the records of our whole outputs.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "records/support/record_harness.hpp"
#include "records/support/fixture_records.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dwg/records/objects/layouts.hpp"
#include "io/dwg/records/objects/styles.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

// Every handle reference of a handle stream from its current position on.
std::vector<HandleReference> references_from(BitReader r, Handle own) {
    std::vector<HandleReference> out;
    while (r.remaining_bits() >= 8) {
        const std::uint64_t before = r.position();
        out.push_back(r.read_handle_reference_with_code(own));
        if (r.position() <= before) break;
    }
    return out;
}

std::string codes_text(const std::vector<HandleReference>& refs) {
    std::string s;
    for (const HandleReference& r : refs) s += std::to_string(r.code) + ":" + hex_form(r.handle) + " ";
    return s;
}

struct BodyHandles {
    std::vector<HandleReference> stored;   // the record's own, after the common object handles
    std::vector<HandleReference> written;  // the body as we write it back for the record's version
};

template <class K>
BodyHandles body_handles(const FixtureDrawing& d, const FixtureRecord& rec) {
    BodyHandles out;
    auto framed = read_object_record(d.section, rec.offset);
    EXPECT_TRUE(framed.has_value());
    if (!framed) return out;
    ObjectReader& reader = framed->reader;
    read_object_common(d.section.family, d.section.version, reader, rec.type);
    out.stored = references_from(reader.handle_reader(), reader.own_handle);
    RecordContext ctx = make_record_context(d.section.version, d.section.encoding);
    ctx.family = d.section.family;
    ctx.source_version = d.section.version;
    RecordReadCodec c(reader, ctx);
    K k{};
    read_body(c, k);
    const WrittenBody body = write_with(ctx, k, [](RecordWriteCodec& w, const K& x) { write_body(w, x); });
    out.written = references_from(BitReader(share_bytes(body.handles), body.handles.size(), ctx.version, ctx.encoding),
                                  reader.own_handle);
    return out;
}

BodyHandles handles_of(const FixtureDrawing& d, const FixtureRecord& r) {
    if (r.name == "LAYOUT") return body_handles<Layout>(d, r);
    if (r.name == "PLOTSETTINGS") return body_handles<PlotSettings>(d, r);
    return body_handles<MultiLeaderStyle>(d, r);
}

bool checked_kind(const FixtureRecord& r) {
    return r.name == "LAYOUT" || r.name == "PLOTSETTINGS" || r.name == "MLEADERSTYLE";
}

// Where the plot view and the block content sit among the body's handles:
// the plot view is the first handle of a layout's or plot settings' body
// (stored from AC1018 on), the block content the fourth of a style's.
std::optional<std::size_t> checked_position(const FixtureDrawing& d, const FixtureRecord& r) {
    if (r.name == "MLEADERSTYLE") return 3;
    if (d.section.version >= DwgVersion::AC1018) return 0;
    return std::nullopt;
}

}  // namespace

// Every body handle of these kinds carries the reference code the real
// record carries, and the plot view and block content are hard pointers (5)
// in every real record.
TEST(HandleCodes, LayoutPlotSettingsAndMultiLeaderStyleAsRealRecords) {
    std::map<std::string, std::size_t> checked;
    for (const FixtureDrawing& d : all_fixtures()) {
        ASSERT_FALSE(d.records.empty()) << d.file;
        for (const FixtureRecord& r : d.records) {
            if (!checked_kind(r)) continue;
            SCOPED_TRACE(d.file + " " + hex_form(r.handle) + " " + r.name);
            const BodyHandles h = handles_of(d, r);
            ASSERT_GE(h.stored.size(), h.written.size()) << codes_text(h.stored);
            for (std::size_t i = 0; i < h.written.size(); ++i)
                EXPECT_EQ(h.written[i], h.stored[i]) << "handle " << i << "\n stored  " << codes_text(h.stored)
                                                     << "\n written " << codes_text(h.written);
            if (const auto at = checked_position(d, r)) {
                ASSERT_LT(*at, h.stored.size());
                EXPECT_EQ(h.stored[*at].code, 5) << codes_text(h.stored);
                ++checked[r.name];
            }
        }
    }
    EXPECT_GT(checked["LAYOUT"], 10u);
    EXPECT_GT(checked["MLEADERSTYLE"], 3u);
    std::cout << "[ handle codes ] real records with a plot view: " << checked["LAYOUT"] << " LAYOUT, "
              << checked["PLOTSETTINGS"] << " PLOTSETTINGS; with a block content: " << checked["MLEADERSTYLE"]
              << " MLEADERSTYLE\n";
}

// Our whole outputs: in every target that stores them, the plot view and the
// block content handles are written with code 5.
TEST(HandleCodes, OutputsWriteThePlotViewAndBlockContentAsHardPointers) {
    std::map<std::string, std::size_t> checked;
    for (const char* file : {"ac1024_leader_mleader_acad2018.dwg", "ac1021_sheet_xrefs_autodesk.dwg"}) {
        std::ifstream in(fixture_path(file), std::ios::binary);
        ASSERT_TRUE(in.good()) << "missing fixture " << fixture_path(file);
        DwgReader reader;
        reader.file = &in;
        auto read = read_dwg(reader);
        ASSERT_TRUE(read.has_value()) << file;
        for (DwgVersion t : kTargets) {
            Document doc = read->document;
            doc.version = t;
            std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
            ASSERT_TRUE(write_dwg(out, doc).has_value()) << file;
            out.seekg(0);
            const FixtureDrawing d = load_drawing(out, std::string(file) + " as " + std::string(display_dwg_version(t)));
            ASSERT_FALSE(d.records.empty()) << d.file;
            for (const FixtureRecord& r : d.records) {
                if (!checked_kind(r)) continue;
                SCOPED_TRACE(d.file + " " + hex_form(r.handle) + " " + r.name);
                const auto at = checked_position(d, r);
                if (!at) continue;
                const BodyHandles h = handles_of(d, r);
                ASSERT_LT(*at, h.stored.size());
                EXPECT_EQ(h.stored[*at].code, 5) << codes_text(h.stored);
                ++checked[r.name];
            }
        }
    }
    EXPECT_GT(checked["LAYOUT"], 10u);
    EXPECT_GT(checked["MLEADERSTYLE"], 3u);
}
