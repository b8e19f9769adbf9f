// Entity ownership: which block record owns each entity, and every block's
// entity list in a defined order.
#include <algorithm>
#include <fmt/format.h>

#include "entities/entity.hpp"
#include "io/dwg/dwg_document_builder/builder_state.hpp"
#include "io/dwg/dwg_document_builder/near_search.hpp"
#include "io/workers.hpp"

namespace tessark {

namespace {

// Sorts [first, last) stably by `less`. A block's entities come in a few ascending
// runs (in record order, with the polylines that were completed after their
// vertices appended): such input has its runs merged in place, each merge
// linear, instead of being sorted whole, which took most of the ownership
// phase at 10^6 records. Input of more runs is sorted whole.
template <class It, class Less>
void stable_sort_runs(It first, It last, Less less) {
    constexpr std::size_t kMostRuns = 16;
    const auto n = static_cast<std::size_t>(last - first);
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 1; i < n; ++i) {
        if (!less(first[i], first[i - 1])) continue;
        if (starts.size() == kMostRuns) {
            std::stable_sort(first, last, less);
            return;
        }
        starts.push_back(i);
    }
    starts.push_back(n);
    // Neighbouring runs are merged in pairs until one is left; a run left
    // over waits for the next round.
    const auto at = [&](std::size_t i) { return first + static_cast<std::ptrdiff_t>(i); };
    while (starts.size() > 2) {
        std::vector<std::size_t> next;
        std::size_t k = 0;
        for (; k + 2 < starts.size(); k += 2) {
            std::inplace_merge(at(starts[k]), at(starts[k + 1]), at(starts[k + 2]), less);
            next.push_back(starts[k]);
        }
        for (; k < starts.size(); ++k) next.push_back(starts[k]);
        starts = std::move(next);
    }
}

// The sort key of each handle of `list`, in list order: the handle's place
// in `stored` (the last one when the stored list names it twice), or
// UINT64_MAX when it is not listed. Both lists are sorted by handle and
// merged, so a block of a million entities costs two sorts of plain pairs
// rather than a hash map of a million nodes.
std::vector<std::pair<std::uint64_t, Handle>> keys_from_stored_list(const std::vector<Handle>& list,
                                                                    const std::vector<Handle>& stored) {
    std::vector<std::pair<Handle, std::uint64_t>> places(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) places[i] = {stored[i], i};
    // Both lists usually run in ascending handle order already, or nearly.
    stable_sort_runs(places.begin(), places.end(), std::less<>());
    std::vector<std::pair<Handle, std::size_t>> wanted(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) wanted[i] = {list[i], i};
    stable_sort_runs(wanted.begin(), wanted.end(), std::less<>());
    std::vector<std::pair<std::uint64_t, Handle>> keyed(list.size());
    std::size_t p = 0;
    for (const auto& [h, at] : wanted) {
        // Past the pairs of smaller handles and to the last pair of h (the
        // pairs of one handle are sorted by place); a handle that the list
        // names again finds p already there.
        while (p < places.size() && places[p].first < h) ++p;
        while (p + 1 < places.size() && places[p + 1].first == h) ++p;
        keyed[at] = {p < places.size() && places[p].first == h ? places[p].second : UINT64_MAX, h};
    }
    return keyed;
}

bool strictly_ascending(const std::vector<Handle>& v) {
    return std::adjacent_find(v.begin(), v.end(), std::greater_equal<>()) == v.end();
}

// The order keys_from_stored_list and a stable sort give, where the stored
// list is strictly ascending: an entity's place there then ranks as its
// handle does, so the listed entities are sorted by handle (their few
// ascending runs merged) and the others follow in their order. No pair is
// made per entity, and the stored list is walked in step with the entities.
void order_by_ascending_list(std::vector<Handle>& list, const std::vector<Handle>& stored) {
    const std::span<const Handle> in_store(stored);
    std::vector<Handle> unlisted;
    std::size_t kept = 0, at = 0;
    for (const Handle h : list) {
        const std::size_t i = lower_bound_near(in_store, h, at, [](Handle x) { return x; });
        if (i < stored.size() && stored[i] == h)
            list[kept++] = h;
        else
            unlisted.push_back(h);
    }
    const auto listed_end = list.begin() + static_cast<std::ptrdiff_t>(kept);
    std::copy(unlisted.begin(), unlisted.end(), listed_end);
    stable_sort_runs(list.begin(), listed_end, std::less<>());
}

}  // namespace

