#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "classes/class_collection.hpp"
#include "document/cad_error.hpp"
#include "document/handle.hpp"
#include "document/handle_table.hpp"
#include "document/header_variables.hpp"
#include "document/kept_value.hpp"
#include "document/notifications.hpp"
#include "document/preview_image.hpp"
#include "document/section_view_settings.hpp"
#include "document/summary_info.hpp"
#include "document/table.hpp"
#include "document/version.hpp"
#include "entities/entity_common.hpp"
#include "entities/entity_type.hpp"
#include "objects/non_graphical_object.hpp"
#include "platform/ordered_map.hpp"

namespace tessark {

// Maps keyed by handle, with the seeded hash (one multiply-fold per handle:
// the entity index is consulted once per record by the builder and the writer).
template <typename V>
using HandleMap = platform::HashMap<Handle, V>;

struct DataStoreFingerprint {
    Handle handle = 0;
    std::uint64_t length = 0;
    std::uint64_t hash = 0;
    bool operator==(const DataStoreFingerprint&) const = default;
};

using SharedEntity = std::shared_ptr<EntityType>;

// The whole drawing in memory.
struct Document {
    HeaderVariables header = default_header_variables();
    Table<Layer> layers;
    Table<LineType> line_types;
    Table<TextStyle> text_styles;
    Table<BlockRecord> block_records;
    Table<DimStyle> dim_styles;
    Table<AppId> app_ids;
    Table<View> views;
    Table<VPort> vports;
    Table<Ucs> ucss;
    Table<ViewportEntityHeader> vp_ent_headers;
    std::vector<Handle> vp_ent_header_control_entries;  // as the source file's control listed them
    // The references the DIMSTYLE control counts after its entries (AC1015
    // and later), as the source file held them.
    std::vector<Handle> dim_style_control_extras;
    ClassCollection classes;
    NotificationList notifications;
    std::vector<SharedEntity> entities;        // insertion order
    std::vector<DataStoreFingerprint> data_store_fingerprints;
    std::optional<PreviewImage> preview;
    std::optional<SummaryInfo> summary_info;  // from a DWG file's summary section
    HandleTable<std::size_t> entity_index;  // handle -> position in entities
    HandleMap<NonGraphicalObject> objects;
    HandleMap<std::vector<RawXData>> object_extended_data;  // of records that are not entities
    // Extended data of records that are not entities, decoded (as a DXF file
    // gives it); the writer encodes it for each target.
    HandleMap<std::vector<XDataRecord>> object_xdata;
    HandleMap<Handle> object_xdictionaries;
    HandleMap<std::vector<Handle>> object_reactors;
    HandleMap<std::vector<Handle>> block_entity_lists;  // block record -> entities as the source listed them
    HandleMap<Handle> context_scale_handles;            // annotation context data -> its scale
    // The settings of new section views, mirrored from a section view style.
    std::optional<SectionViewSettings> section_view_settings;
    std::shared_ptr<const std::vector<std::uint8_t>> source_data_store;
    std::uint64_t next_handle = 16;
    DwgVersion version = DwgVersion::AC1032;
    std::uint8_t source_version = kNoDwgVersion;  // a DwgVersion; 255 none
    std::uint8_t maintenance_version = 0;

    // The block record that `add_entity` found last for an owner handle (its
    // key), so that runs of entities of one block need no table search. It
    // is checked against the table before use.
    struct OwnerLookup {
        Handle owner = 0;
        std::string key;
    } owner_lookup;
};

// The orders in which the symbol tables are walked: that of a DWG file's
// table controls (BLOCK, LAYER, STYLE, LTYPE, VIEW, UCS, VPORT, APPID,
// DIMSTYLE, VP_ENT_HDR) and that of a DXF file's TABLES section (VPORT,
// LTYPE, LAYER, STYLE, VIEW, UCS, APPID, DIMSTYLE, BLOCK_RECORD, then
// VP_ENT_HDR, which a DXF file does not hold).
enum class TableOrder : std::uint8_t { Controls, DxfSections };

namespace document_detail {

// The table at `index` of the controls' order, with its header field.
template <class D, class F>
void visit_table(D& doc, std::size_t index, F& f) {
    using H = HeaderVariables;
    switch (index) {
        case 0: f(doc.block_records, &H::block_control_handle); break;
        case 1: f(doc.layers, &H::layer_control_handle); break;
        case 2: f(doc.text_styles, &H::style_control_handle); break;
        case 3: f(doc.line_types, &H::linetype_control_handle); break;
        case 4: f(doc.views, &H::view_control_handle); break;
        case 5: f(doc.ucss, &H::ucs_control_handle); break;
        case 6: f(doc.vports, &H::vport_control_handle); break;
        case 7: f(doc.app_ids, &H::appid_control_handle); break;
        case 8: f(doc.dim_styles, &H::dimstyle_control_handle); break;
        default: f(doc.vp_ent_headers, &H::vp_ent_hdr_control_handle); break;
    }
}

}  // namespace document_detail

// Every symbol table of the document with the header field that names its
// control object, in the given order. `D` is Document or const Document;
// `f(table, field)` takes the table and a pointer to the field among the
// header variables.
template <class D, class F>
void for_each_table(D& doc, F&& f, TableOrder order = TableOrder::Controls) {
    static constexpr std::size_t kControls[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    static constexpr std::size_t kDxfSections[] = {6, 3, 1, 2, 4, 5, 7, 8, 0, 9};
    for (const std::size_t index : order == TableOrder::Controls ? kControls : kDxfSections)
        document_detail::visit_table(doc, index, f);
}

// A document with the header defaults and the default content.
Document new_document();

// The empty document, before the default content.
Document empty_document();

// Gives out the next handle: the larger of the next free handle and the
// handle seed; both then stand one above it.
Handle give_out_handle(Document& doc);

// Gives out a handle that `used` does not hold and adds it there: the seed's
// (as `give_out_handle`) while the seed lies below the map's limit, else the
// lowest unused handle, so that a record made afresh for a drawing whose
// handles reach the limit still has a handle its written files can hold.
Handle give_out_unused_handle(Document& doc, platform::HashSet<Handle>& used);

// The number of entities other than block-begin and block-end records: the
// entity count that the check mode, the read report and the timing lines give.
std::uint64_t count_drawn_entities(const Document& doc);

// Adds an entity: keeps a handle it has (raising the counters past it,
// unless it lies at or past the map's limit) or gives it one, gives it an
// owner block when it has none, and lists it in its block record. Fails only
// when no handle is left to give out.
Result<Handle> add_entity(Document& doc, EntityType entity);

const EntityType* get_entity(const Document& doc, Handle handle);

// Write access; a record that other holders share is copied first, and the
// copy takes its place in the document.
EntityType* get_entity_mut(Document& doc, Handle handle);

// Builds the default content into a document made by `empty_document`.
void create_default_content(Document& doc);

// Default records that the readers also use on their own.
DimStyle default_dim_style();
MLineStyle default_mline_style();

}  // namespace tessark
