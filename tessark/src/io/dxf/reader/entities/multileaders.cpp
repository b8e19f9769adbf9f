// The reader of MULTILEADER records and of the annotation context data they
// carry (the OBJECTS section's multi-leader context objects hold the same
// group).
#include <cstdint>

#include "entities/kinds/multi_leader.hpp"
#include "entities/multileader_values.hpp"
#include "io/dxf/reader/loop/kind_records.hpp"

namespace tessark {

namespace {

// The raw color is read as a signed number and the cast restores its bit pattern: -1073741824
// becomes 0xC0000000, which color_from_raw_value turns into by-layer. An unreadable value leaves
// the field as it was.
bool take_raw_color(const DxfPair& p, Color& f) {
    const auto v = p.value.as_i32();
    if (!v) return false;
    f = color_from_raw_value(static_cast<std::uint32_t>(*v));
    return true;
}
// Map is the narrowing function named in the table row, so the field holds its result and not the
// raw 16-bit number. Without a readable value the field keeps what it had.
template <auto Map>
bool take_mapped16(const DxfPair& p, std::uint16_t& f) {
    const auto v = p.value.as_i16();
    if (!v) return false;
    f = Map(*v);
    return true;
}
bool take_flag_value(const DxfPair& p, bool& f) {
    if (const auto b = p.value.as_bool()) return f = *b, true;
    return false;
}
bool take_some_handle(const DxfPair& p, std::optional<Handle>& f) { return take_optional_handle(p, f); }
// Handle 0 is refused, so the optional stays as it was instead of holding a handle of zero.
bool take_nonzero_handle(const DxfPair& p, std::optional<Handle>& f) {
    const auto h = try_parse_hex_handle(p.text);
    if (!h || *h == 0) return false;
    f = *h;
    return true;
}
bool take_weight32(const DxfPair& p, LineWeight& f) { return take_line_weight(p, f); }

using ContextRows = Rows<MultiLeaderContext>;
using Ctx = MultiLeaderContext;


// A pair gets here after read_multileader_context has tried its points, the matrix code 47 and the
// leader opener 302. The codes are local to this group: 304 is the default text here, yet inside a
// leader it opens a line.
constexpr CodeRow<MultiLeaderContext> kContextCodes[] = {
    ContextRows::at<&Ctx::content_scale, take_real>(40),
    ContextRows::at<&Ctx::text_height, take_real>(41),
    ContextRows::at<&Ctx::text_rotation, take_real>(42),
    ContextRows::at<&Ctx::text_boundary_width, take_real>(43),
    ContextRows::at<&Ctx::text_boundary_height, take_real>(44),
    ContextRows::at<&Ctx::line_spacing_factor, take_real>(45),
    ContextRows::at<&Ctx::block_rotation, take_real>(46),
    ContextRows::at<&Ctx::arrowhead_size, take_real>(140),
    ContextRows::at<&Ctx::background_scale, take_real>(141),
    ContextRows::at<&Ctx::column_width, take_real>(142),
    ContextRows::at<&Ctx::column_gutter, take_real>(143),
    ContextRows::with(144,
             [](const DxfPair& p, Ctx& c) {
                 // Heights are appended in file order; an unreadable one adds nothing.
                 const auto d = p.value.as_double();
                 if (d) c.column_heights.push_back(*d);
                 return d.has_value();
             }),
    ContextRows::at<&Ctx::landing_gap, take_real>(145),
    ContextRows::at<&Ctx::text_color, take_raw_color>(90),
    ContextRows::at<&Ctx::background_color, take_raw_color>(91),
    ContextRows::at<&Ctx::background_transparency, take_i32<std::int32_t>>(92),
    ContextRows::at<&Ctx::block_color, take_raw_color>(93),
    ContextRows::at<&Ctx::line_spacing_style, take_mapped16<narrow_multileader_spacing_style>>(170),
    ContextRows::at<&Ctx::text_attachment, take_mapped16<narrow_multileader_justification>>(171),
    ContextRows::at<&Ctx::flow_direction, take_mapped16<narrow_multileader_flow_direction>>(172),
    ContextRows::at<&Ctx::column_type, take_i16<std::int16_t>>(173),
    ContextRows::at<&Ctx::left_attachment, take_mapped16<narrow_multileader_attachment>>(174),
    ContextRows::at<&Ctx::right_attachment, take_mapped16<narrow_multileader_attachment>>(175),
    ContextRows::at<&Ctx::text_align_type, take_mapped16<narrow_multileader_text_alignment>>(176),
    ContextRows::at<&Ctx::attachment_type, take_mapped16<narrow_multileader_flag>>(177),
    ContextRows::at<&Ctx::bottom_attachment, take_mapped16<narrow_multileader_attachment>>(272),
    ContextRows::at<&Ctx::top_attachment, take_mapped16<narrow_multileader_attachment>>(273),
    ContextRows::at<&Ctx::has_text, take_flag_value>(290),
    ContextRows::at<&Ctx::background_color_on, take_flag_value>(291),
    ContextRows::at<&Ctx::background_fill_on, take_flag_value>(292),
    ContextRows::at<&Ctx::auto_height, take_flag_value>(293),
    ContextRows::at<&Ctx::column_flow_reversed, take_flag_value>(294),
    ContextRows::at<&Ctx::word_break, take_flag_value>(295),
    ContextRows::at<&Ctx::has_block, take_flag_value>(296),
    ContextRows::at<&Ctx::plane_normal_reversed, take_flag_value>(297),
    ContextRows::at<&Ctx::default_text, take_text>(304),
    ContextRows::at<&Ctx::text_style_handle, take_some_handle>(340),
    ContextRows::at<&Ctx::block_content_handle, take_some_handle>(341),
};

using LineRows = Rows<MultiLeaderLine>;
using LeaderLine = MultiLeaderLine;
// Holds the codes left over by the switch of read_leader_line. That switch takes the point, break
// and segment codes first, so a row added here for one of those would have no effect.
constexpr CodeRow<MultiLeaderLine> kLeaderLineCodes[] = {
    LineRows::at<&LeaderLine::line_type_handle, take_nonzero_handle>(340),
    LineRows::at<&LeaderLine::arrowhead_handle, take_nonzero_handle>(341),
    LineRows::at<&LeaderLine::arrow_size, take_real>(40),
    LineRows::at<&LeaderLine::line_weight, take_weight32>(171),
    LineRows::at<&LeaderLine::color, take_raw_color>(92),
    LineRows::at<&LeaderLine::line_index, take_i32<std::int32_t>>(91),
    LineRows::at<&LeaderLine::flags, take_i32<std::int32_t>>(93),
    LineRows::at<&LeaderLine::leader_type, take_mapped16<narrow_multileader_line_type>>(170),
};

using RootRows = Rows<MultiLeaderRoot>;
using Root = MultiLeaderRoot;
constexpr CodeRow<MultiLeaderRoot> kLeaderRootCodes[] = {
    RootRows::at<&Root::dogleg_length, take_real>(40),
    RootRows::at<&Root::branch_index, take_i32<std::int32_t>>(90),
    RootRows::with(271,
             [](const DxfPair& p, Root& r) {
                 // Kept as a flag: 1 gives true, another readable number false.
                 const auto v = p.value.as_i16();
                 if (v) r.attachment_direction = *v == 1;
                 return v.has_value();
             }),
    RootRows::at<&Root::has_last_point, take_flag_value>(290),
    RootRows::at<&Root::has_dogleg_vector, take_flag_value>(291),
};

// The pairs of one group up to its closing code (consumed) or a code-0 pair
// (pushed back, which ends the enclosing groups too); `take` sees the others.
// False in `closed` when a code-0 pair or the end of the stream ended it.
template <typename Take>
Status read_context_group(DxfPairReader& r, std::int32_t closing, bool& ended_record, Take&& take) {
    // A code-0 pair starts the next record, so it is pushed back for the outer record loop to
    // read. The closing pair belongs to this group and is consumed.
    for (;;) {
        auto p = r.read_pair();
        if (!p) return fail(p.error());
        if (!*p) {
            ended_record = true;
            return {};
        }
        if ((*p)->code == 0) {
            r.push_back(std::move(**p));
            ended_record = true;
            return {};
        }
        if ((*p)->code == closing) return {};
        if (auto st = take(**p); !st) return st;
        // The call to take may have run a nested group that met the end of the record. Reading on
        // here would swallow the pushed-back pair, so the flag unwinds the line, the leader and
        // the context one after the other.
        if (ended_record) return {};
    }
}

// A break pair collected from a start and an end accumulator.
void close_break(PointAccumulator& a, PointAccumulator& b, std::vector<LeaderBreak>& out) {
    // A break needs both of its ends; half a break is discarded. Both accumulators are cleared
    // either way, so a caller may run this before a new start point even when no break is open.
    if (a.complete() && b.complete()) out.push_back(LeaderBreak{a.point_or({}), b.point_or({})});
    a.clear();
    b.clear();
}

// Reads one leader line after its 304 opener, up to code 305. The count of lines already in the
// leader becomes the index of a line that gives no code 91, so the third line defaults to 2.
Result<MultiLeaderLine> read_leader_line(DxfPairReader& r, std::size_t lines_before, bool& ended_record) {
    MultiLeaderLine line;
    line.arrow_size = 0.18;
    line.color = Color::by_block();
    line.leader_type = 1;
    line.line_index = static_cast<std::int32_t>(std::min<std::size_t>(lines_before, 0x7FFFFFFF));
    PointAccumulator e, f;
    // The breaks of the segment being read gather in pairs, with index as the segment's number. A
    // segment is stored only if open was set, by a 90 or an 11 pair, so a line without breaks ends
    // with no break infos.
    std::vector<LeaderBreak> pairs;
    bool open = false;
    std::int32_t index = 0;
    const auto close_segment = [&] {
        if (open) line.break_infos.push_back(LeaderBreakInfo{std::move(pairs), index});
        // The move leaves the vector in an unspecified state; clearing it makes it usable for the
        // next segment.
        pairs.clear();
    };
    auto st = read_context_group(r, 305, ended_record, [&](const DxfPair& p) -> Status {
        switch (p.code) {
            case 10:
                // Code 10 starts a point with y and z at 0 and the 20 and 30 pairs then fill the
                // newest point, so a point given without z lies at z 0.
                if (const auto d = p.value.as_double()) line.points.push_back({*d, 0, 0});
                return {};
            case 20:
            case 30:
                if (const auto d = p.value.as_double(); d && !line.points.empty())
                    (p.code == 20 ? line.points.back().y : line.points.back().z) = *d;
                return {};
            case 90:
                if (const auto v = p.value.as_i32()) {
                    // The order matters: the last break belongs to the old segment and must be in
                    // pairs before that segment is stored, and index may change only afterwards.
                    close_break(e, f, pairs);
                    close_segment();
                    index = *v;
                    open = true;
                }
                return {};
            case 11:
                // A new start point ends the break before it. Code 90 with 2, followed by two runs
                // of 11/21/31 and 12/22/32, gives one info with index 2 and two breaks; without
                // the 90 pair the index is 0.
                close_break(e, f, pairs);
                if (!open) index = 0;
                open = true;
                add_coordinate(e, p);
                return {};
            case 21:
            case 31: add_coordinate(e, p); return {};
            case 12:
            case 22:
            case 32: add_coordinate(f, p); return {};
            default: take_by_table<MultiLeaderLine>(kLeaderLineCodes, p, line, {}, false); return {};
        }
    });
    if (!st) return fail(st.error());
    // No later pair closes the last break and the last segment, so both are closed here, in the
    // same order as at code 90.
    close_break(e, f, pairs);
    close_segment();
    line.break_info_count = static_cast<std::int32_t>(std::min<std::size_t>(line.break_infos.size(), 0x7FFFFFFF));
    if (!line.break_infos.empty()) {
        // The line's own segment index and breaks repeat those of the first info; the full set
        // stays in break_infos.
        line.segment_index = line.break_infos.front().segment_index;
        line.breaks = line.break_infos.front().pairs;
    }
    return line;
}

// Reads one leader after its 302 opener, up to code 303. The values set before the loop are the
// defaults for what the group does not give, such as a dogleg along the x axis.
Result<MultiLeaderRoot> read_leader_root(DxfPairReader& r, bool& ended_record) {
    MultiLeaderRoot root;
    root.dogleg_vector = {1, 0, 0};
    root.dogleg_length = 0.36;
    root.has_last_point = true;
    root.has_dogleg_vector = true;
    PointAccumulator a, b, c, d;
    auto st = read_context_group(r, 303, ended_record, [&](const DxfPair& p) -> Status {
        switch (p.code) {
            case 10:
            case 20:
            case 30: add_coordinate(a, p); return {};
            case 11:
            case 21:
            case 31: add_coordinate(b, p); return {};
            case 12:
                // Code 12 starts a new break, so the one before is stored first. Codes 22 and 32
                // complete its start point, and 13, 23 and 33 give its end.
                close_break(c, d, root.breaks);
                add_coordinate(c, p);
                return {};
            case 22:
            case 32: add_coordinate(c, p); return {};
            case 13:
            case 23:
            case 33: add_coordinate(d, p); return {};
            case 304:
                if (p.text.starts_with("LEADER_LINE")) {
                    // The line is read from the same stream and shares ended_record. If the record
                    // ends inside the line, the part read so far is still kept before this leader
                    // stops as well.
                    auto line = read_leader_line(r, root.lines.size(), ended_record);
                    if (!line) return fail(line.error());
                    root.lines.push_back(std::move(*line));
                }
                return {};
            default: take_by_table<MultiLeaderRoot>(kLeaderRootCodes, p, root, {}, false); return {};
        }
    });
    if (!st) return fail(st.error());
    root.last_point = a.point_or(root.last_point);
    root.dogleg_vector = b.point_or(root.dogleg_vector);
    close_break(c, d, root.breaks);
    return root;
}

}  // namespace

// A top byte of 0xC0 to 0xC8 names the kind of color and the low bytes hold its value: 0xC2FF8000
// is the RGB value 0xFF8000, 0xC3000005 is index 5, and index 0 under 0xC3 means by-block.
Color color_from_raw_value(std::uint32_t v) {
    switch (v >> 24) {
        case 0xC0: return Color::by_layer();
        case 0xC1: return Color::by_block();
        case 0xC2:
        case 0xC4:
        case 0xC5:
        case 0xC6:
        case 0xC7: return Color::from_rgb_value(v & 0xFFFFFF);
        case 0xC3: return (v & 0xFF) == 0 ? Color::by_block() : Color::index(static_cast<std::uint8_t>(v & 0xFF));
        case 0xC8: return Color::none();
        default: break;
    }
    // Without such a top byte the value is a plain color number: 0, 256, or an index from 1 to
    // 255. Larger values keep their low 24 bits as RGB, so 257 becomes 0x000101.
    if (v == 0) return Color::by_block();
    if (v == 256) return Color::by_layer();
    if (v <= 255) return Color::index(static_cast<std::uint8_t>(v));
    return Color::from_rgb_value(v & 0xFFFFFF);
}

// Reads the group up to code 301. The flag for an early record end stays local: the code-0 pair
// has been pushed back, so the caller's own loop meets it next and stops there.
Status read_multileader_context(DxfPairReader& r, MultiLeaderContext& c) {
    auto pts = points(10, 11, 12, 13, 14, 15, 16, 110, 111, 112);
    std::size_t matrix_elements = 0;
    bool ended_record = false;
    auto st = read_context_group(r, 301, ended_record, [&](const DxfPair& p) -> Status {
        if (pts.take(p)) return {};
        if (p.code == 47) {
            // Elements fill the matrix in file order. An unreadable one takes up no slot, and
            // those beyond the matrix size are dropped.
            if (const auto d = p.value.as_double(); d && matrix_elements < c.block_matrix.size())
                c.block_matrix[matrix_elements++] = *d;
            return {};
        }
        if (p.code == 302) {
            if (p.text.starts_with("LEADER")) {
                auto root = read_leader_root(r, ended_record);
                if (!root) return fail(root.error());
                c.roots.push_back(std::move(*root));
            }
            return {};
        }
        take_by_table<MultiLeaderContext>(kContextCodes, p, c, {}, false);
        return {};
    });
    if (!st) return st;
    // The members must stand in the order of the codes given to points() above: 10 is the content
    // base point, 14 the block normal, 112 the plane's y axis. A new code needs its member at the
    // same place.
    pts.assign(c, {&Ctx::content_base_point, &Ctx::text_normal, &Ctx::text_location, &Ctx::text_direction, &Ctx::block_normal,
                   &Ctx::block_position, &Ctx::block_scale, &Ctx::plane_origin, &Ctx::plane_x_axis, &Ctx::plane_y_axis});
    return {};
}

namespace {

// The reading state of one multi-leader beside the entity.
struct MultiLeaderRead {
    MultiLeader e = new_multileader();
    // The text of the last 100 pair; codes 92, 160, 310 and 330 change their meaning with it.
    std::string marker;
    // The attribute opened by a 330 pair and not yet stored in the entity.
    std::optional<MultiLeaderAttribute> pending;
    std::int64_t graphics_count = 0;
    std::vector<std::uint8_t> graphics;
    bool graphics_seen = false;

