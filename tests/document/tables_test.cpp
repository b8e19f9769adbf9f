/*
 * Checks the name-keyed tables, the upper-casing that makes their keys, and the non-graphical
 * objects. A name is upper-cased to form the key, while the record keeps its own spelling; lookups
 * convert their argument the same way. What happens when a key is already taken depends on the
 * insertion function: it refuses the record, replaces the old one in place or adds a suffix to the
 * key. Entries keep their insertion order, which the tests read by position.
 */
#include <gtest/gtest.h>

#include "document/table.hpp"
#include "document/unicode_upper.hpp"
#include "objects/layout.hpp"
#include "objects/non_graphical_object.hpp"
#include "objects/small_objects.hpp"

using namespace tessark;

namespace {

// The i-th slot of an insertion-ordered map.
template <typename M>
const auto& nth(const M& map, std::size_t i) {
    // The index must be below the size, since stepping past the end is undefined. The result
    // refers to the map's own pair of key and record.
    return *std::next(map.begin(), static_cast<std::ptrdiff_t>(i));
}

}  // namespace

TEST(UnicodeUpper, FullCaseMapping) {
    EXPECT_EQ(to_upper_full("stra\xC3\x9F" "e"), "STRASSE");  // sharp s becomes two letters
    EXPECT_EQ(to_upper_full("\xEF\xAC\x81"), "FI");           // the fi ligature
    EXPECT_EQ(to_upper_full("\xC3\xA9t\xC3\xA9"), "\xC3\x89T\xC3\x89");
    EXPECT_EQ(to_upper_full("\xD0\xB6"), "\xD0\x96");          // Cyrillic zhe
    EXPECT_EQ(to_upper_full("\xC5\x89"), "\xCA\xBCN");         // n preceded by apostrophe
    EXPECT_EQ(to_upper_full("i"), "I");                        // no language-specific dotted I
    EXPECT_EQ(to_upper_full("*Model_Space"), "*MODEL_SPACE");
    // The explicit length keeps the text after the zero byte, which a plain literal would lose.
    EXPECT_EQ(to_upper_full(std::string_view("a\0b", 3)), std::string_view("A\0B", 3));
    // Malformed bytes pass through unchanged.
    EXPECT_EQ(to_upper_full("a\xC3"), "A\xC3");
    // Decoding resumes right after the bad byte, so the "b" is still converted. The literal is
    // split because "b" would otherwise be read as another hex digit.
    EXPECT_EQ(to_upper_full("\xFF" "b"), "\xFF" "B");
    EXPECT_EQ(to_upper_full("\xED\xA0\x80"), "\xED\xA0\x80");  // an encoded surrogate
}

TEST(Tables, DuplicatesRefusedWithNameAsGiven) {
    Table<Layer> layers;
    Layer walls;
    walls.name = "WALLS";
    ASSERT_TRUE(add_layer(layers, walls));
    Layer again;
    again.name = "Walls";
    again.handle = 7;
    // Both names give the key "WALLS". The refusal leaves the first layer and its spelling
    // untouched, and the message quotes the name that was offered.
    const TableAddResult r = add_layer(layers, again);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Entry 'Walls' already exists in table");
    EXPECT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers.get("walls")->name, "WALLS");

    Table<AppId> apps;
    ASSERT_TRUE(add_app_id(apps, {"Stra\xC3\x9F" "e", 1}));
    EXPECT_EQ(nth(apps.entries, 0).first, "STRASSE");
    // The sharp s expands to "SS" in the key, so two names of different spelling and length
    // collide.
    EXPECT_FALSE(add_app_id(apps, {"STRASSE", 2}));
    EXPECT_EQ(apps.position("strasse"), 0u);
    EXPECT_EQ(apps.position("other"), std::nullopt);
}

TEST(Tables, TextStyleReplacesInPlace) {
    Table<TextStyle> styles;
    TextStyle a, b, c;
    a.name = "Standard";
    b.name = "Other";
    c.name = "standard";
    c.font_file = "arial.ttf";
    insert_by_upper_name(styles, a);
    insert_by_upper_name(styles, b);
    // Shares the key "STANDARD" with the first style: the whole record is replaced, spelling
    // included, but it keeps slot 0, so positions held elsewhere stay valid.
    insert_by_upper_name(styles, c);
    EXPECT_EQ(styles.size(), 2u);
    EXPECT_EQ(nth(styles.entries, 0).second.name, "standard");
    EXPECT_EQ(nth(styles.entries, 0).second.font_file, "arial.ttf");
    EXPECT_EQ(nth(styles.entries, 1).first, "OTHER");
}

