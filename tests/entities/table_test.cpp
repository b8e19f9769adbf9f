/*
 * Checks the default cell grid, the bounding box and the transforms of tables. The expected boxes
 * follow from three inputs: the insertion point, the horizontal direction along which the column
 * widths add up, and the normal, which together with that direction decides where the rows run.
 * Most cases start from one small grid, 5 wide and 2.5 high, so a changed size or direction shows
 * up directly in the box corners.
 */
#include "entities/kinds/table_entity.hpp"
#include "entities/support.hpp"

using namespace entities_test;

namespace {

// Columns of widths 2 and 3, rows of heights 1, 1 and 0.5.
TableEntity sample_table() {
    // The row count comes first, then the column count.
    TableEntity t = new_table_cell_grid(3, 2);
    t.columns[0].width = 2;
    t.columns[1].width = 3;
    t.rows[0].height = 1;
    t.rows[1].height = 1;
    t.rows[2].height = 0.5;
    return t;
}

}  // namespace

TEST(Tables, CellGridDefaults) {
    const TableEntity t = new_table_cell_grid(3, 4);
    ASSERT_EQ(t.rows.size(), 3u);
    ASSERT_EQ(t.columns.size(), 4u);
    for (const TableRow& r : t.rows) {
        EXPECT_EQ(r.height, 0.25);
        EXPECT_FALSE(r.style.has_value());
        ASSERT_EQ(r.cells.size(), 4u);
        EXPECT_EQ(r.cells[0].merged_width, 1u);
        EXPECT_EQ(r.cells[0].merged_height, 1u);
        EXPECT_EQ(r.cells[0].block_scale, 1.0);
        EXPECT_EQ(r.cells[0].cell_type, 1);
        EXPECT_FALSE(r.cells[0].cell_handle.has_value());
    }
    EXPECT_EQ(t.columns[3].width, 2.5);
    EXPECT_TRUE(t.columns[3].name.empty());
    EXPECT_EQ(t.horizontal_direction, (Vector3{1, 0, 0}));
    EXPECT_EQ(t.normal, (Vector3{0, 0, 1}));
    EXPECT_EQ(t.trailing_word, 38);
    EXPECT_EQ(t.break_flow_direction, 1);
    EXPECT_FALSE(t.has_table_overrides || t.has_border_color_overrides || t.has_border_line_weight_overrides ||
                 t.has_border_visibility_overrides);
    EXPECT_FALSE(t.table_cell_style.has_value());
    EXPECT_EQ(t.common, EntityCommon{});
    EXPECT_EQ(as_entity(EntityType(t)).object_name(), "ACAD_TABLE");
    EXPECT_TRUE(new_table_cell_grid(0, 0).rows.empty());
}

