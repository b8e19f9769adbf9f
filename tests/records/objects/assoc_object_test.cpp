// The associative objects: the typed value's codes, the action part by its
// version, dimension associations by their slot mask, the parameter part by
// version, the constraint group's node table and status byte, the subentity
// managers' optional data, counts the record has no bits for, every body
// written under its class into every target and read back, and the fixture
// drawings' records read as their kinds.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/dwg/records/handle_walk.hpp"
#include "io/dwg/records/objects/assoc_object_fields.hpp"
#include "io/dwg/records/objects/assoc_objects.hpp"
#include "records/support/fixture_records.hpp"
#include "records/support/named_records.hpp"
#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

constexpr Handle kObject = 0x240;
constexpr Handle kOwner = 0x1C0;

// Runs `fields(codec, k)` over known bits; `used` is the main-data bits read.
template <class K, class Fields>
K read_bits(DwgVersion v, const KnownBits& main, const KnownBits& handles, Fields&& fields, std::uint64_t& used,
            bool* bounded = nullptr) {
    const RecordContext ctx = context_for(v);
    const WrittenBody body = body_of(main, handles);
    ObjectReader r = reader_over(body, ctx);
    // The main data ends where the known bits end (not at the byte that
    // holds the last of them).
    r.main_end_bit = static_cast<std::int64_t>(main.text().size());
    RecordReadCodec c(r, ctx);
    K out{};
    fields(c, out);
    used = r.main.position();
    if (bounded) *bounded = c.count_was_bounded();
    return out;
}

ObjectWriter known_record(const Document& d, std::string_view class_name, const std::function<void(RecordWriteCodec&)>& body) {
    ObjectWriter w = writer_for(d);
    write_common_object_data(w, class_number(d, class_name), kObject, kOwner, {}, std::nullopt, std::nullopt, false);
    RecordWriteCodec c = record_codec(w);
    body(c);
    finish_object_record(w, kObject);
    return w;
}

AssocObject assoc(std::string dxf_name, AssocBody body) {
    AssocObject o;
    o.dxf_name = std::move(dxf_name);
    o.handle = kObject;
    o.owner_handle = kOwner;
    o.links.xdictionary = kOwner + 1;
    o.body = std::move(body);
    o.source_version = static_cast<std::uint8_t>(DwgVersion::AC1027);  // as read from a DWG record
    return o;
}

}  // namespace

// The group code chooses what follows it: points and vectors and codes
// outside every rule read nothing, 330 is no handle code.
TEST(AssocTypedValue, TheCodeChoosesTheValueRead) {
    const struct {
        std::int16_t code;
        AssocValueKind kind;
        KnownBits main, handles, strings;
    } cases[] = {
        {10, AssocValueKind::None, KnownBits().bs(10), {}, {}},
        {290, AssocValueKind::None, KnownBits().bs(290), {}, {}},
        {330, AssocValueKind::None, KnownBits().bs(330), {}, {}},
        {1071, AssocValueKind::Int32, KnownBits().bs(1071).bl(70000), {}, {}},
        {40, AssocValueKind::Double, KnownBits().bs(40).bd(2.5), {}, {}},
        {320, AssocValueKind::Handle, KnownBits().bs(320), KnownBits().h(5, 0x2A), {}},
        {1, AssocValueKind::Text, KnownBits().bs(1).bs(0), {}, {}},
        {1005, AssocValueKind::Text, KnownBits().bs(1005).bs(0), {}, {}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.code);
        EXPECT_EQ(assoc_value_kind(t.code), t.kind);
        std::uint64_t used = 0;
        const auto v = read_bits<AssocTypedValue>(DwgVersion::AC1018, t.main, t.handles,
                                                  [](auto& c, auto& x) { assoc_typed_value_fields(c, x); }, used);
        EXPECT_EQ(used, t.main.text().size());
        EXPECT_EQ(v.code, t.code);
        if (t.code == 1071) {
            EXPECT_EQ(v.integer, 70000);
        }
        if (t.code == 40) {
            EXPECT_EQ(v.real, 2.5);
        }
        if (t.code == 320) {
            EXPECT_EQ(v.handle, 0x2Au);
        }
        const WrittenBody w = write_with(context_for(DwgVersion::AC1018), v,
                                         [](RecordWriteCodec& c, const AssocTypedValue& x) { assoc_typed_value_fields(c, x); });
        expect_stream_bits(w, t.main, t.handles);
    }
    EXPECT_EQ(assoc_value_kind(5), AssocValueKind::Handle);
    EXPECT_EQ(assoc_value_kind(static_cast<std::int16_t>(-32768)), AssocValueKind::Handle);  // 32768
    EXPECT_EQ(assoc_value_kind(280), AssocValueKind::Byte);
    EXPECT_EQ(assoc_value_kind(1070), AssocValueKind::Int16);
}

// An action of version 1 ends after its dependencies; version 2 adds the
// two shorts and the two lists.
TEST(AssocAction, VersionOneEndsAfterItsDependencies) {
    for (const std::int16_t version : {std::int16_t{1}, std::int16_t{2}}) {
        SCOPED_TRACE(version);
        KnownBits main = KnownBits().bs(version).bl(3).bl(0).bl(1).bl(1).bits("1");
        KnownBits handles = KnownBits().h(4, 0x10).h(3, 0x11).h(3, 0x12);
        if (version == 2) main.bs(0).bl(0).bs(0).bl(0);
        std::uint64_t used = 0;
        const auto k = read_bits<AssocActionBody>(DwgVersion::AC1018, main, handles,
                                                  [](auto& c, auto& x) { assoc_action_fields(c, x); }, used);
        EXPECT_EQ(used, main.text().size());
        ASSERT_EQ(k.action.handle_entries.size(), 1u);
        EXPECT_TRUE(k.action.handle_entries[0].owned);
        EXPECT_EQ(k.action.handle_entries[0].handle, 0x12u);
        const WrittenBody w = write_with(context_for(DwgVersion::AC1018), k,
                                         [](RecordWriteCodec& c, const AssocActionBody& x) { assoc_action_fields(c, x); });
        expect_stream_bits(w, main, handles);
    }
}

