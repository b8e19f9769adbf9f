#pragma once
// The ten symbol tables' records and their control objects, each described
// once for both directions.
//
// A table record is held between the file and the document as a record
// image: the fields exactly as the record stores them (`LayerRecord`,
// `TextStyleRecord`, ...). One function template per kind lists the image's
// fields in stream order over a record codec; the reading codec fills an
// image from a framed record, the writing codec writes an image into the
// streams of a record being written. The conversions between an image and
// the document's table entry (`*_entry` and `*_record`) stand beside each
// other in table_records.cpp, so that the two directions can be read side
// by side.
//
// The fields start after the record's common object data; they begin with
// the entry name and the flag trio.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "document/table_entries.hpp"
#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

struct Document;

// Type codes of the table objects.
namespace table_type {
inline constexpr std::uint16_t kBlockControl = 48, kBlockHeader = 49, kLayerControl = 50, kLayer = 51,
                               kStyleControl = 52, kStyle = 53, kLineTypeControl = 56, kLineType = 57,
                               kViewControl = 60, kView = 61, kUcsControl = 62, kUcs = 63, kVPortControl = 64,
                               kVPort = 65, kAppIdControl = 66, kAppId = 67, kDimStyleControl = 68,
                               kDimStyle = 69, kVpEntHdrControl = 70, kVpEntHdr = 71;
inline constexpr bool is_table_code(std::uint16_t code) { return code >= 48 && code <= 71; }
}  // namespace table_type

// ---------------------------------------------------------------------------
// Shared parts

// The flag trio after the entry name. Up to AC1018: B referenced, BS
// external-reference index (256 = resolved), B dependent. From AC1021 one BS:
// 256 gives resolved and dependent, and every record counts as referenced.
template <class C, class F>
void table_entry_flags(C& c, F& f) {
    if (c.ctx().family <= FormatFamily::AC18) {
        bool referenced = f.referenced, dependent = f.xref_dependent;
        std::int16_t index = f.xref_resolved ? 256 : 0;
        c.b(referenced);
        c.bs(index);
        c.b(dependent);
        if constexpr (C::kReading) f = TableEntryFlags{referenced, index == 256, dependent};
    } else {
        std::int16_t index = (f.xref_resolved || f.xref_dependent) ? 256 : 0;
        c.bs(index);
        if constexpr (C::kReading) f = TableEntryFlags{true, index == 256, index == 256};
    }
}

// The flags that writers which keep only the dependent flag write.
inline TableEntryFlags xref_flags(bool xref_dependent) { return TableEntryFlags{false, false, xref_dependent}; }

// ---------------------------------------------------------------------------
// Table controls

// A control object's body: the entry count and handles, then the extra
// handles its kind has (*Model_Space and *Paper_Space of BLOCK_CONTROL,
// ByBlock and ByLayer of LTYPE_CONTROL).
struct TableControlRecord {
    std::uint16_t type_code = table_type::kLayerControl;
    std::vector<Handle> entries;
    Handle extra_first = 0;
    Handle extra_second = 0;
    // DIMSTYLE_CONTROL from AC1015: an RC before the entries counts the
    // further references (code 5) that follow them in the handle stream;
    // real files hold one, to a dimension style.
    std::vector<Handle> counted_extras;
    bool operator==(const TableControlRecord&) const = default;
};

template <class C, class K>
void table_control_fields(C& c, K& k) {
    // Entry handles live in the handle stream: its bits bound the count.
    const std::size_t n = k.type_code == table_type::kVpEntHdrControl ? c.count_bs_handles(k.entries.size())
                                                                       : c.count_bl_handles(k.entries.size(), SIZE_MAX);
    const bool counts_extras = k.type_code == table_type::kDimStyleControl && c.ctx().r2000_plus();
    // The count and its handles always go together: the writer counts what
    // it writes, never more.
    const std::size_t extras = counts_extras ? c.count_rc(k.counted_extras.size(), 0) : 0;
    c.items(k.entries, n, [&](auto& h) { c.h(h, 2); });
    if (counts_extras) c.handle_items(k.counted_extras, extras, 5);
    if (k.type_code == table_type::kBlockControl || k.type_code == table_type::kLineTypeControl) {
        c.h(k.extra_first, 3);
        c.h(k.extra_second, 3);
    }
}

// ---------------------------------------------------------------------------
// LAYER (51)

