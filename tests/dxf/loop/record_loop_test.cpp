// The one record loop and its options: the shared codes of every record
// (handle, owner, groups, colour) by the loop's rules, and the code tables
// of the kinds.
#include <gtest/gtest.h>

#include "dxf/support/dxf_support.hpp"
#include "entities/entity.hpp"
#include "io/dxf/reader/entities/entity_readers.hpp"
#include "io/dxf/reader/loop/record_loop.hpp"

using namespace tessark;
using dxf_test::ascii;
using dxf_test::ascii_reader;

namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

// Runs the loop over the pairs (a 0/EOF pair after them) with the options;
// the kind takes nothing. The pair left in the stream is returned too.
std::pair<RecordState, std::string> loop_over(Pairs pairs, RecordLoopOptions options) {
    pairs.emplace_back(0, "EOF");
    auto r = ascii_reader(ascii(pairs));
    RecordState state;
    auto st = read_record(
        *r, options, state, [](const DxfPair&) -> Result<bool> { return false; },
        [](const DxfPair&) -> Result<bool> { return false; });
    EXPECT_TRUE(st);
    auto next = r->read_pair();
    std::string left = next && *next ? (*next)->text : "";
    return {std::move(state), left};
}

EntityType read_entity(const std::string& name, Pairs pairs) {
    pairs.emplace_back(0, "EOF");
    auto r = ascii_reader(ascii(pairs));
    bool unknown = false;
    auto e = read_named_entity(*r, name, false, unknown);
    EXPECT_TRUE(e) << name;
    EXPECT_FALSE(unknown) << name;
    EXPECT_TRUE(e && *e) << name;
    return e && *e ? std::move(**e) : EntityType(Point{});
}

}  // namespace

TEST(DxfRecordLoop, HandleAndOwnerRules) {
    const Pairs pairs = {{5, "1F"}, {5, "xyz"}, {5, "0"}, {5, "2A"}, {330, " +3B "}, {330, "4C"}};
    {
        auto [s, left] = loop_over(pairs, {});
        EXPECT_EQ(s.handle, Handle{0x2A});
        EXPECT_EQ(s.owner, Handle{0x4C});
        EXPECT_EQ(left, "EOF");
    }
    {
        auto [s, left] = loop_over(pairs, {.handle = HandleRule::FirstNonZero, .owner = OwnerRule::First});
        EXPECT_EQ(s.handle, Handle{0x1F});
        EXPECT_EQ(s.owner, Handle{0x3B});
    }
    // The first handle 0 gives way to the first non-zero one.
    auto [s, left] = loop_over({{5, "0"}, {5, "7"}, {5, "8"}}, {.handle = HandleRule::FirstNonZero});
    EXPECT_EQ(s.handle, Handle{7});
}

TEST(DxfRecordLoop, GroupsAreAlwaysRecognisedAndCodeZeroEndsTheRecordInsideOne) {
    // A 330 inside the reactors group is a reactor, not the owner.
    auto [s, left] = loop_over({{102, "{ACAD_REACTORS"}, {330, "1A"}, {102, "}"}, {330, "2B"}, {102, "{MY_APP"}, {5, "9"}},
                               {.owner = OwnerRule::First});
    ASSERT_TRUE(s.reactors);
    EXPECT_EQ(*s.reactors, std::vector<Handle>{0x1A});
    EXPECT_EQ(s.owner, Handle{0x2B});
    // The application group left open ends at the code-0 pair, which stays
    // for the next record; the 5 inside the group is no handle.
    EXPECT_FALSE(s.handle);
    EXPECT_EQ(left, "EOF");
}

TEST(DxfRecordLoop, TrueColourWinsOverTheColourNumberInEitherOrder) {
    for (const Pairs& pairs : {Pairs{{62, "1"}, {420, "255"}}, Pairs{{420, "255"}, {62, "1"}}}) {
        for (const char* kind : {"LINE", "CIRCLE", "INSERT", "ATTDEF"}) {
            const EntityType e = read_entity(kind, pairs);
            EXPECT_EQ(as_entity(e).color(), Color::rgb(0, 0, 255)) << kind;
        }
    }
    auto [s, left] = loop_over({{62, "1"}}, {});
    EXPECT_EQ(s.color(), Color::index(1));
    // A colour number that is no integer: ignored, or ByLayer for wrapped
    // records.
    EXPECT_FALSE(loop_over({{62, "x"}}, {}).first.color());
    EXPECT_EQ(loop_over({{62, "3"}, {62, "x"}}, {.bad_color_number = BadColorNumber::ByLayer}).first.color(),
              Color::by_layer());
}

TEST(DxfRecordLoop, CodeTablesTakeTheirCodesByMarkerWhenGated) {
    struct S {
        double a = 0, b = 0;
    };
    constexpr CodeRow<S> table[] = {
        Rows<S>::at<&S::a, take_real>(40, "AcDbFirst"),
        Rows<S>::at<&S::b, take_real>(40, "AcDbSecond"),
    };
    DxfPair p = parse_dxf_value(40, " 2.5 ");
    S s;
    EXPECT_FALSE(take_by_table<S>(table, p, s, "AcDbOther", true));
    EXPECT_TRUE(take_by_table<S>(table, p, s, "AcDbSecond", true));
    EXPECT_EQ(s.b, 2.5);
    EXPECT_TRUE(take_by_table<S>(table, p, s, "AcDbOther", false));
    EXPECT_EQ(s.a, 2.5);
}
