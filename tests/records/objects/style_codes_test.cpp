#include <gtest/gtest.h>

#include <optional>

#include "records/support/record_harness.hpp"
#include "io/dwg/records/objects/styles.hpp"
#include "io/dwg/records/objects/table_styles.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

using OptStyle = std::optional<CellStyle>;

OptStyle full_style() {
    CellStyle s;
    s.style_type = 3;
    s.property_override_flags = 0x41;
    s.merge_flags = 2;
    s.background_color = Color::index(4);
    s.background_fill = true;
    s.content_layout = 2;
    s.content_format.value_format_string = "%lu2%pr3";
    s.content_format.text_style = 0x11;
    s.content_format.text_height = 0.25;
    s.content_format.alignment = 5;
    s.margin_override_flags = 1;
    s.margin_vertical = 0.1;
    s.margin_horizontal = 0.2;
    s.margin_bottom = 0.3;
    s.margin_right = 0.4;
    s.spacing_horizontal = 0.5;
    s.spacing_vertical = 0.6;
    s.edge_mask = 1 | 8 | 16;
    s.border_top.line_weight = LineWeight::of(25);
    s.border_top.visible = true;
    s.border_left.border_type = 2;
    s.border_left.line_type = 0x15;
    s.border_left.double_line_spacing = 0.05;
    CellBorder inside;
    inside.color = Color::index(1);
    inside.visible = true;
    s.extra_borders = {{16, inside}};
    return s;
}

// The bits a written body holds.
std::vector<bool> bits(const WrittenBody& w) {
    BitReader r(share_bytes(w.data), w.data.size(), DwgVersion::AC1024, Encoding::Windows1252);
    std::vector<bool> out;
    for (std::uint64_t i = 0; i < w.data_bits; ++i) out.push_back(r.read_bit());
    return out;
}

template <class K>
K read_from(const WrittenBody& body, const RecordContext& ctx) {
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec c(r, ctx);
    K k{};
    read_body(c, k);
    return k;
}

template <class K>
WrittenBody written(const K& k, const RecordContext& ctx) {
    return write_with(ctx, k, [](RecordWriteCodec& c, const K& x) { write_body(c, x); });
}

// One border of the anonymous form, by hand: overrides, type, colour,
// line weight, line type, visible, spacing.
void put_border(RecordWriteCodec& c, std::int32_t type, std::int32_t weight, std::int32_t visible) {
    c.bl(std::uint32_t{0});
    c.bl(type);
    c.data().write_full_cmc_color(Color::by_block());
    c.bl(weight);
    c.h(Handle{0}, 5);
    c.bl(visible);
    c.bd(0.0);
}

}  // namespace

TEST(TableCellStyle, RoundTripEveryTarget) {
    OptStyle data_only = CellStyle{};
    const OptStyle cases[] = {std::nullopt, data_only, full_style()};
    for (DwgVersion t : kTargets) {
        for (const OptStyle& s : cases) {
            SCOPED_TRACE(static_cast<int>(t));
            const RecordContext ctx = context_for(t);
            const OptStyle back = read_from<OptStyle>(written(s, ctx), ctx);
            EXPECT_EQ(back, s);
        }
    }
}

// An absent style is the two zero codes; the style type word comes from its
// low byte.
TEST(TableCellStyle, AbsentStyleAndStyleTypes) {
    const RecordContext ctx = context_for(DwgVersion::AC1024);
    const WrittenBody none = written(OptStyle{}, ctx);
    EXPECT_EQ(bits(none), (std::vector<bool>{1, 0, 1, 0}));
    struct Case {
        std::uint32_t word;
        std::uint8_t type;
    };
    for (const Case& k : {Case{7, 1}, Case{3, 3}, Case{0x105, 5}, Case{0, 1}}) {
        const WrittenBody b = write_with(ctx, 0, [&](RecordWriteCodec& c, int) {
            c.bl(k.word);
            c.bs(std::int16_t{1});
        });
        const OptStyle s = read_from<OptStyle>(b, ctx);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->style_type, k.type) << k.word;
    }
}