struct LayerRecord {
    std::string name;
    TableEntryFlags flags;
    bool has_flags_word = false;  // AC1015 and later
    std::uint16_t flags_word = 0;  // bit 1 frozen, 2 off, 4 frozen in new viewports, 8 locked, 16 plotted, 5..9 weight
    bool frozen = false, off = false, frozen_in_new_viewports = false, locked = false;  // before AC1015
    Color color = Color::index(7);
    Handle xref_block = 0;
    Handle plot_style = 0;
    Handle material = 0;
    Handle line_type = 0;
    Handle extra = 0;  // AC1027 and later; carried, not used
    bool operator==(const LayerRecord&) const = default;
};

template <class C, class K>
void layer_fields(C& c, K& k) {
    c.t(k.name);
    table_entry_flags(c, k.flags);
    if (c.ctx().r2000_plus()) {
        c.bs(k.flags_word);
        if constexpr (C::kReading) k.has_flags_word = true;
    } else {
        c.b(k.frozen);
        c.b(k.off);
        c.b(k.frozen_in_new_viewports);
        c.b(k.locked);
    }
    c.cmc(k.color);
    c.h(k.xref_block, 5);
    if (c.ctx().r2000_plus()) c.h(k.plot_style, 5);
    if (c.ctx().r2007_plus()) c.h(k.material, 5);
    c.h(k.line_type, 5);
    if (c.ctx().r2013_plus()) c.h(k.extra, 5);
}

// The entry without what it takes from other records (its line-type name and
// its transparency, which the table commit fills).
Layer layer_entry(const LayerRecord& r);
// The image to write; `line_type` is the handle of the layer's line type by
// name (0 when the table has none), `material` 0 unless the writer writes
// that object.
LayerRecord layer_record(const Layer& layer, Handle line_type, Handle material, const RecordContext& ctx);

// ---------------------------------------------------------------------------
// STYLE (53)

struct TextStyleRecord {
    std::string name;
    TableEntryFlags flags;
    bool is_shape_file = false, is_vertical = false;
    double fixed_height = 0.0, width_factor = 1.0, oblique_angle = 0.0;
    std::uint8_t generation = 0;  // bit 2 backwards, bit 4 upside down
    double last_height = 2.5;
    std::string font_file, big_font_file;
    Handle xref_block = 0;
    bool operator==(const TextStyleRecord&) const = default;
};

template <class C, class K>
void text_style_fields(C& c, K& k) {
    c.t(k.name);
    table_entry_flags(c, k.flags);
    c.b(k.is_shape_file);
    c.b(k.is_vertical);
    c.bd(k.fixed_height);
    c.bd(k.width_factor);
    c.bd(k.oblique_angle);
    c.rc(k.generation);
    c.bd(k.last_height);
    c.t(k.font_file);
    c.t(k.big_font_file);
    c.h(k.xref_block, 5);
}

TextStyle text_style_entry(const TextStyleRecord& r);
TextStyleRecord text_style_record(const TextStyle& style);

// ---------------------------------------------------------------------------
// LTYPE (57)

struct LineTypeDashRecord {
    double length = 0.0;
    std::int16_t shape_code = 0;  // the shape number, or a text dash's offset in the text area
    double offset_x = 0.0, offset_y = 0.0;
    double scale = 1.0, rotation = 0.0;
    std::int16_t shape_flag = 0;  // 1 rotation absolute, 2 text, 4 shape
    Handle style = 0;
    bool operator==(const LineTypeDashRecord&) const = default;
};

struct LineTypeRecord {
    std::string name;
    TableEntryFlags flags;
    std::string description;
    double pattern_length = 0.0;
    std::uint8_t alignment = 'A';
    std::vector<LineTypeDashRecord> dashes;  // at most 255: one count byte
    std::vector<std::uint8_t> text_area;     // 256 bytes before AC1021; 512 or none from AC1021
    Handle xref_block = 0;
    bool operator==(const LineTypeRecord&) const = default;
};

// The size of the text area a record of this layout carries.
std::size_t line_type_text_area_size(const RecordContext& ctx, const std::vector<LineTypeDashRecord>& dashes);

