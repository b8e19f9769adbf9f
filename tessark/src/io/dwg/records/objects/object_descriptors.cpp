// The rules of the described object kinds beyond their fields.
#include "io/dwg/records/objects/object_descriptors.hpp"

#include <algorithm>

#include "document/table.hpp"
#include "io/dwg/records/objects/layouts.hpp"
#include "io/dwg/records/objects/line_styles_and_stubs.hpp"
#include "io/dwg/records/objects/styles.hpp"
#include "io/dwg/records/objects/xrecord.hpp"

namespace tessark::object_descriptors {

namespace {

void queue(ObjectWriter& w, Handle h) {
    if (h != 0) w.object_queue.push_back(h);
}

template <class Entries>
void queue_entries(ObjectWriter& w, const Entries& entries) {
    for (const auto& e : entries) queue(w, e.handle);
}

// Root-dictionary names that an R13/R14 file written from another version
// does not take.
bool dropped_before_r2000(std::string_view name) {
    static constexpr std::string_view kNames[] = {"ACAD_COLOR",        "ACAD_LAYOUT",       "ACAD_MATERIAL",
                                                  "ACAD_VISUALSTYLE",  "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// After reading: the plot view's name, for a page setup that names its view
// only by handle.
void resolve_plot_view_name_of(PlotSettingsData& p, const ObjectReadArgs& a) {
    if (a.context.lookups) resolve_plot_view_name(p, *a.context.lookups);
}

// Before writing: the plot view of a page setup that names its view only by name.
void resolve_plot_view(const ObjectWriter& w, PlotSettingsData& p) {
    if (p.plot_view != 0 || !w.ctx.r2004_plus()) return;
    if (const View* v = w.doc().views.get(p.plot_view_name); v && !p.plot_view_name.empty()) p.plot_view = v->handle;
}

bool in_document(const ObjectWriter& w, Handle h) { return h != 0 && w.doc().objects.contains(h); }

// The material whose "ADVMATERIAL" record this is, when it has values the
// record must carry.
const Material* advanced_material_of(const ObjectWriter& w, const XRecord& x) {
    const auto owner = w.doc().objects.find(x.owner_handle);
    if (owner == w.doc().objects.end()) return nullptr;
    const Dictionary* dict = owner->second.get_if<Dictionary>();
    if (!dict) return nullptr;
    const bool named = std::any_of(dict->entries.begin(), dict->entries.end(), [&](const DictionaryEntry& e) {
        return e.handle == x.handle && e.name.size() == 11 && equals_ignore_ascii_case(e.name, "ADVMATERIAL");
    });
    if (!named) return nullptr;
    const Material* found = nullptr;
    Handle least = 0;
    for (const auto& [h, object] : w.doc().objects) {
        const Material* m = object.get_if<Material>();
        if (m && m->links.xdictionary == x.owner_handle && has_advanced_material_values(*m) && (!found || h < least)) {
            found = m;
            least = h;
        }
    }
    return found;
}

// The material whose advanced values the record takes when written: only a
// record written from its items (changed, or without bytes as read) takes
// them.
const Material* material_to_merge(const ObjectWriter& w, const XRecord& x) {
    return x.changed || x.data.empty() ? advanced_material_of(w, x) : nullptr;
}

}  // namespace

// --- dictionaries --------------------------------------------------------------

// An entry that names no record is written back in a file of the version
// it was read from, so that the record keeps its own bits: real drawings
// hold such entries (an AC1021 named-objects dictionary's
// ACAD_PARALLEL_BACKGROUND, say). Other targets leave it out, and an
// R13/R14 file written from another version also leaves out the names it
// does not know.
void DictionaryDescriptor::before_write(Dictionary& d, const ObjectWriter& w) {
    const bool own_version = w.ctx.source_version == w.ctx.version;
    const bool filter_names = !w.ctx.r2000_plus() && !own_version;
    std::erase_if(d.entries, [&](const DictionaryEntry& e) {
        if (e.handle == 0) return !own_version;
        return (filter_names && dropped_before_r2000(e.name)) || !is_object_writable(w, e.handle);
    });
}

void DictionaryDescriptor::after_write(ObjectWriter& w, const Dictionary& d) { queue_entries(w, d.entries); }

void DictionaryWithDefaultDescriptor::before_write(DictionaryWithDefault& d, const ObjectWriter& w) {
    std::erase_if(d.entries, [&](const DictionaryEntry& e) { return e.handle != 0 && !is_object_writable(w, e.handle); });
}

void DictionaryWithDefaultDescriptor::after_write(ObjectWriter& w, const DictionaryWithDefault& d) {
    queue_entries(w, d.entries);
}

// --- page setups and layouts ------------------------------------------------------

void LayoutDescriptor::after_read(Layout& l, ObjectReadArgs& a) { resolve_plot_view_name_of(l.settings, a); }
void LayoutDescriptor::before_write(Layout& l, const ObjectWriter& w) { resolve_plot_view(w, l.settings); }
bool LayoutDescriptor::relative_owner(const ObjectWriter& w, const Layout& l) {
    return w.ctx.r2004_plus() && l.block_record != 0 && l.block_record == w.doc().header.model_space_block_handle;
}
void PlotSettingsDescriptor::after_read(PlotSettings& p, ObjectReadArgs& a) { resolve_plot_view_name_of(p.settings, a); }
void PlotSettingsDescriptor::before_write(PlotSettings& p, const ObjectWriter& w) { resolve_plot_view(w, p.settings); }

// --- styles ------------------------------------------------------------------------

void MLineStyleDescriptor::after_read(MLineStyle& s, ObjectReadArgs& a) {
    resolve_mline_style_line_types(s, a.c.ctx().version, a.context.lookups ? *a.context.lookups : RecordLookups{});
}

void MLineStyleDescriptor::before_write(MLineStyle& s, const ObjectWriter& w) {
    s = mline_style_for_writing(std::move(s), w.doc());
}

// --- extended records ------------------------------------------------------------------

void XRecordDescriptor::after_read(XRecord& x, ObjectReadArgs& a) {
    x.source.source_bytes = a.reader.copy_record_bytes();
    x.source.handle_stream_bits = a.reader.handle_stream_bits;
    x.source.source_version = static_cast<std::uint8_t>(a.out.source_version);
}

bool XRecordDescriptor::copied(ObjectWriter& w, const XRecord& x) {
    if (x.changed || x.source.source_bytes.empty() ||
        (x.source.source_version != kNoDwgVersion && x.source.source_version != static_cast<std::uint8_t>(w.version)) ||
        copy_refused(w, x.handle))
        return false;
    for (Handle h : x.trailing_handles)
        if (in_document(w, h)) queue(w, h);
    if (x.links.xdictionary && in_document(w, *x.links.xdictionary)) queue(w, *x.links.xdictionary);
    copy_raw_record(w, x.handle, x.source.source_bytes, x.source.handle_stream_bits);
    return true;
}

bool XRecordDescriptor::changes_before_write(const XRecord& x, const ObjectWriter& w) {
    return material_to_merge(w, x) != nullptr;
}

void XRecordDescriptor::before_write(XRecord& x, const ObjectWriter& w) {
    if (const Material* m = material_to_merge(w, x)) {
        x.items = merge_advanced_material_items(std::move(x.items), *m);
        x.changed = true;
    }
}

void XRecordDescriptor::after_write(ObjectWriter& w, const XRecord& x) {
    for (Handle h : x.trailing_handles)
        if (in_document(w, h)) queue(w, h);
    for (const GroupPair& item : x.items)
        if (const auto* hv = std::get_if<HandleValue>(&item.value); hv && item.code >= 330 && item.code <= 369)
            if (in_document(w, hv->value)) queue(w, hv->value);
}

// --- underlay definitions ------------------------------------------------------------

void UnderlayDefinitionDescriptor::set_form(UnderlayDefinition& u, std::size_t form) {
    u.kind = static_cast<std::uint8_t>(form);
}

std::optional<std::size_t> UnderlayDefinitionDescriptor::form_of(const UnderlayDefinition& u) {
    return u.kind < std::size(forms) ? u.kind : 0;
}

// --- line styles ------------------------------------------------------------------------

bool LineStyleDescriptor::read_fields(ObjectReadArgs& a, LineStyleObject& o) {
    std::optional<LineStyleObject> read = decode_line_style_object(a.c, a.row ? a.row->dxf_name : a.dxf_name);
    if (!read) return false;
    o = std::move(*read);
    return true;
}

void LineStyleDescriptor::after_read(LineStyleObject& o, ObjectReadArgs& a) {
    if (o.definition)
        a.out.line_style_definitions.emplace_back(o.handle, o.name);
    else
        a.out.line_style_components.emplace_back(o.handle, o);
}

std::optional<std::size_t> LineStyleDescriptor::form_of(const LineStyleObject& o) {
    if (o.definition) return kDefinitionForm;
    if (o.component) return kFirstComponentForm + std::min<std::size_t>(o.component->body.index(), 4);
    return std::nullopt;
}

std::string_view LineStyleDescriptor::class_of(const LineStyleObject& o) {
    return !o.definition && !o.component && o.proxy ? std::string_view(o.proxy->class_name) : std::string_view();
}

// --- stub objects ----------------------------------------------------------------------

static_assert(std::size(StubDescriptor::forms) == static_cast<std::size_t>(StubKind::TableGeometry) + 1,
              "one stub form per stub kind");

void StubDescriptor::set_form(StubObject& s, std::size_t form) { s.kind = static_cast<StubKind>(form); }

std::optional<std::size_t> StubDescriptor::form_of(const StubObject& s) { return static_cast<std::size_t>(s.kind); }
bool StubDescriptor::relative_owner(const ObjectWriter&, const StubObject& s) {
    return s.kind == StubKind::BreakData && s.owner_handle != 0 && s.owner_handle < s.handle;
}

}  // namespace tessark::object_descriptors