// A slot mask of 5 names slots 0 and 2: a slot without a stored reference
// writes one empty reference, a slot the mask does not name none.
TEST(DimAssoc, MaskFiveWritesAndReadsSlotsZeroAndTwo) {
    DimAssocBody k;
    k.associativity = 5;
    k.object_handle = 0x30;
    DimAssocPointRef r;
    r.ref_text = "AcDbOsnapPointRef";
    r.ref_type = 1;
    r.main_handles = {0x31};
    r.ref_values = {0.5, 1.0, 2.0, 0.0};
    k.point_refs[0] = {r};
    k.point_refs[1] = {r};  // not named by the mask
    const RecordContext ctx = context_for(DwgVersion::AC1024);
    const WrittenBody w = write_with(ctx, k, [](RecordWriteCodec& c, const DimAssocBody& x) { dim_assoc_fields(c, x); });
    ObjectReader reader = reader_over(w, ctx);
    RecordReadCodec c(reader, ctx);
    DimAssocBody back;
    dim_assoc_fields(c, back);
    EXPECT_EQ(back.point_refs[0], k.point_refs[0]);
    EXPECT_TRUE(back.point_refs[1].empty());
    ASSERT_EQ(back.point_refs[2].size(), 1u);
    EXPECT_EQ(back.point_refs[2][0], DimAssocPointRef{});
    EXPECT_TRUE(back.point_refs[3].empty());
    EXPECT_EQ(reader.main.position(), w.data_bits);
    EXPECT_FALSE(c.count_was_bounded());
}

// A chain of seven references is more than a dimension association holds:
// the record is kept as it is.
TEST(DimAssoc, MoreThanSixReferencesKeepTheRecord) {
    KnownBits main = KnownBits().bl(1).bits("0").byte(0);
    for (int i = 0; i < 7; ++i) main.bs(0).byte(0).bl(0).bd(0).bd(0).bd(0).bd(0).bits("1");
    std::uint64_t used = 0;
    bool bounded = false;
    const auto k = read_bits<DimAssocBody>(DwgVersion::AC1018, main, KnownBits().h(4, 0),
                                           [](auto& c, auto& x) { dim_assoc_fields(c, x); }, used, &bounded);
    EXPECT_EQ(k.point_refs[0].size(), kMaxDimAssocPointRefs);
    EXPECT_TRUE(bounded);
}

// A geometry dependency's subentity identifier: before AC1027 its class
// name, then the class's three numbers and the flag; from AC1027 a bit and
// a number in place of the name (the example drawings' dependency in both
// forms). A class with no known form in a version is not read exactly, and
// not written there.
TEST(AssocGeomDependency, SubentityIdentifierInTheFormOfEachVersion) {
    constexpr std::string_view kSimple = "AcDbAssocSimplePersSubentId";
    constexpr std::string_view kAsmBased = "AcDbAssocAsmBasedEntityPersSubentId";
    const struct {
        DwgVersion v;
        std::string_view name;
        std::array<std::int32_t, 3> numbers;
        KnownBits tail;  // after the version and the flag
    } cases[] = {
        {DwgVersion::AC1024, kSimple, {0, -1003, 3}, KnownBits().bl(0).bl(-1003).bl(3).bits("0")},
        {DwgVersion::AC1027, kAsmBased, {0, 3, 3}, KnownBits().bits("0").bl(5).bl(0).bl(3).bl(3).bits("0")},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string(display_dwg_version(t.v)));
        AssocGeomDependencyBody k;
        k.geom_flag = true;
        k.geom_text = std::string(t.name);
        k.subent_numbers = t.numbers;
        const RecordContext ctx = context_for(t.v);
        auto fields = [](auto& c, auto& x) { assoc_geom_dependency_fields(c, x); };
        const WrittenBody w = write_with(ctx, k, fields);
        KnownBits main = KnownBits().bs(0).bl(0).bits("0000").bl(0).bits("0").bl(0).bs(0).bits("1");
        main.bits(t.tail.text());
        expect_stream_bits(w, main, KnownBits().h(4, 0).h(4, 0).h(4, 0).h(3, 0));
        ObjectReader reader = reader_over(w, ctx);
        RecordReadCodec c(reader, ctx);
        AssocGeomDependencyBody back;
        fields(c, back);
        EXPECT_EQ(back, k);
        EXPECT_FALSE(c.count_was_bounded());
        // Another class, or another number, is not read exactly.
        AssocGeomDependencyBody other = k;
        other.geom_text = t.v >= DwgVersion::AC1027 ? std::string(kSimple) : "AcDbAssocEdgePersSubentId";
        const WrittenBody x = write_with(ctx, other, fields);
        ObjectReader other_reader = reader_over(x, ctx);
        RecordReadCodec d(other_reader, ctx);
        fields(d, back);
        EXPECT_TRUE(d.count_was_bounded());
    }
    for (const DwgVersion v : kTargets) {
        const Document d = document_for(v);
        ObjectWriter w = writer_for(d);
        for (const std::string_view name : {kSimple, kAsmBased, std::string_view("AcDbAssocEdgePersSubentId")}) {
            AssocGeomDependencyBody k;
            k.geom_text = std::string(name);
            const bool known_form = v >= DwgVersion::AC1027 ? name == kAsmBased : name == kSimple;
            EXPECT_EQ(object_is_writable(w, NonGraphicalObject(assoc("ACDBASSOCGEOMDEPENDENCY", k))), known_form)
                << display_dwg_version(v) << " " << name;
        }
    }
}