template <class C, class K>
void line_type_fields(C& c, K& k) {
    c.t(k.name);
    table_entry_flags(c, k.flags);
    c.t(k.description);
    c.bd(k.pattern_length);
    c.rc(k.alignment);
    // A dash takes at least 2 + 2 + 64 + 64 + 2 + 2 + 2 bits.
    const std::size_t n = c.count_rc(k.dashes.size(), 138);
    c.items(k.dashes, n, [&](auto& d) {
        c.bd(d.length);
        c.bs(d.shape_code);
        c.rd(d.offset_x);
        c.rd(d.offset_y);
        c.bd(d.scale);
        c.bd(d.rotation);
        c.bs(d.shape_flag);
    });
    c.bytes(k.text_area, line_type_text_area_size(c.ctx(), k.dashes));
    c.h(k.xref_block, 5);
    // The dashes' styles, after the text area, into the dashes read above.
    for (std::size_t i = 0; i < n && i < k.dashes.size(); ++i) c.h(k.dashes[i].style, 5);
}

// The entry; text dashes take their texts from the text area, decoded with
// the record's encoding before AC1021 and as UTF-16LE from AC1021.
LineType line_type_entry(const LineTypeRecord& r, const RecordContext& ctx);
// The image to write: the texts placed into the area of the target's layout.
// At most 255 elements are written; a text that does not fit points to a
// zero at the end of the area, so that it reads back as an empty text.
LineTypeRecord line_type_record(const LineType& type, const RecordContext& ctx);

// ---------------------------------------------------------------------------
// BLOCK_HEADER (49)

struct BlockHeaderRecord {
    std::string name;
    TableEntryFlags flags;
    bool anonymous = false, has_attributes = false, is_xref = false, is_xref_overlaid = false;
    bool loaded = false;             // AC1015 and later
    bool has_owned_list = false;     // AC1018 and later, neither xref nor overlaid
    Vector3 base_point;
    std::string xref_path;
    std::vector<std::uint8_t> insert_count_bytes;  // AC1015+, one non-zero byte per insert handle
    std::string description;                       // AC1015+
    std::vector<std::uint8_t> preview_data;        // AC1015+
    bool has_block_data = false;                   // AC1021+: the three fields below were read
    std::int16_t insert_units = 0;
    bool explodable = true;
    std::uint8_t block_scaling = 0;
    Handle null_handle = 0;
    Handle block_entity = 0;
    Handle first_entity = 0, last_entity = 0;  // up to AC1015, neither xref nor overlaid
    std::vector<Handle> owned;                 // with `has_owned_list`
    Handle end_block_entity = 0;
    std::vector<Handle> insert_handles;        // AC1015+, one per insert-count byte
    Handle layout = 0;                         // AC1015+
    bool operator==(const BlockHeaderRecord&) const = default;
};

template <class C, class K>
void block_header_fields(C& c, K& k) {
    const RecordContext& x = c.ctx();
    c.t(k.name);
    table_entry_flags(c, k.flags);
    c.b(k.anonymous);
    c.b(k.has_attributes);
    c.b(k.is_xref);
    c.b(k.is_xref_overlaid);
    if (x.r2000_plus()) c.b(k.loaded);
    const bool listed = !k.is_xref && !k.is_xref_overlaid;
    std::size_t owned = 0;
    if (x.r2004_plus() && listed) {
        // Owned handles live in the handle stream: its bits bound the count.
        owned = c.count_bl_handles(k.owned.size(), SIZE_MAX);
        if constexpr (C::kReading) k.has_owned_list = true;
    }
    c.bd3(k.base_point);
    c.t(k.xref_path);
    std::size_t inserts = 0;
    if (x.r2000_plus()) {
        // The insert-count run: one non-zero byte per insert handle, then 0.
        if constexpr (C::kReading) {
            k.insert_count_bytes.clear();
            for (;;) {
                std::uint8_t b = 0;
                c.rc(b);
                if (b == 0) break;
                k.insert_count_bytes.push_back(b);
            }
        } else {
            for (std::uint8_t b : k.insert_count_bytes) c.rc(b);
            std::uint8_t end = 0;
            c.rc(end);
        }
        inserts = k.insert_count_bytes.size();
        c.t(k.description);
        const std::size_t preview = c.count_bl(k.preview_data.size(), 8);
        c.bytes(k.preview_data, preview);
    }
    if (x.r2007_plus()) {
        c.bs(k.insert_units);
        c.b(k.explodable);
        c.rc(k.block_scaling);
        if constexpr (C::kReading) k.has_block_data = true;
    }
    c.h(k.null_handle, 5);
    c.h(k.block_entity, 3);
    if (!x.r2004_plus() && listed) {
        c.h(k.first_entity, 4);
        c.h(k.last_entity, 4);
    }
    if (x.r2004_plus() && listed) c.handle_items(k.owned, owned, 3);
    c.h(k.end_block_entity, 3);
    if (x.r2000_plus()) {
        c.items(k.insert_handles, inserts, [&](auto& h) { c.h(h, 4); });
        c.h(k.layout, 5);
    }
}