TEST(Tables, ViewportsKeepSeveralOfOneName) {
    Table<VPort> vports;
    VPort a, b;
    a.name = b.name = "*Active";
    a.handle = 0x30;
    b.handle = 0x31;
    make_unique_name(vports, a);
    make_unique_name(vports, b);
    ASSERT_EQ(vports.size(), 2u);
    // The second viewport's key is the upper-case name, a zero byte and the handle in hex: 7 + 1 +
    // 2 = 10 characters. The literal is split so that the digits do not join the octal escape.
    EXPECT_EQ(nth(vports.entries, 1).first, std::string("*ACTIVE\0" "31", 10));
    // Only the first viewport has the plain key, so a lookup by name finds that one.
    EXPECT_EQ(vports.get("*Active")->handle, 0x30u);
    EXPECT_EQ(nth(vports.entries, 1).second.name, "*Active");

    // The same handle again: decimal handle and a counter.
    make_unique_name(vports, b);
    // The hex key is taken too, so the suffix becomes the handle in decimal, 0x31 = 49, with a
    // counter that rises until the key is free.
    EXPECT_EQ(nth(vports.entries, 2).first, std::string("*ACTIVE\0" "49-1", 12));
    make_unique_name(vports, b);
    EXPECT_EQ(nth(vports.entries, 3).first, std::string("*ACTIVE\0" "49-2", 12));

    // Handle 0 uses the table size.
    Table<VPort> three;
    for (const char* n : {"A", "B", "C"}) {
        VPort v;
        v.name = n;
        make_unique_name(three, v);
    }
    // Its handle is 0 and the table holds three entries, so the suffix is "3".
    VPort clash;
    clash.name = "b";
    make_unique_name(three, clash);
    EXPECT_EQ(nth(three.entries, 3).first, std::string("B\0" "3", 3));
}

TEST(Tables, NameLists) {
    NameList list = {"Foo", "bar"};
    // The name is already there in another case: the new spelling takes over and the list does not
    // grow.
    append_name_unique(list, "BAR");
    EXPECT_EQ(list, (NameList{"Foo", "BAR"}));
    EXPECT_TRUE(contains_name_ignore_case(list, "foo"));
    EXPECT_FALSE(contains_name_ignore_case(list, "fo"));
    EXPECT_FALSE(contains_name_ignore_case(list, "BARX"));
}

TEST(Tables, PositionsFollowInsertionOrderAfterErase) {
    Table<AppId> apps;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(add_app_id(apps, {"App" + std::to_string(i), Handle(i)}));
    // Erasing works on the map itself and takes the finished upper-case key, unlike the table's
    // own lookups.
    EXPECT_TRUE(apps.entries.erase("APP1"));
    EXPECT_EQ(apps.size(), 4u);
    EXPECT_EQ(apps.position("app4"), 3u);
    EXPECT_EQ(apps.get("App3")->handle, 3u);
    EXPECT_TRUE(add_app_id(apps, {"App1", 9}));
    // A name added again goes to the end; its old slot 1 was closed when the later entries moved
    // up.
    EXPECT_EQ(apps.position("APP1"), 4u);
}

TEST(Objects, SmallConstructorsAndRules) {
    // The two units are compared with a tolerance, so a difference of 1e-11 still counts as equal.
    EXPECT_TRUE(new_scale("1:1", 1.0, 1.0 + 1e-11).is_unit_scale);
    EXPECT_FALSE(new_scale("1:2", 1.0, 2.0).is_unit_scale);
    const Scale s = new_scale("1:2", 1.0, 2.0);
    EXPECT_EQ(std::tuple(s.handle, s.owner_handle, s.is_temporary), std::tuple(0u, 0u, false));

    SortEntitiesTable t;
    set_sort_handle(t, 10, 7);
    set_sort_handle(t, 11, 8);
    // Entity 10 already has an entry, which is updated in place rather than added a second time.
    set_sort_handle(t, 10, 9);
    EXPECT_EQ(t.entries, (std::vector<SortEntry>{{10, 9}, {11, 8}}));

    // 0x8105 has bits 0, 2, 8 and 15 set. Bits 0 and 2 become flags, the other two stay in the
    // residual as 0x8100. The value is negative as a 16-bit integer, so this also shows that no
    // sign bits leak in.
    const PlotLayoutFlags f = split_plot_layout_flags(static_cast<std::int16_t>(0x8105));
    EXPECT_EQ(f.residual, 0x8100);
    EXPECT_TRUE(f.bits[0]);
    EXPECT_TRUE(f.bits[2]);
    EXPECT_EQ(std::count(f.bits.begin(), f.bits.end(), true), 2);
    const Layout l = new_layout("X");
    EXPECT_EQ(l.limits_max, (Vector2{12, 9}));
    EXPECT_EQ(l.ucs_y_axis, (Vector3{0, 1, 0}));
}

TEST(Objects, EveryKindHoldsHandleAndOwner) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                NonGraphicalObject o{std::variant_alternative_t<I, ObjectVariant>{}};
                EXPECT_EQ(static_cast<std::size_t>(o.kind()), I);
                EXPECT_EQ(o.handle(), 0u);
                // Handle and owner get different values, so a kind that mixes up the two fails.
                o.set_handle(0x100 + I);
                o.set_owner_handle(0x200 + I);
                EXPECT_EQ(o.handle(), 0x100 + I);
                EXPECT_EQ(o.owner_handle(), 0x200 + I);
            }(),
            ...);
    }(std::make_index_sequence<kObjectKindCount>{});
    EXPECT_EQ(static_cast<int>(ObjectKind::PlaceHolder), 22);
    EXPECT_EQ(static_cast<int>(ObjectKind::UnknownObject), 35);
}