// Rows run against normal x direction: for Z and X that product is +Y, so they go down to y =
// -2.5, while for Z and Y it is -X, so they go along +X. The direction counts by its heading only,
// since (2, 0, 0) still gives a width of 5 and not 10.
TEST(Tables, Boxes) {
    struct Case {
        const char* name;
        Vector3 direction, normal, min, max;
    } cases[] = {
        {"default placement", {1, 0, 0}, {0, 0, 1}, {0, -2.5, 0}, {5, 0, 0}},
        {"zero direction counts as x", {0, 0, 0}, {0, 0, 1}, {0, -2.5, 0}, {5, 0, 0}},
        {"zero normal counts as z", {2, 0, 0}, {0, 0, 0}, {0, -2.5, 0}, {5, 0, 0}},
        {"direction along the normal: rows run down", {0, 0, 1}, {0, 0, 1}, {0, -2.5, 0}, {0, 0, 5}},
        {"rows along +x", {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {2.5, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableEntity t = sample_table();
        t.horizontal_direction = c.direction;
        t.normal = c.normal;
        expect_box(box_of(t), c.min, c.max);
    }
    // Without rows and columns both sums are -0.0: a box of zero size.
    TableEntity empty = new_table_cell_grid(0, 0);
    empty.insertion_point = {1, 2, 3};
    // A comparison with 0 would pass for +0.0 as well, so the sign bit itself is read.
    EXPECT_TRUE(std::signbit(empty.total_width()));
    expect_box(box_of(empty), {1, 2, 3}, {1, 2, 3});
}

TEST(Tables, TransformsScaleSizesByTheXAxis) {
    TableEntity t = sample_table();
    t.insertion_point = {1, 1, 1};
    // Lengths take the factor while the direction stays a unit vector. Were it scaled too, it
    // would read (2, 0, 0) here.
    const TableEntity twice = through_entity(t, [](Entity& e) { e.scale(2); });
    EXPECT_EQ(twice.insertion_point, (Vector3{2, 2, 2}));
    EXPECT_EQ(twice.columns[1].width, 6);
    EXPECT_EQ(twice.rows[2].height, 1);
    EXPECT_EQ(twice.horizontal_direction, (Vector3{1, 0, 0}));
    EXPECT_EQ(twice.normal, (Vector3{0, 0, 1}));

    // The horizontal direction is X, whose factor is 1, so widths and even row heights stay as
    // they are, although Y is stretched by 3. Only the insertion point follows Y, from 1 to 3.
    const TableEntity tall = through_entity(t, [](Entity& e) { e.scale_xyz({1, 3, 1}); });
    EXPECT_EQ(tall.insertion_point, (Vector3{1, 3, 1}));
    EXPECT_EQ(tall.columns[1].width, 3);
    EXPECT_EQ(tall.rows[0].height, 1);

    const TableEntity turned = through_entity(sample_table(), [](Entity& e) { e.rotate({0, 0, 1}, kPi / 2); });
    expect_vec(turned.horizontal_direction, {0, 1, 0});
    // The size factor is the length of a turned axis, which sine and cosine may leave a rounding
    // error away from 1, hence the tolerance.
    EXPECT_NEAR(turned.columns[0].width, 2, 1e-12);
    expect_box(box_of(turned), {0, 0, 0}, {2.5, 5, 0});

    const TableEntity mirrored = through_entity(sample_table(), [](Entity& e) { e.mirror_x(); });
    EXPECT_EQ(mirrored.horizontal_direction, (Vector3{-1, 0, 0}));
    EXPECT_EQ(mirrored.normal, (Vector3{0, 0, 1}));
    // The rows now grow upward from the insertion point.
    expect_box(box_of(mirrored), {-5, 0, 0}, {0, 2.5, 0});

    // A zero scale leaves no direction to normalise: it becomes the zero vector, which the box
    // code reads as X.
    const TableEntity flat = through_entity(sample_table(), [](Entity& e) { e.scale(0); });
    EXPECT_EQ(flat.horizontal_direction, (Vector3{}));
    EXPECT_EQ(flat.columns[0].width, 0);

    const TableEntity moved = through_entity(sample_table(), [](Entity& e) { e.translate({1, 2, 3}); });
    EXPECT_EQ(moved.insertion_point, (Vector3{1, 2, 3}));
    EXPECT_EQ(moved.columns, sample_table().columns);
}

TEST(Tables, CellsAndOverridesAreCarriedUnchanged) {
    TableEntity t = sample_table();
    CellContent content;
    content.content_type = 1;
    content.value.data_type = CadValue::kString;
    content.value.text = "A1";
    t.rows[0].cells[0].contents.push_back(content);
    t.rows[0].cells[0].cell_style = CellStyle{};
    t.table_overrides = TableOverrides{};
    t.table_overrides->row_text_heights = {0.5};
    t.has_table_overrides = true;
    t.border_color_overrides = BorderOverrides<Color>{0b11, {Color::index(1), Color::index(2)}};
    // A turn about a skew axis changes the placement of the table, so equality below shows that
    // cell contents, styles and overrides take no part in it.
    const TableEntity r = through_entity(t, [](Entity& e) { e.rotate({1, 2, 3}, 1.0); });
    EXPECT_EQ(r.rows[0].cells, t.rows[0].cells);
    EXPECT_EQ(r.table_overrides, t.table_overrides);
    EXPECT_EQ(r.border_color_overrides, t.border_color_overrides);
}