    // Does nothing when no attribute is open, so it can run at each 330, at the closing 302 and
    // once more after the loop.
    void flush_pending() {
        if (pending) e.attributes.push_back(std::move(*pending));
        pending.reset();
    }
};

using EntityRows = Rows<MultiLeaderRead>;
// The member and the taker are template arguments, so the lambda captures nothing and the row can
// be a compile-time constant while still reaching the entity inside the reading state.
template <auto M, auto T>
constexpr CodeRow<MultiLeaderRead> ml(std::int32_t code) {
    return EntityRows::with(code, [](const DxfPair& p, MultiLeaderRead& s) { return T(p, s.e.*M); });
}
using ML = MultiLeader;

bool take_right_attachment(const DxfPair& p, std::uint16_t& f) {
    const auto v = p.value.as_i32();
    if (!v) return false;
    // Only the low 16 bits count, and values above 10 become 2: 65545 is 0x10009 and gives 9,
    // while -1 gives 0xFFFF and so 2.
    const auto low = static_cast<std::uint16_t>(*v & 0xFFFF);
    f = low < 11 ? low : 2;
    return true;
}

constexpr CodeRow<MultiLeaderRead> kMultiLeaderCodes[] = {
    ml<&ML::dogleg_length, take_real>(41),
    ml<&ML::arrowhead_size, take_real>(42),
    ml<&ML::block_rotation, take_real>(43),
    ml<&ML::scale_factor, take_real>(45),
    ml<&ML::property_override_flags, take_i32<std::int32_t>>(90),
    ml<&ML::leader_line_color, take_raw_color>(91),
    ml<&ML::block_color, take_raw_color>(93),
    ml<&ML::right_attachment, take_right_attachment>(95),
    ml<&ML::leader_line_type, take_mapped16<narrow_multileader_line_type>>(170),
    ml<&ML::leader_line_weight, take_weight32>(171),
    ml<&ML::content_type, take_mapped16<narrow_multileader_content_type>>(172),
    ml<&ML::left_attachment, take_mapped16<narrow_multileader_attachment>>(173),
    ml<&ML::text_angle_type, take_mapped16<narrow_multileader_line_type>>(174),
    ml<&ML::text_alignment_type, take_mapped16<narrow_multileader_text_alignment>>(175),
    ml<&ML::block_connection_type, take_mapped16<narrow_multileader_flag>>(176),
    ml<&ML::text_align_in_ipe, take_i16<std::uint16_t>>(178),
    ml<&ML::text_attachment_point, take_mapped16<narrow_multileader_justification>>(179),
    ml<&ML::version, take_i16<std::uint16_t>>(270),
    ml<&ML::text_attachment_direction, take_mapped16<narrow_multileader_flag>>(271),
    ml<&ML::bottom_attachment, take_mapped16<narrow_multileader_attachment>>(272),
    ml<&ML::top_attachment, take_mapped16<narrow_multileader_attachment>>(273),
    ml<&ML::landing_enabled, take_flag_value>(290),
    ml<&ML::dogleg_enabled, take_flag_value>(291),
    ml<&ML::frame_text, take_flag_value>(292),
    ml<&ML::annotation_scale_enabled, take_flag_value>(293),
    ml<&ML::text_direction_negative, take_flag_value>(294),
    ml<&ML::extend_to_text, take_flag_value>(295),
    ml<&ML::leader_style_handle, take_some_handle>(340),
    ml<&ML::leader_line_type_handle, take_some_handle>(341),
    ml<&ML::arrowhead_handle, take_nonzero_handle>(342),
    ml<&ML::text_style_handle, take_some_handle>(343),
    ml<&ML::block_content_handle, take_some_handle>(344),
};

}  // namespace

EntityResult read_multileader_record(DxfPairReader& r) {
    MultiLeaderRead s;
    MultiLeader& e = s.e;
    auto pts = points(10);
    // The record loop gets an empty table and an empty target, because the callback below does the
    // work and looks up kMultiLeaderCodes itself for the remaining codes.
    struct Nothing {} nothing;
    PointSet<0> none{};
    auto st = read_kind_record<Nothing>(r, e.common, none, {}, {}, nothing, [&](const DxfPair& p) -> Result<bool> {
        // Under the entity's common marker 92 or 160 gives the graphics size and 310 its bytes.
        // Under other markers 92 is the text color, and the other two are reported as not taken.
        const bool entity_group = s.marker == "AcDbEntity";
        switch (p.code) {
            case 100: s.marker = p.text; return true;
            case 10:
            case 20:
            case 30: return pts.take(p);
            case 92:
            case 160:
                if (entity_group) {
                    const auto v = p.value.as_int();
                    s.graphics_count = v && *v > 0 ? *v : 0;
                    return true;
                }
                if (p.code == 160) return false;
                take_raw_color(p, e.text_color);
                return true;
            case 310:
                if (!entity_group) return false;
                append_hex_bytes(s.graphics, p.text);
                s.graphics_seen = true;
                return true;
            case 300:
                if (!p.text.starts_with("CONTEXT_DATA")) return false;
                // The nested call consumes the pairs through code 301, so the context's codes do
                // not reach this switch, where many of the same numbers mean something else.
                if (auto c = read_multileader_context(r, e.context); !c) return fail(c.error());
                return true;
            case 94:
                // Code 94 opens an arrowhead override and a following 345 sets the handle of the
                // newest one; a handle of 0 there clears it.
                if (const auto v = p.value.as_i32()) e.arrowheads.push_back(ArrowheadOverride{std::nullopt, *v, *v == 0});
                return true;
            case 345:
                if (!e.arrowheads.empty())
                    if (const auto h = try_parse_hex_handle(p.text))
                        e.arrowheads.back().handle = *h == 0 ? std::nullopt : std::optional<Handle>(*h);
                return true;
            case 330:
                // A 330 pair opens an attribute only under this marker; elsewhere it is left to
                // the record loop. The attribute before it is stored first, even if it had no
                // closing text.
                if (s.marker != "AcDbMLeader") return false;
                s.flush_pending();
                s.pending = MultiLeaderAttribute{};
                if (const auto h = try_parse_hex_handle(p.text); h && *h != 0) s.pending->handle = *h;
                return true;
            case 177:
                if (!s.pending) return false;
                take_i16(p, s.pending->index);
                return true;
            case 44:
                // The width goes to the open attribute. After the 302 pair has closed it, a 44
                // pair sets the entity's loose width instead.
                if (s.pending) take_real(p, s.pending->width);
                else take_real(p, e.loose_attribute_width);
                return true;
            case 302:
                if (!s.pending) return false;
                s.pending->text = p.text;
                s.flush_pending();
                return true;
            default: return take_by_table<MultiLeaderRead>(kMultiLeaderCodes, p, s, {}, false);
        }
    });
    if (!st) return fail(st.error());
    if (pts.acc[0].complete()) e.block_scale = pts.get(0, e.block_scale);
    // An attribute with no 302 pair is still open at the end of the record and would be lost
    // without this call.
    s.flush_pending();
    if (s.graphics_count > 0 || s.graphics_seen) {
        // Bytes beyond the declared size are cut, but a short block is not padded: 100 declared
        // with 120 held keeps 100, and with 80 held keeps the 80.
        if (static_cast<std::uint64_t>(s.graphics_count) <= s.graphics.size())
            s.graphics.resize(static_cast<std::size_t>(s.graphics_count));
        e.common.set_graphics(std::move(s.graphics));
    }
    return std::optional<EntityType>(EntityType(std::move(e)));
}

}  // namespace tessark
