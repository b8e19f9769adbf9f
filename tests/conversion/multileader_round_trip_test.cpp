// Every fixture drawing converted to each target version and read back: its
// multi-leaders are all there, as many as the drawing holds, with their
// geometry, content and values.
#include <gtest/gtest.h>

#include <map>

#include "../builder/builder_support.hpp"
#include "conversion_support.hpp"
#include "entities/entity.hpp"
#include "io/dwg/dwg_stream_readers/bit_reader.hpp"

using namespace tessark;
using namespace builder_test;
using conversion_test::kTargets;
using conversion_test::write_bytes;

namespace {

// Copies each multi-leader out under its handle, so the two documents can be matched record by
// record. Two records with one handle would leave only the first here, and the map's size would
// fall short of the record count.
std::map<Handle, MultiLeader> multileaders(const Document& doc) {
    std::map<Handle, MultiLeader> out;
    for (const SharedEntity& e : doc.entities)
        if (const auto* m = e->get_if<MultiLeader>()) out.emplace(m->common.handle, *m);
    return out;
}

// Multi-leaders that were read only as unknown records; the comparison adds 1 for a match and 0
// otherwise.
std::size_t unknown_multileaders(const Document& doc) {
    std::size_t n = 0;
    for (const SharedEntity& e : doc.entities)
        if (const auto* u = e->get_if<UnknownEntity>()) n += u->name == "MULTILEADER";
    return n;
}

// The values that both versions store: what only the newer one stores is
// set to what the older one reads.
MultiLeader comparable(MultiLeader m, DwgVersion older) {
    // The shared entity data is left out of the comparison; the handle is still checked, as the
    // key the two maps are matched by.
    m.common = {};
    if (older < DwgVersion::AC1021) m.arrowheads.clear();
    // The version tests add up: with AC1018 as the older version every block here applies, with
    // AC1024 only the reset of extend_to_text.
    if (older < DwgVersion::AC1024) {
        m.version = 2;
        m.text_attachment_direction = 0;
        m.top_attachment = m.bottom_attachment = 9;
        m.context.top_attachment = m.context.bottom_attachment = 9;
        for (MultiLeaderRoot& root : m.context.roots) {
            root.attachment_direction = false;
            for (MultiLeaderLine& line : root.lines) {
                line.leader_type = 1;
                line.color = Color::by_block();
                line.line_type_handle.reset();
                line.line_weight = LineWeight::by_block();
                line.arrowhead_handle.reset();
                line.arrow_size = 0.0;
                line.flags = 0;
            }
        }
    }
    if (older < DwgVersion::AC1027) m.extend_to_text = false;
    // Resolved on both sides, so a character stored as an escape in one version equals the same
    // character stored directly in the other.
    if (older < DwgVersion::AC1021) {
        m.context.default_text = resolve_unicode_escapes(m.context.default_text);
        for (MultiLeaderAttribute& a : m.attributes) a.text = resolve_unicode_escapes(a.text);
    }
    return m;
}

TEST(ConversionRoundTrip, MultiLeadersKeepTheirCountsAndValues) {
    static const auto expected = expected_counts();
    std::size_t checked = 0;
    for (const std::string& name : fixture_names()) {
        auto source = read_bytes(file_bytes(dwg_fixture(name)));
        ASSERT_TRUE(source.has_value()) << name;
        Document doc = std::move(source->document);
        const auto before = multileaders(doc);
        const auto want = expected.find({name, "records", "MULTILEADER"});
        // A drawing with no row in the expected table must hold no multi-leaders.
        EXPECT_EQ(static_cast<long>(before.size()), want == expected.end() ? 0 : want->second) << name << " as read";
        EXPECT_EQ(unknown_multileaders(doc), 0u) << name;
        if (before.empty()) continue;
        // Taken before the first write, so the comparisons rest on the version the drawing was
        // read in.
        const DwgVersion source_version = doc.version;
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(name + " -> " + std::string(display_dwg_version(v)));
            const auto bytes = write_bytes(doc, v);
            auto back = read_bytes(bytes);
            ASSERT_TRUE(back.has_value()) << back.error().to_string();
            const auto after = multileaders(back->document);
            EXPECT_EQ(after.size(), before.size());
            // Works in both directions: AC1027 to AC1018 and AC1018 to AC1027 both compare as
            // AC1018.
            const DwgVersion older = std::min(source_version, v);
            // Walks the source side only; a surplus multi-leader in the output shows up in the
            // size check above.
            for (const auto& [h, m] : before) {
                const auto it = after.find(h);
                if (it == after.end()) {
                    ADD_FAILURE() << "multi-leader " << h << " lost";
                    continue;
                }
                EXPECT_EQ(comparable(it->second, older), comparable(m, older)) << "multi-leader " << h;
                ++checked;
            }
        }
    }
    // Guards against a run that passes because nothing was compared: lost multi-leaders are not
    // counted, unequal ones are.
    EXPECT_GE(checked, 40u);  // 8 multi-leaders in 5 targets
}

}  // namespace