// The parameter part stores its number from AC1027 on.
TEST(AssocActionParam, NumberFromAc1027) {
    ActionParam k;
    k.param.param_version = 2;
    k.param.param_number = 7;
    const auto bits = [&](DwgVersion v) {
        return write_with(context_for(v), k, [](RecordWriteCodec& c, const ActionParam& x) { action_param_fields(c, x); });
    };
    // Texts live in the string stream from AC1021 on: the main data holds
    // the short (and the number).
    EXPECT_EQ(bit_text(bits(DwgVersion::AC1024).data, bits(DwgVersion::AC1024).data_bits), KnownBits().bs(2).text());
    EXPECT_EQ(bit_text(bits(DwgVersion::AC1027).data, bits(DwgVersion::AC1027).data_bits),
              KnownBits().bs(2).bl(7).text());
    // Before AC1021 the text follows in the main data.
    EXPECT_EQ(bit_text(bits(DwgVersion::AC1018).data, bits(DwgVersion::AC1018).data_bits),
              KnownBits().bs(2).bs(0).text());
}

TEST(AssocEdgeActionParam, CurveKindFromTheCurveType) {
    const struct {
        std::int32_t type;
        std::uint8_t kind;
    } cases[] = {{27, 6}, {42, 5}, {11, 1}, {17, 2}, {19, 3}, {23, 4}, {12, 0}, {0, 0}};
    for (const auto& t : cases) {
        EdgeActionParam p;
        p.curve_type = t.type;
        EXPECT_EQ(p.curve_kind(), t.kind) << t.type;
        EXPECT_EQ(p.curve_type, t.type);
    }
}

namespace {

// A constraint group of one point node after the root, written for `v`.
ConstraintGroup point_group() {
    ConstraintGroup g;
    g.action.class_version = 1;
    g.class_names = {"AcConstrainedPoint"};
    ConstraintNode root;
    root.node_id = 0;
    root.connections = {1};
    ConstraintNode point;
    point.node_id = 1;
    point.node_byte = 9;
    point.connections = {0};
    point.class_index = 1;
    point.entry_number = 1;
    point.data.kind = 7;
    point.data.geometry_handle = 0x50;
    point.data.values = {1.0, 2.0, 3.0};
    g.nodes = {root, point};
    return g;
}

}  // namespace

// The status byte stands before the connections up to AC1024 and after them
// from AC1027.
TEST(ConstraintGroup, StatusByteBeforeTheConnectionsUpToAc1024AfterFromAc1027) {
    ConstraintGroup g = point_group();
    for (const DwgVersion v : {DwgVersion::AC1024, DwgVersion::AC1027}) {
        SCOPED_TRACE(display_dwg_version(v));
        const WrittenBody w =
            write_with(context_for(v), g, [](RecordWriteCodec& c, const ConstraintGroup& x) { constraint_group_fields(c, x); });
        KnownBits tail;
        tail.bits("0").bl(1).bl(1);  // entry: flag, class index, entry number
        tail.bl(1);                  // node id
        if (v == DwgVersion::AC1024) tail.byte(9);
        tail.bl(1).bl(0);
        if (v == DwgVersion::AC1027) tail.byte(9);
        tail.bl(0).bd(1.0).bd(2.0).bd(3.0);  // point node: number, the point (after its handle)
        // AC1021 and later keep the class name in the string stream.
        KnownBits head;
        head.bs(1).bl(0).bl(0).bl(0).bl(0).bl(0).bits("0");
        for (int i = 0; i < 9; ++i) head.bd(0);
        head.bl(0).bl(2).bl(0).bl(1).bl(1).bits("0").bl(1).bl(1);
        EXPECT_EQ(bit_text(w.data, w.data_bits), head.text() + tail.text());
        // Read back: the same group.
        const RecordContext ctx = context_for(v);
        ObjectReader r = reader_over(w, ctx);
        RecordReadCodec c(r, ctx);
        ConstraintGroup back;
        constraint_group_fields(c, back);
        EXPECT_EQ(back, g);
        EXPECT_FALSE(c.count_was_bounded());
    }
}

// A node count of 3 with an entry count of 5 reads two entries (three
// nodes); the record, which states more than it holds, is kept.
TEST(ConstraintGroup, EntryCountCutToTheNodesAfterTheRoot) {
    const KnownBits handles = KnownBits().h(4, 0).h(3, 0).h(3, 0).h(4, 0).h(4, 0);
    KnownBits named;
    named.bs(1).bl(0).bl(0).bl(0).bl(0).bl(0).bits("0");
    for (int i = 0; i < 9; ++i) named.bd(0);
    named.bl(0).bl(3).bl(0).bl(1).bl(1).bits("0").bl(1);
    const std::string name = "ACCONSTRAINEDPOINT";
    named.bs(static_cast<std::int16_t>(name.size()));
    for (char ch : name) named.byte(static_cast<std::uint8_t>(ch));
    named.bl(5);
    for (int i = 0; i < 2; ++i) named.bits("0").bl(1).bl(i + 1);
    for (int i = 0; i < 2; ++i) named.bl(0).byte(0).bl(0).bl(0);  // node id 0: takes the entry number
    std::uint64_t used = 0;
    bool bounded = false;
    const ConstraintGroup g = read_bits<ConstraintGroup>(
        DwgVersion::AC1018, named, handles, [](auto& c, auto& x) { constraint_group_fields(c, x); }, used, &bounded);
    EXPECT_EQ(g.nodes.size(), 3u);
    EXPECT_EQ(g.nodes[1].data.kind, 7);
    EXPECT_EQ(g.nodes[2].entry_number, 2);
    EXPECT_EQ(used, named.text().size());
    EXPECT_TRUE(bounded);
}

// A node whose class this description does not know keeps the group as it is.
TEST(ConstraintGroup, UnknownNodeClassKeepsTheGroup) {
    ConstraintGroup g = point_group();
    g.class_names = {"AcConstrainedSomethingNew"};
    const RecordContext ctx = context_for(DwgVersion::AC1018);
    const WrittenBody w = write_with(ctx, g, [](RecordWriteCodec& c, const ConstraintGroup& x) { constraint_group_fields(c, x); });
    ObjectReader r = reader_over(w, ctx);
    RecordReadCodec c(r, ctx);
    ConstraintGroup back;
    constraint_group_fields(c, back);
    EXPECT_TRUE(c.count_was_bounded());
    EXPECT_EQ(constraint_node_kind("acconstrainedcircle"), 10);
    EXPECT_EQ(constraint_node_kind(""), 0);
}

