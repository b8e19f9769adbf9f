#pragma once
#include <optional>
#include <vector>

#include "document/cad_error.hpp"
#include "document/handle.hpp"
#include "platform/ordered_map.hpp"

namespace tessark {

struct Document;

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
// past the top.
Status renumber_handles(Document& doc);

}  // namespace tessark