BlockRecord block_record_entry(const BlockHeaderRecord& r);
// The image to write: `owned` the block's entities in the order to write
// them, `base_point` the block's base point.
BlockHeaderRecord block_header_record(const BlockRecord& block, std::vector<Handle> owned, Vector3 base_point);

// ---------------------------------------------------------------------------
// VIEW (61) and UCS (63)

// What a view and a viewport record share after the view direction: twist,
// lens, clipping, the view-mode bits, the render mode and the lighting.
template <class C, class K>
void view_camera_fields(C& c, K& k) {
    c.bd(k.view_twist);
    c.bd(k.lens_length);
    c.bd(k.front_clip);
    c.bd(k.back_clip);
    c.b(k.perspective);
    c.b(k.front_clipping);
    c.b(k.back_clipping);
    c.b(k.front_clip_not_at_eye);
    if (c.ctx().r2000_plus()) c.rc(k.render_mode);
    if (c.ctx().r2007_plus()) {
        c.b(k.use_default_lights);
        c.rc(k.default_lighting_type);
        c.bd(k.brightness);
        c.bd(k.contrast);
        c.cmc(k.ambient_color);
    }
}

// The UCS block of a view or a viewport.
template <class C, class K>
void view_ucs_fields(C& c, K& k) {
    c.bd3(k.ucs_origin);
    c.bd3(k.ucs_x_axis);
    c.bd3(k.ucs_y_axis);
    c.bd(k.ucs_elevation);
    c.bs(k.ucs_ortho_type);
}

template <class C, class K>
void view_fields(C& c, K& k) {
    const RecordContext& x = c.ctx();
    c.t(k.name);
    table_entry_flags(c, k.flags);
    c.bd(k.view_height);
    c.bd(k.view_width);
    c.rd2(k.view_center);
    c.bd3(k.view_target);
    c.bd3(k.view_direction);
    view_camera_fields(c, k);
    c.b(k.paper_space);
    const bool r2000 = x.r2000_plus();
    if (r2000) {
        c.b(k.ucs_associated);
        if (k.ucs_associated) {
            view_ucs_fields(c, k);
        }
    }
    if (x.r2007_plus()) c.b(k.camera_plottable);
    c.h(k.xref_block, 5);
    if (x.r2007_plus()) {
        c.h(k.background, 4);
        c.h(k.visual_style, 5);
        c.h(k.sun, 3);
    }
    if (r2000 && k.ucs_associated) {
        c.h(k.named_ucs, 5);
        c.h(k.base_ucs, 5);
    }
    if (x.r2007_plus()) c.h(k.live_section, 4);
}

template <class C, class K>
void ucs_fields(C& c, K& k) {
    c.t(k.name);
    table_entry_flags(c, k.flags);
    c.bd3(k.origin);
    c.bd3(k.x_axis);
    c.bd3(k.y_axis);
    if (c.ctx().r2000_plus()) {
        c.bd(k.elevation);
        c.bs(k.ortho_view_type);
        c.bs(k.ortho_type);
    }
    c.h(k.xref_block, 5);
    if (c.ctx().r2000_plus()) {
        c.h(k.base_ucs, 5);
        c.h(k.named_ucs, 5);
    }
}

// The view as read, with the render-mode rule (a value of 7 or more is 0).
View view_entry(View read);

// ---------------------------------------------------------------------------
// VPORT (65)

struct VPortRecord {
    VPort port;
    double aspect_value = 0.0;  // aspect ratio times view height, as stored
    bool operator==(const VPortRecord&) const = default;
};