namespace {

WrittenBody write_group(const RecordContext& ctx, const ConstraintGroup& g) {
    return write_with(ctx, g, [](RecordWriteCodec& c, const ConstraintGroup& x) { constraint_group_fields(c, x); });
}

// The group the written bits give back; none when a count had to be cut.
std::optional<ConstraintGroup> read_group(const RecordContext& ctx, const WrittenBody& w) {
    ObjectReader r = reader_over(w, ctx);
    RecordReadCodec c(r, ctx);
    ConstraintGroup back;
    constraint_group_fields(c, back);
    if (c.count_was_bounded()) return std::nullopt;
    return back;
}

}  // namespace

// A node id stored as 0 names the node by its entry number: the node holds
// that number, and is written with 0 again; a node id stored otherwise is
// kept as stored, whatever its entry number.
TEST(ConstraintGroup, NodeIdZeroTakesTheEntryNumber) {
    ConstraintGroup g = point_group();
    g.class_names = {"AcConstrainedPoint", "AcFixedConstraint"};
    g.nodes[1].entry_number = 7;
    ConstraintNode fixed;
    fixed.node_id = 12;
    fixed.connections = {7};
    fixed.class_index = 2;
    fixed.entry_number = 8;
    fixed.data.kind = 1;
    fixed.data.constraint_number = 3;
    g.nodes.push_back(fixed);
    g.nodes[1].node_id = 0;  // as the record stores it
    const RecordContext ctx = context_for(DwgVersion::AC1027);
    const WrittenBody stored = write_group(ctx, g);
    std::optional<ConstraintGroup> back = read_group(ctx, stored);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->nodes.size(), 3u);
    EXPECT_EQ(back->nodes[1].node_id, 7);
    EXPECT_TRUE(back->nodes[1].id_from_entry);
    EXPECT_EQ(back->nodes[2].node_id, 12);
    EXPECT_FALSE(back->nodes[2].id_from_entry);
    // Written back: the 0 as stored.
    const WrittenBody again = write_group(ctx, *back);
    EXPECT_EQ(bit_text(again.data, again.data_bits), bit_text(stored.data, stored.data_bits));
    // A node given another id is written with it.
    back->nodes[1].node_id = 9;
    const std::optional<ConstraintGroup> changed = read_group(ctx, write_group(ctx, *back));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->nodes[1].node_id, 9);
    EXPECT_FALSE(changed->nodes[1].id_from_entry);
}

// A horizontal or vertical constraint names, after its constraint base, the
// node of the datum line it is parallel to.
TEST(ConstraintGroup, HorizontalAndVerticalConstraintsNameTheirDatumLine) {
    for (const char* name : {"AcHorizontalConstraint", "AcVerticalConstraint"}) {
        SCOPED_TRACE(name);
        ConstraintGroup g = point_group();
        g.class_names = {"AcConstrainedPoint", name};
        ConstraintNode n;
        n.node_id = 2;
        n.connections = {1};
        n.class_index = 2;
        n.entry_number = 2;
        n.data.kind = 14;
        n.data.constraint_number = 4;
        n.data.second_flag = true;
        n.data.datum_node = 1;
        g.nodes.push_back(n);
        const RecordContext ctx = context_for(DwgVersion::AC1024);
        const WrittenBody w = write_group(ctx, g);
        KnownBits tail;
        tail.bl(2).byte(0).bl(1).bl(1);  // node id, byte, its connection
        tail.bl(4).bits("01").bl(1);     // constraint number, two flags, the datum line's node
        const std::string bits = bit_text(w.data, w.data_bits);
        ASSERT_GE(bits.size(), tail.text().size());
        EXPECT_EQ(bits.substr(bits.size() - tail.text().size()), tail.text());
        EXPECT_EQ(read_group(ctx, w), g);
    }
}

// The two constraint groups of the AC1032 drawing of dynamic blocks: 112
// nodes after the root each, with ids up to 128 and a count of 129, every
// node of a class the description knows, the horizontal constraints naming
// the group's datum line.
TEST(AssocFixtures, TheConstraintGroupsOfTheDynamicBlockDrawing) {
    const ReadDrawing* d = nullptr;
    for (const ReadDrawing& r : real_fault_read_drawings())
        if (r.file == "ac1032_dynblocks_large_acad2018.dwg") d = &r;
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->result);
    for (const Handle h : {Handle{0xBB1B}, Handle{0xBB81}}) {
        SCOPED_TRACE(std::to_string(h));
        const auto it = d->doc().objects.find(h);
        ASSERT_NE(it, d->doc().objects.end());
        const auto* a = it->second.get_if<AssocObject>();
        ASSERT_NE(a, nullptr);
        const auto* g = std::get_if<ConstraintGroup>(&a->body);
        ASSERT_NE(g, nullptr);
        // The count stated is one more than the highest id, the nodes
        // of deleted ids are not held.
        EXPECT_EQ(g->node_count, 129);
        ASSERT_EQ(g->nodes.size(), 113u);
        std::map<std::int32_t, const ConstraintNode*> by_id;
        for (std::size_t i = 1; i < g->nodes.size(); ++i) {
            EXPECT_NE(g->nodes[i].data.kind, 0) << i;
            by_id[g->nodes[i].node_id] = &g->nodes[i];
        }
        EXPECT_EQ(by_id.size(), 112u);  // every id its own
        EXPECT_EQ(by_id.rbegin()->first, 128);
        int horizontal = 0;
        for (std::size_t i = 1; i < g->nodes.size(); ++i) {
            const ConstraintNode& n = g->nodes[i];
            if (n.data.kind != 14) continue;
            ++horizontal;
            const auto datum = by_id.find(n.data.datum_node);
            ASSERT_NE(datum, by_id.end());
            EXPECT_EQ(g->class_names[static_cast<std::size_t>(datum->second->class_index - 1)],
                      "AcConstrainedDatumLine");
        }
        EXPECT_GE(horizontal, 1);
    }
}

