// Kinds that DWG files hold under a class number (helix, MPOLYGON, arc and
// large radial dimensions): written under the drawing's class, and left out
// and reported when the drawing has no such class.
#include <gtest/gtest.h>

#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace record_writer_test;

namespace {

// Pairs the class name to look up in a drawing with an entity to be written under that class.
// Handle and owner stay unset here because the owner depends on the document the caller builds.
std::vector<std::pair<std::string, EntityType>> class_kinds() {
    std::vector<std::pair<std::string, EntityType>> out;
    Helix h = new_helix();
    h.spline.degree = 3;
    h.spline.control_points = {{1, 0, 0}, {0, 1, 0.5}, {-1, 0, 1}, {0, -1, 1.5}};
    out.emplace_back("HELIX", EntityType(h));
    Hatch m = new_hatch();
    // This flag is what sets the entity apart from a plain hatch, as both share the Hatch type.
    m.is_mpolygon = true;
    BoundaryPath p;
    // Each edge starts where the one before ends, (0,0) to (1,0) to (0,1) and back, so the
    // triangle closes.
    p.edges = {LineEdge{{0, 0}, {1, 0}}, LineEdge{{1, 0}, {0, 1}}, LineEdge{{0, 1}, {0, 0}}};
    m.boundary_paths = {p};
    out.emplace_back("MPOLYGON", EntityType(m));
    ArcDimension a;
    a.arc_point = {1, 1, 0};
    a.arc_end_param = 1.5;
    out.emplace_back("ARC_DIMENSION", EntityType(Dimension{a}));
    LargeRadialDimension r;
    r.chord_point = {4, 5, 0};
    r.jog_point = {3, 3, 0};
    out.emplace_back("LARGE_RADIAL_DIMENSION", EntityType(Dimension{r}));
    return out;
}

}  // namespace

TEST(ClassKinds, WrittenUnderTheDrawingsClassOrReportedNotWritten) {
    for (const DwgVersion v : kTargets) {
        // The list is built afresh for each version, so handles set on an entity don't carry over
        // to the next.
        for (auto& [name, e] : class_kinds()) {
            SCOPED_TRACE(name + " " + std::string(display_dwg_version(v)));
            entity_common_mut(e).handle = 0x100;
            Document d = document_for(v);
            entity_common_mut(e).owner_handle = model_space(d);
            const ClassRecord* cls = find_class(d.classes, name);
            ASSERT_NE(cls, nullptr);
            ObjectWriter w = writer_for(d);
            write_entity(w, e);
            ASSERT_EQ(w.map_entries.size(), 1u);
            EXPECT_EQ(record_type(w, w.map_entries[0].offset, v), static_cast<std::uint16_t>(cls->class_number));
            EXPECT_TRUE(w.not_written.empty());

            // The same entity is written again with only the classes gone; cls came from the
            // replaced collection and isn't used past here.
            d.classes = ClassCollection{};
            ObjectWriter bare = writer_for(d);
            write_entity(bare, e);
            EXPECT_TRUE(bare.map_entries.empty());
            EXPECT_TRUE(bare.output.empty());
            // Must stop the test on failure, since the next line dereferences begin().
            ASSERT_EQ(bare.not_written.size(), 1u);
            EXPECT_EQ(bare.not_written.begin()->second, 1u);
        }
    }
}
