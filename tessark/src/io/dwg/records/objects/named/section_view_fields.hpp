/*
 * Describes each record as a sequence of calls on a codec `c`, where the same body reads or writes
 * depending on the codec type. The order of the statements is therefore the stored order, and
 * moving one changes the format in both directions. Section settings nest three deep: the settings
 * hold types, and each type holds source references and geometry settings. Each list takes its
 * length from `named_count` and passes it to `items`, so the count must come directly before its
 * entries. The two view styles share only their head and then follow field orders of their own.
 */
#pragma once
// The fields of the section manager, section settings and detail and section view styles: one description per
// kind, run by the reading and the writing codec.
#include <cstddef>

#include "io/dwg/records/codec/record_codec.hpp"
#include "io/dwg/records/objects/named/view_representation_fields.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "objects/named_object.hpp"

namespace tessark {

template <class C, class K, class Env>
void section_manager_fields(C& c, K& k, Env& env) {
    c.b(k.requires_full_update);
    // The count and the loop both use this `sections` and not `k.sections`, so that the number
    // written matches the references that follow it.
    auto&& sections = c.live(k.sections);
    // The count is a BS here, not the usual BL. The entries take no main data, so the handle
    // stream sets the bound: with 80 bits left there, at most 10 references are read.
    const std::size_t n = named_count(c, sections.size(), env, 0, 8, kMaxNamedListEntries, true);
    c.items(sections, n, [&](auto& h) { c.h(h, 5); });
}

template <class C, class G>
void section_geometry_settings_fields(C& c, G& g) {
    c.bl(g.value_1);
    c.bl(g.value_2);
    c.bl(g.value_3);
    c.cmc(g.color);
    c.t(g.layer);
    c.t(g.line_type);
    c.bd(g.line_type_scale);
    c.t(g.plot_style);
    // Records before R2000 have no line weight. Reading one there would take the bits of the face
    // transparency and shift each later field.
    if (c.ctx().r2000_plus()) c.bl(g.line_weight);
    c.bs(g.face_transparency);
    c.bs(g.edge_transparency);
    c.bs(g.hatch_pattern_type);
    c.t(g.hatch_pattern_name);
    c.bd(g.hatch_angle);
    c.bd(g.hatch_scale);
    c.bd(g.hatch_spacing);
}

template <class C, class T, class Env>
void section_type_settings_fields(C& c, T& t, Env& env) {
    c.bl(t.section_type);
    c.bl(t.generation_options);
    auto&& sources = c.live(t.source_objects);
    // Only the handle stream bounds this count, at one byte or more for each reference.
    const std::size_t n = named_count(c, sources.size(), env, 0, 8);
    c.items(sources, n, [&](auto& h) { c.h(h, 5); });
    // This reference comes after those of the source objects in the handle stream, so a wrong
    // source count would also misplace the destination block.
    c.h(t.destination_block, 4);
    c.t(t.destination_file);
    // A geometry setting takes at least six BL or BS, four doubles and its colour.
    const std::size_t m = named_count(c, t.geometry_settings.size(), env, 24);
    // At 24 bits an entry, 240 bits of remaining main data allow at most 10 settings, whatever
    // count the record states.
    c.items(t.geometry_settings, m, [&](auto& g) { section_geometry_settings_fields(c, g); });
}

template <class C, class K, class Env>
void section_settings_fields(C& c, K& k, Env& env) {
    c.bl(k.current_section_type);
    // A type takes at least its three BL and the count of its settings, and its destination block.
    const std::size_t n = named_count(c, k.type_settings.size(), env, 8, 8, kMaxSectionTypes);
    // The 8 main bits are four BL of two bits each. A count past `kMaxSectionTypes` is cut to it
    // and clears `env.exact`, since the types after the cut are not read.
    c.items(k.type_settings, n, [&](auto& t) { section_type_settings_fields(c, t, env); });
}

template <class C, class H>
void view_style_head_fields(C& c, H& h) {
    c.bs(h.class_version);
    c.t(h.description);
    c.b(h.modified_for_recompute);
    // The display name and flags exist from AC1032 on. In older records the style's own class
    // version follows the recompute bit directly, and the two fields keep the values they had.
    if (c.ctx().version >= DwgVersion::AC1032) {
        c.t(h.display_name);
        c.bl(h.view_style_flags);
    }
}

template <class C, class K>
void detail_view_style_fields(C& c, K& k) {
    view_style_head_fields(c, k.head);
    // A second version number, separate from the one in the head; both are stored.
    c.bs(k.style_class_version);
    c.bl(k.flags);
    c.h(k.identifier_text_style, 5);
    c.cmc(k.identifier_color);
    c.bd(k.identifier_height);
    c.t(k.identifier_exclude_characters);
    c.bd(k.identifier_offset);
    // Stored as one raw byte, while the section view style stores its `identifier_position` as a
    // BL, so the two styles cannot share this step.
    c.rc(k.identifier_placement);
    c.h(k.arrow_symbol, 5);
    c.cmc(k.arrow_symbol_color);
    c.bd(k.arrow_symbol_size);
    c.h(k.boundary_line_type, 5);
    c.bl(k.boundary_line_weight);
    c.cmc(k.boundary_line_color);
    c.h(k.view_label_text_style, 5);
    c.cmc(k.view_label_text_color);
    c.bd(k.view_label_text_height);
    c.bl(k.view_label_attachment);
    c.bd(k.view_label_offset);
    c.bl(k.view_label_alignment);
    c.t(k.view_label_pattern);
    c.h(k.connection_line_type, 5);
    c.bl(k.connection_line_weight);
    c.cmc(k.connection_line_color);
    c.h(k.border_line_type, 5);
    c.bl(k.border_line_weight);
    c.cmc(k.border_line_color);
    c.rc(k.model_edge);
}

template <class C, class K, class Env>
void section_view_style_fields(C& c, K& k, Env& env) {
    view_style_head_fields(c, k.head);
    c.bs(k.style_class_version);
    c.bl(k.flags);
    c.h(k.identifier_text_style, 5);
    c.cmc(k.identifier_color);
    c.bd(k.identifier_height);
    c.h(k.arrow_start_symbol, 5);
    c.h(k.arrow_end_symbol, 5);
    c.cmc(k.arrow_symbol_color);
    c.bd(k.arrow_symbol_size);
    // The excluded characters come after the arrow fields here but before them in the detail
    // style, and the identifier offset comes near the end.
    c.t(k.identifier_exclude_characters);
    c.bd(k.arrow_symbol_extension_length);
    c.h(k.plane_line_type, 5);
    c.bl(k.plane_line_weight);
    c.cmc(k.plane_line_color);
    c.h(k.bend_line_type, 5);
    c.bl(k.bend_line_weight);
    c.cmc(k.bend_line_color);
    c.bd(k.bend_line_length);
    c.bd(k.end_line_overshoot);
    c.h(k.view_label_text_style, 5);
    c.cmc(k.view_label_text_color);
    c.bd(k.view_label_text_height);
    c.bl(k.view_label_attachment);
    c.bd(k.view_label_offset);
    c.bl(k.view_label_alignment);
    c.t(k.view_label_pattern);
    c.cmc(k.hatch_color);
    c.cmc(k.hatch_background_color);
    c.t(k.hatch_pattern);
    c.bd(k.hatch_scale);
    c.bl(k.hatch_transparency);
    c.b(k.flag_1);
    c.b(k.flag_2);
    c.bl(k.identifier_position);
    c.bd(k.identifier_offset);
    c.bl(k.arrow_position);
    c.bd(k.end_line_length);
    // A BD takes at least two bits, so 40 remaining bits allow at most 20 angles. The angles use
    // no handle bits, so that check is left out.
    const std::size_t n = named_count(c, k.hatch_angles.size(), env, 2);
    c.items(k.hatch_angles, n, [&](auto& a) { c.bd(a); });
}

}  // namespace tessark