// The subentity managers write back what they read: the manager's second
// list only where the record held it, the number after the first list as
// read.
TEST(SubentityManagers, OptionalDataWrittenAsRead) {
    for (const bool second : {false, true}) {
        PersSubentManagerBody k;
        k.numbers = {1, 2, 3, 0, 5};
        k.first_list = {7, 8};
        k.has_second_list = second;
        const RecordContext ctx = context_for(DwgVersion::AC1024);
        const WrittenBody w =
            write_with(ctx, k, [](RecordWriteCodec& c, const PersSubentManagerBody& x) { pers_subent_manager_fields(c, x); });
        KnownBits main = KnownBits().bl(1).bl(2).bl(3).bl(0).bl(5).bl(2).bl(7).bl(8);
        if (second) main.bl(0);
        EXPECT_EQ(bit_text(w.data, w.data_bits), main.text());
        std::uint64_t used = 0;
        const auto back = read_bits<PersSubentManagerBody>(DwgVersion::AC1024, main, {},
                                                           [](auto& c, auto& x) { pers_subent_manager_fields(c, x); }, used);
        EXPECT_EQ(back, k);
    }
    AssocPersSubentManagerBody m;
    m.numbers = {1, 0, 0, 2};
    m.after_number = 9;  // not the length of the list that follows
    m.tail_list = {4, 5};
    m.last_flag = true;
    const RecordContext ctx = context_for(DwgVersion::AC1024);
    const WrittenBody w = write_with(
        ctx, m, [](RecordWriteCodec& c, const AssocPersSubentManagerBody& x) { assoc_pers_subent_manager_fields(c, x); });
    const KnownBits main = KnownBits().bl(1).bl(0).bl(0).bl(2).bl(0).bl(9).bl(4).bl(5).bits("1");
    EXPECT_EQ(bit_text(w.data, w.data_bits), main.text());
    std::uint64_t used = 0;
    const auto back = read_bits<AssocPersSubentManagerBody>(
        DwgVersion::AC1024, main, {}, [](auto& c, auto& x) { assoc_pers_subent_manager_fields(c, x); }, used);
    EXPECT_EQ(back, m);
}

// Counts the record has no bits for keep the record as it is.
TEST(AssocRecords, CountsBeyondTheRecordKeepItUnknown) {
    const Document d = document_for(DwgVersion::AC1018);
    const struct {
        const char* name;
        std::string_view class_name;
        std::function<void(RecordWriteCodec&)> body;
    } cases[] = {
        {"subentity manager list", "PERSUBENTMGR",
         [](RecordWriteCodec& c) {
             for (int i = 0; i < 5; ++i) c.bl(std::int32_t{1});
             c.bl(std::int32_t{250000});
             c.bl(std::int32_t{1});
         }},
        {"action dependencies", "ACDBASSOCACTION",
         [](RecordWriteCodec& c) {
             c.bs(std::int16_t{1});
             c.bl(std::int32_t{0});
             c.h(Handle{0}, 4);
             c.h(Handle{0}, 3);
             c.bl(std::int32_t{0});
             c.bl(std::int32_t{0});
             c.bl(std::int32_t{1000000});
         }},
        {"constraint nodes", "ACDBASSOC2DCONSTRAINTGROUP",
         [](RecordWriteCodec& c) {
             c.bs(std::int16_t{1});
             for (int i = 0; i < 5; ++i) c.bl(std::int32_t{0});
             c.b(false);
             for (int i = 0; i < 3; ++i) c.bd3(Vector3{});
             c.h(Handle{0}, 3);
             c.bl(std::int32_t{0});
             c.bl(std::int32_t{3000000});
         }},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        const ObjectWriter w = known_record(d, t.class_name, t.body);
        const DecodeOutput out = read_as_drawing(d, w);
        ASSERT_EQ(out.objects.size(), 1u);
        EXPECT_TRUE(out.objects[0].second.is<UnknownObject>()) << record_kind_label(out.objects[0].second);
    }
}

