#include "io/dwg/sections/written_records.hpp"

#include <algorithm>
#include <optional>
#include <type_traits>

#include "entities/entity.hpp"
#include "io/dwg/records/kept_records.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "io/dwg/sections/sub_records.hpp"
#include "io/dwg/sections/table_writer.hpp"
#include "platform/thread_pool.hpp"

namespace tessark {

namespace {

// Handle 0 is never a record's: a record written without a handle gets no
// map entry, and a null reference stays null.
void add(FlatHandleSet& s, Handle h) {
    if (h != 0) s.insert(h);
}

template <class T>
void add_table(FlatHandleSet& s, const Table<T>& t) {
    add(s, t.control_handle);
    for (const auto& [key, entry] : t.entries) add(s, entry.handle);
}

// Whether a block's entity goes into the target's list of the block: one
// the document holds, other than the block's brackets, that the target
// can take.
bool listed_for_target(const ObjectWriter& w, const EntityType* e) {
    return e && !e->is<Block>() && !e->is<BlockEnd>() && entity_is_writable(w, *e);
}

}  // namespace

std::vector<Handle> written_block_entities(const ObjectWriter& w, const BlockRecord& block) {
    const Document& d = w.doc();
    std::vector<Handle> out;
    for (const Handle h : block_owned_handles(d, block))
        if (listed_for_target(w, get_entity(d, h))) out.push_back(h);
    return out;
}

namespace {

// Entities of a block's list sifted on one thread of the pool at a time.
constexpr std::size_t kSiftedSlice = 8192;

// The handles that `gather(first, end, part)` gives for the entries of a
// long list, slice by slice on the pool (the writer is only read), each
// slice into its own part, the parts in list order. None where the list is
// short, the pool has one worker, or a slice was cut off (memory exhausted,
// say): the caller then goes through the list itself.
template <class Gather>
std::optional<std::vector<std::vector<Handle>>> gather_in_slices(std::size_t n, const Gather& gather) {
    const std::size_t slices = (n + kSiftedSlice - 1) / kSiftedSlice;
    if (slices < 2 || platform::worker_count() < 2) return std::nullopt;
    std::vector<std::vector<Handle>> parts(slices);
    const bool all_done = platform::parallel_for(slices, [&](std::size_t k) {
        const std::size_t first = k * kSiftedSlice;
        parts[k].reserve(std::min(kSiftedSlice, n - first));
        gather(first, std::min(n, first + kSiftedSlice), parts[k]);
    });
    if (!all_done) return std::nullopt;
    return parts;
}

}  // namespace

std::vector<Handle> written_block_entities(const ObjectWriter& w, const BlockRecord& block,
                                           std::span<const EntityType* const> resolved) {
    if (resolved.size() != block.entities.size()) return written_block_entities(w, block);
    if (block.is_xref || block.is_xref_overlaid) return {};
    const Document& d = w.doc();
    // Where a stored order of the block exists and differs from the listed
    // entities the document holds, that order is worked out the long way.
    if (const auto stored = d.block_entity_lists.find(block.handle); stored != d.block_entity_lists.end()) {
        const std::vector<Handle>& order = stored->second;
        std::size_t k = 0;
        for (std::size_t i = 0; i < resolved.size(); ++i)
            if (resolved[i] && (k >= order.size() || order[k++] != block.entities[i]))
                return written_block_entities(w, block);
        if (k != order.size()) return written_block_entities(w, block);
    }
    const auto written_of = [&](std::size_t first, std::size_t end, std::vector<Handle>& out) {
        for (std::size_t i = first; i < end; ++i)
            if (listed_for_target(w, resolved[i])) out.push_back(block.entities[i]);
    };
    std::vector<Handle> out;
    out.reserve(resolved.size());
    // A long list is sifted in slices on the pool, the slices' entities then
    // joined in list order.
    if (const auto parts = gather_in_slices(resolved.size(), written_of)) {
        for (const std::vector<Handle>& part : *parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    }
    written_of(0, resolved.size(), out);
    return out;
}

bool block_written_as_listed(const ObjectWriter& w, const BlockRecord& block,
                             std::span<const EntityType* const> resolved) {
    if (resolved.size() != block.entities.size()) return false;
    if (block.is_xref || block.is_xref_overlaid) return block.entities.empty();
    const Document& d = w.doc();
    // A stored order other than the list leads the written list elsewhere.
    if (const auto stored = d.block_entity_lists.find(block.handle);
        stored != d.block_entity_lists.end() && !std::ranges::equal(stored->second, block.entities))
        return false;
    const auto all_written = [&](std::size_t first, std::size_t end) {
        for (std::size_t i = first; i < end; ++i)
            if (!listed_for_target(w, resolved[i])) return false;
        return true;
    };
    // A long list is looked through in slices on the pool.
    const std::size_t n = resolved.size(), slices = (n + kSiftedSlice - 1) / kSiftedSlice;
    if (slices >= 2 && platform::worker_count() >= 2) {
        std::vector<char> written(slices, 0);
        if (platform::parallel_for(slices, [&](std::size_t k) {
                written[k] = all_written(k * kSiftedSlice, std::min(n, (k + 1) * kSiftedSlice)) ? 1 : 0;
            }))
            return std::ranges::all_of(written, [](char c) { return c != 0; });
    }
    return all_written(0, n);
}

namespace {

WrittenRecords decide_records(const ObjectWriter& w, std::span<const std::span<const Handle>> block_entities,
                              std::span<const std::span<const EntityType* const>> entities) {
    const Document& d = w.doc();
    WrittenRecords r;
    r.fresh_from = w.next_free_handle;
    FlatHandleSet& s = r.handles;
    s.size_for(0, w.next_free_handle, expected_records(d));
    for_each_table(d, [&](const auto& t, auto) {
        // The viewport entity headers are written up to AC1015 only.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(t)>, Table<ViewportEntityHeader>>)
            if (w.family > FormatFamily::AC15) return;
        add_table(s, t);
    });
    for (const auto& [key, block] : d.block_records.entries) {
        add(s, block.block_entity_handle);
        add(s, block.end_block_handle);
    }
    for (std::size_t b = 0; b < block_entities.size(); ++b) {
        const std::span<const Handle> list = block_entities[b];
        const std::span<const EntityType* const>* known =
            b < entities.size() && entities[b].size() == list.size() ? &entities[b] : nullptr;
        // The entities' handles and those of the records they bring along,
        // in list order, of the entries [first, end).
        const auto handles_of = [&](std::size_t first, std::size_t end, auto put) {
            for (std::size_t i = first; i < end; ++i) {
                put(list[i]);
                const EntityType* e = known ? (*known)[i] : get_entity(d, list[i]);
                if (e) for_each_sub_record(*e, put);
            }
        };
        // A long list's records are gathered in slices on the pool (each
        // entity read once, most of the time spent fetching it), then added.
        const auto gather = [&](std::size_t first, std::size_t end, std::vector<Handle>& part) {
            handles_of(first, end, [&](Handle h) { part.push_back(h); });
        };
        if (const auto parts = gather_in_slices(list.size(), gather)) {
            for (const std::vector<Handle>& part : *parts)
                for (const Handle h : part) add(s, h);
            continue;
        }
        handles_of(0, list.size(), [&](Handle h) { add(s, h); });
    }
    for (const auto& [h, o] : d.objects)
        if (object_is_writable(w, o)) add(s, h);
    return r;
}

}  // namespace

WrittenRecords decide_written_records(const ObjectWriter& w, const std::vector<std::vector<Handle>>& block_entities) {
    const std::vector<std::span<const Handle>> lists(block_entities.begin(), block_entities.end());
    return decide_records(w, lists, {});
}

WrittenRecords decide_written_records(const ObjectWriter& w, std::span<const std::span<const Handle>> block_entities,
                                      std::span<const std::span<const EntityType* const>> entities) {
    return decide_records(w, block_entities, entities);
}

bool refuse_copies_with_lost_references(ObjectWriter& w) {
    if (!w.written) return false;
    const Document& d = w.doc();
    const FlatHandleSet& received = w.written->handles;
    struct Copy {
        Handle handle = 0;
        const EntityType* entity = nullptr;
        const NonGraphicalObject* object = nullptr;
        std::vector<Handle> references;
        // An entity copy whose stored owner is not the entity's owner (a
        // damaged source's, which the read placed elsewhere), or cannot be
        // read at all: the output would list it under one block while it
        // names another.
        bool foreign_owner = false;
    };
    std::vector<Copy> copies;
    for_each_copy_candidate(w, [&](const EntityType& e) {
        const Handle h = as_entity(e).common().handle;
        if (h == 0 || !received.contains(h)) return;
        if (const auto r = copied_source_record(w, e)) {
            CopiedEntityFacts facts = copied_entity_facts(w, *r);
            const bool foreign = w.family != FormatFamily::AC12 &&
                                 (!facts.owner || *facts.owner != as_entity(e).common().owner_handle);
            copies.push_back({h, &e, nullptr, std::move(facts.references), foreign});
        }
    });
    for (const auto& [h, o] : d.objects) {
        if (h == 0 || !received.contains(h)) continue;
        if (const auto r = copied_source_record(w, o)) copies.push_back({h, nullptr, &o, copied_record_references(w, *r)});
    }
    if (copies.empty()) return false;

    // A copy's references must name records the target receives; the
    // handles the write gives out itself are never a source record's.
    FlatHandleSet gone;
    const auto resolves = [&](Handle h) { return received.contains(h) && !gone.contains(h); };
    const auto lost_one = [&](const Copy& c) {
        return c.foreign_owner || !std::all_of(c.references.begin(), c.references.end(), resolves);
    };
    std::vector<std::pair<Handle, std::size_t>> named_by;
    for (std::size_t i = 0; i < copies.size(); ++i)
        for (const Handle h : copies[i].references) named_by.emplace_back(h, i);
    std::sort(named_by.begin(), named_by.end());

    auto refused = std::make_shared<FlatHandleSet>();
    w.refused_copies = refused;
    std::vector<std::size_t> work;
    for (std::size_t i = copies.size(); i-- > 0;)
        if (lost_one(copies[i])) work.push_back(i);
    bool any = false;
    while (!work.empty()) {
        const Copy& c = copies[work.back()];
        work.pop_back();
        if (refused->contains(c.handle) || !lost_one(c)) continue;
        refused->insert(c.handle);
        any = true;
        const bool still_written = c.entity ? entity_is_writable(w, *c.entity) : object_is_writable(w, *c.object);
        if (still_written) continue;
        gone.insert(c.handle);
        const auto first = std::lower_bound(named_by.begin(), named_by.end(), std::pair<Handle, std::size_t>{c.handle, 0});
        for (auto it = first; it != named_by.end() && it->first == c.handle; ++it) work.push_back(it->second);
    }
    if (!any) w.refused_copies.reset();
    return any;
}

}  // namespace tessark
