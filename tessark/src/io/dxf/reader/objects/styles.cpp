// Multiline styles, groups and multileader styles: MLINESTYLE, GROUP and
// MLEADERSTYLE records.
#include <array>
#include <optional>

#include "io/dxf/reader/objects/object_readers.hpp"

namespace tessark {

namespace dxf_styles {
namespace {

using ObjectResult = Result<NonGraphicalObject>;

using CoreResult = ObjectResult;

// A colour word of a multileader style: a word with a colour-method byte
// (the form real files write) by that method, else its low 16 bits as a
// colour number.
Color mleader_style_color(std::int32_t word) {
    // The word is signed as read, and one with a method byte of 0xC0 or more is negative, so it is
    // made unsigned before the shift: -1023410176 is 0xC3000000, whose method is 0xC3. A plain 7
    // has method 0 and becomes colour number 7.
    const auto w = static_cast<std::uint32_t>(word);
    const std::uint32_t method = w >> 24;
    if (method >= 0xC0 && method <= 0xC8) return color_from_raw_value(w);
    return color_from_index(static_cast<std::int16_t>(w & 0xFFFF));
}

// A 16-bit code mapped into its field's range; the value as read is kept
// when the mapping changed it, so that writing back gives it again.
template <typename Map>
void take_mapped_code(const DxfPair& p, std::int16_t& field, std::optional<std::int16_t>& raw, Map map) {
    const auto v = p.value.as_i16();
    // A value that is no 16-bit integer changes neither the field nor the raw code.
    if (!v) return;
    field = map(*v);
    // For the content type, 7 is mapped to 2 and raw keeps 7, while 3 maps to itself and needs no
    // raw. The reset matters when a code is repeated: a good value must drop the raw of an earlier
    // odd one, or writing would bring that one back.
    if (field != *v) raw = *v;
    else raw.reset();
}

// The flag counterpart of take_mapped_code: only 1 means true. A 5 gives false with raw 5; 0 and 1
// say everything through the field, so they clear raw.
void take_mapped_flag(const DxfPair& p, bool& field, std::optional<std::int16_t>& raw) {
    const auto v = p.value.as_i16();
    if (!v) return;
    field = *v == 1;
    if (*v != 0 && *v != 1) raw = *v;
    else raw.reset();
}

// Values 0 to 10 pass unchanged and others become 1. All four text attachment codes (174, 178,
// 272, 273) share this range.
std::int16_t mleader_attachment(std::int16_t v) { return v >= 0 && v < 11 ? v : 1; }
// Serves both the leader line type (173) and the text angle type (175), which accept the same
// three values 0, 1 and 2. Anything else becomes 1, and take_mapped_code then sees the change and
// keeps the raw value.
std::int16_t mleader_line_type(std::int16_t v) { return v == 0 || v == 2 ? v : 1; }

bool take_style_handle(const DxfPair& p, Handle& field) { return take_handle(p, field); }

CoreResult read_mleader_style(DxfObjectCall& call) {
    MultiLeaderStyle s;
    // The raw codes are part of the style itself, so they travel with it when it is moved out at
    // the end.
    auto& raw = s.raw_codes;
    auto st = read_object_record(call.reader, call.state, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 170:
                // Accepts 0 to 3; any other content type becomes 2, with the value as read kept in
                // raw.
                take_mapped_code(p, s.content_type, raw.content_type,
                                 [](std::int16_t v) -> std::int16_t { return v >= 0 && v < 4 ? v : 2; });
                return true;
            case 171: take_mapped_flag(p, s.draw_multileader_order, raw.draw_multileader_order); return true;
            case 172: take_mapped_flag(p, s.draw_leader_order, raw.draw_leader_order); return true;
            case 90: take_i32(p, s.max_leader_points); return true;
            case 40: take_real(p, s.first_segment_angle); return true;
            case 41: take_real(p, s.second_segment_angle); return true;
            case 173: take_mapped_code(p, s.leader_line_type, raw.leader_line_type, mleader_line_type); return true;
            case 91:
            case 93:
            case 94:
                // The three colours have the same word form, so one case decodes the word and the
                // code picks the member: 91 the leader line, 93 the text, 94 the block content. A
                // value that is no integer leaves the colour alone.
                if (const auto v = p.value.as_i32())
                    (p.code == 91 ? s.leader_line_color : p.code == 93 ? s.text_color : s.block_content_color) =
                        mleader_style_color(*v);
                return true;
            case 340: take_style_handle(p, s.leader_line_type_handle); return true;
            case 341: take_style_handle(p, s.arrow_handle); return true;
            case 342: take_style_handle(p, s.text_style_handle); return true;
            case 343: take_style_handle(p, s.block_content_handle); return true;
            case 92:
                // Only the low 16 bits count, and the cast brings their sign back: -2 masks to
                // 65534 and becomes -2 again.
                if (const auto v = p.value.as_i32()) s.leader_line_weight = static_cast<std::int16_t>(*v & 0xFFFF);
                return true;
            case 290: take_bool(p, s.landing_enabled); return true;
            case 42: take_real(p, s.landing_gap); return true;
            case 291: take_bool(p, s.dogleg_enabled); return true;
            case 43: take_real(p, s.landing_distance); return true;
            case 3: s.description = p.text; return true;
            case 44: take_real(p, s.arrow_size); return true;
            // Both codes write the same text, so if a record has both, the later pair wins.
            case 300:
            case 304: s.default_text = p.text; return true;
            case 174:
                take_mapped_code(p, s.text_left_attachment, raw.text_left_attachment, mleader_attachment);
                return true;
            case 178:
                take_mapped_code(p, s.text_right_attachment, raw.text_right_attachment, mleader_attachment);
                return true;
            case 175: take_mapped_code(p, s.text_angle_type, raw.text_angle_type, mleader_line_type); return true;
            case 176:
                // Here 0 is the fallback: 1 and 2 pass, and a 9 becomes 0 with raw 9.
                take_mapped_code(p, s.text_alignment_type, raw.text_alignment_type,
                                 [](std::int16_t v) -> std::int16_t { return v == 1 || v == 2 ? v : 0; });
                return true;
            case 45: take_real(p, s.text_height); return true;
            case 292: take_bool(p, s.text_frame_enabled); return true;
            case 297: take_bool(p, s.always_align_text_left); return true;
            case 46: take_real(p, s.align_space); return true;
            // The three parts of the scale have codes that do not run on: 47 is x, 49 is y and 140
            // is z.
            case 47: take_real(p, s.block_content_scale.x); return true;
            case 49: take_real(p, s.block_content_scale.y); return true;
            case 140: take_real(p, s.block_content_scale.z); return true;
            case 293: take_bool(p, s.block_scale_enabled); return true;
            case 141: take_real(p, s.block_rotation); return true;
            case 294: take_bool(p, s.block_rotation_enabled); return true;
            case 177: take_mapped_flag(p, s.block_connection_type, raw.block_connection_type); return true;
            case 142: take_real(p, s.scale_factor); return true;
            case 295: take_bool(p, s.property_changed); return true;
            case 296: take_bool(p, s.annotative); return true;
            case 143: take_real(p, s.break_size); return true;
            case 271: take_mapped_flag(p, s.attachment_direction, raw.attachment_direction); return true;
            case 272:
                take_mapped_code(p, s.text_bottom_attachment, raw.text_bottom_attachment, mleader_attachment);
                return true;
            case 273:
                take_mapped_code(p, s.text_top_attachment, raw.text_top_attachment, mleader_attachment);
                return true;
            case 298: take_bool(p, s.text_extended_to_extents); return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(s));
}

// The most handles one list of an object keeps.
constexpr std::size_t kObjectHandleListLimit = 100000;

bool take_handle_to_list(const DxfPair& p, std::vector<Handle>& list) {
    // A full list refuses further handles and keeps those it has, which bounds the memory a single
    // record can claim. The text is not parsed in that case.
    if (list.size() >= kObjectHandleListLimit) return false;
    if (const auto h = try_parse_hex_handle(p.text)) return list.push_back(*h), true;
    return false;
}

// Code 340 may repeat: its rule appends, so the entities keep the order of the record, while a
// repeat of another code goes to the same single member.
constexpr std::array kGroupRows{
    Rows<Group>::at<&Group::description, take_text>(300),
    Rows<Group>::at<&Group::entities, take_handle_to_list>(340),
    Rows<Group>::at<&Group::unnamed, take_flag16>(70),
    Rows<Group>::at<&Group::selectable, take_flag16>(71),
};

ObjectResult read_group_object(DxfPairReader& reader, RecordState& state) {
    Group g;
    // A record without a 71 pair describes a selectable group, so the flag is set before the rows
    // run.
    g.selectable = true;
    return read_by_rows(reader, state, kGroupRows, std::move(g));
}

void split_mline_flags(MLineStyle& s, std::int16_t word) {
    // Working unsigned keeps a set top bit as plain 0x8000 instead of a sign that would spread
    // when the word is widened.
    const auto w = static_cast<std::uint16_t>(word);
    s.fill_on = w & 1;
    s.display_miters = w & 2;
    s.start_square_cap = w & 16;
    s.start_inner_arcs_cap = w & 32;
    s.start_round_cap = w & 64;
    s.end_square_cap = w & 256;
    s.end_inner_arcs_cap = w & 512;
    s.end_round_cap = w & 1024;
    // Bits without a member are kept here, so the members together hold the whole word. For
    // example 273 is 256 + 16 + 1: fill on, both square caps, nothing left over; 9 is fill on with
    // 8 left over. A new flag member must have its bit added to this mask, or it is held twice.
    s.other_flag_bits = w & static_cast<std::uint16_t>(~(1u | 2u | 16u | 32u | 64u | 256u | 512u | 1024u));
}

ObjectResult read_mline_style(DxfPairReader& reader, RecordState& state) {
    MLineStyle s;
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        switch (p.code) {
            case 2: s.name = p.text; return true;
            case 3: s.description = p.text; return true;
            case 70:
                if (const auto v = p.value.as_i16()) split_mline_flags(s, *v);
                return true;
            case 51: take_degrees(p, s.start_angle); return true;
            case 52: take_degrees(p, s.end_angle); return true;
            case 62:
                // Before the first element the fill colour, then the
                // colour of the element last begun.
                take_color_number(p, s.elements.empty() ? s.fill_color : s.elements.back().color);
                return true;
            // A 49 begins an element, so it must come before the colour and line type that belong
            // to it.
            case 49:
                if (s.elements.size() < 16) {
                    MLineStyleElement e;
                    take_real(p, e.offset);
                    s.elements.push_back(std::move(e));
                }
                return true;
            case 6:
                // A line type before the first 49 has no element to go to and is dropped.
                if (!s.elements.empty()) s.elements.back().line_type = p.text;
                return true;
            // Taken but not stored; the elements are those the 49 pairs begin, with no count from
            // the record involved.
            case 71: case 420: return true;
            default: return false;
        }
    });
    if (!st) return fail(st.error());
    return NonGraphicalObject(std::move(s));
}

constexpr DxfKindReader kStyleReaders[] = {
    {ObjectKind::Group, read_with_pairs<read_group_object>},
    {ObjectKind::MLineStyle, read_with_pairs<read_mline_style>},
    {ObjectKind::MultiLeaderStyle, read_mleader_style},
};

}  // namespace
}  // namespace dxf_styles

// The span views a constant array with static storage and stays valid for the whole run.
std::span<const DxfKindReader> style_readers() { return dxf_styles::kStyleReaders; }

}  // namespace tessark
