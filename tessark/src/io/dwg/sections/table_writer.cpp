/*
 * Writes a drawing's symbol tables through the ObjectWriter: first the control of each table,
 * listing its entries by handle, then the records, each naming its control as owner. Table entries
 * are mostly turned into record images, which the field functions send through a RecordWriteCodec
 * between the common object data and the closing of the record. Block headers are the exception:
 * the controls pass lists them, but write_block_header_record writes them one by one, with the
 * entity handles its caller supplies. References to a layer's material, to dimension style extras
 * and to inserts are first reduced to records that the output receives.
 */
#include "io/dwg/sections/table_writer.hpp"

#include <algorithm>

#include "document/table.hpp"
#include "entities/entity.hpp"
#include "io/dwg/records/tables/table_records.hpp"
#include "io/dwg/sections/objects_section_writer.hpp"

namespace tessark {

namespace {

using namespace table_type;

// One table record: common data owned by the table's control, the fields,
// the close.
template <class R, class F>
void write_table_record(ObjectWriter& w, std::uint16_t type, Handle handle, Handle control, const R& image,
                        F fields, const std::optional<RawXData>& extra = std::nullopt) {
    // The three steps share the writer's state and must keep this order: the common data opens the
    // record, the fields follow, and the close takes the same handle that opened it.
    write_common_object_data(w, type, handle, control, {}, std::nullopt, extra, false);
    RecordWriteCodec c = record_codec(w);
    fields(c, image);
    finish_object_record(w, handle);
}

template <class E>
std::vector<Handle> entry_handles(const Table<E>& t) {
    std::vector<Handle> out;
    for (const auto& [key, e] : t.entries) out.push_back(e.handle);
    return out;
}

// The application ids in table order, those named "ACAD" first.
std::vector<const AppId*> app_ids_acad_first(const Document& d) {
    // The pointers lead into the document's own table, so they hold only while that table is
    // unchanged. The control and the records both take their order from here.
    std::vector<const AppId*> apps;
    for (const auto& [key, a] : d.app_ids.entries) apps.push_back(&a);
    // The partition is stable so that the other names keep their table order: A, ACAD, B becomes
    // ACAD, A, B.
    std::stable_partition(apps.begin(), apps.end(),
                          [](const AppId* a) { return equals_ignore_ascii_case(a->name, "ACAD"); });
    return apps;
}

// A control whose two named entries are its extra handles (0 when absent)
// and not entries.
template <class E>
TableControlRecord control_with_extras(const Table<E>& t, std::string_view first, std::string_view second) {
    // Whole names are compared, ignoring ASCII case, so "*Paper_Space0" stays an ordinary entry
    // beside "*Paper_Space". The type code is left for write_control to fill in.
    TableControlRecord r;
    for (const auto& [key, e] : t.entries) {
        if (equals_ignore_ascii_case(e.name, first))
            r.extra_first = e.handle;
        else if (equals_ignore_ascii_case(e.name, second))
            r.extra_second = e.handle;
        else
            r.entries.push_back(e.handle);
    }
    return r;
}

void write_control(ObjectWriter& w, std::uint16_t type, Handle handle, TableControlRecord control) {
    // Set here whatever the caller passed, so a record built without a type code is still written
    // with the right one.
    control.type_code = type;
    // The owner handle is 0: unlike a table record, a control names no owner.
    write_common_object_data(w, type, handle, 0, {}, std::nullopt, std::nullopt, false);
    RecordWriteCodec c = record_codec(w);
    table_control_fields(c, control);
    finish_object_record(w, handle);
}

void write_controls(ObjectWriter& w) {
    const Document& d = w.doc();
    write_control(w, kBlockControl, d.block_records.control_handle,
                  control_with_extras(d.block_records, "*Model_Space", "*Paper_Space"));
    write_control(w, kLayerControl, d.layers.control_handle, {kLayerControl, entry_handles(d.layers), 0, 0, {}});
    write_control(w, kStyleControl, d.text_styles.control_handle,
                  {kStyleControl, entry_handles(d.text_styles), 0, 0, {}});
    write_control(w, kLineTypeControl, d.line_types.control_handle,
                  control_with_extras(d.line_types, "ByBlock", "ByLayer"));
    write_control(w, kViewControl, d.views.control_handle, {kViewControl, entry_handles(d.views), 0, 0, {}});
    write_control(w, kUcsControl, d.ucss.control_handle, {kUcsControl, entry_handles(d.ucss), 0, 0, {}});
    write_control(w, kVPortControl, d.vports.control_handle, {kVPortControl, entry_handles(d.vports), 0, 0, {}});
    {
        TableControlRecord r;
        for (const AppId* a : app_ids_acad_first(d)) r.entries.push_back(a->handle);
        write_control(w, kAppIdControl, d.app_ids.control_handle, r);
    }
    {
        // An extra is kept if it names a dimension style of this table or an object that the
        // output can take; a null or dangling handle is dropped.
        TableControlRecord r{kDimStyleControl, entry_handles(d.dim_styles), 0, 0, {}};
        // Only the counted references that name a record of this output.
        for (Handle h : d.dim_style_control_extras)
            if (h != 0 && (std::find(r.entries.begin(), r.entries.end(), h) != r.entries.end() ||
                           is_object_writable(w, h)))
                r.counted_extras.push_back(h);
        // Applied after the filter, so dropped handles do not use up places: of 300 extras that
        // pass, the first 255 stay.
        if (r.counted_extras.size() > 255) r.counted_extras.resize(255);
        write_control(w, kDimStyleControl, d.dim_styles.control_handle, std::move(r));
    }
    if (w.family <= FormatFamily::AC15 && d.vp_ent_headers.control_handle != 0) {
        TableControlRecord r;
        // The stored list comes first to keep its order, then table entries it lacks: stored 5, 7
        // with table entries 7, 9 gives 5, 7, 9.
        r.entries = d.vp_ent_header_control_entries;
        for (const auto& [key, v] : d.vp_ent_headers.entries)
            if (std::find(r.entries.begin(), r.entries.end(), v.handle) == r.entries.end()) r.entries.push_back(v.handle);
        write_control(w, kVpEntHdrControl, d.vp_ent_headers.control_handle, r);
    }
}

// The "AcCmTransparency" item a layer is written with, or none.
std::optional<RawXData> layer_extra(const Document& d, const Layer& layer) {
    // Extended data refers to its application by handle, so without this application id in the
    // document there is nothing to attach the item to.
    const AppId* app = d.app_ids.get("AcCmTransparency");
    if (!app) return std::nullopt;
    bool present = false;
    if (const auto it = d.object_extended_data.find(layer.handle); it != d.object_extended_data.end())
        present = std::any_of(it->second.begin(), it->second.end(),
                              [&](const RawXData& x) { return x.application == app->handle; });
    // A transparency of 0 is left out only if the layer had no such item. A layer that carried one
    // gets it again, built from the current value and not from the stored bytes.
    if (!present && layer.transparency == 0) return std::nullopt;
    return layer_transparency_xdata(layer.transparency, app->handle);
}

}  // namespace

void write_table_controls_and_records(ObjectWriter& w) {
    const Document& d = w.doc();
    const RecordContext& ctx = w.ctx;
    // The controls go out before the records they list, which works because each handle is already
    // known from the document.
    write_controls(w);
    for (const auto& [key, l] : d.layers.entries) {
        // The layer holds its line type by name while the record needs a handle; a name that the
        // table does not have is written as handle 0.
        const LineType* lt = d.line_types.get(l.line_type);
        // A material that the output does not receive becomes 0, so that the layer does not point
        // at an absent record.
        const Handle material = l.material != 0 && is_object_writable(w, l.material) ? l.material : 0;
        write_table_record(w, kLayer, l.handle, d.layers.control_handle,
                           layer_record(l, lt ? lt->handle : 0, material, ctx),
                           [](auto& c, auto& k) { layer_fields(c, k); }, layer_extra(d, l));
    }
    for (const auto& [key, s] : d.text_styles.entries)
        write_table_record(w, kStyle, s.handle, d.text_styles.control_handle, text_style_record(s),
                           [](auto& c, auto& k) { text_style_fields(c, k); },
                           annotative_xdata(d, w.family, s.annotative, w.code_page));
    for (const auto& [key, t] : d.line_types.entries)
        write_table_record(w, kLineType, t.handle, d.line_types.control_handle, line_type_record(t, ctx),
                           [](auto& c, auto& k) { line_type_fields(c, k); });
    for (const auto& [key, v] : d.views.entries)
        write_table_record(w, kView, v.handle, d.views.control_handle, v, [](auto& c, auto& k) { view_fields(c, k); });
    for (const auto& [key, u] : d.ucss.entries)
        write_table_record(w, kUcs, u.handle, d.ucss.control_handle, u, [](auto& c, auto& k) { ucs_fields(c, k); });
    for (const auto& [key, v] : d.vports.entries)
        write_table_record(w, kVPort, v.handle, d.vports.control_handle, vport_record(v),
                           [](auto& c, auto& k) { vport_fields(c, k); });
    {
        // Uses the same helper as the APPID control, so the records follow the order in which the
        // control lists them.
        for (const AppId* a : app_ids_acad_first(d))
            write_table_record(w, kAppId, a->handle, d.app_ids.control_handle, app_id_record(*a),
                               [](auto& c, auto& k) { app_id_fields(c, k); });
    }
    for (const auto& [key, s] : d.dim_styles.entries)
        write_table_record(w, kDimStyle, s.handle, d.dim_styles.control_handle, dim_style_record(s, ctx),
                           [](auto& c, auto& k) { dim_style_fields(c, k); },
                           annotative_xdata(d, w.family, s.annotative, w.code_page));
    // The same family limit stands in write_controls and in decide_records, which collects the
    // handles of written records; the three must change together.
    if (w.family <= FormatFamily::AC15)
        for (const auto& [key, v] : d.vp_ent_headers.entries)
            write_table_record(w, kVpEntHdr, v.handle, d.vp_ent_headers.control_handle, v,
                               [](auto& c, auto& k) { vp_ent_hdr_fields(c, k); });
}

std::vector<Handle> block_owned_handles(const Document& d, const BlockRecord& block) {
    if (block.is_xref || block.is_xref_overlaid) return {};
    std::vector<Handle> listed;
    listed.reserve(block.entities.size());
    // Handles with no entity in the document are dropped first, so both possible results below are
    // built only from entities it holds.
    for (Handle h : block.entities)
        if (d.entity_index.contains(h)) listed.push_back(h);
    const auto stored = d.block_entity_lists.find(block.handle);
    if (stored == d.block_entity_lists.end()) return listed;
    // Mostly the stored order is the listed one: one comparison settles it.
    if (stored->second == listed) return listed;
    // A sorted copy serves the binary search, while the listed order stays intact as the fallback.
    std::vector<Handle> present = listed;
    std::sort(present.begin(), present.end());
    std::vector<Handle> ordered;
    ordered.reserve(listed.size());
    for (Handle h : stored->second)
        if (std::binary_search(present.begin(), present.end(), h)) ordered.push_back(h);
    // With entities 1, 2, 3, a stored order 3, 9, 1, 2 gives 3, 1, 2, since 9 is not present. A
    // stored order 3, 1 leaves out 2, so the lengths differ and the block's own order is used.
    return ordered.size() == listed.size() ? ordered : listed;
}

Vector3 block_base_point(const Document& d, const BlockRecord& block) {
    // The record keeps the base point the file gave it; a block entity that
    // carries one (documents built from other sources) gives it otherwise.
    if (block.base_point.x != 0 || block.base_point.y != 0 || block.base_point.z != 0) return block.base_point;
    // Reached only when the record's point is exactly zero in all three coordinates. If the handle
    // leads to no Block entity, that zero point is the result.
    if (const EntityType* e = get_entity(d, block.block_entity_handle))
        if (const Block* b = e->get_if<Block>()) return b->base_point;
    return block.base_point;
}

void write_block_header_record(ObjectWriter& w, const BlockRecord& block, std::span<const Handle> owned) {
    const Document& d = w.doc();
    // An external reference's record lists none.
    const bool listed = !block.is_xref && !block.is_xref_overlaid;
    BlockHeaderRecord image = block_header_record(
        block, listed ? std::vector<Handle>(owned.begin(), owned.end()) : std::vector<Handle>{}, block_base_point(d, block));
    image.name = dwg_block_name(block.name);
    // The insert handles pair with the count bytes before them: both keep
    // only the inserts that the target receives.
    if (w.written) {
        // The handles are filtered first because the count bytes take their length from the
        // result: three inserts of which two remain leave two bytes. If there were fewer bytes
        // than handles, the added ones are 1.
        RecordWriteCodec c = record_codec(w);
        image.insert_handles = c.live(image.insert_handles);
        image.insert_count_bytes.resize(image.insert_handles.size(), 1);
    }
    write_table_record(w, kBlockHeader, block.handle, d.block_records.control_handle, image,
                       [](auto& c, auto& k) { block_header_fields(c, k); });
}

}  // namespace tessark
