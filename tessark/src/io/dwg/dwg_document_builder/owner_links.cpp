/*
 * Links and lookups find a handle by the same search, and slot i of owners_ belongs to
 * records_[i]. A handle's link sits either in a nonzero slot or in others_, never in both.
 */
#include "io/dwg/dwg_document_builder/owner_links.hpp"

#include "io/dwg/dwg_document_builder/near_search.hpp"

namespace tessark {

namespace {
std::size_t place(std::span<const CatalogEntry> records, Handle h, OwnerLinks::Cursor& cursor) {
    return lower_bound_near(records, h, cursor.at, [](const CatalogEntry& e) { return e.handle; });
}
}  // namespace

OwnerLinks::OwnerLinks(std::span<const CatalogEntry> records) : records_(records), owners_(records.size(), 0) {}

void OwnerLinks::link(Handle entity, Handle owner, Cursor& cursor) {
    const std::size_t i = place(records_, entity, cursor);
    if (i == records_.size() || records_[i].handle != entity || owner == 0) {
        // A link to 0 is kept apart from "no link"; it replaces a slot's.
        if (i < records_.size() && records_[i].handle == entity && owners_[i] != 0) {
            // Left nonzero, the slot would still answer in find, which reads it before others_.
            owners_[i] = 0;
            --count_;
        }
        others_[entity] = owner;
        return;
    }
    if (owners_[i] == 0) ++count_;
    owners_[i] = owner;
    // Drops an earlier link to 0, which size() would otherwise count a second time beside the
    // slot.
    if (!others_.empty()) others_.erase(entity);
}

std::optional<Handle> OwnerLinks::find(Handle entity, Cursor& cursor) const {
    if (count_ != 0) {
        const std::size_t i = place(records_, entity, cursor);
        if (i < records_.size() && records_[i].handle == entity && owners_[i] != 0) return owners_[i];
    }
    // A link to 0 returns an optional holding 0 here, distinct from the nullopt of an unlinked
    // handle.
    if (!others_.empty())
        if (const auto o = others_.find(entity); o != others_.end()) return o->second;
    return std::nullopt;
}

}  // namespace tessark