// A style as a file may hold it, written by hand: a type word beyond the
// five types, data flags 3, margin flags without bit 0 (no margins), and
// borders stored left, then an entry with no single edge, then top, then
// inside horizontal. Read, it keeps what the fields cannot say; written
// back, it gives the same bits.
TEST(TableCellStyle, WrittenBackWithTheWordsItWasReadWith) {
    const RecordContext ctx = context_for(DwgVersion::AC1024);
    const WrittenBody original = write_with(ctx, 0, [](RecordWriteCodec& c, int) {
        c.bl(std::uint32_t{0x105});
        c.bs(std::int16_t{3});
        c.bl(std::uint32_t{0});
        c.bl(std::uint32_t{0});
        c.data().write_full_cmc_color(Color::index(2));
        c.bl(std::uint32_t{1});
        // Content format: four words, text, two reals, alignment, colour, style, height.
        for (int i = 0; i < 4; ++i) c.bl(std::uint32_t{0});
        c.t(std::string());
        c.bd(0.0);
        c.bd(1.0);
        c.bl(std::uint32_t{0});
        c.data().write_full_cmc_color(Color::by_block());
        c.h(Handle{0}, 5);
        c.bd(0.18);
        c.bs(std::int16_t{2});
        c.bl(std::uint32_t{4});
        c.bl(std::uint32_t{8});
        put_border(c, 2, 50, 1);
        c.bl(std::uint32_t{3});  // no single edge: this word alone
        c.bl(std::uint32_t{1});
        put_border(c, 1, -1, 0);
        c.bl(std::uint32_t{16});
        put_border(c, 1, 25, 1);
    });
    const OptStyle s = read_from<OptStyle>(original, ctx);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->style_type, 5);
    EXPECT_EQ(s->raw_style_type, 0x105u);
    EXPECT_EQ(s->raw_data_flags, 3);
    EXPECT_TRUE(s->background_fill);
    EXPECT_EQ(s->edge_mask, 8u | 1u | 16u);
    EXPECT_EQ(s->border_left.border_type, 2);
    EXPECT_EQ(s->border_left.line_weight, LineWeight::of(50));
    EXPECT_TRUE(s->border_left.visible);
    EXPECT_FALSE(s->border_top.visible);
    ASSERT_EQ(s->extra_borders.size(), 1u);
    EXPECT_EQ(s->border_order, (std::vector<std::uint32_t>{8, 3, 1, 16}));
    EXPECT_DOUBLE_EQ(s->margin_vertical, 0.06);  // not stored: the default
    EXPECT_EQ(bits(written(s, ctx)), bits(original));
    // A changed style no longer matches the stored order and is written in
    // the usual order: the sides, then the extra borders.
    OptStyle changed = s;
    changed->edge_mask |= 2;
    changed->style_type = 2;
    const OptStyle again = read_from<OptStyle>(written(changed, ctx), ctx);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->style_type, 2);
    EXPECT_FALSE(again->raw_style_type);
    EXPECT_TRUE(again->border_order.empty());
    EXPECT_EQ(again->edge_mask, 1u | 2u | 8u | 16u);
    EXPECT_EQ(again->border_left, s->border_left);
}

// Multileader style codes outside their fields' ranges: read into the
// ranges, and written back as they were stored while the fields keep the
// values they were read as.
TEST(MultiLeaderStyleCodes, StoredCodesAreWrittenBack) {
    for (DwgVersion t : kTargets) {
        SCOPED_TRACE(static_cast<int>(t));
        const RecordContext ctx = context_for(t);
        MultiLeaderStyle s;
        s.raw_codes.version = 3;
        s.content_type = 2;
        s.raw_codes.content_type = 7;
        s.leader_line_type = 1;
        s.raw_codes.leader_line_type = 3;
        s.text_left_attachment = 1;
        s.raw_codes.text_left_attachment = 11;
        s.text_alignment_type = 0;
        s.raw_codes.text_alignment_type = 5;
        s.block_connection_type = false;
        s.raw_codes.block_connection_type = 4;
        s.draw_leader_order = true;  // stored as 1: nothing kept
        if (t >= DwgVersion::AC1024) {
            s.text_bottom_attachment = 1;
            s.raw_codes.text_bottom_attachment = -5;
        } else {
            s.raw_codes.version.reset();
            s.text_top_attachment = 0;
            s.text_bottom_attachment = 0;
        }
        const WrittenBody first = written(s, ctx);
        // The stored codes open the record: version (from AC1024), content type.
        ObjectReader r = reader_over(first, ctx);
        if (t >= DwgVersion::AC1024) {
            EXPECT_EQ(r.main.read_bit_short(), 3);
        }
        EXPECT_EQ(r.main.read_bit_short(), 7);
        const MultiLeaderStyle back = read_from<MultiLeaderStyle>(first, ctx);
        EXPECT_EQ(back, s);
        EXPECT_EQ(bits(written(back, ctx)), bits(first));
        // A field changed after reading is written as it stands.
        MultiLeaderStyle changed = back;
        changed.content_type = 1;
        changed.text_left_attachment = 11 - 10;  // 1 again: the stored 11 still maps to it
        const MultiLeaderStyle again = read_from<MultiLeaderStyle>(written(changed, ctx), ctx);
        EXPECT_EQ(again.content_type, 1);
        EXPECT_FALSE(again.raw_codes.content_type);
        EXPECT_EQ(again.raw_codes.text_left_attachment, 11);
    }
}