template <class C, class K>
void vport_fields(C& c, K& k) {
    const RecordContext& x = c.ctx();
    auto& p = k.port;
    c.t(p.name);
    table_entry_flags(c, p.flags);
    c.bd(p.view_height);
    c.bd(k.aspect_value);
    c.rd2(p.view_center);
    c.bd3(p.view_target);
    c.bd3(p.view_direction);
    view_camera_fields(c, p);
    c.rd2(p.lower_left);
    c.rd2(p.upper_right);
    c.b(p.ucs_follow);
    c.bs(p.circle_zoom);
    c.b(p.fast_zoom);
    c.b(p.ucs_icon_on);
    c.b(p.ucs_icon_at_origin);
    c.b(p.grid_on);
    c.rd2(p.grid_spacing);
    c.b(p.snap_on);
    c.b(p.snap_style);
    c.bs(p.snap_isopair);
    c.bd(p.snap_rotation);
    c.rd2(p.snap_base);
    c.rd2(p.snap_spacing);
    if (x.r2000_plus()) {
        c.b(p.reserved_bit);
        c.b(p.ucs_per_viewport);
        view_ucs_fields(c, p);
    }
    if (x.r2007_plus()) {
        std::int16_t grid = C::kReading ? 0
                                        : static_cast<std::int16_t>(p.grid_flags[0] * 1 + p.grid_flags[1] * 2 +
                                                                    p.grid_flags[2] * 4 + p.grid_flags[3] * 8);
        c.bs(grid);
        if constexpr (C::kReading)
            for (int i = 0; i < 4; ++i) p.grid_flags[i] = (grid & (1 << i)) != 0;
        c.bs(p.grid_major);
    }
    c.h(p.xref_block, 5);
    if (x.r2007_plus()) {
        c.h(p.background, 4);
        c.h(p.visual_style, 5);
        c.h(p.sun, 3);
    }
    if (x.r2000_plus()) {
        c.h(p.named_ucs, 5);
        c.h(p.base_ucs, 5);
    }
}

// A viewport with the values of a version that lacks some of them, before
// its record is read.
VPortRecord vport_reading_start();
VPort vport_entry(const VPortRecord& r);
VPortRecord vport_record(const VPort& port);

// ---------------------------------------------------------------------------
// DIMSTYLE (69)

struct DimStyleRecord {
    DimStyle style;
    Color clrd = Color::by_block(), clre = Color::by_block(), clrt = Color::by_block(),
          tfillclr = Color::by_block();
    bool reserved_bit = false;
    bool operator==(const DimStyleRecord&) const = default;
};