namespace {

struct BodyCase {
    std::string_view class_name;
    AssocBody body;
};

std::vector<BodyCase> every_body() {
    AssocActionPart action;
    action.class_version = 2;
    action.status = 3;
    action.soft_pointer = kOwner;
    action.owned_object = kOwner;
    action.handle_entries = {{kOwner, true}, {kOwner, false}};
    action.owned_handles = {kOwner};
    AssocValueParam param;
    param.text = "Distance";
    param.values = {{AssocTypedValue{40, 2.5, 0, {}, 0}, kOwner}, {AssocTypedValue{1, 0, 0, "d1", 0}, 0}};
    param.handle = kOwner;
    action.value_params = {param};
    AssocDependencyPart dep;
    dep.class_version = 2;
    dep.flags = {true, false, true, false};
    dep.soft_pointer = kOwner;
    dep.has_text = true;
    dep.dependency_text = "dep";
    dep.owned_object = kOwner;
    AssocParamBasedPart based;
    based.handles = {kOwner};
    based.fallback_handle = kOwner;
    AssocNetworkBody network{action, 1, 2, {{kOwner, true}}, {kOwner}};
    AssocVariableBody variable;
    variable.action = action;
    variable.texts = {"d1", "10", "", "A"};
    variable.value = AssocTypedValue{40, 10.0, 0, {}, 0};
    variable.has_extra_text = true;
    variable.extra_text = "x";
    variable.trailing_number = 4;
    DimAssocBody dim;
    dim.associativity = 3;
    dim.object_handle = kOwner;
    DimAssocPointRef ref;
    ref.ref_text = "AcDbOsnapPointRef";
    ref.ref_type = 6;
    ref.main_handles = {kOwner};
    ref.main_texts = {"a"};
    ref.second_handles = {kOwner};
    ref.second_texts = {"b"};
    dim.point_refs[0] = {ref, ref};
    dim.point_refs[1] = {ref};
    SurfaceActionBody blend;
    blend.kind = 8;
    blend.param_part = based;
    blend.surface_handle = kOwner;
    blend.flags = {true, false, true, true, false};
    blend.shorts = {3, 4};
    SurfaceActionBody fillet;
    fillet.kind = 10;
    fillet.first_point = {1, 2};
    ParamBasedActionBody rotated;
    rotated.kind = 5;
    rotated.param_part = based;
    rotated.number = -3;
    rotated.handles = {kOwner, kOwner, 0};
    ParamBasedActionBody leader;
    leader.kind = 1;
    leader.leader_entries = {{2, kOwner}};
    ParamBasedActionBody restore;
    restore.kind = 0;
    restore.state_handle = kOwner;
    ArrayActionBody array{1, based, 2, "array", {}};
    array.matrix_values[0] = 1.0;
    ArrayParameters params;
    params.parameters_text = "p";
    ArrayParameterItem item;
    item.item_flags = 18;
    item.item_handle = kOwner;
    item.matrix[5] = 2.0;
    params.items = {item, ArrayParameterItem{}};
    ConstraintGroup group = point_group();
    group.action = action;
    group.group_handle = kOwner;
    group.nodes[1].data.geometry_handle = kOwner;
    AssocCompoundParamPart compound;
    compound.compound_handles = {kOwner};
    compound.ref_number = 2;
    compound.ref_handle = kOwner;
    compound.ref_third_handle = kOwner;
    AssocCompoundParamPart plain = compound;  // the parts without a point reference
    plain.ref_number = 0;
    plain.ref_handle = 0;
    plain.ref_third_handle = 0;
    AssocParamLinkPart link;
    link.param.param_text = "link";
    link.link_handle = kOwner;
    return {
        {"ACDBASSOCACTION", AssocActionBody{action}},
        {"ACDBASSOCNETWORK", network},
        {"ACDBASSOCVARIABLE", variable},
        {"ACDBASSOCDEPENDENCY", AssocDependencyBody{dep}},
        {"ACDBASSOCVALUEDEPENDENCY", AssocValueDependencyBody{dep, 1, "v", AssocTypedValue{320, 0, 0, {}, kOwner}}},
        {"ACDBASSOCGEOMDEPENDENCY", AssocGeomDependencyBody{dep, 1, true, "AcDbAssocSimplePersSubentId", {0, -1003, 3}, true}},
        {"ACDBASSOCDIMDEPENDENCYBODY", AssocDimDependencyBody{1, 2, "d", 3}},
        {"DIMASSOC", dim},
        {"PERSUBENTMGR", PersSubentManagerBody{{1, 2, 3, 4, 5}, {6}, true, {7, 8}}},
        {"ACDBASSOCPERSSUBENTMANAGER", AssocPersSubentManagerBody{{1, 2, 3, 4}, {5}, 6, {7}, true}},
        {"ACDBASSOCBLENDSURFACEACTIONBODY", blend},
        {"ACDBASSOCFILLETSURFACEACTIONBODY", fillet},
        {"ACDBASSOCROTATEDDIMACTIONBODY", rotated},
        {"ACDBASSOCMLEADERACTIONBODY", leader},
        {"ACDBASSOCRESTOREENTITYSTATEACTIONBODY", restore},
        {"ACDBASSOCARRAYACTIONBODY", array},
        {"ACDBASSOCARRAYMODIFYACTIONBODY", ArrayModifyActionBody{array, 2, {{1, 2, 3}}}},
        {"ACDBASSOCARRAYPOLARPARAMETERS", params},
        {"ACDBASSOC2DCONSTRAINTGROUP", group},
        {"ACDBASSOCACTIONPARAM", ActionParam{{1, 0, "p"}}},
        {"ACDBASSOCCOMPOUNDACTIONPARAM", CompoundActionParam{plain}},
        {"ACDBASSOCPOINTREFACTIONPARAM", PointRefActionParam{compound}},
        {"ACDBASSOCOSNAPPOINTREFACTIONPARAM", OsnapPointRefActionParam{compound, 1, 2, 0.5}},
        {"ACDBASSOCPATHACTIONPARAM", PathActionParam{plain, 4}},
        {"ACDBASSOCOBJECTACTIONPARAM", ObjectActionParam{link}},
        {"ACDBASSOCEDGEACTIONPARAM", EdgeActionParam{link, kOwner, true, 27}},
        {"ACDBASSOCFACEACTIONPARAM", FaceActionParam{link, 3}},
        {"ACDBASSOCVERTEXACTIONPARAM", VertexActionParam{link, {1, 2, 3}}},
        {"ACDBASSOCASMBODYACTIONPARAM", AsmBodyActionParam{link, {}, 0}},
    };
}

// A body as a drawing of version `v` holds it: a geometry dependency's
// subentity identifier of a class known in that version's form.
AssocBody in_form_of(AssocBody body, DwgVersion v) {
    if (auto* g = std::get_if<AssocGeomDependencyBody>(&body); g && v >= DwgVersion::AC1027)
        g->geom_text = "AcDbAssocAsmBasedEntityPersSubentId";
    return body;
}

// What a body is after a write into `v`: the parts a version does not
// store are left out (the parameter-based part from AC1027, the action
// bodies' version and part from AC1024, the parameter number before AC1027),
// and an empty body holds the reference count it stored. The number and
// reference after the parameter-based part are stored by the dimension and
// multileader bodies before AC1027 only.
AssocBody as_stored_in(AssocBody body, DwgVersion v) {
    std::visit(
        [&](auto& b) {
            using Body = std::decay_t<decltype(b)>;
            constexpr bool kParamBased = std::is_same_v<Body, ParamBasedActionBody>;
            if constexpr (requires { b.param_part; }) {
                bool kept = false;
                if constexpr (kParamBased) kept = b.kind != 0 && v < DwgVersion::AC1027;
                if (!kept) {
                    b.param_part.fallback_number = 0;
                    b.param_part.fallback_handle = 0;
                }
            }
            if constexpr (requires { b.array.param_part; }) {
                b.array.param_part.fallback_number = 0;
                b.array.param_part.fallback_handle = 0;
            }
            if constexpr (requires { b.param_part; })
                if (v >= DwgVersion::AC1027) b.param_part = {};
            if constexpr (requires { b.array.param_part; })
                if (v >= DwgVersion::AC1027) b.array.param_part = {};
            if constexpr (std::is_same_v<std::decay_t<decltype(b)>, ParamBasedActionBody>) {
                if (b.kind != 0 && v >= DwgVersion::AC1027) {
                    b.param_part = {};
                    b.body_version = 0;
                } else if (b.kind != 0) {
                    b.body_short = 0;
                    b.body_handle = 0;
                    b.first_number = 0;
                }
            }
            if constexpr (requires { b.param.param_number; })
                if (v < DwgVersion::AC1027) b.param.param_number = 0;
            // An empty body stores a zero reference count from AC1021.
            if constexpr (std::is_same_v<std::decay_t<decltype(b)>, AsmBodyActionParam>)
                if (v >= DwgVersion::AC1021) b.body.modeler_data.stored_reference_count.stored = 0;
        },
        body);
    return body;
}

}  // namespace

