#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "document/cad_error.hpp"
#include "document/handle.hpp"
#include "document/header_variables.hpp"
#include "document/record_handle_walk.hpp"
#include "platform/ordered_map.hpp"

namespace tessark {

struct Document;
struct EntityType;

// Old handle -> new handle of the records that renumbering moved.
using RenameMap = platform::HashMap<Handle, Handle>;

// Rewrites one handle field through the map; a handle the map does not hold
// stays as it is.
inline void remap_handle(const RenameMap& map, Handle& field) {
    if (map.empty()) return;
    const auto it = map.find(field);
    if (it != map.end()) field = it->second;
}
inline void remap_handle(const RenameMap& map, std::optional<Handle>& field) {
    if (field) remap_handle(map, *field);
}
inline void remap_handles(const RenameMap& map, std::vector<Handle>& list) {
    for (Handle& h : list) remap_handle(map, h);
}

// Every handle field of the header that names a record.
// (H is HeaderVariables or const HeaderVariables.)
template <class H, class F>
void for_each_header_handle(H& h, F&& f) {
    for (auto* field :
         {&h.ucsorthoref_handle, &h.pucsorthoref_handle, &h.clayer_handle, &h.textstyle_handle, &h.celtype_handle,
          &h.dimstyle_handle, &h.cmlstyle_handle, &h.CMATERIAL, &h.dimtxsty_handle, &h.dimltype_handle,
          &h.dimltex1_handle, &h.dimltex2_handle, &h.block_control_handle, &h.layer_control_handle,
          &h.style_control_handle, &h.linetype_control_handle, &h.view_control_handle, &h.ucs_control_handle,
          &h.vport_control_handle, &h.appid_control_handle, &h.dimstyle_control_handle, &h.vp_ent_hdr_control_handle,
          &h.viewport_entity_header_handle, &h.named_objects_dictionary_handle, &h.group_dictionary_handle,
          &h.mlinestyle_dictionary_handle, &h.layout_dictionary_handle, &h.plotsettings_dictionary_handle,
          &h.plotstylename_dictionary_handle, &h.material_dictionary_handle, &h.color_dictionary_handle,
          &h.visualstyle_dictionary_handle, &h.model_space_block_handle, &h.paper_space_block_handle,
          &h.bylayer_linetype_handle, &h.byblock_linetype_handle, &h.continuous_linetype_handle})
        f(*field);
}

// Finishes a document that the DXF reader has filled, where one handle may
// stand in several collections: raises the next free handle above every
// handle in use; gives fresh handles to the table controls, the block-begin
// and block-end handles and the non-graphical objects whose handles clash
// with table entries, block records or entities, and makes every reference
// to a moved object follow it; gives owners and entity modes to the
// entities; fills empty image file names from their image definitions; and
// runs the dictionary-driven object fix-ups. Entities, table entries and
// block records never change their handles. Fails, before anything is
// changed, when a record holds the top handle 0xFFFFFFFFFFFFFFFF (no handle
// is left above it to give out); fails too when fresh handles would run
// past the top. The references each record holds come from `walk`, which
// the layer that describes the records gives.
Status renumber_handles(Document& doc, const RecordHandleWalk& walk);

// Calls f on the handle of every record that an entity holds inside it and
// that is written as a record of its own (an insert's attributes, the
// vertices and faces of polylines and meshes).
void for_each_held_record_handle(EntityType& entity, const std::function<void(Handle&)>& f);

// The records that `move_handles_below_map_limit` moved.
struct HandlesMoved {
    std::size_t count = 0;  // distinct handles moved
    Handle first_old = 0;   // the lowest of them, and where it went
    Handle first_new = 0;
};

// A DXF file may give a record any 64-bit handle, but a DWG file keeps none
// at or past the map's limit (`is_damaged_handle`): the file reader leaves
// such records out, and the seed after them would leave 32 bits. Gives
// every such handle that a record holds (entity, record held inside one,
// object, table entry, control object, block begin or end) a fresh handle
// below the limit, above every other handle while there is room (else the
// lowest unused ones), in ascending order of the old handles; a handle that
// several records share stays shared. Every reference holding a moved
// handle follows it: owners, block records' entity lists and layouts,
// dictionary entries and the other object fields of the rewrite table,
// groups, the objects that entities and table entries name, extended data,
// extension dictionaries and reactors kept beside records, and the header's
// handles; the next free handle and the seed are brought below the limit.
// Runs before `renumber_handles`, which then sees no damaged handle.
HandlesMoved move_handles_below_map_limit(Document& doc, const RecordHandleWalk& walk);

}  // namespace tessark