template <class C, class K>
void dim_style_fields(C& c, K& k) {
    const RecordContext& x = c.ctx();
    auto& s = k.style;
    c.t(s.name);
    table_entry_flags(c, s.flags);
    if (!x.r2000_plus()) {
        for (auto* f : {&s.DIMTOL, &s.DIMLIM, &s.DIMTIH, &s.DIMTOH, &s.DIMSE1, &s.DIMSE2, &s.DIMALT, &s.DIMTOFL,
                        &s.DIMSAH, &s.DIMTIX, &s.DIMSOXD})
            c.b(*f);
        rc_as(c, s.DIMALTD);
        rc_as(c, s.DIMZIN);
        c.b(s.DIMSD1);
        c.b(s.DIMSD2);
        rc_as(c, s.DIMTOLJ);
        rc_as(c, s.DIMJUST);
        rc_as(c, s.DIMFIT);
        c.b(s.DIMUPT);
        rc_as(c, s.DIMTZIN);
        rc_as(c, s.DIMALTZ);
        rc_as(c, s.DIMALTTZ);
        rc_as(c, s.DIMTAD);
        for (auto* f : {&s.DIMUNIT, &s.DIMAUNIT, &s.DIMDEC, &s.DIMTDEC, &s.DIMALTU, &s.DIMALTTD}) c.bs(*f);
        for (auto* f : {&s.DIMSCALE, &s.DIMASZ, &s.DIMEXO, &s.DIMDLI, &s.DIMEXE, &s.DIMRND, &s.DIMDLE, &s.DIMTP,
                        &s.DIMTM, &s.DIMTXT, &s.DIMCEN, &s.DIMTSZ, &s.DIMALTF, &s.DIMLFAC, &s.DIMTVP, &s.DIMTFAC,
                        &s.DIMGAP})
            c.bd(*f);
        for (auto* f : {&s.DIMPOST, &s.DIMAPOST, &s.DIMBLK_name, &s.DIMBLK1_name, &s.DIMBLK2_name}) c.t(*f);
        c.cmc(k.clrd);
        c.cmc(k.clre);
        c.cmc(k.clrt);
        c.b(k.reserved_bit);
        c.h(s.xref_block, 5);
        c.h(s.DIMTXSTY, 5);
        return;
    }
    c.t(s.DIMPOST);
    c.t(s.DIMAPOST);
    for (auto* f : {&s.DIMSCALE, &s.DIMASZ, &s.DIMEXO, &s.DIMDLI, &s.DIMEXE, &s.DIMRND, &s.DIMDLE, &s.DIMTP,
                    &s.DIMTM})
        c.bd(*f);
    if (x.r2007_plus()) {
        c.bd(s.DIMFXL);
        c.bd(s.DIMJOGANG);
        c.bs(s.DIMTFILL);
        c.cmc(k.tfillclr);
    }
    for (auto* f : {&s.DIMTOL, &s.DIMLIM, &s.DIMTIH, &s.DIMTOH, &s.DIMSE1, &s.DIMSE2}) c.b(*f);
    c.bs(s.DIMTAD);
    c.bs(s.DIMZIN);
    c.bs(s.DIMAZIN);
    if (x.r2007_plus()) c.bs(s.DIMARCSYM);
    for (auto* f : {&s.DIMTXT, &s.DIMCEN, &s.DIMTSZ, &s.DIMALTF, &s.DIMLFAC, &s.DIMTVP, &s.DIMTFAC, &s.DIMGAP,
                    &s.DIMALTRND})
        c.bd(*f);
    c.b(s.DIMALT);
    c.bs(s.DIMALTD);
    for (auto* f : {&s.DIMTOFL, &s.DIMSAH, &s.DIMTIX, &s.DIMSOXD}) c.b(*f);
    c.cmc(k.clrd);
    c.cmc(k.clre);
    c.cmc(k.clrt);
    for (auto* f : {&s.DIMADEC, &s.DIMDEC, &s.DIMTDEC, &s.DIMALTU, &s.DIMALTTD, &s.DIMAUNIT, &s.DIMFRAC, &s.DIMLUNIT,
                    &s.DIMDSEP, &s.DIMTMOVE, &s.DIMJUST})
        c.bs(*f);
    c.b(s.DIMSD1);
    c.b(s.DIMSD2);
    for (auto* f : {&s.DIMTOLJ, &s.DIMTZIN, &s.DIMALTZ, &s.DIMALTTZ}) c.bs(*f);
    c.b(s.DIMUPT);
    c.bs(s.DIMATFIT);
    if (x.r2007_plus()) c.b(s.DIMFXLON);
    if (x.r2010_plus()) {
        c.b(s.DIMTXTDIRECTION);
        c.bd(s.DIMALTMZF);
        c.t(s.DIMALTMZS);
        c.bd(s.DIMMZF);
        c.t(s.DIMMZS);
    }
    c.bs(s.DIMLWD);
    c.bs(s.DIMLWE);
    c.b(k.reserved_bit);
    c.h(s.xref_block, 5);
    c.h(s.DIMTXSTY, 5);
    c.h(s.DIMLDRBLK, 5);
    c.h(s.DIMBLK, 5);
    c.h(s.DIMBLK1, 5);
    c.h(s.DIMBLK2, 5);
    if (x.r2007_plus()) {
        c.h(s.DIMLTYPE, 5);
        c.h(s.DIMLTEX1, 5);
        c.h(s.DIMLTEX2, 5);
    }
}

// A dimension style holding the values of the fields that the file's layout
// lacks, before its record is read.
DimStyleRecord dim_style_reading_start(const RecordContext& ctx);
// The entry without its text-style name (the commit looks it up).
DimStyle dim_style_entry(const DimStyleRecord& r);
DimStyleRecord dim_style_record(const DimStyle& style, const RecordContext& ctx);

// ---------------------------------------------------------------------------
// APPID (67) and VP_ENT_HDR (71)

struct AppIdRecord {
    std::string name;
    TableEntryFlags flags;
    std::uint8_t reserved = 0;
    Handle xref_block = 0;
    bool operator==(const AppIdRecord&) const = default;
};

template <class C, class K>
void app_id_fields(C& c, K& k) {
    c.t(k.name);
    table_entry_flags(c, k.flags);
    c.rc(k.reserved);
    c.h(k.xref_block, 5);
}

// The image to write: the name without the characters an application name
// may not hold.
AppIdRecord app_id_record(const AppId& app);
std::string sanitize_app_id_name(std::string_view name);

// The same form for every version: the trio in its oldest form, then a status bit.
template <class C, class K>
void vp_ent_hdr_fields(C& c, K& k) {
    c.t(k.name);
    c.b(k.referenced);
    std::int16_t index = k.xref_resolved ? 256 : 0;
    c.bs(index);
    if constexpr (C::kReading) k.xref_resolved = index == 256;
    c.b(k.xref_dependent);
    c.b(k.status_bit);
    c.h(k.xref_block, 5);
    c.h(k.first_reference, 4);
    c.h(k.second_reference, 5);
}

}  // namespace tessark
