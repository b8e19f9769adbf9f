// The multi-leader record and its annotation context: bits spelled out from
// the format, the codes the reader maps and keeps, the two forms of the root
// count and counts that cannot fit in the record. (The fixture records are
// compared whole in fixture_bits_test.cpp.)
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "io/dwg/records/entities/multileader_bodies.hpp"
#include "records/support/fixture_records.hpp"
#include "records/support/record_builder.hpp"
#include "records/support/record_harness.hpp"

namespace tessark {
namespace {

using test::KnownBits;

constexpr std::uint32_t kByBlockMethod = 0xC1000000u;

// A colour stored as CMC: the index before R2004, the full form after.
void cmc_by_block(KnownBits& b, DwgVersion v) {
    if (v < DwgVersion::AC1018)
        b.bs(0);
    else
        b.bs(0).bl(static_cast<std::int32_t>(kByBlockMethod)).byte(0);
}

void point(KnownBits& b, const Vector3& p) { b.bd(p.x).bd(p.y).bd(p.z); }

// The 16-bit codes of a context record; the defaults are what a new
// multi-leader's context holds.
struct ContextCodes {
    std::int16_t left = 2, right = 2, align = 0, attach = 0, top = 9, bottom = 9;
    // Text contents (when `text`): line spacing style, alignment, flow.
    bool text = false;
    std::int16_t spacing = 1, alignment = 2, flow = 1;
};

// The context after its roots, in the defaults of a new multi-leader.
void context_tail(KnownBits& b, DwgVersion v, const ContextCodes& k) {
    b.bd(1.0);
    point(b, {0, 0, 0});
    b.bd(0.18).bd(0.18).bd(0.09);
    b.bs(k.left).bs(k.right).bs(k.align).bs(k.attach);
    b.bits(k.text ? "1" : "0");
    if (k.text) {
        if (v < DwgVersion::AC1021) b.bs(0);  // the empty text label (its length; from R2007 in the strings)
        point(b, {0, 0, 1});
        point(b, {0, 0, 0});
        point(b, {1, 0, 0});
        b.bd(0).bd(0).bd(0).bd(1.0);
        b.bs(k.spacing);
        cmc_by_block(b, v);
        b.bs(k.alignment).bs(k.flow);
        cmc_by_block(b, v);
        b.bd(1.5).bl(0).bits("00").bs(0).bits("0").bd(0).bd(0).bits("0").bl(0).bits("10");
    } else {
        b.bits("0");  // no block content
    }
    point(b, {0, 0, 0});
    point(b, {1, 0, 0});
    point(b, {0, 1, 0});
    b.bits("0");
    if (v >= DwgVersion::AC1024) b.bs(k.top).bs(k.bottom);
}

// The 16-bit codes of an entity record; the defaults are a new
// multi-leader's with a ByBlock line weight.
struct EntityCodes {
    std::int16_t line_type = 1, content = 2, left = 2, right = 2, angle = 1, align = 0, connection = 0,
                 justification = 2, direction = 0, top = 9, bottom = 9;
    std::int32_t weight = -2;
};

// The entity's fields after the context (its five references are in the
// handle stream: `null_references`).
void entity_tail(KnownBits& b, DwgVersion v, const EntityCodes& k) {
    b.bl(0).bs(k.line_type);
    cmc_by_block(b, v);
    b.bl(k.weight).bits("11").bd(0.36).bd(0.18).bs(k.content);
    b.bs(k.left).bs(k.right).bs(k.angle).bs(k.align);
    cmc_by_block(b, v);
    b.bits("0");
    cmc_by_block(b, v);
    point(b, {1, 1, 1});
    b.bd(0).bs(k.connection).bits("0");
    if (v < DwgVersion::AC1024) b.bl(0);  // arrow heads
    b.bl(0).bits("0").bs(0).bs(k.justification).bd(1.0);
    if (v >= DwgVersion::AC1024) b.bs(k.direction).bs(k.top).bs(k.bottom);
    if (v >= DwgVersion::AC1027) b.bits("0");
}

KnownBits entity_bits(DwgVersion v, const EntityCodes& k = {}, const ContextCodes& ctx = {}) {
    KnownBits b;
    if (v >= DwgVersion::AC1024) b.bs(2);
    b.bl(0);
    context_tail(b, v, ctx);
    entity_tail(b, v, k);
    return b;
}

KnownBits null_references(int n) {
    KnownBits h;
    for (int i = 0; i < n; ++i) h.h(5, 0);
    return h;
}

template <class K, class Fields>
test::WrittenBody written(DwgVersion v, const K& k, Fields&& fields) {
    return test::write_with(test::context_for(v), k, [&](RecordWriteCodec& c, const K& x) { fields(c, x); });
}

template <class K, class Fields>
K read_from(DwgVersion v, const KnownBits& main, const KnownBits& handles, Fields&& fields, bool* bounded = nullptr) {
    const RecordContext ctx = test::context_for(v);
    ObjectReader r = test::reader_over(test::body_of(main, handles), ctx);
    RecordReadCodec c(r, ctx);
    K k{};
    if constexpr (std::is_same_v<K, MultiLeader>) k = new_multileader();
    fields(c, k);
    if (bounded) *bounded = c.count_was_bounded();
    return k;
}

const auto kEntity = [](auto& c, auto& m) { multileader_fields(c, m); };
const auto kObjectContext = [](auto& c, auto& k) { multileader_context_fields(c, k, MultiLeaderContextForm::Object); };
const auto kEntityContext = [](auto& c, auto& k) { multileader_context_fields(c, k, MultiLeaderContextForm::Entity); };

// A new multi-leader with a ByBlock line weight is written, in every
// target, as the fields in the reader's order; from R2010 the top text
// attachment goes before the bottom one, and reading the bits gives the
// model back.
TEST(MultiLeaderBodies, EntityWrittenAsTheReaderReadsIt) {
    for (const DwgVersion v : test::kTargets) {
        SCOPED_TRACE(std::string(display_dwg_version(v)));
        MultiLeader m = new_multileader();
        m.leader_line_weight = LineWeight::by_block();
        EntityCodes codes;
        if (v >= DwgVersion::AC1024) {
            m.top_attachment = 3;
            m.bottom_attachment = 7;
            codes.top = 3;
            codes.bottom = 7;
        }
        const KnownBits main = entity_bits(v, codes), handles = null_references(5);
        test::expect_stream_bits(written(v, m, kEntity), main, handles);
        const MultiLeader back = read_from<MultiLeader>(v, main, handles, kEntity);
        EXPECT_EQ(back, m);
        EXPECT_EQ(back.top_attachment, v >= DwgVersion::AC1024 ? 3 : 9);
        EXPECT_EQ(back.bottom_attachment, v >= DwgVersion::AC1024 ? 7 : 9);
    }
}

// Codes outside a field's range are read as the mapped value, and the code
// read is written back.
TEST(MultiLeaderBodies, EntityCodesAreMappedAndWrittenBackAsRead) {
    struct Case {
        const char* name;
        std::function<void(EntityCodes&)> code;
        std::function<bool(const MultiLeader&)> holds;
    };
    const Case cases[] = {
        {"line weight -3 is Default", [](EntityCodes& k) { k.weight = -3; },
         [](const MultiLeader& m) { return m.leader_line_weight == LineWeight::default_weight(); }},
        {"line weight 25", [](EntityCodes& k) { k.weight = 25; },
         [](const MultiLeader& m) { return m.leader_line_weight == LineWeight::of(25); }},
        {"content type 5 is 0", [](EntityCodes& k) { k.content = 5; },
         [](const MultiLeader& m) { return m.content_type == 0; }},
        {"content type 3 (tolerance) stays", [](EntityCodes& k) { k.content = 3; },
         [](const MultiLeader& m) { return m.content_type == 3; }},
        {"text alignment 3 is 0", [](EntityCodes& k) { k.align = 3; },
         [](const MultiLeader& m) { return m.text_alignment_type == 0; }},
        {"justification 0 is 2", [](EntityCodes& k) { k.justification = 0; },
         [](const MultiLeader& m) { return m.text_attachment_point == 2; }},
        {"left attachment 12 is 2", [](EntityCodes& k) { k.left = 12; },
         [](const MultiLeader& m) { return m.left_attachment == 2; }},
        {"right attachment -1 is 2", [](EntityCodes& k) { k.right = -1; },
         [](const MultiLeader& m) { return m.right_attachment == 2; }},
        {"leader line type 7 is 1", [](EntityCodes& k) { k.line_type = 7; },
         [](const MultiLeader& m) { return m.leader_line_type == 1; }},
        {"text angle type 0 stays", [](EntityCodes& k) { k.angle = 0; },
         [](const MultiLeader& m) { return m.text_angle_type == 0; }},
        {"block connection 3 is 0", [](EntityCodes& k) { k.connection = 3; },
         [](const MultiLeader& m) { return m.block_connection_type == 0; }},
        {"attachment direction 4 is 0", [](EntityCodes& k) { k.direction = 4; },
         [](const MultiLeader& m) { return m.text_attachment_direction == 0; }},
        {"top attachment 11 is 2, bottom 1 stays", [](EntityCodes& k) { k.top = 11; k.bottom = 1; },
         [](const MultiLeader& m) { return m.top_attachment == 2 && m.bottom_attachment == 1; }},
    };
    const DwgVersion v = DwgVersion::AC1027;
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        EntityCodes codes;
        t.code(codes);
        const KnownBits main = entity_bits(v, codes), handles = null_references(5);
        const MultiLeader m = read_from<MultiLeader>(v, main, handles, kEntity);
        EXPECT_TRUE(t.holds(m));
        test::expect_stream_bits(written(v, m, kEntity), main, handles);
    }
}

TEST(MultiLeaderBodies, ContextCodesAreMappedAndWrittenBackAsRead) {
    struct Case {
        const char* name;
        std::function<void(ContextCodes&)> code;
        std::function<bool(const MultiLeaderContext&)> holds;
    };
    const Case cases[] = {
        {"left attachment 12 is 2", [](ContextCodes& k) { k.left = 12; },
         [](const MultiLeaderContext& c) { return c.left_attachment == 2; }},
        {"right attachment 10 stays", [](ContextCodes& k) { k.right = 10; },
         [](const MultiLeaderContext& c) { return c.right_attachment == 10; }},
        {"text align type 3 is 0", [](ContextCodes& k) { k.align = 3; },
         [](const MultiLeaderContext& c) { return c.text_align_type == 0; }},
        {"attachment type 2 is 0", [](ContextCodes& k) { k.attach = 2; },
         [](const MultiLeaderContext& c) { return c.attachment_type == 0; }},
        {"flow 4 is 1", [](ContextCodes& k) { k.text = true; k.flow = 4; },
         [](const MultiLeaderContext& c) { return c.has_text && c.flow_direction == 1; }},
        {"flow 5 stays", [](ContextCodes& k) { k.text = true; k.flow = 5; },
         [](const MultiLeaderContext& c) { return c.flow_direction == 5; }},
        {"alignment 0 is 2", [](ContextCodes& k) { k.text = true; k.alignment = 0; },
         [](const MultiLeaderContext& c) { return c.text_attachment == 2; }},
        {"line spacing style 3 is 1", [](ContextCodes& k) { k.text = true; k.spacing = 3; },
         [](const MultiLeaderContext& c) { return c.line_spacing_style == 1; }},
        {"bottom attachment 2 and 11 are 2", [](ContextCodes& k) { k.top = 2; k.bottom = 11; },
         [](const MultiLeaderContext& c) { return c.top_attachment == 2 && c.bottom_attachment == 2; }},
    };
    for (const DwgVersion v : {DwgVersion::AC1015, DwgVersion::AC1024}) {
        for (const Case& t : cases) {
            SCOPED_TRACE(std::string(t.name) + " " + std::string(display_dwg_version(v)));
            ContextCodes codes;
            t.code(codes);
            KnownBits main;
            main.bl(0);
            context_tail(main, v, codes);
            const KnownBits handles = null_references(codes.text ? 1 : 0);
            const auto k = read_from<MultiLeaderContext>(v, main, handles, kEntityContext);
            if (v >= DwgVersion::AC1024 || (codes.top == 9 && codes.bottom == 9)) {
                EXPECT_TRUE(t.holds(k));
            }
            test::expect_stream_bits(written(v, k, kEntityContext), main, handles);
        }
    }
}

// One leader root of one line with one point and no breaks (AC1015: no
// line or root styles).
void one_root(KnownBits& b) {
    b.bits("10");
    point(b, {1, 2, 0});
    point(b, {1, 0, 0});
    b.bl(0).bl(0).bd(0.5).bl(1);
    b.bl(1);
    point(b, {3, 4, 0});
    b.bl(0).bl(0);
}

// The object form's root count: a BL 0, five flag bits, then a bit for two
// roots and a bit for one (which says nothing after a set first bit); the
// entity form reads a BL 0 as no roots and nothing more.
TEST(MultiLeaderBodies, ObjectFormReadsTheCompactRootCount) {
    struct Case {
        const char* name;
        bool object;
        const char* header;  // after the BL 0
        std::size_t roots;
        std::uint8_t flags;
    };
    const Case cases[] = {
        {"flags 1, then 0,1: one root", true, "10000 01", 1, 1},
        {"sixth bit 1: two roots", true, "10000 10", 2, 1},
        {"sixth bit 1, seventh 1: two roots, the seventh kept", true, "00101 11", 2, 0b10100},
        {"0,0: no roots", true, "11111 00", 0, 0b11111},
        {"entity form: no fallback bits", false, "", 0, 0},
    };
    const DwgVersion v = DwgVersion::AC1015;
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        KnownBits main;
        main.bl(0).bits(t.header);
        for (std::size_t i = 0; i < t.roots; ++i) one_root(main);
        context_tail(main, v, {});
        const MultiLeaderContextForm form = t.object ? MultiLeaderContextForm::Object : MultiLeaderContextForm::Entity;
        const auto read = [form](auto& c, auto& x) { multileader_context_fields(c, x, form); };
        const auto k = read_from<MultiLeaderContext>(v, main, {}, read);
        EXPECT_EQ(k.roots.size(), t.roots);
        EXPECT_EQ(k.object_flags, t.flags);
        EXPECT_EQ(k.compact_root_count, t.object);
        if (t.roots > 0) {
            ASSERT_EQ(k.roots[0].lines.size(), 1u);
            EXPECT_EQ(k.roots[0].lines[0].points, (std::vector<Vector3>{{3, 4, 0}}));
            EXPECT_EQ(k.roots[0].dogleg_length, 0.5);
        }
        EXPECT_EQ(k.landing_gap, 0.09);  // the fields after the roots are in place
        test::expect_stream_bits(written(v, k, read), main, {});
    }
}

