/*
 * Moves multiline styles, groups and multileader styles between model and record, with one field
 * template per kind serving the read, write and visit passes. The order of calls in a template is
 * the field order of the record, and version tests decide which fields are present. Multiline
 * elements name their line type in the model, but the record holds a handle or an index. The name
 * is therefore resolved after the body is read, and turned back into both reference forms before
 * the body is written.
 */
#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/objects/styles.hpp"

#include <array>

#include "document/table.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

namespace {


// The record's flag bit of each flag, in the model's order (the DXF values
// 1, 2, 16, 32, 64, 256, 512, 1024): the record swaps bits 0 and 1, 5 and 6,
// 9 and 10.
constexpr std::array<unsigned, 8> kMLineFlagBits = {1, 0, 4, 6, 5, 8, 10, 9};

// Returns pointers to the eight flags in the order of `kMLineFlagBits`, so the same `i` must
// select the flag and its bit. The pointer type follows the constness of `s`, which lets the
// writing pass read through them and the reading pass assign.
template <class S>
auto mline_flags(S& s) {
    return std::array<decltype(&s.fill_on), 8>{&s.fill_on,         &s.display_miters,       &s.start_square_cap,
                                               &s.start_inner_arcs_cap, &s.start_round_cap, &s.end_square_cap,
                                               &s.end_inner_arcs_cap,   &s.end_round_cap};
}

template <class C, class S>
void mline_style_fields(C& c, S& s) {
    c.t(s.name);
    c.t(s.description);
    std::int16_t word = 0;
    unsigned named = 0;
    // Collects the bits that have a flag of their own, 0x773 in all. The others travel in
    // `other_flag_bits`.
    for (unsigned bit : kMLineFlagBits) named |= 1u << bit;
    if constexpr (!C::kReading) {
        // Named bits are masked out of the leftover bits first, so that a flag switched off in the
        // model cannot be switched on again by them. `fill_on` alone then gives the word 2.
        unsigned w = s.other_flag_bits & ~named;
        const auto flags = mline_flags(s);
        for (std::size_t i = 0; i < flags.size(); ++i)
            if (*flags[i]) w |= 1u << kMLineFlagBits[i];
        word = static_cast<std::int16_t>(w);
    }
    c.bs(word);
    if constexpr (C::kReading) {
        // Going through the unsigned type keeps a word with bit 15 set from being sign-extended
        // before the shifts. The word 0x0802 sets `fill_on` and leaves 0x0800 in
        // `other_flag_bits`.
        const auto w = static_cast<std::uint16_t>(word);
        const auto flags = mline_flags(s);
        for (std::size_t i = 0; i < flags.size(); ++i) *flags[i] = ((w >> kMLineFlagBits[i]) & 1u) != 0;
        s.other_flag_bits = static_cast<std::uint16_t>(w & ~named);
    }
    c.cmc(s.fill_color);
    c.bd(s.start_angle);
    c.bd(s.end_angle);
    // The element count is stored in one byte, so elements after the 255th are not written.
    const std::size_t n = c.count_rc(std::min<std::size_t>(s.elements.size(), 255), 2 + 2 + 2);
    c.items(s.elements, n, [&](auto& e) {
        c.bd(e.offset);
        c.cmc(e.color);
        // Only one of the two references is in the record: a handle from AC1032 on, an index
        // before that. `mline_style_for_writing` prepares both, so this choice needs no lookup.
        if (c.ctx().version >= DwgVersion::AC1032)
            c.h(e.line_type_handle, 5, kNamesKeptRecord);
        else
            c.bs(e.line_type_index);
    });
}

template <class C, class G>
void group_fields(C& c, G& g) {
    c.t(g.description);
    // The two flags are stored as 16-bit numbers. Writing gives 0 or 1, and reading takes any
    // non-zero value as true.
    std::int16_t unnamed = g.unnamed ? 1 : 0, selectable = g.selectable ? 1 : 0;
    c.bs(unnamed);
    c.bs(selectable);
    if constexpr (C::kReading) {
        g.unnamed = unnamed != 0;
        g.selectable = selectable != 0;
    }
    // The count and the handles below must both come from this one list, or the count would not
    // match what follows it.
    auto&& entities = c.live(g.entities);
    const std::size_t n = capped<C>(c.count_bl_handles(entities.size()), 100000);
    c.items(entities, n, [&](auto& h) { c.h(h, 5, kNamesKeptRecord); });
}

// Codes 0 to 10 are kept and all others become 1, so 10 stays 10 and 11 gives 1.
std::int16_t attachment(std::int16_t v) { return v >= 0 && v < 11 ? v : 1; }
// Strict on purpose of the codes: a stored 2 gives false, not true.
bool is_one(std::int16_t v) { return v == 1; }
// Ignores the stored number, so the version is 2 whatever the record says.
std::int16_t style_version(std::int16_t) { return 2; }

template <class C, class S>
void mleader_style_fields(C& c, S& s) {
    // Each `mapped_bs` call takes the model value, its partner in `raw_codes` and the function
    // that limits a code to the accepted ones. A new coded field needs all three.
    auto& raw = s.raw_codes;
    if (c.ctx().r2010_plus()) {
        std::int16_t version = 2;
        mapped_bs(c, version, raw.version, style_version);
    }
    // Content types 0 to 3 are accepted. A stored 4 becomes 2.
    mapped_bs(c, s.content_type, raw.content_type,
              [](std::int16_t v) -> std::int16_t { return v >= 0 && v < 4 ? v : 2; });
    mapped_bs(c, s.draw_multileader_order, raw.draw_multileader_order, is_one);
    mapped_bs(c, s.draw_leader_order, raw.draw_leader_order, is_one);
    c.bl(s.max_leader_points);
    c.bd(s.first_segment_angle);
    c.bd(s.second_segment_angle);
    // Here and for the text angle type, 0 and 2 are kept and everything else becomes 1.
    mapped_bs(c, s.leader_line_type, raw.leader_line_type,
              [](std::int16_t v) -> std::int16_t { return v == 0 || v == 2 ? v : 1; });
    c.cmc(s.leader_line_color);
    c.h(s.leader_line_type_handle, 5, kNamesKeptRecord);
    c.bl(s.leader_line_weight);
    c.b(s.landing_enabled);
    c.bd(s.landing_gap);
    c.b(s.dogleg_enabled);
    c.bd(s.landing_distance);
    c.t(s.description);
    c.h(s.arrow_handle, 5, kNamesKeptRecord);
    c.bd(s.arrow_size);
    c.t(s.default_text);
    c.h(s.text_style_handle, 5, kNamesKeptRecord);
    mapped_bs(c, s.text_left_attachment, raw.text_left_attachment, attachment);
    mapped_bs(c, s.text_right_attachment, raw.text_right_attachment, attachment);
    mapped_bs(c, s.text_angle_type, raw.text_angle_type,
              [](std::int16_t v) -> std::int16_t { return v == 0 || v == 2 ? v : 1; });
    mapped_bs(c, s.text_alignment_type, raw.text_alignment_type,
              [](std::int16_t v) -> std::int16_t { return v == 1 || v == 2 ? v : 0; });
    c.cmc(s.text_color);
    c.bd(s.text_height);
    c.b(s.text_frame_enabled);
    c.b(s.always_align_text_left);
    c.bd(s.align_space);
    c.h(s.block_content_handle, 5, kNamesKeptRecord);
    c.cmc(s.block_content_color);
    c.bd3(s.block_content_scale);
    c.b(s.block_scale_enabled);
    c.bd(s.block_rotation);
    c.b(s.block_rotation_enabled);
    mapped_bs(c, s.block_connection_type, raw.block_connection_type, is_one);
    c.bd(s.scale_factor);
    c.b(s.property_changed);
    c.b(s.annotative);
    c.bd(s.break_size);
    // These fields exist only from the 2010 format on. For an older record nothing may be consumed
    // here, so reading sets fixed values instead of leaving whatever the model held before.
    if (c.ctx().r2010_plus()) {
        mapped_bs(c, s.attachment_direction, raw.attachment_direction, is_one);
        mapped_bs(c, s.text_top_attachment, raw.text_top_attachment, attachment);
        mapped_bs(c, s.text_bottom_attachment, raw.text_bottom_attachment, attachment);
    } else if constexpr (C::kReading) {
        s.attachment_direction = false;
        s.text_top_attachment = 0;
        s.text_bottom_attachment = 0;
    }
    if (c.ctx().r2013_plus())
        c.b(s.text_extended_to_extents);
    else if constexpr (C::kReading)
        s.text_extended_to_extents = false;
}

// The comparison ignores case because both spellings, `ByLayer` and `BYLAYER`, are produced when
// line types are resolved.
bool is_by_name(std::string_view name) {
    return equals_ignore_ascii_case(name, "ByLayer") || equals_ignore_ascii_case(name, "ByBlock");
}

}  // namespace

