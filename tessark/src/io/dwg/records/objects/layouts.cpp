/*
 * Carries page setups and layouts between record bits and the model through two field templates,
 * which the read, write and visit bodies share, so the order of calls in a template is the order
 * of fields in the record. A layout runs the page-setup template first and its own fields after
 * it. The plot view is held as a name in records before AC1018 and as a handle from AC1018 on, so
 * the descriptors' after_read and before_write hooks fill in whichever of the two the other side
 * lacks.
 */
#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/objects/layouts.hpp"

#include <array>

#include "io/dwg/records/codec/record_codec.hpp"

namespace tessark {

namespace {

// The index of the model-type flag (bit 10) among the split flags.
constexpr std::size_t kModelTypeFlag = 9;

// Packs the split flags into one word, or splits the word read. The split array leaves out bit 8,
// so from there on an index is one lower than its bit: bits[7] is bit 7, bits[8] is bit 9 and
// bits[9] is bit 10.
template <class C, class F>
void plot_layout_flags(C& c, F& f, bool model) {
    std::int16_t word = 0;
    if constexpr (!C::kReading) {
        // Bits 8 and 15 have no entry in the split array; they come from the residual word, and
        // the mask keeps its other bits from overriding the split flags.
        unsigned w = f.residual & 0x8100u;
        std::size_t k = 0;
        for (unsigned bit = 0; bit < 15; ++bit) {
            if (bit == 8) continue;
            if (f.bits[k++]) w |= 1u << bit;
        }
        // The flag is added here but not cleared: a false `model` still writes bit 10 when bits[9]
        // is set.
        if (model) w |= 1u << 10;
        word = static_cast<std::int16_t>(w);
    }
    c.bs(word);
    if constexpr (C::kReading) f = split_plot_layout_flags(word);
}

template <class C, class P>
void plot_settings_fields(C& c, P& p, bool model = false) {
    c.t(p.page_setup_name);
    c.t(p.printer_name);
    plot_layout_flags(c, p.plot_layout_flags, model);
    c.bd(p.margin_left);
    c.bd(p.margin_bottom);
    c.bd(p.margin_right);
    c.bd(p.margin_top);
    c.bd(p.paper_width);
    c.bd(p.paper_height);
    c.t(p.paper_size);
    c.bd(p.plot_origin.x);
    c.bd(p.plot_origin.y);
    c.bs(p.paper_units);
    c.bs(p.plot_rotation);
    c.bs(p.plot_type);
    c.bd(p.window_min.x);
    c.bd(p.window_min.y);
    c.bd(p.window_max.x);
    c.bd(p.window_max.y);
    // The text form of the plot view; from AC1018 the handle further down takes its place, and the
    // name has to be looked up after reading.
    if (!c.ctx().r2004_plus()) c.t(p.plot_view_name);
    c.bd(p.real_world_units);
    c.bd(p.drawing_units);
    c.t(p.style_sheet);
    c.bs(p.scale_type);
    c.bd(p.scale_factor);
    c.bd(p.paper_image_origin.x);
    c.bd(p.paper_image_origin.y);
    if (c.ctx().r2004_plus()) {
        c.bs(p.shade_plot_mode);
        c.bs(p.shade_plot_resolution);
        c.bs(p.shade_plot_dpi);
        c.h(p.plot_view, 5);
    } else if constexpr (C::kReading) {
        // Files before AC1018 store no shade-plot settings: they take the
        // values later files hold for an unchanged setup (as displayed, normal
        // resolution, 300 dpi), so that a later target gets a resolution and
        // a dpi in their range.
        p.shade_plot_mode = 0;
        p.shade_plot_resolution = 2;
        p.shade_plot_dpi = 300;
        p.plot_view = 0;
    }
    if (c.ctx().r2007_plus())
        c.h(p.visual_style, 4);
    else if constexpr (C::kReading)
        p.visual_style = 0;
}

template <class C, class L>
void layout_fields(C& c, L& l) {
    c.t(l.name);
    // The tab order is a signed 32-bit value in the record but an unsigned 16-bit one in the
    // model. Going through int16 keeps negative orders whole: 65535 is written as -1, and -1 is
    // read back as 65535.
    std::int32_t tab = static_cast<std::int16_t>(l.tab_order);
    c.bl(tab);
    if constexpr (C::kReading) l.tab_order = static_cast<std::uint16_t>(tab);
    c.bs(l.layout_flags);
    c.bd3(l.ucs_origin);
    c.rd(l.limits_min.x);
    c.rd(l.limits_min.y);
    c.rd(l.limits_max.x);
    c.rd(l.limits_max.y);
    c.bd3(l.insertion_base);
    c.bd3(l.ucs_x_axis);
    c.bd3(l.ucs_y_axis);
    c.bd(l.elevation);
    c.bs(l.ortho_view_type);
    c.bd3(l.extents_min);
    c.bd3(l.extents_max);
    std::size_t viewports = 0;
    auto&& viewport_list = c.live(l.viewports);
    // The count stands before the four single handles, the viewport handles after them, so it is
    // held in `viewports` until the end. Before AC1018 there is neither count nor list.
    if (c.ctx().r2004_plus())
        viewports = capped<C>(c.count_bl_handles(viewport_list.size()), 100000);
    c.h(l.block_record, 4);
    c.h(l.last_active_viewport, 4);
    c.h(l.base_ucs, 5);
    c.h(l.named_ucs, 5);
    if (c.ctx().r2004_plus()) c.items(viewport_list, viewports, [&](auto& h) { c.h(h, 4); });
}

}  // namespace

void read_body(RecordReadCodec& c, PlotSettingsData& p) { plot_settings_fields(c, p); }
void write_body(RecordWriteCodec& c, const PlotSettingsData& p) { plot_settings_fields(c, p); }

// The normalised copy must be made before `raw` is moved into as_read, since the move may leave
// its strings empty.
void read_body(RecordReadCodec& c, PlotSettings& p) {
    PlotSettingsData raw;
    plot_settings_fields(c, raw);
    p.settings = normalized_plot_settings(raw);
    p.as_read = std::move(raw);
}

void visit_body(RecordHandleCodec& c, PlotSettings& p) { plot_settings_fields(c, p.settings); }

void write_body(RecordWriteCodec& c, const PlotSettings& p) {
    const PlotSettingsData data = plot_settings_to_write(p);
    plot_settings_fields(c, data);
}

// No model argument is needed: reading takes the flag from the stored word, and the layout's name
// is not known until layout_fields runs.
void read_body(RecordReadCodec& c, Layout& l) {
    plot_settings_fields(c, l.settings);
    layout_fields(c, l);
}

void visit_body(RecordHandleCodec& c, Layout& l) {
    plot_settings_fields(c, l.settings, l.name == "Model");
    layout_fields(c, l);
}

void write_body(RecordWriteCodec& c, const Layout& l) {
    plot_settings_fields(c, l.settings, l.name == "Model");
    layout_fields(c, l);
}

// A name already present wins over the handle, and a handle the lookups do not know leaves the
// name empty.
void resolve_plot_view_name(PlotSettingsData& p, const RecordLookups& lookups) {
    if (p.plot_view == 0 || !p.plot_view_name.empty()) return;
    if (const auto it = lookups.plot_view_names.find(p.plot_view); it != lookups.plot_view_names.end())
        p.plot_view_name = it->second;
}

namespace object_descriptors {

namespace {

// After reading: the plot view's name, for a page setup that names its view
// only by handle.
void resolve_plot_view_name_of(PlotSettingsData& p, const ObjectReadArgs& a) {
    if (a.context.lookups) resolve_plot_view_name(p, *a.context.lookups);
}

// Before writing: the plot view of a page setup that names its view only by name.
void resolve_plot_view(const ObjectWriter& w, PlotSettingsData& p) {
    // A handle already set is kept. Before AC1018 the name itself is written, so no handle is
    // needed.
    if (p.plot_view != 0 || !w.ctx.r2004_plus()) return;
    if (const View* v = w.doc().views.get(p.plot_view_name); v && !p.plot_view_name.empty()) p.plot_view = v->handle;
}

}  // namespace

void LayoutDescriptor::after_read(Layout& l, ObjectReadArgs& a) { resolve_plot_view_name_of(l.settings, a); }
void LayoutDescriptor::before_write(Layout& l, const ObjectWriter& w) { resolve_plot_view(w, l.settings); }
// The test for 0 keeps a layout without a block record from matching a header whose model-space
// handle is also 0.
bool LayoutDescriptor::relative_owner(const ObjectWriter& w, const Layout& l) {
    return w.ctx.r2004_plus() && l.block_record != 0 && l.block_record == w.doc().header.model_space_block_handle;
}
void PlotSettingsDescriptor::after_read(PlotSettings& p, ObjectReadArgs& a) { resolve_plot_view_name_of(p.settings, a); }
void PlotSettingsDescriptor::before_write(PlotSettings& p, const ObjectWriter& w) { resolve_plot_view(w, p.settings); }

}  // namespace object_descriptors

}  // namespace tessark