TEST(AssocRecords, EveryBodyWrittenUnderItsClassAndReadBackInEveryTarget) {
    for (const DwgVersion v : kTargets)
        for (const BodyCase& t : every_body()) {
            SCOPED_TRACE(std::string(t.class_name) + " " + std::string(display_dwg_version(v)));
            const Document d = document_for(v);
            const NonGraphicalObject object(assoc(std::string(t.class_name), in_form_of(t.body, v)));
            ObjectWriter w = writer_for(d);
            ASSERT_TRUE(object_is_writable(w, object));
            write_nongraphical_object(w, object);
            ASSERT_EQ(w.map_entries.size(), 1u);
            EXPECT_EQ(record_type(w, w.map_entries[0].offset, v), class_number(d, t.class_name));
            const DecodeOutput out = read_as_drawing(d, w);
            ASSERT_EQ(out.objects.size(), 1u);
            const AssocObject* back = out.objects[0].second.get_if<AssocObject>();
            ASSERT_NE(back, nullptr) << "kept as " << record_kind_label(out.objects[0].second);
            EXPECT_EQ(back->body, as_stored_in(in_form_of(t.body, v), v));
            EXPECT_EQ(back->dxf_name, t.class_name);
            EXPECT_EQ(back->links.xdictionary, kOwner + 1);
            EXPECT_EQ(assoc_body_kind(back->body), assoc_body_kind(t.body));
        }
}

// The marker an associative object keeps: its class's program name, or,
// for a class stored without one, the marker of the class's name.
TEST(AssocRecords, SubclassMarkerFromTheClassElseFromTheClassName) {
    const DwgVersion v = DwgVersion::AC1018;
    for (const BodyCase& t : every_body()) {
        SCOPED_TRACE(t.class_name);
        const Document d = document_for(v);
        const ClassRecord* own = find_class(d.classes, t.class_name);
        ASSERT_NE(own, nullptr);
        const NonGraphicalObject object(assoc(std::string(t.class_name), in_form_of(t.body, v)));
        ObjectWriter w = writer_for(d);
        write_nongraphical_object(w, object);
        ASSERT_EQ(w.map_entries.size(), 1u);
        for (const char* stored : {"AcDbMyOwnName", ""}) {
            Document named = d;
            named.classes = {};
            for (const auto& [key, c] : d.classes) {
                ClassRecord copy = c;
                if (copy.class_number == own->class_number) copy.class_name = stored;
                add_or_update_class(named.classes, std::move(copy));
            }
            const DecodeOutput out = read_as_drawing(named, w);
            ASSERT_EQ(out.objects.size(), 1u);
            const AssocObject* back = out.objects[0].second.get_if<AssocObject>();
            ASSERT_NE(back, nullptr) << record_kind_label(out.objects[0].second);
            EXPECT_EQ(back->subclass_marker, *stored ? std::string(stored) : own->class_name);
        }
    }
}

// Renumbering reaches every reference a body holds.
TEST(AssocRecords, EveryHandleOfTheBodiesIsRenumbered) {
    std::size_t owners = 0;
    for (BodyCase& t : every_body()) {
        AssocObject a;
        a.body = std::move(t.body);
        NonGraphicalObject object(std::move(a));
        std::size_t left = 0;
        auto rewrite = [&](Handle& h, std::uint8_t, ReferenceTarget) {
            owners += h == kOwner;
            if (h == kOwner) h = 0x999;
        };
        for_each_object_reference(object, HandleVisitor(rewrite));
        auto count = [&](Handle& h, std::uint8_t, ReferenceTarget) { left += h == kOwner; };
        for_each_object_reference(object, HandleVisitor(count));
        EXPECT_EQ(left, 0u) << t.class_name;
    }
    EXPECT_GT(owners, 40u);
}