EntityBrief entity_brief(const EntityType& e) {
    const EntityCommon& c = entity_common(e);
    EntityBrief b;
    b.handle = c.handle;
    b.owner = c.owner_handle;
    if (c.entity_mode) b.entity_mode = *c.entity_mode;
    if (e.is<Block>() || e.is<BlockEnd>()) b.flags |= EntityBrief::kBracket;
    if (e.is<Attribute>()) b.flags |= EntityBrief::kAttribute;
    if ((e.is<Solid3D>() || e.is<Region>() || e.is<Body>() || e.is<Surface>()) && c.has_ds_data)
        b.flags |= EntityBrief::kModelerData;
    if (!c.raw_xdata().empty()) b.flags |= EntityBrief::kRawXData;
    if (e.is<MLine>() || e.is<Tolerance>() || e.is<RasterImage>()) b.flags |= EntityBrief::kNamedByHandle;
    return b;
}

OwnerResolver::OwnerResolver(const Document& doc, const OwnerLinks* owner_links)
    : model_(doc.header.model_space_block_handle),
      paper_(doc.header.paper_space_block_handle),
      links_(owner_links && !owner_links->empty() ? owner_links : nullptr) {
    for (const auto& [key, b] : doc.block_records.entries) blocks_.insert_or_assign(b.handle, true);
    model_present_ = blocks_.contains(model_);
    paper_present_ = blocks_.contains(paper_);
}

Handle OwnerResolver::owner_of(const EntityBrief& b, OwnerLinks::Cursor& cursor) const {
    Handle candidate = b.owner;
    if (links_)
        if (const auto l = links_->find(b.handle, cursor)) candidate = *l;
    if (candidate == 0) candidate = (b.entity_mode == 1 && paper_present_) ? paper_ : model_;
    if (!(!blocks_.empty() && blocks_.contains(candidate)) && model_present_) candidate = model_;
    return candidate;
}

bool settle_entity_owner(const OwnerResolver& resolver, OwnerLinks::Cursor& cursor, SharedEntity& slot,
                         EntityBrief& b) {
    if (b.flags & (EntityBrief::kBracket | EntityBrief::kAttribute)) return false;
    const Handle candidate = resolver.owner_of(b, cursor);
    if (candidate == b.owner) return false;
    if (slot.use_count() > 1) slot = std::make_shared<EntityType>(*slot);
    entity_common_mut(*slot).owner_handle = candidate;
    b.owner = candidate;
    return true;
}

