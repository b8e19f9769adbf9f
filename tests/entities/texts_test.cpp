/*
 * Checks the text-like kinds: Text, Attribute, AttributeDefinition, MText, Tolerance and Shape.
 * Boxes are estimates from byte counts, line counts and text height, so the expected corners can
 * be worked out by hand. The transform cases separate kinds whose insertion point lies in the
 * plane system of the normal (OCS) from those that hold a world point, and mirror calls from a
 * general transform with the same matrix. The last test builds MText from decoded records,
 * including values out of range.
 */
#include "support.hpp"

using namespace entities_test;

TEST(Texts, EstimatedBoxes) {
    struct Case {
        std::string value;
        Vector3 normal, min, max;
    };
    // A byte is 0.6 text heights wide: "abc" at height 2 gives 3 * 2 * 0.6 = 3.6, so x runs from 1
    // to 4.6. With the normal (0, 0, -1) the OCS X axis is world -X, which turns that range into
    // -4.6 to -1. A zero normal gives no axes, and the box collapses to the origin.
    const Case cases[] = {
        {"abc", {0, 0, 1}, {1, 1, 0}, {4.6, 3, 0}},
        {"abc", {0, 0, -1}, {-4.6, 1, 0}, {-1, 3, 0}},
        {"", {0, 0, 1}, {1, 1, 0}, {1, 3, 0}},
        // Width counts UTF-8 bytes: one accented letter is two bytes wide.
        {"\xC3\xA9", {0, 0, 1}, {1, 1, 0}, {1 + 2 * 1.2, 3, 0}},
        {"a", {0, 0, 1}, {1, 1, 0}, {2.2, 3, 0}},
        {"abc", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Text t = new_text();
        t.value = c.value;
        t.text_height = 2;
        t.insertion_point = {1, 1, 0};
        t.normal = c.normal;
        expect_box(box_of(t), c.min, c.max);
    }
    // The box holds the text as it lies: turned by its rotation in the plane
    // of its normal, its top edge slanted by the oblique angle.
    Text turned = new_text();
    turned.value = "abc";
    turned.text_height = 2;
    turned.insertion_point = {1, 1, 0};
    turned.rotation = kPi / 2;
    expect_box(box_of(turned), {-1, 1, 0}, {1, 4.6, 0});
    turned.normal = {0, 0, -1};  // OCS X is world -X: the baseline turns towards world +Y still
    // The insertion point is now world (-1, 1, 0) and the letters rise towards +X, from -1 to 1,
    // so the box equals the previous one.
    expect_box(box_of(turned), {-1, 1, 0}, {1, 4.6, 0});
    Text slanted = new_text();
    slanted.value = "a";
    slanted.text_height = 1;
    slanted.oblique_angle = kPi / 4;
    // The width is 0.6 and the top edge shifts by tan(45 degrees) * 1 = 1, which together make
    // 1.6.
    expect_box(box_of(slanted), {0, 0, 0}, {1.6, 1, 0});
    Attribute upright = new_attribute("TAG", "abcd");
    upright.rotation = kPi / 2;
    // Four bytes at the default height 2.5 give a baseline of 4 * 2.5 * 0.6 = 6, here pointing up,
    // with the letters rising towards -X.
    expect_box(box_of(upright), {-2.5, 0, 0}, {0, 6, 0});
    Attribute a = new_attribute("TAG", "abcd");
    expect_box(box_of(a), {0, 0, 0}, {6, 2.5, 0});
    // The box is measured from the empty default value, so neither the tag nor the prompt gives it
    // width.
    AttributeDefinition d = new_attribute_definition("LONG TAG", "A long prompt", "");
    const BoundingBox db = box_of(d);
    EXPECT_EQ(db.min_x, db.max_x);
}

TEST(Texts, TextTransforms) {
    Text t = new_text();
    t.oblique_angle = 0.2;
    t.insertion_point = {1, 0, 0};
    t.alignment_point = Vector3{2, 0, 0};
    const Text m = through_entity(t, [](Entity& e) { e.mirror_x(); });
    EXPECT_EQ(m.oblique_angle, -0.2);
    // This is the matrix of a mirror in X, yet transform keeps the oblique angle where mirror_x
    // negates it. The points come out equal on both paths.
    const Text d = through_entity(t, [](Entity& e) { e.transform(diagonal_matrix(-1, 1, 1)); });
    EXPECT_EQ(d.oblique_angle, 0.2);
    EXPECT_EQ(m.insertion_point, d.insertion_point);
    expect_vec(m.insertion_point, {-1, 0, 0});
    EXPECT_NEAR(m.rotation, kPi, kEps);

    const Text r = through_entity(t, [](Entity& e) { e.rotate({0, 0, 1}, kPi / 2); });
    expect_vec(r.insertion_point, {0, 1, 0});
    expect_vec(*r.alignment_point, {0, 2, 0});
    EXPECT_NEAR(r.rotation, kPi / 2, kEps);

    t.thickness = 3;
    // Height follows the scale, while the width factor, being a ratio, and the thickness are kept.
    const Text s = through_entity(t, [](Entity& e) { e.scale(2); });
    EXPECT_EQ(s.text_height, 2);
    EXPECT_EQ(s.width_factor, 1);
    EXPECT_EQ(s.thickness, 3);
    EXPECT_EQ(through_entity(t, [](Entity& e) { e.scale_xyz({1, 3, 1}); }).text_height, 1);
    t.rotation = 0.7;
    // X and Y collapse to zero, so the baseline has no direction left to measure and the old
    // rotation stays.
    EXPECT_EQ(through_entity(t, [](Entity& e) { e.scale_xyz({0, 0, 1}); }).rotation, 0.7);

    t.normal = {0, 0, -1};
    // The OCS point (1, 0, 0) is world (-1, 0, 0). Moved by (1, 2, 3) it is (0, 2, 3), which reads
    // (0, 2, -3) back in the OCS.
    const Text moved = through_entity(t, [](Entity& e) { e.translate({1, 2, 3}); });
    EXPECT_EQ(moved.insertion_point, (Vector3{0, 2, -3}));
    EXPECT_EQ(*moved.alignment_point, (Vector3{1, 2, -3}));
    Text no_align = new_text();
    EXPECT_FALSE(through_entity(no_align, [](Entity& e) { e.mirror_z(); }).alignment_point.has_value());

    // Without a normal there are no OCS axes, so both points fall to the origin and the normal
    // stays zero.
    t.normal = {0, 0, 0};
    const Text z = through_entity(t, [](Entity& e) { e.rotate({1, 0, 0}, 0.3); });
    EXPECT_EQ(z.insertion_point, (Vector3{}));
    EXPECT_EQ(*z.alignment_point, (Vector3{}));
    EXPECT_EQ(z.normal, (Vector3{}));
}

TEST(Texts, Attributes) {
    Attribute a = new_attribute("T", "V");
    EXPECT_EQ(a.text_height, 2.5);
    EXPECT_EQ(a.style_name, "Standard");
    EXPECT_EQ(a.line_count, 1);
    EXPECT_FALSE(a.multiline_text.has_value());
    EXPECT_EQ(as_entity(EntityType(a)).object_name(), "ATTRIB");
    EXPECT_EQ(as_entity(EntityType(new_attribute_definition("T", "P", "D"))).object_name(), "ATTDEF");

    a.flags.invisible_flag = true;
    EntityType e(a);
    // Visibility has two sources. The setter clears the common field only, and the attribute's own
    // flag still makes it invisible.
    as_entity(e).set_invisible(false);
    EXPECT_TRUE(as_entity(e).is_invisible());
    EXPECT_FALSE(entity_common(e).invisible);

    a.oblique_angle = 0.2;
    // Unlike Text, an Attribute keeps its oblique angle under mirror_x.
    EXPECT_EQ(through_entity(a, [](Entity& x) { x.mirror_x(); }).oblique_angle, 0.2);
    const Attribute moved = through_entity(a, [](Entity& x) { x.translate({1, 2, 0}); });
    EXPECT_EQ(moved.alignment_point, (Vector3{1, 2, 0}));

    // The embedded MText is carried along untouched: the attribute grows from 2.5 to 5 while the
    // inner height stays 1, and a move leaves the inner insertion point alone.
    a.multiline_text = new_mtext();
    const Attribute s = through_entity(a, [](Entity& x) { x.scale(2); });
    EXPECT_EQ(s.text_height, 5);
    EXPECT_EQ(s.multiline_text->text_height, 1);
    EXPECT_EQ(through_entity(a, [](Entity& x) { x.translate({4, 0, 0}); }).multiline_text->insertion_point,
              (Vector3{}));
    AttributeDefinition d = new_attribute_definition("T", "P", "D");
    d.insertion_point = {1, 0, 0};
    const AttributeDefinition r = through_entity(d, [](Entity& x) { x.rotate({0, 0, 1}, kPi / 2); });
    expect_vec(r.insertion_point, {0, 1, 0});
    EXPECT_NEAR(r.rotation, kPi / 2, kEps);
}

TEST(Texts, MText) {
    // The text hangs from its attachment point (1: top left, the default).
    MText m = new_mtext();
    // With no defined height the box estimates two text heights for each line, and its width is
    // the reference width.
    expect_box(box_of(m), {0, -2, 0}, {10, 0, 0});
    m.defined_height = 5;
    expect_box(box_of(m), {0, -5, 0}, {10, 0, 0});
    struct Attached {
        std::uint8_t point;
        Vector3 min, max;
    };
    // Attachment points count in rows of three from the top left: 5 centres the 10 by 5 rectangle
    // on the insertion point, 9 puts its bottom right corner there and 3 its top right.
    for (const Attached& a : {Attached{5, {-5, -2.5, 0}, {5, 2.5, 0}}, Attached{9, {-10, 0, 0}, {0, 5, 0}},
                              Attached{3, {-10, -5, 0}, {0, 0, 0}}}) {
        MText at = m;
        at.attachment_point = a.point;
        expect_box(box_of(at), a.min, a.max);
    }
    m.rotation = kPi / 2;  // the rectangle turns with the text
    expect_box(box_of(m), {0, 0, 0}, {5, 10, 0});
    MText two = new_mtext();
    // The \P code breaks the line, so two lines make a height of 4.
    two.contents = "one\\Ptwo";
    expect_box(box_of(two), {0, -4, 0}, {10, 0, 0});

    m.normal = {0, 0, -1};
    // An MText holds its insertion point in world coordinates, so the flipped normal does not
    // alter the move as it does for Text.
    EXPECT_EQ(through_entity(m, [](Entity& e) { e.translate({1, 2, 3}); }).insertion_point, (Vector3{1, 2, 3}));

    m.column_width = 3;
    m.column_gutter = 1;
    m.column_heights = {4, 5};
    m.extents_width = 7;
    m.x_axis_direction = Vector3{1, 0, 0};
    // Column sizes and stored extents do not take part in scaling; height, reference width and
    // defined height do.
    const MText s = through_entity(m, [](Entity& e) { e.scale(2); });
    EXPECT_EQ(s.text_height, 2);
    EXPECT_EQ(s.reference_width, 20);
    EXPECT_EQ(s.defined_height, 10);
    EXPECT_EQ(s.column_width, 3);
    EXPECT_EQ(s.column_gutter, 1);
    EXPECT_EQ(s.column_heights, m.column_heights);
    EXPECT_EQ(s.extents_width, 7);

    for (const double theta : {0.0, 0.5, -2.0}) {
        MText t = new_mtext();
        t.rotation = theta;
        // The mirror turns the baseline (cos, sin) into (-cos, sin). For 0.5 that gives pi - 0.5,
        // and for -2.0 about -1.14, within the range of atan2.
        EXPECT_NEAR(through_entity(t, [](Entity& e) { e.mirror_x(); }).rotation,
                    std::atan2(std::sin(theta), -std::cos(theta)), kEps);
    }
    // The rotation lies in the plane of the normal (0, 0, -1), whose OCS X
    // axis is world -X: a turn about world Z by +0.25 turns it by -0.25. The
    // X-axis direction turns with the text.
    const MText r = through_entity(m, [](Entity& e) { e.rotate({0, 0, 1}, 0.25); });
    EXPECT_NEAR(r.rotation, kPi / 2 - 0.25, kEps);
    expect_vec(*r.x_axis_direction, {std::cos(0.25), std::sin(0.25), 0});
}

TEST(Texts, TolerancesAndShapes) {
    struct Case {
        std::string text;
        double min_x, half;
    };
    const Case cases[] = {
        {"ab^Jcd^Jef", -0.108, 0.27},  // 10 bytes, three lines
        {"", 0, 0.09},
        {"^J^J", -0.0432, 0.27},  // two separators in a row: three lines
        {"^ J", -0.0324, 0.09},   // a caret or J alone is no separator
    };
    for (const Case& c : cases) {
        Tolerance t = new_tolerance();
        t.text = c.text;
        // All bytes count towards the width, separators included: 10 * 0.18 * 0.6 = 1.08. The box
        // starts a tenth of that to the left, at -0.108, and each line adds 0.09 to the half
        // height.
        const double g = c.text.size() * 0.18 * 0.6;
        expect_box(box_of(t), {c.min_x, -c.half, 0}, {g, c.half, 0});
    }
    Tolerance t = new_tolerance();
    t.normal = {0, 0, -1};
    t.insertion_point = {1, 2, 3};
    EXPECT_EQ(through_entity(t, [](Entity& e) { e.translate({1, 1, 1}); }).insertion_point, (Vector3{2, 3, 4}));
    t.normal = {0, 0, 1};
    t.x_axis_direction = {0.6, 0.8, 0};
    // The direction stays a unit vector while the text height and the gap double.
    const Tolerance s = through_entity(t, [](Entity& e) { e.scale(2); });
    EXPECT_NEAR(s.text_height, 0.36, 1e-15);
    EXPECT_NEAR(s.dimension_gap, 0.18, 1e-15);
    expect_vec(s.x_axis_direction, {0.6, 0.8, 0});
    const Tolerance mx = through_entity(t, [](Entity& e) { e.mirror_x(); });
    expect_vec(mx.x_axis_direction, {-0.6, 0.8, 0});
    EXPECT_EQ(mx.insertion_point, (Vector3{-1, 2, 3}));
    EXPECT_EQ(mx.text_height, t.text_height);

    Shape sh = new_shape();
    expect_box(box_of(sh), {-0.5, -0.5, 0}, {0.5, 0.5, 0});
    sh.thickness = 2;
    EXPECT_EQ(box_of(sh).max_z, 2);
    sh.thickness = -2;
    EXPECT_EQ(box_of(sh).min_z, -2);  // a negative thickness extrudes downwards
    EXPECT_EQ(box_of(sh).max_z, 0);
    sh.normal = {0, 0, -1};
    EXPECT_LE(box_of(sh).min_z, box_of(sh).max_z);

    const Shape m = through_entity(new_shape(), [](Entity& e) { e.mirror_x(); });
    EXPECT_EQ(m.width_factor, -1);
    // Negating an angle of 0 gives -0.0, which only the sign bit reveals.
    EXPECT_TRUE(std::signbit(m.oblique_angle));
    // The negative width factor must not swap the box corners.
    EXPECT_EQ(box_of(m).min_x, -0.5);
    EXPECT_EQ(box_of(m).max_x, 0.5);
    EXPECT_EQ(through_entity(new_shape(), [](Entity& e) { e.transform(diagonal_matrix(-1, 1, 1)); }).width_factor, 1);
    EXPECT_EQ(through_entity(new_shape(), [](Entity& e) { e.scale(3); }).size, 3);
}

TEST(Texts, BuildMTextFromDecodedRecord) {
    DecodedMText r;
    r.contents = "A\\PB";
    r.rect_width = 12;
    r.text_height = 2.5;
    r.style_handle = 0x44;
    r.x_axis_direction = {0, 1, 0};
    EntityCommon c;
    c.handle = 0x99;
    c.layer = "NOTES";
    const TextStyleNames styles{{0x44, "Mono"}};

    const MText m = build_mtext(r, c, styles);
    EXPECT_EQ(m.common, c);
    EXPECT_EQ(m.contents, "A\\PB");
    EXPECT_EQ(m.reference_width, 12);
    EXPECT_FALSE(m.defined_height.has_value());
    EXPECT_EQ(m.style_name, "Mono");
    // The angle is derived from the X-axis direction (0, 1, 0).
    EXPECT_NEAR(m.rotation, kPi / 2, kEps);
    EXPECT_EQ(m.x_axis_direction, (Vector3{0, 1, 0}));
    EXPECT_EQ(m.attachment_point, 1);
    EXPECT_EQ(m.drawing_direction, 1);
    EXPECT_EQ(m.line_spacing_style, 1);

    struct Case {
        std::uint16_t attachment, direction, spacing;
        std::uint8_t want_attachment, want_direction;
        std::uint16_t want_spacing;
    };
    // An attachment outside 1 to 9 becomes 1, as do direction 2 and the spacing values 0 and 3.
    // Values in range pass through, such as 9, 5 and 2.
    const Case cases[] = {{0, 2, 0, 1, 1, 1}, {10, 3, 2, 1, 3, 2}, {9, 5, 3, 9, 5, 1}, {2, 1, 1, 2, 1, 1}};
    for (const Case& k : cases) {
        r.attachment = k.attachment;
        r.drawing_direction = k.direction;
        r.line_spacing_style = k.spacing;
        // With no style names to look up, handle 0x44 falls back to "Standard", and the common
        // data stays at its defaults.
        const MText b = build_embedded_mtext({}, r);
        EXPECT_EQ(b.attachment_point, k.want_attachment);
        EXPECT_EQ(b.drawing_direction, k.want_direction);
        EXPECT_EQ(b.line_spacing_style, k.want_spacing);
        EXPECT_EQ(b.style_name, "Standard");
        EXPECT_EQ(b.common, EntityCommon{});
    }
    r.rect_height = 4;
    EXPECT_EQ(build_attribute_mtext(styles, r).defined_height, 4.0);
}
