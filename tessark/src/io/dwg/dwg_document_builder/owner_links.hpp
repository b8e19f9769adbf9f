#pragma once
// The owner each block's stored entity list names for an entity, as the
// table pass finds the lists.
//
// A link is kept in a slot beside the catalogue's record of that handle:
// the catalogue is ascending by handle, and the entities that the record
// pass and the ownership phase look up come mostly in that order, so a
// lookup starts where the last one ended and walks memory in step. A table
// keyed by handle (the earlier form) was filled with a fresh drawing-sized
// table and missed the cache on almost every lookup. Handles the catalogue
// does not hold, and links to handle 0, go to a small table beside it.
//
// Linking a handle again replaces its link: the last block that lists an
// entity owns it.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "document/handle.hpp"
#include "document/handle_table.hpp"
#include "io/dwg/records/codec/record_contract.hpp"

namespace tessark {

class OwnerLinks {
public:
    // Where the last lookup ended; one per run of lookups (a worker's piece).
    struct Cursor {
        std::size_t at = 0;
    };

    OwnerLinks() = default;
    // Links beside `records`, which stay unchanged (and alive) while the links are used.
    explicit OwnerLinks(std::span<const CatalogEntry> records);

    void link(Handle entity, Handle owner, Cursor& cursor);
    // The owner linked to `entity`, if any.
    std::optional<Handle> find(Handle entity, Cursor& cursor) const;

    std::size_t size() const { return count_ + others_.size(); }
    bool empty() const { return size() == 0; }

private:
    std::span<const CatalogEntry> records_;
    std::vector<Handle> owners_;  // 0 = no link (a link to 0 lives in others_)
    std::size_t count_ = 0;       // nonzero slots of owners_
    HandleTable<Handle> others_;
};

}  // namespace tessark