// The associative records of the fixture drawings are read as their kinds;
// the dimension associations, networks, actions and subentity managers of
// the example drawings among them.
TEST(AssocFixtures, TheRecordsOfTheExampleDrawingsAreReadAsTheirKinds) {
    for (const ReadDrawing& d : every_read_drawing()) {
        ASSERT_TRUE(d.result) << d.file;
        std::map<std::string, int> read, kept;
        auto read_of = [&](const char* a, const char* b) {
            const auto x = read.find(a), y = read.find(b);
            return (x == read.end() ? 0 : x->second) + (y == read.end() ? 0 : y->second);
        };
        for (const auto& [h, o] : d.doc().objects) {
            if (const auto* a = o.get_if<AssocObject>()) ++read[a->dxf_name];
            if (const auto* u = o.get_if<UnknownObject>())
                if (u->name.find("ASSOC") != std::string::npos || u->name.find("PERSSUBENT") != std::string::npos ||
                    u->name == "PERSUBENTMGR")
                    ++kept[u->name];
        }
        for (const auto& [name, n] : kept) ADD_FAILURE() << d.file << ": " << name << " kept " << n;
        const bool example = d.file.find("_example") != std::string::npos && d.doc().version >= DwgVersion::AC1014;
        if (!example) continue;
        EXPECT_EQ(read_of("DIMASSOC", "ACDBDIMASSOC"), 8) << d.file;
        EXPECT_EQ(read_of("ACDBASSOCNETWORK", "ASSOCNETWORK"), 2) << d.file;
        EXPECT_EQ(read_of("ACDBASSOCACTION", "ASSOCACTION"), 1) << d.file;
        EXPECT_EQ(read_of("ACDBPERSSUBENTMANAGER", "PERSUBENTMGR"), 1) << d.file;
        EXPECT_EQ(read_of("ACDBASSOCPERSSUBENTMANAGER", "ASSOCPERSSUBENTMANAGER"), 1) << d.file;
        // Four further kinds read, one each: dependency, aligned-dimension
        // body, osnap point reference and vertex parameters.
        for (const char* kind : {"ACDBASSOCDEPENDENCY", "ACDBASSOCALIGNEDDIMACTIONBODY",
                                 "ACDBASSOCOSNAPPOINTREFACTIONPARAM", "ACDBASSOCVERTEXACTIONPARAM"})
            EXPECT_EQ(read_of(kind, kind + 4), 1) << d.file << " " << kind;
    }
}

// The geometry dependencies of the fixtures: one in each example drawing
// from AC1014 on, the same record (handle 396, depending on region 37D) in
// seven versions. Before AC1027 its identifier is the simple one with the
// numbers 0, -1003, 3 and the dependency's status is 1; from AC1027 it is
// the ACIS-based one with 0, 3, 3 and status 0. One subentity seen in each
// form fixes no rule from one form's numbers to the other's (the second
// number might come from the third, or from the first form's second, or
// from the body's data), nor a form of the simple identifier from AC1027 or
// of the ACIS-based one before it: the record is written on its own side of
// AC1027 only.
TEST(AssocFixtures, TheGeometryDependencyOfTheExampleDrawingsInEachVersion) {
    constexpr Handle kDependency = 0x396, kRegion = 0x37D;
    std::map<std::string, int> seen;
    for (const ReadDrawing& d : every_read_drawing()) {
        ASSERT_TRUE(d.result) << d.file;
        const bool from_ac1027 = d.doc().version >= DwgVersion::AC1027;
        for (const auto& [h, o] : d.doc().objects) {
            const auto* a = o.get_if<AssocObject>();
            const auto* g = a ? std::get_if<AssocGeomDependencyBody>(&a->body) : nullptr;
            if (!g) continue;
            SCOPED_TRACE(d.file);
            ++seen[d.file];
            EXPECT_NE(d.file.find("_example"), std::string::npos);
            EXPECT_EQ(h, kDependency);
            EXPECT_EQ(g->dependency.soft_pointer, kRegion);
            EXPECT_NE(get_entity(d.doc(), kRegion), nullptr);
            EXPECT_EQ(g->dependency.status, from_ac1027 ? 0 : 1);
            EXPECT_EQ(g->geom_text, from_ac1027 ? "AcDbAssocAsmBasedEntityPersSubentId" : "AcDbAssocSimplePersSubentId");
            EXPECT_EQ(g->subent_numbers,
                      (from_ac1027 ? std::array<std::int32_t, 3>{0, 3, 3} : std::array<std::int32_t, 3>{0, -1003, 3}));
            for (const DwgVersion v : kTargets)
                EXPECT_EQ(pers_subent_id_writable(g->geom_text, v), (v >= DwgVersion::AC1027) == from_ac1027)
                    << display_dwg_version(v);
        }
    }
    EXPECT_EQ(seen, (std::map<std::string, int>{{"ac1014_example_r14.dwg", 1},
                                                {"ac1015_example.dwg", 1},
                                                {"ac1018_example.dwg", 1},
                                                {"ac1021_example.dwg", 1},
                                                {"ac1024_example.dwg", 1},
                                                {"ac1027_example.dwg", 1},
                                                {"ac1032_example.dwg", 1}}));
}

// The ACIS-body parameter holds its body as the records of solids do: SAT
// text goes out and comes back in every target before AC1027, without the
// trailing reference (only SAB data has one); from AC1027 these records
// hold no body, so a parameter with one is not written there.
TEST(AssocAsmBodyActionParam, SatBodyWithoutTrailingReference) {
    AsmBodyActionParam p;
    p.link = {{2, 0, "body"}, 1, kOwner, 3};
    p.body.modeler_data.sat_text = "700 0 1 0\nbody $-1 -1 $-1 $-1 #\n";
    p.body_handle = 0;
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        const Document d = document_for(v);
        const NonGraphicalObject object(assoc("ACDBASSOCASMBODYACTIONPARAM", p));
        ObjectWriter w = writer_for(d);
        if (v >= DwgVersion::AC1027) {
            EXPECT_FALSE(object_is_writable(w, object));
            continue;
        }
        ASSERT_TRUE(object_is_writable(w, object));
        write_nongraphical_object(w, object);
        const DecodeOutput out = read_as_drawing(d, w);
        ASSERT_EQ(out.objects.size(), 1u);
        const AssocObject* back = out.objects[0].second.get_if<AssocObject>();
        ASSERT_NE(back, nullptr) << "kept as " << record_kind_label(out.objects[0].second);
        const auto* b = std::get_if<AsmBodyActionParam>(&back->body);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->link.link_handle, kOwner);
        EXPECT_EQ(b->body.modeler_data.sat_text, p.body.modeler_data.sat_text);
        EXPECT_EQ(b->body.modeler_data.format_version, 1);
        EXPECT_EQ(b->body_handle, 0u);
    }
}