// Writing: the object form with the flag header writes BL 0, the flag bits
// and the compact count; the entity form writes the count as a BL.
TEST(MultiLeaderBodies, ObjectFormWritesTheFlagHeader) {
    const DwgVersion v = DwgVersion::AC1015;
    MultiLeaderContext k = new_multileader().context;
    k.compact_root_count = true;
    k.object_flags = 0b10101;
    k.roots.resize(1);
    k.roots[0].has_last_point = true;
    k.roots[0].last_point = {1, 2, 0};
    k.roots[0].dogleg_vector = {1, 0, 0};
    k.roots[0].dogleg_length = 0.5;
    k.roots[0].branch_index = 0;
    k.roots[0].lines.resize(1);
    k.roots[0].lines[0].points = {{3, 4, 0}};
    KnownBits object;
    object.bl(0).bits("10101 01");
    one_root(object);
    context_tail(object, v, {});
    test::expect_stream_bits(written(v, k, kObjectContext), object, {});
    KnownBits entity;
    entity.bl(1);
    one_root(entity);
    context_tail(entity, v, {});
    test::expect_stream_bits(written(v, k, kEntityContext), entity, {});
}

// Before R2010 a leader line stores no style of its own and takes the
// entity's; the break groups are kept, and the first one's copy.
TEST(MultiLeaderBodies, LinesBeforeR2010TakeTheEntityStyle) {
    const DwgVersion v = DwgVersion::AC1018;
    KnownBits main;
    main.bl(1).bits("10");
    point(main, {1, 2, 0});
    point(main, {1, 0, 0});
    main.bl(0).bl(0).bd(0.5).bl(1);
    main.bl(2);
    point(main, {0, 0, 0});
    point(main, {3, 4, 0});
    main.bl(2);  // two break groups
    main.bl(0).bl(1);
    point(main, {1, 1, 0});
    point(main, {2, 2, 0});
    main.bl(3).bl(0);
    main.bl(0);  // line index
    context_tail(main, v, {});
    EntityCodes codes;
    codes.line_type = 0;
    codes.weight = 25;
    entity_tail(main, v, codes);
    const KnownBits handles = null_references(5);
    const MultiLeader m = read_from<MultiLeader>(v, main, handles, kEntity);
    ASSERT_EQ(m.context.roots.size(), 1u);
    ASSERT_EQ(m.context.roots[0].lines.size(), 1u);
    const MultiLeaderLine& line = m.context.roots[0].lines[0];
    EXPECT_EQ(line.leader_type, 0);
    EXPECT_EQ(line.line_weight, LineWeight::of(25));
    EXPECT_EQ(line.color, Color::by_block());
    EXPECT_EQ(line.arrow_size, 0.18);
    ASSERT_EQ(line.break_infos.size(), 2u);
    EXPECT_EQ(line.break_info_count, 2);
    EXPECT_EQ(line.break_infos[1].segment_index, 3);
    EXPECT_EQ(line.segment_index, 0);
    EXPECT_EQ(line.breaks, line.break_infos[0].pairs);
    test::expect_stream_bits(written(v, m, kEntity), main, handles);
}