std::size_t assign_entity_owners(Document& doc, const OwnerLinks* owner_links,
                                 const HandleTable<std::uint64_t>* record_offsets, std::vector<EntityBrief>* briefs) {
    const OwnerResolver resolver(doc, owner_links);
    if (briefs && briefs->size() != doc.entities.size()) briefs = nullptr;

    // Per entity whether a block owns it and which: a drawing's worth of
    // these is the most this phase holds, so the entity's own handle is
    // taken from its brief or record again when it is needed.
    const std::size_t count = doc.entities.size();
    std::vector<Handle> owners(count);
    std::vector<std::uint8_t> owned(count);
    // The entity itself is reached only when its owner changes (the record
    // pass has settled the owners of the entities it made).
    auto resolve = [&](std::size_t i, OwnerLinks::Cursor& cursor, SharedEntity& slot, EntityBrief& b) {
        if (b.flags & (EntityBrief::kBracket | EntityBrief::kAttribute)) return;
        settle_entity_owner(resolver, cursor, slot, b);
        owners[i] = b.owner;
        owned[i] = resolver.is_block(b.owner) ? 1 : 0;
    };

    constexpr std::size_t kPiece = 1024;
    const auto failed = run_pieces((count + kPiece - 1) / kPiece, count < kParallelRecords, [&](std::size_t p) {
        const std::size_t end = std::min(count, (p + 1) * kPiece);
        OwnerLinks::Cursor cursor;
        for (std::size_t i = p * kPiece; i < end; ++i) {
            owners[i] = 0;
            owned[i] = 0;
            if (briefs) {
                resolve(i, cursor, doc.entities[i], (*briefs)[i]);
            } else {
                EntityBrief b = entity_brief(*doc.entities[i]);
                resolve(i, cursor, doc.entities[i], b);
            }
        }
    });
    // The entities of a piece whose job failed twice stay with the owner their
    // record names, in that block's list when it is a block.
    std::size_t unresolved = 0;
    for (const std::size_t p : failed) {
        const std::size_t end = std::min(count, (p + 1) * kPiece);
        for (std::size_t i = p * kPiece; i < end; ++i) {
            const EntityType& e = *doc.entities[i];
            owners[i] = 0;
            owned[i] = 0;
            if (e.is<Block>() || e.is<BlockEnd>() || e.is<Attribute>()) continue;
            const Handle owner = entity_common(e).owner_handle;
            owners[i] = owner;
            owned[i] = resolver.is_block(owner) ? 1 : 0;
            ++unresolved;
        }
    }

    // Runs of entities share an owner: the list of the last owner is kept
    // at hand (a map's elements stay where they are as it grows).
    HandleMap<std::vector<Handle>> groups;
    Handle last_owner = 0;
    std::vector<Handle>* last_list = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        if (!owned[i]) continue;
        if (!last_list || owners[i] != last_owner) {
            last_list = &groups[owners[i]];
            last_owner = owners[i];
        }
        last_list->push_back(briefs ? (*briefs)[i].handle : entity_common(*doc.entities[i]).handle);
    }

    for (auto& [key, block] : doc.block_records.entries) {
        std::vector<Handle> list;
        if (auto g = groups.find(block.handle); g != groups.end()) list = std::move(g->second);
        if (list.size() >= 2) {
            // Each entity's sort key: its place in the block's stored entity
            // list, else (older files) its record's offset. The stable sort
            // then compares plain numbers; entities without a key go last,
            // in their order.
            std::vector<std::pair<std::uint64_t, Handle>> keyed;
            const auto stored = doc.block_entity_lists.find(block.handle);
            if (stored != doc.block_entity_lists.end() && stored->second == list) {
                // Already in the stored order, as a sound file has it.
            } else if (stored != doc.block_entity_lists.end() && !stored->second.empty() &&
                       strictly_ascending(stored->second)) {
                order_by_ascending_list(list, stored->second);
            } else if (stored != doc.block_entity_lists.end() && !stored->second.empty()) {
                keyed = keys_from_stored_list(list, stored->second);
            } else if (record_offsets) {
                keyed.reserve(list.size());
                for (const Handle h : list) {
                    const auto k = record_offsets->find(h);
                    keyed.emplace_back(k == record_offsets->end() ? UINT64_MAX : k->second, h);
                }
            }
            const auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
            if (!keyed.empty() && !std::is_sorted(keyed.begin(), keyed.end(), by_key)) {
                stable_sort_runs(keyed.begin(), keyed.end(), by_key);
                for (std::size_t i = 0; i < keyed.size(); ++i) list[i] = keyed[i].second;
            }
        }
        block.entities = std::move(list);
    }
    return unresolved;
}

void assign_entity_owners_noted(BuildState& s, const OwnerLinks* owner_links,
                                const HandleTable<std::uint64_t>* record_offsets) {
    if (const std::size_t unresolved = assign_entity_owners(s.doc, owner_links, record_offsets, &s.entity_briefs()))
        s.job_failed(fmt::format("Entity ownership: the job for {} entities failed; they keep the owner their "
                                 "records name",
                                 unresolved));
}

void run_ownership_phase(BuildState& s) {
    const auto start = std::chrono::steady_clock::now();
    HandleTable<std::uint64_t> offsets;
    const bool by_offset = s.section.family == FormatFamily::AC12 || s.section.family == FormatFamily::AC15;
    if (by_offset) {
        offsets.reserve(s.catalog.entries.size());
        for (const CatalogEntry& e : s.catalog.entries) offsets.insert_or_assign(e.handle, e.offset);
    }
    assign_entity_owners_noted(s, &s.owner_links, by_offset ? &offsets : nullptr);
    // The links serve no later phase: their memory goes before the phases
    // that take their own.
    s.owner_links = OwnerLinks();
    if (s.perf)
        s.perf_line(fmt::format("[perf] dwg-build ownership={:.1f}ms entities={} blocks={}\n", elapsed_ms(start),
                                s.doc.entities.size(), s.doc.block_records.size()));
}

}  // namespace tessark
