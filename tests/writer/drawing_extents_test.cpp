// The drawing extents written into the header: block references with the
// contents of their blocks, and the real drawings' stored extents.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>

#include "entities/entity.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dwg/sections/objects_section_writer.hpp"
#include "platform/thread_pool.hpp"

namespace tessark {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(TESSARK_FIXTURES_DIR) / "dwg";

Handle next_handle = 0x5000;

Handle add_block(Document& d, const std::string& name, Vector3 base = {}, bool xref = false) {
    BlockRecord b;
    b.name = name;
    b.handle = next_handle++;
    b.base_point = base;
    b.is_xref = xref;
    EXPECT_TRUE(add_table_entry(d.block_records, b).has_value());
    return b.handle;
}

template <class K>
void add_to(Document& d, K k, Handle owner = 0) {
    k.common.handle = next_handle++;
    k.common.owner_handle = owner;
    ASSERT_TRUE(add_entity(d, EntityType(std::move(k))).has_value());
}

template <class K>
void add_dimension_to(Document& d, K k, Handle owner = 0) {
    k.common.handle = next_handle++;
    k.common.owner_handle = owner;
    ASSERT_TRUE(add_entity(d, EntityType(Dimension{std::move(k)})).has_value());
}

Line line(Vector3 a, Vector3 b) {
    Line l = new_line();
    l.start_point = a;
    l.end_point = b;
    return l;
}

void expect_box(const std::optional<BoundingBox>& box, Vector3 lo, Vector3 hi) {
    ASSERT_TRUE(box.has_value());
    constexpr double kEps = 1e-9;
    EXPECT_NEAR(box->min_x, lo.x, kEps);
    EXPECT_NEAR(box->min_y, lo.y, kEps);
    EXPECT_NEAR(box->min_z, lo.z, kEps);
    EXPECT_NEAR(box->max_x, hi.x, kEps);
    EXPECT_NEAR(box->max_y, hi.y, kEps);
    EXPECT_NEAR(box->max_z, hi.z, kEps);
}

// A block "B" with base point (1, 1, 0) drawing the line (1, 1)–(3, 1) and
// an attribute definition far away that its references do not draw.
Document with_block_b() {
    Document d = new_document();
    const Handle b = add_block(d, "B", {1, 1, 0});
    add_to(d, line({1, 1, 0}, {3, 1, 0}), b);
    AttributeDefinition def = new_attribute_definition("TAG", "Prompt", "value");
    def.insertion_point = {500, 500, 0};
    add_to(d, def, b);
    return d;
}

}  // namespace