// A count that cannot fit in the bits the record has left keeps the whole
// record as it is, with its bytes; the same record with counts that fit
// is a multi-leader.
TEST(MultiLeaderBodies, ACountThatCannotFitKeepsTheRecordUnknown) {
    const DwgVersion v = DwgVersion::AC1024;
    constexpr std::int32_t kMany = 100000;
    // A root and a line whose counts are `n` (one each fits).
    struct Counts {
        std::int32_t roots = 1, breaks = 0, lines = 1, points = 1, groups = 0, pairs = 0, columns = 0, labels = 0;
    };
    auto record = [&](const Counts& n) {
        KnownBits b;
        b.bs(2).bl(n.roots);
        for (std::int32_t r = 0; r < std::min(n.roots, 1); ++r) {
            b.bits("10");
            point(b, {1, 2, 0});
            point(b, {1, 0, 0});
            b.bl(n.breaks);
            for (std::int32_t i = 0; i < std::min(n.breaks, 1); ++i) point(b, {0, 0, 0}), point(b, {0, 0, 0});
            b.bl(0).bd(0.5).bl(n.lines);
            for (std::int32_t l = 0; l < std::min(n.lines, 1); ++l) {
                b.bl(n.points);
                for (std::int32_t i = 0; i < std::min(n.points, 1); ++i) point(b, {3, 4, 0});
                b.bl(n.groups);
                for (std::int32_t g = 0; g < std::min(n.groups, 1); ++g) {
                    b.bl(0).bl(n.pairs);
                    for (std::int32_t i = 0; i < std::min(n.pairs, 1); ++i) point(b, {0, 0, 0}), point(b, {0, 0, 0});
                }
                b.bl(0).bs(1);
                cmc_by_block(b, v);
                b.bl(-2).bd(0).bl(0);
            }
            b.bs(0);
        }
        ContextCodes c;
        b.bd(1.0);
        point(b, {0, 0, 0});
        b.bd(0.18).bd(0.18).bd(0.09).bs(2).bs(2).bs(0).bs(0).bits("0").bits("0");
        point(b, {0, 0, 0});
        point(b, {1, 0, 0});
        point(b, {0, 1, 0});
        b.bits("0").bs(c.top).bs(c.bottom);
        EntityCodes e;
        b.bl(0).bs(e.line_type);
        cmc_by_block(b, v);
        b.bl(e.weight).bits("11").bd(0.36).bd(0.18).bs(e.content).bs(e.left).bs(e.right).bs(e.angle).bs(e.align);
        cmc_by_block(b, v);
        b.bits("0");
        cmc_by_block(b, v);
        point(b, {1, 1, 1});
        b.bd(0).bs(0).bits("0").bl(n.labels);
        for (std::int32_t i = 0; i < std::min(n.labels, 1); ++i) b.bs(0).bd(0);  // index, width (the text: strings)
        b.bits("0").bs(0).bs(2).bd(1.0).bs(0).bs(9).bs(9);
        return b;
    };
    struct Case {
        const char* name;
        std::function<void(Counts&)> many;
    };
    const Case cases[] = {
        {"counts that fit", [](Counts&) {}},
        {"roots", [](Counts& n) { n.roots = kMany; }},
        {"root breaks", [](Counts& n) { n.breaks = kMany; }},
        {"lines", [](Counts& n) { n.lines = kMany; }},
        {"points", [](Counts& n) { n.points = kMany; }},
        {"break groups", [](Counts& n) { n.groups = kMany; }},
        {"break pairs", [](Counts& n) { n.groups = 1; n.pairs = kMany; }},
        {"block labels", [](Counts& n) { n.labels = kMany; }},
    };
    RecordClassMaps classes;
    classes.class_dxf_names_by_number[500] = "MULTILEADER";
    classes.entity_class_numbers.insert(500);
    EntityCommonFields common;
    common.entity_mode = 2;
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Counts n;
        t.many(n);
        const KnownBits main = record(n);
        const std::size_t handles = 5 + 2 * static_cast<std::size_t>(n.roots > 0 && n.lines > 0) +
                                    static_cast<std::size_t>(n.labels > 0);
        const ObjectSectionContext s = records_test::entity_section(v, 500, 0x40, common, [&](RecordWriteCodec& c) {
            for (const char ch : main.text()) c.data().write_bit(ch == '1');
            for (std::size_t i = 0; i < handles; ++i) c.handles().write_handle_reference(5, 0);
        });
        const DecodeOutput out = records_test::decode_one(s, 65533, {}, classes, 0x1F, 0x1E, 500);
        ASSERT_EQ(out.entities.size(), 1u);
        if (&t == &cases[0]) {
            const auto* m = out.entities[0]->get_if<MultiLeader>();
            ASSERT_TRUE(m);
            ASSERT_EQ(m->context.roots.size(), 1u);
            EXPECT_EQ(m->context.roots[0].lines.at(0).points, (std::vector<Vector3>{{3, 4, 0}}));
        } else {
            const auto* u = out.entities[0]->get_if<UnknownEntity>();
            ASSERT_TRUE(u);
            ASSERT_TRUE(u->raw_record);
            auto framed = read_object_record(s, 0);
            ASSERT_TRUE(framed);
            EXPECT_EQ(*u->raw_record, framed->reader.copy_record_bytes());
        }
    }
}

}  // namespace
}  // namespace tessark