// The body overloads move only the stored references of a multiline style. The line type names are
// handled by the descriptor's two hooks below.
void read_body(RecordReadCodec& c, MLineStyle& s) { mline_style_fields(c, s); }
void write_body(RecordWriteCodec& c, const MLineStyle& s) { mline_style_fields(c, s); }
void visit_body(RecordHandleCodec& c, MLineStyle& s) { mline_style_fields(c, s); }
void read_body(RecordReadCodec& c, Group& g) { group_fields(c, g); }
void write_body(RecordWriteCodec& c, const Group& g) { group_fields(c, g); }
void visit_body(RecordHandleCodec& c, Group& g) { group_fields(c, g); }
void read_body(RecordReadCodec& c, MultiLeaderStyle& s) { mleader_style_fields(c, s); }
void write_body(RecordWriteCodec& c, const MultiLeaderStyle& s) { mleader_style_fields(c, s); }
void visit_body(RecordHandleCodec& c, MultiLeaderStyle& s) { mleader_style_fields(c, s); }

// Sets each element's line type name from the reference the given version uses. A handle or index
// that matches nothing falls back to by-layer, so every element ends up with a name.
void resolve_mline_style_line_types(MLineStyle& s, DwgVersion version, const RecordLookups& lookups) {
    for (auto& e : s.elements) {
        if (version >= DwgVersion::AC1032) {
            const auto it = lookups.line_type_names.find(e.line_type_handle);
            // A handle missing from the map, zero included if it has no entry, gives BYLAYER.
            e.line_type = it != lookups.line_type_names.end() ? it->second : "BYLAYER";
        } else if (e.line_type_index == 0x7FFF) {
            // 0x7FFF marks by-layer and is tested before the range check, so it is never taken as
            // position 32767 of a long list.
            e.line_type = "ByLayer";
        } else if (e.line_type_index >= 0 &&
                   static_cast<std::size_t>(e.line_type_index) < lookups.line_type_names_in_order.size()) {
            e.line_type = lookups.line_type_names_in_order[static_cast<std::size_t>(e.line_type_index)];
        } else {
            // Negative indexes and those past the end of the list arrive here, for example 5 in a
            // list of five names.
            e.line_type = "BYLAYER";
        }
    }
}

