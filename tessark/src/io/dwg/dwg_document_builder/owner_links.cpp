#include "io/dwg/dwg_document_builder/owner_links.hpp"

#include <algorithm>

namespace tessark {

OwnerLinks::OwnerLinks(std::span<const CatalogEntry> records) : records_(records), owners_(records.size(), 0) {}

std::size_t OwnerLinks::lower_bound_near(Handle h, Cursor& cursor) const {
    const std::size_t n = records_.size();
    const std::size_t at = std::min(cursor.at, n);
    // The answer lies in [lo, hi]: the search doubles its step away from the
    // cursor until it has passed h, then bisects what it stepped over.
    std::size_t lo = 0, hi = n;
    if (at < n && records_[at].handle < h) {
        lo = at + 1;
        for (std::size_t step = 1;; step *= 2) {
            const std::size_t probe = at + step;
            if (probe >= n) break;
            if (records_[probe].handle >= h) {
                hi = probe;
                break;
            }
            lo = probe + 1;
        }
    } else {
        hi = at;
        for (std::size_t step = 1;; step *= 2) {
            if (step > at) break;
            const std::size_t probe = at - step;
            if (records_[probe].handle < h) {
                lo = probe + 1;
                break;
            }
            hi = probe;
        }
    }
    const auto first = records_.begin() + static_cast<std::ptrdiff_t>(lo);
    const auto last = records_.begin() + static_cast<std::ptrdiff_t>(hi);
    const auto found = std::lower_bound(first, last, h, [](const CatalogEntry& e, Handle v) { return e.handle < v; });
    cursor.at = static_cast<std::size_t>(found - records_.begin());
    return cursor.at;
}

void OwnerLinks::link(Handle entity, Handle owner, Cursor& cursor) {
    const std::size_t i = lower_bound_near(entity, cursor);
    if (i == records_.size() || records_[i].handle != entity || owner == 0) {
        // A link to 0 is kept apart from "no link"; it replaces a slot's.
        if (i < records_.size() && records_[i].handle == entity && owners_[i] != 0) {
            owners_[i] = 0;
            --count_;
        }
        others_[entity] = owner;
        return;
    }
    if (owners_[i] == 0) ++count_;
    owners_[i] = owner;
    if (!others_.empty()) others_.erase(entity);
}

std::optional<Handle> OwnerLinks::find(Handle entity, Cursor& cursor) const {
    if (count_ != 0) {
        const std::size_t i = lower_bound_near(entity, cursor);
        if (i < records_.size() && records_[i].handle == entity && owners_[i] != 0) return owners_[i];
    }
    if (!others_.empty())
        if (const auto o = others_.find(entity); o != others_.end()) return o->second;
    return std::nullopt;
}

}  // namespace tessark
