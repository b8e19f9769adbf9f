/*
 * Converts the non-graphical objects of a drawing between their DWG records and the document
 * model. Reading decodes the body through the kind's field description, then adds handle, owner
 * and links from the record's common data. Writing picks a type code, either fixed or looked up in
 * the target's classes, and frames the same description with common data and a closing step.
 * Writers of dictionaries and extended records also put the handles they refer to on the writer's
 * queue, so that those objects get written in turn. The writable tests answer beforehand whether a
 * code exists for the target, and the dictionary writers rely on such an answer to leave out
 * entries that would point at nothing.
 */
#include "io/dwg/records/objects/object_records.hpp"

#include <algorithm>
#include <span>

#include "document/table.hpp"
#include "io/dwg/records/objects/dictionaries.hpp"
#include "io/dwg/records/objects/layouts.hpp"
#include "io/dwg/records/objects/line_styles_and_stubs.hpp"
#include "io/dwg/records/objects/render_objects.hpp"
#include "io/dwg/records/objects/small_objects.hpp"
#include "io/dwg/records/objects/styles.hpp"
#include "io/dwg/records/objects/table_styles.hpp"
#include "io/dwg/records/objects/xrecord.hpp"

namespace tessark::object_records {

namespace {

// --- reading -----------------------------------------------------------------

// The kind's body read through its description, with handle and owner and,
// for the kinds that keep them, the reactors and extension dictionary.
template <class K>
K read_kind(ObjectReadArgs& a) {
    K k{};
    read_body(a.c, k);
    k.handle = a.entry.handle;
    k.owner_handle = a.common.owner;
    if constexpr (requires { k.links; }) {
        k.links.reactors = a.common.reactors;
        k.links.xdictionary = a.common.xdictionary;
    }
    return k;
}

template <class K>
std::optional<NonGraphicalObject> read_plain(ObjectReadArgs& a) {
    return NonGraphicalObject(read_kind<K>(a));
}

// --- writing -----------------------------------------------------------------

// Opens the record, writes the body through the kind's description and
// closes it. Kinds that keep their reactors and extension dictionary pass
// them; the others leave them to the document's per-handle records.
template <class K>
void write_framed(ObjectWriter& w, std::uint16_t type_code, const K& k) {
    std::span<const Handle> reactors;
    std::optional<Handle> xdictionary;
    if constexpr (requires { k.links; }) {
        reactors = k.links.reactors;
        xdictionary = k.links.xdictionary;
    }
    // The calls follow the record's order: common data, then the body, then the close under the
    // same handle. The codec is made after the common data is out, so the body continues from
    // there.
    write_common_object_data(w, type_code, k.handle, k.owner_handle, reactors, xdictionary, std::nullopt, false);
    RecordWriteCodec c = record_codec(w);
    write_body(c, k);
    finish_object_record(w, k.handle);
}

// The object must hold a K: the pointer is dereferenced without a test, so each write function has
// to be reached through the dispatch row of its own kind.
template <class K>
const K& as(const NonGraphicalObject& o) {
    return *o.get_if<K>();
}

// A class-numbered kind is written under the class number of its DXF name
// and not at all when the drawing's classes lack it.
template <class K>
void write_by_class(ObjectWriter& w, const NonGraphicalObject& o, std::string_view dxf_name) {
    if (const auto code = output_class_number(w, dxf_name)) write_framed(w, *code, as<K>(o));
}

// Rests on the same lookup as write_by_class, so for one DXF name the test and the write give the
// same answer. Keep the name identical in both places when a kind changes.
bool has_class(const ObjectWriter& w, std::string_view dxf_name) { return output_class_number(w, dxf_name).has_value(); }

// Handle 0 is the null reference and is passed over. Duplicates are not looked for here, so an
// object reached from two places is queued twice.
void queue(ObjectWriter& w, Handle h) {
    if (h != 0) w.object_queue.push_back(h);
}

// Root-dictionary names that an R13/R14 file written from another version
// does not take.
bool dropped_before_r2000(std::string_view name) {
    // The comparison is exact and case-sensitive: "ACAD_LAYOUT" is found, "Acad_Layout" is not.
    static constexpr std::string_view kNames[] = {"ACAD_COLOR",        "ACAD_LAYOUT",       "ACAD_MATERIAL",
                                                  "ACAD_VISUALSTYLE",  "ACAD_PLOTSETTINGS", "ACAD_PLOTSTYLENAME"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// The plot view of a page setup that names its view only by name.
void resolve_plot_view(const ObjectWriter& w, PlotSettingsData& p) {
    // A handle that is already set wins over the name, and for a target before R2004 the settings
    // are left untouched. Callers pass a copy, so the document's own settings do not change.
    if (p.plot_view != 0 || !w.ctx.r2004_plus()) return;
    if (const View* v = w.doc().views.get(p.plot_view_name); v && !p.plot_view_name.empty()) p.plot_view = v->handle;
}

}  // namespace

// --- dictionaries --------------------------------------------------------------

std::optional<NonGraphicalObject> read_dictionary(ObjectReadArgs& a) { return read_plain<Dictionary>(a); }

void write_dictionary(ObjectWriter& w, const NonGraphicalObject& o) {
    // The entries are filtered in a copy, because the document's dictionary must stay whole for a
    // later save into another version.
    Dictionary d = as<Dictionary>(o);
    // Names are filtered only on conversion. An R14 drawing saved as R14 keeps an "ACAD_LAYOUT"
    // entry, while an R2000 drawing saved as R14 loses it.
    const bool filter_names = !w.ctx.r2000_plus() && w.ctx.source_version != w.ctx.version;
    // An entry goes when its handle is null, its name is filtered or its object cannot be written
    // to this target. Kept, the last sort would leave a reference to a record that the file does
    // not contain.
    std::erase_if(d.entries, [&](const DictionaryEntry& e) {
        return e.handle == 0 || (filter_names && dropped_before_r2000(e.name)) || !is_object_writable(w, e.handle);
    });
    write_framed(w, 42, d);
    // Runs over the filtered entries, so an object dropped from this dictionary is not queued
    // through it.
    for (const auto& e : d.entries) queue(w, e.handle);
}

// The type code 42 is fixed, so no class has to be present in the target.
bool writable_dictionary(const ObjectWriter&, const NonGraphicalObject&) { return true; }

std::optional<NonGraphicalObject> read_dictionary_with_default(ObjectReadArgs& a) {
    return read_plain<DictionaryWithDefault>(a);
}

void write_dictionary_with_default(ObjectWriter& w, const NonGraphicalObject& o) {
    // This kind has no fixed code to fall back on. Without the class nothing is written and no
    // entry is queued.
    const auto code = output_class_number(w, "ACDBDICTIONARYWDFLT");
    if (!code) return;
    DictionaryWithDefault d = as<DictionaryWithDefault>(o);
    // Unlike write_dictionary, this keeps entries with handle 0 in the written record and applies
    // no name filter; queue passes over the null handles afterwards.
    std::erase_if(d.entries, [&](const DictionaryEntry& e) { return e.handle != 0 && !is_object_writable(w, e.handle); });
    write_framed(w, *code, d);
    for (const auto& e : d.entries) queue(w, e.handle);
}

bool writable_dictionary_with_default(const ObjectWriter& w, const NonGraphicalObject&) {
    return has_class(w, "ACDBDICTIONARYWDFLT");
}

std::optional<NonGraphicalObject> read_dictionary_variable(ObjectReadArgs& a) {
    return read_plain<DictionaryVariable>(a);
}
void write_dictionary_variable(ObjectWriter& w, const NonGraphicalObject& o) {
    write_by_class<DictionaryVariable>(w, o, "DICTIONARYVAR");
}
bool writable_dictionary_variable(const ObjectWriter& w, const NonGraphicalObject&) {
    return has_class(w, "DICTIONARYVAR");
}

// --- page setups and layouts ------------------------------------------------------

std::optional<NonGraphicalObject> read_layout(ObjectReadArgs& a) {
    Layout l = read_kind<Layout>(a);
    // The view's name comes from tables outside the record, so this step needs the lookups.
    // Without them the settings stay as the body gave them.
    if (a.context.lookups) resolve_plot_view_name(l.settings, *a.context.lookups);
    return NonGraphicalObject(std::move(l));
}

void write_layout(ObjectWriter& w, const NonGraphicalObject& o) {
    // A copy, since resolving the view may set its handle in the settings.
    Layout l = as<Layout>(o);
    resolve_plot_view(w, l.settings);
    std::uint16_t code = 82;
    // Before R2004 the class number of "LAYOUT" is preferred when the target has one: with the
    // class at 503 the record gets 503, without it 82. From R2004 on the code is 82 whatever the
    // classes hold.
    if (!w.ctx.r2004_plus()) code = output_class_number(w, "LAYOUT").value_or(82);
    write_framed(w, code, l);
}

// The code 82 remains as a fallback in every version, so a missing class does not stop a layout.
bool writable_layout(const ObjectWriter&, const NonGraphicalObject&) { return true; }

std::optional<NonGraphicalObject> read_plot_settings(ObjectReadArgs& a) {
    PlotSettings p = read_kind<PlotSettings>(a);
    if (a.context.lookups) resolve_plot_view_name(p.settings, *a.context.lookups);
    return NonGraphicalObject(std::move(p));
}

// A page setup outside a layout depends on its class, so a target without "PLOTSETTINGS" gets no
// record at all.
void write_plot_settings(ObjectWriter& w, const NonGraphicalObject& o) {
    const auto code = output_class_number(w, "PLOTSETTINGS");
    if (!code) return;
    PlotSettings p = as<PlotSettings>(o);
    resolve_plot_view(w, p.settings);
    write_framed(w, *code, p);
}

bool writable_plot_settings(const ObjectWriter& w, const NonGraphicalObject&) { return has_class(w, "PLOTSETTINGS"); }

// --- styles and groups -------------------------------------------------------------

std::optional<NonGraphicalObject> read_group(ObjectReadArgs& a) { return read_plain<Group>(a); }
void write_group(ObjectWriter& w, const NonGraphicalObject& o) { write_framed(w, 72, as<Group>(o)); }
bool writable_group(const ObjectWriter&, const NonGraphicalObject&) { return true; }

std::optional<NonGraphicalObject> read_mline_style(ObjectReadArgs& a) {
    MLineStyle s = read_kind<MLineStyle>(a);
    // The line types are resolved after the body, with the source version as a guide. An empty set
    // of lookups stands in when the context has none, so the call is made in either case.
    resolve_mline_style_line_types(s, a.c.ctx().version, a.context.lookups ? *a.context.lookups : RecordLookups{});
    return NonGraphicalObject(std::move(s));
}
void write_mline_style(ObjectWriter& w, const NonGraphicalObject& o) {
    // The style is first put into the form the target's record takes, which needs the document,
    // and the document's own style is passed as const.
    write_framed(w, 73, mline_style_for_writing(as<MLineStyle>(o), w.doc()));
}
bool writable_mline_style(const ObjectWriter&, const NonGraphicalObject&) { return true; }

std::optional<NonGraphicalObject> read_mleader_style(ObjectReadArgs& a) { return read_plain<MultiLeaderStyle>(a); }
void write_mleader_style(ObjectWriter& w, const NonGraphicalObject& o) {
    write_by_class<MultiLeaderStyle>(w, o, "MLEADERSTYLE");
}
bool writable_mleader_style(const ObjectWriter& w, const NonGraphicalObject&) { return has_class(w, "MLEADERSTYLE"); }

// --- extended records ------------------------------------------------------------------

std::optional<NonGraphicalObject> read_xrecord(ObjectReadArgs& a) {
    XRecord x = read_kind<XRecord>(a);
    // The bytes are taken from the reader after the body has been decoded, and they cover the
    // record as it was stored.
    x.source.source_bytes = a.reader.copy_record_bytes();
    x.source.handle_stream_bits = a.reader.handle_stream_bits;
    x.source.source_version = static_cast<std::uint8_t>(a.out.source_version);
    return NonGraphicalObject(std::move(x));
}

namespace {

// Guards the queue against handles that an extended record carries but the document has no object
// for.
bool in_document(const ObjectWriter& w, Handle h) { return h != 0 && w.doc().objects.contains(h); }

// The material whose "ADVMATERIAL" record this is, when it has values the
// record must carry.
const Material* advanced_material_of(const ObjectWriter& w, const XRecord& x) {
    // The search goes in two steps: the record's owner must be a dictionary that lists this record
    // under the name, and then a material must have that dictionary as its extension dictionary. A
    // failure at either step gives null.
    const auto owner = w.doc().objects.find(x.owner_handle);
    if (owner == w.doc().objects.end()) return nullptr;
    const Dictionary* dict = owner->second.get_if<Dictionary>();
    if (!dict) return nullptr;
    const bool named = std::any_of(dict->entries.begin(), dict->entries.end(), [&](const DictionaryEntry& e) {
        // The length 11 is that of "ADVMATERIAL"; the comparison ignores ASCII case, so
        // "AdvMaterial" matches as well.
        return e.handle == x.handle && e.name.size() == 11 && equals_ignore_ascii_case(e.name, "ADVMATERIAL");
    });
    if (!named) return nullptr;
    const Material* found = nullptr;
    Handle least = 0;
    // Should several materials share the dictionary, the one with the lowest handle is taken,
    // which makes the result independent of the order in which the objects are iterated. The scan
    // covers the whole document, so the cheap name test above comes first.
    for (const auto& [h, object] : w.doc().objects) {
        const Material* m = object.get_if<Material>();
        if (m && m->links.xdictionary == x.owner_handle && has_advanced_material_values(*m) && (!found || h < least)) {
            found = m;
            least = h;
        }
    }
    return found;
}

}  // namespace

void write_xrecord(ObjectWriter& w, const NonGraphicalObject& o) {
    const XRecord& x = as<XRecord>(o);
    // The raw bytes are reused only when nothing was changed and their encoding suits the target:
    // the version is the same, or the bytes are marked as belonging to no DWG version. Any other
    // record is encoded again from its items below.
    if (!x.changed && !x.source.source_bytes.empty() &&
        (x.source.source_version == kNoDwgVersion || x.source.source_version == static_cast<std::uint8_t>(w.version))) {
        // Copying the bytes does not make the objects they refer to get written, so the trailing
        // handles and the extension dictionary are queued by hand before the early return.
        for (Handle h : x.trailing_handles)
            if (in_document(w, h)) queue(w, h);
        if (x.links.xdictionary && in_document(w, *x.links.xdictionary)) queue(w, *x.links.xdictionary);
        copy_raw_record(w, x.handle, x.source.source_bytes, x.source.handle_stream_bits);
        return;
    }
    std::uint16_t code = 79;
    // Before R2000 the class number of "XRECORD" is used when the target has it, else the fixed
    // 79.
    if (!w.ctx.r2000_plus()) code = output_class_number(w, "XRECORD").value_or(79);
    XRecord out = x;
    // The material's values are merged when the record was changed or holds no data; an unchanged
    // record with data keeps its items. The merge goes into the copy, and marking the copy changed
    // leaves the document's record as it was.
    if (const Material* m = advanced_material_of(w, x); m && (x.changed || x.data.empty())) {
        out.items = merge_advanced_material_items(x.items, *m);
        out.changed = true;
    }
    write_framed(w, code, out);
    for (Handle h : out.trailing_handles)
        if (in_document(w, h)) queue(w, h);
    // Group codes 330 to 369 are the pointer and owner references of DXF. A handle under 340 is
    // queued, while one under 320 is an arbitrary handle that does not ask for its object to be
    // written.
    for (const GroupPair& item : out.items)
        if (const auto* hv = std::get_if<HandleValue>(&item.value); hv && item.code >= 330 && item.code <= 369)
            if (in_document(w, hv->value)) queue(w, hv->value);
}

bool writable_xrecord(const ObjectWriter&, const NonGraphicalObject&) { return true; }

// --- the small objects --------------------------------------------------------------------

std::optional<NonGraphicalObject> read_placeholder(ObjectReadArgs& a) { return read_plain<PlaceHolder>(a); }
void write_placeholder(ObjectWriter& w, const NonGraphicalObject& o) { write_framed(w, 80, as<PlaceHolder>(o)); }
bool writable_placeholder(const ObjectWriter&, const NonGraphicalObject&) { return true; }

// Defines the three functions for a kind that is written solely under its class number and needs
// no step beyond its description. One DXF name feeds both the write and the writable test, and the
// function names must match those the header declares.
#define TESSARK_CLASS_ROW(fn, Kind, dxf)                                                                       \
    std::optional<NonGraphicalObject> read_##fn(ObjectReadArgs& a) { return read_plain<Kind>(a); }             \
    void write_##fn(ObjectWriter& w, const NonGraphicalObject& o) { write_by_class<Kind>(w, o, dxf); }         \
    bool writable_##fn(const ObjectWriter& w, const NonGraphicalObject&) { return has_class(w, dxf); }

TESSARK_CLASS_ROW(image_definition, ImageDefinition, "IMAGEDEF")
TESSARK_CLASS_ROW(image_definition_reactor, ImageDefinitionReactor, "IMAGEDEF_REACTOR")
TESSARK_CLASS_ROW(scale, Scale, "SCALE")
TESSARK_CLASS_ROW(sort_entities_table, SortEntitiesTable, "SORTENTSTABLE")
TESSARK_CLASS_ROW(raster_variables, RasterVariables, "RASTERVARIABLES")
TESSARK_CLASS_ROW(db_color, DbColor, "DBCOLOR")
TESSARK_CLASS_ROW(wipeout_variables, WipeoutVariables, "WIPEOUTVARIABLES")

#undef TESSARK_CLASS_ROW

namespace {

// The kind is an index into the names, 0 to 2. A value outside that range, such as 7, falls back
// to index 0, "PDFDEFINITION", so the array is not read past its end.
std::string_view underlay_class(const UnderlayDefinition& u) {
    static constexpr std::string_view kNames[] = {"PDFDEFINITION", "DWFDEFINITION", "DGNDEFINITION"};
    return kNames[u.kind < 3 ? u.kind : 0];
}

}  // namespace

std::optional<NonGraphicalObject> read_underlay_definition(ObjectReadArgs& a) {
    UnderlayDefinition u = read_kind<UnderlayDefinition>(a);
    const std::uint16_t code = a.entry.type_code;
    // A fixed code decides first: 136 gives 136 - 135 = 1, the index of "DWFDEFINITION" in
    // underlay_class. Records under a class number are told apart by DXF name, and any other name
    // leaves the kind as it was after the body.
    if (code >= 135 && code <= 137)
        u.kind = static_cast<std::uint8_t>(code - 135);
    else if (a.dxf_name == "DWFDEFINITION")
        u.kind = 1;
    else if (a.dxf_name == "DGNDEFINITION")
        u.kind = 2;
    return NonGraphicalObject(std::move(u));
}
// The class depends on the object and not just on its type, so writing and testing both ask
// underlay_class. A target may take one underlay kind and refuse another.
void write_underlay_definition(ObjectWriter& w, const NonGraphicalObject& o) {
    write_by_class<UnderlayDefinition>(w, o, underlay_class(as<UnderlayDefinition>(o)));
}
bool writable_underlay_definition(const ObjectWriter& w, const NonGraphicalObject& o) {
    return has_class(w, underlay_class(as<UnderlayDefinition>(o)));
}

// --- visual styles and materials --------------------------------------------------------------

namespace {

// The two render kinds are written from AC1021 on, or into their own version.
bool render_kind_fits(const ObjectWriter& w, std::string_view dxf_name) {
    // With the class present, an R2000 drawing saved as R2000 keeps these objects and one saved as
    // R2004 loses them. The write functions check the class alone, so the version rule holds only
    // if the writable test is asked first.
    return has_class(w, dxf_name) && (w.ctx.r2007_plus() || w.ctx.source_version == w.ctx.version);
}

}  // namespace

std::optional<NonGraphicalObject> read_visual_style(ObjectReadArgs& a) { return read_plain<VisualStyle>(a); }
void write_visual_style(ObjectWriter& w, const NonGraphicalObject& o) { write_by_class<VisualStyle>(w, o, "VISUALSTYLE"); }
bool writable_visual_style(const ObjectWriter& w, const NonGraphicalObject&) { return render_kind_fits(w, "VISUALSTYLE"); }

std::optional<NonGraphicalObject> read_material(ObjectReadArgs& a) { return read_plain<Material>(a); }
void write_material(ObjectWriter& w, const NonGraphicalObject& o) { write_by_class<Material>(w, o, "MATERIAL"); }
bool writable_material(const ObjectWriter& w, const NonGraphicalObject&) { return render_kind_fits(w, "MATERIAL"); }

// --- table styles ----------------------------------------------------------------------------

std::optional<NonGraphicalObject> read_table_style(ObjectReadArgs& a) { return read_plain<TableStyle>(a); }
void write_table_style(ObjectWriter& w, const NonGraphicalObject& o) { write_by_class<TableStyle>(w, o, "TABLESTYLE"); }
bool writable_table_style(const ObjectWriter& w, const NonGraphicalObject&) { return has_class(w, "TABLESTYLE"); }

// --- line styles ------------------------------------------------------------------------------

std::optional<NonGraphicalObject> read_line_style(ObjectReadArgs& a) {
    // The decoder chooses the form by DXF name and declines names it does not know, in which case
    // nothing is filed.
    std::optional<LineStyleObject> o = decode_line_style_object(a.c, a.dxf_name);
    if (!o) return std::nullopt;
    o->handle = a.entry.handle;
    o->owner_handle = a.common.owner;
    o->links.reactors = a.common.reactors;
    o->links.xdictionary = a.common.xdictionary;
    // Besides the returned object, the reader's output gets a list entry: the name for a
    // definition, the whole object for a component. Both entries use the handle, so it has to be
    // set before this point, and the object may be moved only afterwards.
    if (o->definition)
        a.out.line_style_definitions.emplace_back(o->handle, o->name);
    else
        a.out.line_style_components.emplace_back(o->handle, *o);
    return NonGraphicalObject(std::move(*o));
}

void write_line_style(ObjectWriter& w, const NonGraphicalObject& o) {
    const LineStyleObject& l = as<LineStyleObject>(o);
    write_by_class<LineStyleObject>(w, o, line_style_class_name(l));
}

bool writable_line_style(const ObjectWriter& w, const NonGraphicalObject& o) {
    // The class name follows from the object's content. An empty one means that no class fits, so
    // the object is refused without asking the target's classes.
    const std::string_view name = line_style_class_name(as<LineStyleObject>(o));
    return !name.empty() && has_class(w, name);
}

// --- stub objects ----------------------------------------------------------------------------------

std::optional<NonGraphicalObject> read_stub(ObjectReadArgs& a) {
    std::optional<StubKind> kind;
    // Fixed type codes come first, the DXF name decides for the rest, and a record matching
    // neither is declined before its body is touched.
    switch (a.entry.type_code) {
        case 75: kind = StubKind::Type75; break;
        case 76: kind = StubKind::LongTransaction; break;
        case 142: kind = StubKind::ObjectPointer; break;
        default: kind = stub_kind_of_name(a.dxf_name); break;
    }
    if (!kind) return std::nullopt;
    StubObject s;
    // The kind has to be in place before the body is read, since the description gets just the
    // object to go by. For this reason read_kind, which starts from a blank object, is not used
    // here.
    s.kind = *kind;
    read_body(a.c, s);
    s.handle = a.entry.handle;
    s.owner_handle = a.common.owner;
    s.links.reactors = a.common.reactors;
    s.links.xdictionary = a.common.xdictionary;
    return NonGraphicalObject(std::move(s));
}

namespace {

// Two kinds have fixed codes and the others need their class. An object pointer read under code
// 142 is therefore written under the target's class number, or left out if there is none.
std::optional<std::uint16_t> stub_type_code(const ObjectWriter& w, StubKind kind) {
    if (kind == StubKind::Type75) return 75;
    if (kind == StubKind::LongTransaction) return 76;
    return output_class_number(w, stub_class_name(kind));
}

}  // namespace

void write_stub(ObjectWriter& w, const NonGraphicalObject& o) {
    const StubObject& s = as<StubObject>(o);
    if (const auto code = stub_type_code(w, s.kind)) write_framed(w, *code, s);
}

// Shares stub_type_code with write_stub, so the test is true exactly when a record would be
// written.
bool writable_stub(const ObjectWriter& w, const NonGraphicalObject& o) {
    return stub_type_code(w, as<StubObject>(o).kind).has_value();
}

}  // namespace tessark::object_records
