// The TABLES section: one table loop and one entry loop for every table;
// per table a list of group code -> field and rule, and the way its entries
// meet the defaults of a new document.
#include <array>
#include <type_traits>
#include <variant>

#include "document/dimension_variables.hpp"
#include "document/unicode_upper.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/loop/record_codes.hpp"

namespace tessark {

namespace {

// The working state of one entry besides the entry itself.
struct EntryState {
    // Used by VIEW and UCS entries. Coordinates gather here while the pairs arrive and reach the
    // entry only when it is stored. The size must cover the longest code list, which is VIEW's
    // with six points.
    std::array<PointAccumulator, 6> points;  // the entry's points, by the index its code list gives
    // Held apart from the entry because it is filed under the entry's handle, and that is known
    // for certain only once the whole record has been read.
    std::optional<Handle> xdictionary;
    // DIMSTYLE uses code 70 for two different things; this tells the first readable one from the
    // later ones.
    bool seen_70 = false;
};

// Handle rule of the tables: the untrimmed text under the handle grammar;
// anything else leaves the field.
bool take_untrimmed_handle(const DxfPair& p, Handle& field) {
    // The comma expression assigns first and then yields true, so the result tells whether the
    // field was written.
    if (const auto h = parse_untrimmed_hex_handle(p.text)) return field = *h, true;
    return false;
}

// Sets every listed flag from its mask, so a clear bit switches a flag off and does not just leave
// it. With a layer's 70 of 5, the masks 1 and 4 give frozen and locked true, while the masks 2 and
// 16 give false. A value that does not read as a 16-bit integer leaves all the flags as they were.
bool take_bit(const DxfPair& p, std::initializer_list<std::pair<int, bool*>> bits) {
    const auto v = p.value.as_i16();
    if (!v) return false;
    for (const auto& [bit, flag] : bits) *flag = (*v & bit) != 0;
    return true;
}

// Overwrites the whole colour. Where an entry also has an index colour code for the same field,
// the pair that comes later in the file wins.
bool take_true_color(const DxfPair& p, Color& field) {
    if (const auto v = p.value.as_i32()) return field = true_color(*v), true;
    return false;
}

// A 1001 pair: the run of extended data that "AcadAnnotative" opens tells
// whether the entry is annotative; other applications' items are dropped one
// by one as unlisted codes.
Status take_annotative(DxfPairReader& reader, const DxfPair& p, bool& field) {
    // Another application's name is no error: the field keeps its value and the loop goes on with
    // the next pair.
    if (p.text != "AcadAnnotative") return {};
    auto a = read_xdata_with_annotative(reader, p);
    if (!a) return fail(a.error());
    field = *a;
    return {};
}

// Stops at the largest value instead of wrapping round to 0, so a huge count can't look like a
// small one.
void saturating_increment(std::uint64_t& n) {
    if (n != std::numeric_limits<std::uint64_t>::max()) ++n;
}

// The table loop: 0/ENDTAB ends it, each 0/<record name> starts an entry that
// `take` fills pair by pair and `store` keeps; every other pair is handed to
// `control` (the table control object's pairs).
template <typename Entry, typename Take, typename Store, typename Control>
Status read_table(SectionReadContext& ctx, std::string_view record_name, const Entry& start, Take&& take,
                  Store&& store, Control&& control) {
    DxfPairReader& reader = ctx.reader;
    // The outer loop takes raw pairs and the inner one the pairs of a single entry. This relies on
    // next_record_pair leaving the 0 pair that ends an entry unread, since the outer loop must see
    // it to start the next entry or to find ENDTAB.
    for (;;) {
        auto p = reader.read_pair();
        if (!p) return fail(p.error());
        // Input that ends before ENDTAB ends the table without an error; the entries stored so far
        // stay.
        if (!*p) return {};
        DxfPair& pair = **p;
        if (pair.code == 0 && pair.text == "ENDTAB") return {};
        if (!(pair.code == 0 && pair.text == record_name)) {
            // `control` may read further pairs from the same reader itself, as the LAYER table
            // does for its dictionary group, so the next read_pair goes on after whatever it took.
            if (auto st = control(pair); !st) return st;
            continue;
        }
        // Each entry begins as a fresh copy of `start`, so nothing carries over from the entry
        // before, and a code the record leaves out keeps the start value. That includes the name:
        // an entry without code 2 is stored under the start's name.
        Entry entry = start;
        EntryState state;
        for (;;) {
            auto q = next_record_pair(reader);
            if (!q) return fail(q.error());
            if (!*q) break;
            // An error drops the entry being read and ends the table, but entries already stored
            // remain in the document.
            if (auto st = take(**q, entry, state); !st) return st;
        }
        // Stored only after the last pair, because the key comes from the name and the codes may
        // come in any order.
        store(std::move(entry), state);
        saturating_increment(ctx.records_read);
    }
}

// For tables whose control object pairs are not kept: they are read and dropped.
constexpr auto kNoControl = [](const DxfPair&) -> Status { return {}; };

// Replaces the value of an entry of the same key in place, else appends.
template <typename E>
void store_by_upper_name(Table<E>& table, E entry) {
    // The key is built while the entry still owns its name. Names that differ only in case share a
    // key, so "walls" read after "WALLS" replaces it, and the later spelling is the one kept in
    // the entry.
    std::string key = to_upper_full(entry.name);
    table.entries.insert_or_assign(std::move(key), std::move(entry));
}

// --- LAYER ------------------------------------------------------------------

Status take_layer(DxfPairReader& reader, const DxfPair& p, Layer& e, EntryState& st) {
    // Applies one pair to the layer. Unlisted codes are ignored, and only a failed read of a
    // dictionary group or of extended data is returned as an error. Those two cases read on past
    // `p`, which is why the reader is passed in.
    switch (p.code) {
        case 2: e.name = p.text; break;
        case 5: take_untrimmed_handle(p, e.handle); break;
        case 6: e.line_type = p.text; break;
        case 62:
            if (const auto n = p.value.as_i16()) {
                // The sign carries the on/off state and the magnitude the colour: -7 gives index 7
                // with the layer off, 7 gives the same colour with it on. The value is widened to
                // int before it is negated because -32768 has no positive 16-bit counterpart; it
                // becomes 32768 and is then capped at 32767 so that the cast back fits.
                const int magnitude = *n < 0 ? -static_cast<int>(*n) : *n;
                e.color = color_from_index(static_cast<std::int16_t>(std::min(magnitude, 32767)));
                e.off = *n < 0;
            }
            break;
        case 70:
            take_bit(p, {{1, &e.frozen}, {2, &e.frozen_in_new_viewports}, {4, &e.locked}, {16, &e.xref_dependent}});
            break;
        case 102:
            if (trim_unicode_space(p.text) == "{ACAD_XDICTIONARY") {
                auto x = read_xdictionary_group(reader);
                if (!x) return fail(x.error());
                // Only remembered here; read_layer_table files it under the layer's handle when
                // the entry is complete.
                st.xdictionary = *x;
            }
            break;
        case 290:
            if (const auto b = p.value.as_bool()) e.plotted = *b;
            break;
        case 370: take_line_weight(p, e.line_weight); break;
        // Writes the same field as code 62 but leaves the on/off state alone, so a layer switched
        // off by a negative index stays off.
        case 420: take_true_color(p, e.color); break;
        case 1001: {
            // The pair goes back so that read_xdata meets the run from its opening 1001.
            reader.push_back(p);
            auto run = read_xdata(reader);
            if (!run) return fail(run.error());
            // read_xdata can stop on a pair that is not part of the run. It must be returned to
            // the reader: if it were the 0 pair of the next layer, losing it would lose that
            // layer.
            if (run->pending) reader.push_back(std::move(*run->pending));
            // The first record of this application decides, and in it the first 32-bit integer;
            // the two breaks end the inner and the outer search.
            for (const XDataRecord& r : run->records) {
                if (r.application != "AcCmTransparency") continue;
                for (const XDataValue& v : r.values) {
                    if (v.tag != XDataValue::Tag::Integer32) continue;
                    // Made unsigned so that the masks below work on the plain bit pattern, also
                    // for a negative number.
                    const auto raw = static_cast<std::uint32_t>(*v.as_int32());
                    // The mask ignores the lowest bit of the top byte, so top bytes 2 and 3 are
                    // both accepted; any other gives 0. The low byte is counted the other way
                    // round from the field: 0x0200007F holds 127 and gives 128, while 0x020000FF
                    // gives 0.
                    e.transparency = (raw & 0xFE000000u) == 0x02000000u ? static_cast<std::uint8_t>(255 - (raw & 0xFF)) : 0;
                    break;
                }
                break;
            }
            break;
        }
        default: break;
    }
    return {};
}

Status read_layer_table(SectionReadContext& ctx, Document& doc) {
    Layer start;
    start.name = "0";
    // Kept until the table has been read, because the control object's handle may be set after its
    // dictionary group.
    std::optional<Handle> control_xdictionary;
    auto st = read_table(
        ctx, "LAYER", start,
        [&](const DxfPair& p, Layer& e, EntryState& s) { return take_layer(ctx.reader, p, e, s); },
        [&](Layer e, const EntryState& s) {
            // Copied before the entry is moved into the table, since it is needed afterwards as a
            // key.
            const Handle h = e.handle;
            store_by_upper_name(doc.layers, std::move(e));
            // Handle 0 stands for no handle, so there is nothing to file the dictionary under.
            if (s.xdictionary && h != 0) doc.object_xdictionaries.insert_or_assign(h, *s.xdictionary);
        },
        [&](const DxfPair& p) -> Status {
            // These are the pairs outside the layer entries. The table's own handle goes to both
            // the table and the header, which must agree; text that is no handle changes neither.
            if (p.code == 5) {
                if (const auto h = try_parse_hex_handle(p.text))
                    doc.layers.control_handle = doc.header.layer_control_handle = *h;
            } else if (p.code == 102 && trim_unicode_space(p.text) == "{ACAD_XDICTIONARY") {
                auto x = read_xdictionary_group(ctx.reader);
                if (!x) return fail(x.error());
                control_xdictionary = *x;
            }
            return {};
        });
    // After a failure the control object's dictionary is not recorded.
    if (!st) return st;
    // Uses the control handle as it stands after the table; if the file gave none, that is the one
    // the document already had.
    if (control_xdictionary)
        doc.object_xdictionaries.insert_or_assign(doc.layers.control_handle, *control_xdictionary);
    return {};
}

// --- LTYPE ------------------------------------------------------------------

Status read_ltype_table(SectionReadContext& ctx, Document& doc) {
    LineType start;
    start.name = "Continuous";
    using Kind = LineTypeElement::Kind;
    const auto take = [](const DxfPair& p, LineType& e, EntryState&) -> Status {
        // Worked out anew for each pair: a push_back may move the elements, so a pointer kept from
        // an earlier pair could dangle.
        LineTypeElement* last = e.elements.empty() ? nullptr : &e.elements.back();
        // Null while the last element is a plain dash. The codes that describe a shape or text are
        // therefore ignored until a nonzero 74 has turned the dash into one.
        LineTypeElement* shape = last && last->kind != Kind::Dash ? last : nullptr;
        switch (p.code) {
            case 2: e.name = p.text; break;
            case 3: e.description = p.text; break;
            case 5: take_untrimmed_handle(p, e.handle); break;
            case 40: take_real(p, e.pattern_length); break;
            // Each 49 opens a new element, and the codes that follow apply to it until the next
            // 49.
            case 49:
                if (const auto d = p.value.as_double()) {
                    LineTypeElement el;
                    el.length = *d;
                    e.elements.push_back(el);
                }
                break;
            case 70: take_bit(p, {{16, &e.xref_dependent}}); break;
            case 74: {
                const auto f = p.value.as_i16();
                // A zero or unreadable flag word leaves a dash a dash, and one that comes before
                // any 49 has no element to act on.
                if (!f || *f == 0 || !last) break;
                if (last->kind == Kind::Dash) {
                    // The element is reset so that its shape fields start from their defaults;
                    // only the dash length is carried over.
                    const double length = last->length;
                    *last = LineTypeElement{};
                    last->length = length;
                    last->kind = Kind::Shape;
                }
                last->rotation_absolute = (*f & 1) != 0;
                // Bit 4 is tested first and wins over bit 2. From a plain dash, 2 gives text, 3
                // gives text with absolute rotation, 4 gives a shape, and 6 gives a shape as well.
                if (*f & 4) {
                    // Reached when 74 comes again for an element that is already text: the text is
                    // dropped, and the shape number starts at 0 until a 75 sets it.
                    if (last->kind == Kind::Text) {
                        last->kind = Kind::Shape;
                        last->shape_number = 0;
                        last->text.clear();
                    }
                } else if ((*f & 2) && last->kind == Kind::Shape) {
                    last->kind = Kind::Text;
                    last->text.clear();
                }
                break;
            }
            case 75:
                // Of 75 and 9, the later one decides the kind. A text element written as 74/2,
                // 75/0, 9/GAS is turned into a shape with number 0 by the 75 and back into text by
                // the 9.
                if (shape) {
                    shape->kind = Kind::Shape;
                    shape->shape_number = p.value.as_i16().value_or(0);
                    shape->text.clear();
                }
                break;
            case 9:
                if (shape) {
                    shape->kind = Kind::Text;
                    shape->text = p.text;
                }
                break;
            case 340:
                if (shape) take_untrimmed_handle(p, shape->style);
                break;
            case 46:
                // Text that does not parse sets the scale to 1.0, even if an earlier 46 had set
                // another value.
                if (shape) shape->scale = parse_real_text(p.text).value_or(1.0);
                break;
            case 50:
                // The file gives degrees and the field holds radians: 90 becomes about 1.5708.
                // Unreadable text counts as 0.
                if (shape) shape->rotation = parse_real_text(p.text).value_or(0.0) * 0.017453292519943295;
                break;
            case 44:
                if (shape) take_real(p, shape->offset_x);
                break;
            case 45:
                if (shape) take_real(p, shape->offset_y);
                break;
            default: break;  // 73, the element count, reserves nothing
        }
        return {};
    };
    return read_table(ctx, "LTYPE", start, take,
                      [&](LineType e, const EntryState&) { store_by_upper_name(doc.line_types, std::move(e)); },
                      kNoControl);
}

// --- APPID ------------------------------------------------------------------

Status read_appid_table(SectionReadContext& ctx, Document& doc) {
    AppId start;
    start.name = "ACAD";
    return read_table(
        ctx, "APPID", start,
        [](const DxfPair& p, AppId& e, EntryState&) -> Status {
            if (p.code == 2) e.name = p.text;
            else if (p.code == 5) take_untrimmed_handle(p, e.handle);
            return {};
        },
        [&](AppId e, const EntryState&) { store_by_upper_name(doc.app_ids, std::move(e)); }, kNoControl);
}

// --- BLOCK_RECORD -----------------------------------------------------------

Status read_block_record_table(SectionReadContext& ctx, Document& doc) {
    HeaderVariables& h = doc.header;
    // Copied now because the header is changed below, and the layouts can be matched only by the
    // old handles.
    const Handle old_model = h.model_space_block_handle, old_paper = h.paper_space_block_handle;
    BlockRecord start;
    start.name = "*Model_Space";
    auto st = read_table(
        ctx, "BLOCK_RECORD", start,
        [](const DxfPair& p, BlockRecord& e, EntryState&) -> Status {
            switch (p.code) {
                case 2: e.name = p.text; break;
                case 5: take_untrimmed_handle(p, e.handle); break;
                case 70: take_i16(p, e.insert_units); break;
                case 280: take_flag16(p, e.explodable); break;
                case 281:
                    // Any nonzero value is stored as 1; an unreadable one leaves the start value.
                    if (const auto v = p.value.as_i16()) e.block_scaling = *v != 0 ? 1 : 0;
                    break;
                case 340: take_untrimmed_handle(p, e.layout_handle); break;
                default: break;
            }
            return {};
        },
        [&](BlockRecord e, const EntryState&) {
            // The name is settled before the lookup, so that the search and a newly added record
            // use the same one.
            e.name = space_block_name(std::move(e.name), doc.version);
            BlockRecord* existing = doc.block_records.get(e.name);
            if (!existing) {
                (void)add_block_record(doc.block_records, std::move(e));
                return;
            }
            // A block record the document already has is updated in place instead of being added a
            // second time. A zero handle means that the entry gave none, and the existing one
            // stays.
            if (e.handle != 0) existing->handle = e.handle;
            if (e.layout_handle != 0) existing->layout_handle = e.layout_handle;
            existing->insert_units = e.insert_units;
            // These describe the record that was there before; code 70 carries the insertion units
            // in this table, so no pair of the entry would reset them.
            existing->anonymous = existing->has_attributes = existing->is_xref = existing->is_xref_overlaid = false;
        },
        kNoControl);
    // The header and the layouts are brought into line only after the whole table was read, when
    // the final handles of both space blocks are known.
    if (!st) return st;
    if (const BlockRecord* m = doc.block_records.get("*Model_Space"); m && m->handle != 0)
        h.model_space_block_handle = m->handle;
    if (const BlockRecord* ps = doc.block_records.get("*Paper_Space"); ps && ps->handle != 0)
        h.paper_space_block_handle = ps->handle;
    // The layouts already in the document refer to the space blocks by handle. If the file gave
    // those blocks other handles, the references must follow, or they would point at blocks that
    // no longer go by them.
    if (h.model_space_block_handle != old_model || h.paper_space_block_handle != old_paper) {
        for (auto& [key, object] : doc.objects) {
            if (auto* layout = std::get_if<Layout>(&object.value)) {
                // The else keeps a layout from being moved twice. Say the model block goes from A
                // to B and the paper block from B to C: a layout on A becomes B, and a second
                // independent test against the old paper handle B would send it on to C.
                if (layout->block_record == old_model) layout->block_record = h.model_space_block_handle;
                else if (layout->block_record == old_paper) layout->block_record = h.paper_space_block_handle;
            }
        }
    }
    return {};
}

// --- STYLE ------------------------------------------------------------------

Status read_style_table(SectionReadContext& ctx, Document& doc) {
    TextStyle start;
    start.name = "Standard";
    start.font_file = "txt";
    return read_table(
        ctx, "STYLE", start,
        [&](const DxfPair& p, TextStyle& e, EntryState&) -> Status {
            switch (p.code) {
                case 2: e.name = p.text; break;
                case 3: e.font_file = p.text; break;
                case 4: e.big_font_file = p.text; break;
                case 5: take_untrimmed_handle(p, e.handle); break;
                case 40: take_real(p, e.fixed_height); break;
                case 41: take_real(p, e.width_factor); break;
                case 42: take_real(p, e.last_height); break;
                case 50: take_degrees(p, e.oblique_angle); break;  // the model keeps radians, as DWG does
                case 70: take_bit(p, {{1, &e.is_shape_file}, {4, &e.is_vertical}, {16, &e.xref_dependent}}); break;
                case 71: take_bit(p, {{2, &e.backwards}, {4, &e.upside_down}}); break;
                case 1001:
                    return take_annotative(ctx.reader, p, e.annotative);
                default: break;
            }
            return {};
        },
        [&](TextStyle e, const EntryState&) {
            // Shape files carry no name: each keeps a key of its own, so that
            // the line types that use them find them.
            if (e.name.empty()) {
                // The leading NUL character sets these keys apart from ordinary names, and the
                // table size makes them differ: with three styles present the key is NUL followed
                // by "3". If that key is taken, "+" is appended until one is free.
                std::string key = std::string(1, '\0') + std::to_string(doc.text_styles.size());
                while (doc.text_styles.entries.contains(key)) key += '+';
                doc.text_styles.entries.insert_or_assign(std::move(key), std::move(e));
                return;
            }
            insert_by_upper_name(doc.text_styles, std::move(e));
        },
        kNoControl);
}

// --- VPORT ------------------------------------------------------------------

// The codes that viewport and view entries share, on fields of the same names.
template <typename E>
bool take_view_codes(const DxfPair& p, E& e) {
    // Returns true when the code belongs to this list, even if its value could not be read.
    // Callers ask here first and stop on true, so a code listed here never reaches their own
    // switch; a field that differs between VPORT and VIEW must not be added.
    switch (p.code) {
        case 42: take_real(p, e.lens_length); return true;
        case 43: take_real(p, e.front_clip); return true;
        case 44: take_real(p, e.back_clip); return true;
        case 63: take_color_number(p, e.ambient_color); return true;
        case 79: take_i16(p, e.ucs_ortho_type); return true;
        case 141: take_real(p, e.brightness); return true;
        case 142: take_real(p, e.contrast); return true;
        case 146: take_real(p, e.ucs_elevation); return true;
        case 281:
            // Only 1 to 6 are kept as they are; 7 or -1, for instance, becomes 0. An unreadable
            // value leaves the field alone.
            if (const auto v = p.value.as_i16()) e.render_mode = (*v >= 1 && *v <= 6) ? static_cast<std::uint8_t>(*v) : 0;
            return true;
        case 282: take_i16(p, e.default_lighting_type); return true;
        case 292:
            if (const auto b = p.value.as_bool()) e.use_default_lights = *b;
            return true;
        case 332: take_untrimmed_handle(p, e.background); return true;
        case 345: take_untrimmed_handle(p, e.named_ucs); return true;
        case 346: take_untrimmed_handle(p, e.base_ucs); return true;
        case 348: take_untrimmed_handle(p, e.visual_style); return true;
        case 361: take_untrimmed_handle(p, e.sun); return true;
        // Shares its field with code 63, so the later of the two pairs decides the ambient colour.
        case 421: take_true_color(p, e.ambient_color); return true;
        default: return false;
    }
}

Status read_vport_table(SectionReadContext& ctx, Document& doc) {
    // The file's viewports replace those of the new document instead of merging with them by name.
    // This runs only when a VPORT table is met, so a file without one keeps the existing entries.
    doc.vports.entries.clear();
    VPort start;
    start.name = "*Active";
    const auto take = [](const DxfPair& p, VPort& e, EntryState&) -> Status {
        if (take_view_codes(p, e)) return {};
        // Coordinates go straight into the entry, one number at a time. If a record gives 16 and
        // 26 but not 36, z keeps its start value; VIEW and UCS gather their points first instead.
        const auto real = [&](double& f) { take_real(p, f); };
        switch (p.code) {
            case 2: e.name = p.text; break;
            case 5: take_untrimmed_handle(p, e.handle); break;
            case 10: real(e.lower_left.x); break;
            case 20: real(e.lower_left.y); break;
            case 11: real(e.upper_right.x); break;
            case 21: real(e.upper_right.y); break;
            case 12: real(e.view_center.x); break;
            case 22: real(e.view_center.y); break;
            case 13: real(e.snap_base.x); break;
            case 23: real(e.snap_base.y); break;
            case 14: real(e.snap_spacing.x); break;
            case 24: real(e.snap_spacing.y); break;
            case 15: real(e.grid_spacing.x); break;
            case 25: real(e.grid_spacing.y); break;
            case 16: real(e.view_direction.x); break;
            case 26: real(e.view_direction.y); break;
            case 36: real(e.view_direction.z); break;
            case 17: real(e.view_target.x); break;
            case 27: real(e.view_target.y); break;
            case 37: real(e.view_target.z); break;
            case 40: real(e.view_height); break;
            case 41: real(e.aspect_ratio); break;
            case 50: take_degrees(p, e.snap_rotation); break;
            case 51: take_degrees(p, e.view_twist); break;
            case 60:
                // Spreads the low four bits over the array: 5 sets elements 0 and 2 and clears 1
                // and 3.
                take_bit(p, {{1, &e.grid_flags[0]}, {2, &e.grid_flags[1]}, {4, &e.grid_flags[2]}, {8, &e.grid_flags[3]}});
                break;
            case 61: take_i16(p, e.grid_major); break;
            case 65: take_flag16(p, e.ucs_per_viewport); break;
            case 70:
                take_bit(p, {{16, &e.flags.xref_dependent}, {32, &e.flags.xref_resolved}, {64, &e.flags.referenced}});
                break;
            case 71:
                take_bit(p, {{1, &e.perspective}, {2, &e.front_clipping}, {4, &e.back_clipping}, {8, &e.ucs_follow},
                             {16, &e.front_clip_not_at_eye}});
                break;
            case 72: take_i16(p, e.circle_zoom); break;
            case 73: take_flag16(p, e.fast_zoom); break;
            case 74: take_bit(p, {{1, &e.ucs_icon_on}, {2, &e.ucs_icon_at_origin}}); break;
            case 75: take_flag16(p, e.snap_on); break;
            case 76: take_flag16(p, e.grid_on); break;
            case 77: take_flag16(p, e.snap_style); break;
            case 78: take_i16(p, e.snap_isopair); break;
            case 110: real(e.ucs_origin.x); break;
            case 120: real(e.ucs_origin.y); break;
            case 130: real(e.ucs_origin.z); break;
            case 111: real(e.ucs_x_axis.x); break;
            case 121: real(e.ucs_x_axis.y); break;
            case 131: real(e.ucs_x_axis.z); break;
            case 112: real(e.ucs_y_axis.x); break;
            case 122: real(e.ucs_y_axis.y); break;
            case 132: real(e.ucs_y_axis.z); break;
            default: break;
        }
        return {};
    };
    // Several viewports of one arrangement may all be called "*Active", so they are not stored by
    // plain upper-case name, where each would replace the one before.
    return read_table(ctx, "VPORT", start, take,
                      [&](VPort e, const EntryState&) { make_unique_name(doc.vports, std::move(e)); }, kNoControl);
}

// --- VIEW and UCS -----------------------------------------------------------

// A point code of the VIEW and UCS lists: the accumulator index, or none.
std::optional<std::size_t> point_index(std::int32_t code, std::initializer_list<std::int32_t> x_codes) {
    // The y and z codes of a point lie 10 and 20 above its x code. With the list 10, 11, 12, code
    // 21 is 11 + 10 and gives index 1. A list must not hold two x codes that are 10 or 20 apart,
    // because the first match wins.
    std::size_t i = 0;
    for (const std::int32_t x : x_codes) {
        if (code == x || code == x + 10 || code == x + 20) return i;
        ++i;
    }
    return std::nullopt;
}

Status read_view_table(SectionReadContext& ctx, Document& doc) {
    View start;
    start.name = "*Active";
    start.view_height = start.view_width = 1.0;
    // The position in this list is the index into the entry's points, so its order must match the
    // way the store step below reads them. Being static, it can be used in the lambda without a
    // capture.
    static constexpr std::initializer_list<std::int32_t> kPoints = {10, 11, 12, 110, 111, 112};
    const auto take = [](const DxfPair& p, View& e, EntryState& s) -> Status {
        // Points are tested before the shared codes; the two sets do not overlap, so neither hides
        // a code of the other.
        if (const auto i = point_index(p.code, kPoints)) {
            add_coordinate(s.points[*i], p);
            return {};
        }
        if (take_view_codes(p, e)) return {};
        switch (p.code) {
            case 2: e.name = p.text; break;
            case 5: take_untrimmed_handle(p, e.handle); break;
            case 40: take_real(p, e.view_height); break;
            case 41: take_real(p, e.view_width); break;
            case 50: take_degrees(p, e.view_twist); break;
            case 70:
                take_bit(p, {{1, &e.paper_space}, {16, &e.flags.xref_dependent}, {32, &e.flags.xref_resolved},
                             {64, &e.flags.referenced}});
                break;
            case 71:
                take_bit(p, {{1, &e.perspective}, {2, &e.front_clipping}, {4, &e.back_clipping},
                             {16, &e.front_clip_not_at_eye}});
                break;
            case 72: take_flag16(p, e.ucs_associated); break;
            case 73: take_flag16(p, e.camera_plottable); break;
            case 334: take_untrimmed_handle(p, e.live_section); break;
            default: break;
        }
        return {};
    };
    return read_table(
        ctx, "VIEW", start, take,
        [&](View e, const EntryState& s) {
            // The centre has only x and y, and it is replaced only when its accumulator is
            // complete; otherwise the start value stays.
            if (s.points[0].complete()) e.view_center = {*s.points[0].x, *s.points[0].y};
            // For the remaining points the entry's own value is passed as the fallback for a point
            // that was not given.
            e.view_direction = s.points[1].point_or(e.view_direction);
            e.view_target = s.points[2].point_or(e.view_target);
            e.ucs_origin = s.points[3].point_or(e.ucs_origin);
            e.ucs_x_axis = s.points[4].point_or(e.ucs_x_axis);
            e.ucs_y_axis = s.points[5].point_or(e.ucs_y_axis);
            store_by_upper_name(doc.views, std::move(e));
        },
        kNoControl);
}

Status read_ucs_table(SectionReadContext& ctx, Document& doc) {
    Ucs start;
    start.name = "World";
    // Gives origin, x axis and y axis the indices 0, 1 and 2, which the store step relies on.
    static constexpr std::initializer_list<std::int32_t> kPoints = {10, 11, 12};
    const auto take = [](const DxfPair& p, Ucs& e, EntryState& s) -> Status {
        if (const auto i = point_index(p.code, kPoints)) {
            add_coordinate(s.points[*i], p);
            return {};
        }
        // UCS does not go through take_view_codes: 79, 146, 345 and 346 are read here into fields
        // of its own.
        switch (p.code) {
            case 2: e.name = p.text; break;
            case 5: take_untrimmed_handle(p, e.handle); break;
            case 70:
                take_bit(p, {{16, &e.flags.xref_dependent}, {32, &e.flags.xref_resolved}, {64, &e.flags.referenced}});
                break;
            case 71: take_i16(p, e.ortho_type); break;
            case 79: take_i16(p, e.ortho_view_type); break;
            case 146: take_real(p, e.elevation); break;
            case 345: take_untrimmed_handle(p, e.named_ucs); break;
            case 346: take_untrimmed_handle(p, e.base_ucs); break;
            default: break;
        }
        return {};
    };
    return read_table(
        ctx, "UCS", start, take,
        [&](Ucs e, const EntryState& s) {
            e.origin = s.points[0].point_or(e.origin);
            e.x_axis = s.points[1].point_or(e.x_axis);
            e.y_axis = s.points[2].point_or(e.y_axis);
            store_by_upper_name(doc.ucss, std::move(e));
        },
        kNoControl);
}

// --- DIMSTYLE ---------------------------------------------------------------

Status read_dimstyle_table(SectionReadContext& ctx, Document& doc) {
    const auto take = [&](const DxfPair& p, DimStyle& e, EntryState& s) -> Status {
        const auto i16 = [&](std::int16_t& f) { take_i16(p, f); };
        const auto boolean = [&](bool& f) {
            if (const auto b = p.value.as_bool()) f = *b;
        };
        // The dimension variables of plain values, by their codes.
        if (const DimensionVariable* v = dimension_variable_of_style_code(p.code)) {
            // The variant holds a pointer to a member of DimStyle, and its type selects how the
            // value is read. The branches must be `if constexpr`, as each compiles only for its
            // own field type.
            std::visit(
                [&](auto field) {
                    using F = decltype(field);
                    if constexpr (std::is_same_v<F, double DimStyle::*>) take_real(p, e.*field);
                    else if constexpr (std::is_same_v<F, std::int16_t DimStyle::*>) take_i16(p, e.*field);
                    else if constexpr (std::is_same_v<F, std::string DimStyle::*>) e.*field = p.text;
                    else if constexpr (std::is_same_v<F, bool DimStyle::*>) {
                        // Codes 290 to 299 carry true booleans; at other codes a flag is written
                        // as a 16-bit integer and is read as one.
                        if (p.code >= 290 && p.code <= 299) boolean(e.*field);
                        else take_flag16(p, e.*field);
                    }
                },
                v->style);
            // The lookup comes first, so the switch below sees only codes that the variable list
            // does not claim.
            return {};
        }
        switch (p.code) {
            case 2: e.name = p.text; break;
            case 70:
                // An unreadable 70 is passed over without using up the first turn.
                if (!p.value.as_i16()) break;
                // The first 70 is the flag word of the table entry, and any later one is a
                // dimension variable. With 70/64 followed by 70/3, the entry is marked as
                // referenced and DIMTFILLCLR becomes 3.
                if (!s.seen_70) {
                    s.seen_70 = true;
                    take_bit(p, {{16, &e.flags.xref_dependent}, {32, &e.flags.xref_resolved},
                                 {64, &e.flags.referenced}});
                } else {
                    i16(e.DIMTFILLCLR);
                }
                break;
            case 90:
                if (const auto v = p.value.as_i32()) e.DIMARCSYM = static_cast<std::int16_t>(*v);
                break;
            // In this table the entry's handle comes under 105, not under 5 as in the others.
            case 105: take_untrimmed_handle(p, e.handle); break;
            case 295: boolean(e.DIMTXTDIRECTION); break;  // the other code of DIMTXTDIRECTION
            case 340: take_untrimmed_handle(p, e.DIMTXSTY); break;
            case 341: take_untrimmed_handle(p, e.DIMLDRBLK); break;
            case 342: take_untrimmed_handle(p, e.DIMBLK); break;
            case 343: take_untrimmed_handle(p, e.DIMBLK1); break;
            case 344: take_untrimmed_handle(p, e.DIMBLK2); break;
            case 345: take_untrimmed_handle(p, e.DIMLTYPE); break;
            case 346: take_untrimmed_handle(p, e.DIMLTEX1); break;
            case 347: take_untrimmed_handle(p, e.DIMLTEX2); break;
            case 1001:
                return take_annotative(ctx.reader, p, e.annotative);
            default: break;
        }
        return {};
    };
    // A DIMSTYLE record leaves out the suffix text when it is empty and the
    // separate-arrow flag when it is off (the DWG twins of the fixture
    // drawings hold "" and false there): they start so, not as a new
    // drawing's style has them.
    DimStyle start = default_dim_style();
    start.DIMPOST.clear();
    start.DIMSAH = false;
    return read_table(ctx, "DIMSTYLE", std::move(start), take,
                      [&](DimStyle e, const EntryState&) { store_by_upper_name(doc.dim_styles, std::move(e)); },
                      kNoControl);
}

}  // namespace

Status read_tables_section(SectionReadContext& ctx, Document& doc) {
    using Reader = Status (*)(SectionReadContext&, Document&);
    static constexpr std::pair<std::string_view, Reader> kTables[] = {
        {"LAYER", read_layer_table},         {"LTYPE", read_ltype_table},  {"APPID", read_appid_table},
        {"BLOCK_RECORD", read_block_record_table}, {"STYLE", read_style_table}, {"VPORT", read_vport_table},
        {"DIMSTYLE", read_dimstyle_table},   {"VIEW", read_view_table},    {"UCS", read_ucs_table},
    };
    DxfPairReader& reader = ctx.reader;
    for (;;) {
        auto p = next_section_record(reader);
        if (!p) return fail(p.error());
        // The section has ended. The tables may come in any order, and one that is absent leaves
        // the document's defaults untouched.
        if (!*p) return {};
        if ((*p)->text != "TABLE") continue;
        auto name = reader.read_pair();
        if (!name) return fail(name.error());
        // Input that ends right after TABLE is left to next_section_record, which decides on the
        // next turn how the section ends.
        if (!*name) continue;
        if ((*name)->code != 2) continue;
        // Stays null for a name not in the list; the comparison is exact, including case.
        Reader table_reader = nullptr;
        for (const auto& [table, fn] : kTables)
            if ((*name)->text == table) table_reader = fn;
        if (table_reader) {
            // The table's reader also consumes its ENDTAB, so the loop can look for the next TABLE
            // at once.
            if (auto st = table_reader(ctx, doc); !st) return st;
            continue;
        }
        // A table without a reader is read to its ENDTAB and dropped; its entries are not counted
        // in records_read. If the input ends first, the outer loop takes over.
        for (;;) {
            auto q = reader.read_pair();
            if (!q) return fail(q.error());
            if (!*q || ((*q)->code == 0 && (*q)->text == "ENDTAB")) break;
        }
    }
}

}  // namespace tessark