// A block reference covers its block's contents as placed by the insertion
// point, the scale factors, the rotation, the normal and the array.
TEST(DrawingExtents, BlockReferencesCoverTheirBlocksContents) {
    struct Case {
        const char* name;
        Insert insert;
        Vector3 lo, hi;
    };
    const auto insert = [](Vector3 at, Vector3 scale, double rotation) {
        Insert i = new_insert("B", at);
        i.x_scale = scale.x;
        i.y_scale = scale.y;
        i.z_scale = scale.z;
        i.rotation = rotation;
        return i;
    };
    Insert mirrored = insert({10, 0, 0}, {1, 1, 1}, 0);
    mirrored.normal = {0, 0, -1};  // OCS x runs along WCS -x
    Insert array = insert({10, 0, 0}, {1, 1, 1}, 0);
    array.is_minsert = true;
    array.column_count = 3;
    array.row_count = 2;
    array.column_spacing = 10;
    array.row_spacing = 5;
    const Case cases[] = {
        {"placed", insert({10, 0, 0}, {1, 1, 1}, 0), {10, 0, 0}, {12, 0, 0}},
        {"scaled and turned", insert({10, 0, 0}, {2, 1, 1}, std::numbers::pi / 2), {10, 0, 0}, {10, 4, 0}},
        {"mirrored by its normal", mirrored, {-12, 0, 0}, {-10, 0, 0}},
        {"array of 3 by 2", array, {10, 0, 0}, {32, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d = with_block_b();
        add_to(d, c.insert);
        expect_box(drawing_extents(d), c.lo, c.hi);
        // The same from the blocks' entities looked up before, as the
        // conversion's shared work takes them.
        expect_box(drawing_extents(d, resolve_block_entities(d)), c.lo, c.hi);
    }
}

TEST(DrawingExtents, NestedSelfReferringEmptyAndExternalBlocks) {
    // A block drawing a reference to "B" moved by (0, 100): placed twice.
    Document d = with_block_b();
    const Handle outer = add_block(d, "OUTER");
    add_to(d, new_insert("B", {0, 100, 0}), outer);
    add_to(d, new_insert("OUTER", {1000, 0, 0}));
    expect_box(drawing_extents(d), {1000, 100, 0}, {1002, 100, 0});

    // A block that refers to itself draws its own contents, without the
    // reference back into itself; nothing hangs.
    Document self = new_document();
    const Handle loop = add_block(self, "LOOP");
    add_to(self, line({0, 0, 0}, {1, 2, 0}), loop);
    add_to(self, new_insert("LOOP", {5, 5, 0}), loop);
    add_to(self, new_insert("LOOP", {0, 0, 0}));
    expect_box(drawing_extents(self), {0, 0, 0}, {1, 2, 0});

    // A nested reference whose scale is no number adds nothing of its block.
    Document nan = with_block_b();
    const Handle holder = add_block(nan, "HOLDER");
    Insert bad = new_insert("B", {0, 0, 0});
    bad.x_scale = std::numeric_limits<double>::quiet_NaN();
    add_to(nan, bad, holder);
    add_to(nan, line({0, 0, 0}, {1, 1, 0}), holder);
    add_to(nan, new_insert("HOLDER", {4, 0, 0}));
    expect_box(drawing_extents(nan), {4, 0, 0}, {5, 1, 0});

    // References to an external reference, to an empty block and to a block
    // that does not exist add nothing: with nothing else there are no
    // extents, so that the header keeps the ones it had.
    Document sheet = new_document();
    add_block(sheet, "XREF", {}, true);
    add_block(sheet, "EMPTY");
    add_to(sheet, new_insert("XREF", {0, 0, 0}));
    add_to(sheet, new_insert("EMPTY", {7, 7, 0}));
    add_to(sheet, new_insert("MISSING", {9, 9, 0}));
    EXPECT_FALSE(drawing_extents(sheet));
    EXPECT_FALSE(drawing_extents(sheet, resolve_block_entities(sheet)));
    add_to(sheet, line({3, 4, 0}, {5, 6, 0}));
    expect_box(drawing_extents(sheet), {3, 4, 0}, {5, 6, 0});
}

// A large model space is gathered in slices on the worker pool: the
// extremes of each coordinate lie in other slices, and an entity with no
// number in any coordinate adds nothing, as in one running box.
TEST(DrawingExtents, ManyEntitiesGatheredInSlicesGiveTheOneBox) {
    platform::set_worker_count(8);  // no effect when the pool already runs
    Document d = new_document();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < 12288; ++i) {
        const double x = i % 100, y = i % 50;
        switch (i) {
            case 100: add_to(d, line({-5, 0, 0}, {0, 0, 0})); break;
            case 6000: add_to(d, line({0, 0, -3}, {0, 80, 0})); break;
            case 9000: add_to(d, line({nan, nan, nan}, {nan, nan, nan})); break;
            case 11000: add_to(d, line({0, 0, 0}, {200, 0, 9})); break;
            default: add_to(d, line({x, y, 0}, {x + 1, y, 0}));
        }
    }
    expect_box(drawing_extents(d), {-5, 0, -3}, {200, 80, 9});
}

TEST(DrawingExtents, AttributesAndDimensionBlocks) {
    Document d = with_block_b();
    Insert i = new_insert("B", {10, 0, 0});
    Attribute shown = new_attribute("TAG", "v");
    shown.insertion_point = {10, -3, 0};
    shown.text_height = 1;
    Attribute hidden = new_attribute("TAG", "v");
    hidden.insertion_point = {10, -300, 0};
    hidden.flags.invisible_flag = true;
    i.attributes = {shown, hidden};
    add_to(d, i);
    expect_box(drawing_extents(d), {10, -3, 0}, {12, 0, 0});

    // A dimension adds its drawn block (its text far above the points).
    Document dim = new_document();
    const Handle block = add_block(dim, "*D1");
    add_to(dim, line({0, 40, 0}, {10, 40, 0}), block);
    DimensionLinear l = new_dimension_linear({0, 0, 0}, {10, 0, 0});
    l.dimension_line_point = {10, 5, 0};
    l.data.block_name = "*D1";
    add_dimension_to(dim, l);
    expect_box(drawing_extents(dim), {0, 0, 0}, {10, 40, 0});
}

namespace {

struct StoredExtents {
    const char* file;
    double tolerance;  // of the stored box's largest side
};

// The real programs' extents are the reference. Where ours differ, the cause
// is known: texts measured by estimate rather than by their fonts (the
// example drawings' rotated attribute, the ts1 drawing's MTEXT), solids and
// leaders whose geometry is not read (the example drawings' Z range, the
// leader drawing's top), and stored boxes that the entities no longer fit:
// the gradient drawing's right side lies 3.4 beyond its last entity, and
// the leader drawing's bottom lies 1.29 above the lower edge of its row of
// clipped images, whose clip boundaries reach that edge.
constexpr StoredExtents kStored[] = {
    {"ac1012_example_r13.dwg", 0.05},
    {"ac1014_example_r14.dwg", 0.05},
    {"ac1015_example.dwg", 0.05},
    {"ac1015_ts1_allentities_acad2000.dwg", 0.05},
    {"ac1018_example.dwg", 0.05},
    {"ac1018_gradient_hatch_acad2018.dwg", 0.2},
    {"ac1021_example.dwg", 0.05},
    {"ac1024_example.dwg", 0.05},
    {"ac1024_leader_mleader_acad2018.dwg", 0.06},
    {"ac1027_example.dwg", 0.05},
    {"ac1027_lt2017_small.dwg", 1e-9},
    {"ac1032_example.dwg", 0.05},
    {"ac1032_sample_acad2018.dwg", 1e-9},
};

Result<DwgReadResult> read_fixture(const std::string& file) {
    std::ifstream in(kFixtures / file, std::ios::binary);
    if (!in) return fail(CadError::io("missing fixture " + (kFixtures / file).string()));
    DwgReader reader;
    reader.file = &in;
    return read_dwg(reader);
}

}  // namespace

// Every fixture drawing: the recomputed extents agree with the stored ones.
TEST(DrawingExtents, AgreeWithTheRealDrawings) {
    for (const StoredExtents& s : kStored) {
        SCOPED_TRACE(s.file);
        auto read = read_fixture(s.file);
        ASSERT_TRUE(read.has_value()) << read.error().to_string();
        const Document& doc = read->document;
        const Vector3 lo = doc.header.EXTMIN, hi = doc.header.EXTMAX;
        const double size = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
        ASSERT_GT(size, 0.0);
        const auto box = drawing_extents(doc);
        ASSERT_TRUE(box.has_value());
        const double tol = s.tolerance * size + 1e-9;
        EXPECT_NEAR(box->min_x, lo.x, tol);
        EXPECT_NEAR(box->min_y, lo.y, tol);
        EXPECT_NEAR(box->min_z, lo.z, tol);
        EXPECT_NEAR(box->max_x, hi.x, tol);
        EXPECT_NEAR(box->max_y, hi.y, tol);
        EXPECT_NEAR(box->max_z, hi.z, tol);
    }
}

// The sheet drawing's model space holds only references to external
// drawings: nothing gives a box, and every output keeps its stored extents.
TEST(DrawingExtents, SheetOfExternalReferencesKeepsItsExtents) {
    auto read = read_fixture("ac1021_sheet_xrefs_autodesk.dwg");
    ASSERT_TRUE(read.has_value()) << read.error().to_string();
    const HeaderVariables& src = read->document.header;
    EXPECT_FALSE(drawing_extents(read->document));
    ASSERT_LT(src.EXTMIN.x, src.EXTMAX.x);
    ASSERT_LT(src.EXTMIN.y, src.EXTMAX.y);
    for (const DwgVersion t : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                               DwgVersion::AC1027}) {
        SCOPED_TRACE(std::string(display_dwg_version(t)));
        Document doc = read->document;
        doc.version = t;
        std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(write_dwg(out, doc).has_value());
        out.seekg(0);
        DwgReader reader;
        reader.file = &out;
        auto back = read_dwg(reader);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->document.header.EXTMIN, src.EXTMIN);
        EXPECT_EQ(back->document.header.EXTMAX, src.EXTMAX);
    }
}

}  // namespace tessark