// Works on its own copy and fills both reference forms from the element's line type name, whatever
// the target version.
MLineStyle mline_style_for_writing(MLineStyle s, const Document& doc) {
    for (auto& e : s.elements) {
        // These defaults stay in place for an empty name, for ByLayer and ByBlock, and for a name
        // the document's table lacks.
        e.line_type_index = 0x7FFF;
        e.line_type_handle = 0;
        if (e.line_type.empty() || is_by_name(e.line_type)) continue;
        std::int16_t position = 0;
        for (const auto& [key, entry] : doc.line_types.entries) {
            // By-layer and by-block entries are passed over without being counted. In a table that
            // yields ByBlock, ByLayer, Continuous and Dashed in that order, Dashed gets index 1.
            // The index reads back as the same name only if `line_type_names_in_order` counts the
            // same way.
            if (is_by_name(entry.name)) continue;
            if (equals_ignore_ascii_case(entry.name, e.line_type)) {
                e.line_type_index = position;
                e.line_type_handle = entry.handle;
                break;
            }
            ++position;
        }
    }
    return s;
}

namespace object_descriptors {

void MLineStyleDescriptor::after_read(MLineStyle& s, ObjectReadArgs& a) {
    // Has to run after the body, which supplies the handle or index. Without lookups an empty set
    // is used, so all elements become by-layer.
    resolve_mline_style_line_types(s, a.c.ctx().version, a.context.lookups ? *a.context.lookups : RecordLookups{});
}

void MLineStyleDescriptor::before_write(MLineStyle& s, const ObjectWriter& w) {
    // Has to run before the body is written, since that stores only the index or handle and never
    // looks at the name. Stale references from an earlier read are replaced here.
    s = mline_style_for_writing(std::move(s), w.doc());
}

}  // namespace object_descriptors

}  // namespace tessark
